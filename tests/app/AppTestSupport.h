#pragma once
// Shared by the application's tests: a temporary directory of the test
// process, and the demo game's catalogue.
#include <filesystem>
#include <string>

namespace apptest {

// A fresh directory in the test process's own folder, unique to this process
// and name; it goes with that folder at the process's end.
std::filesystem::path MakeTempDir(const std::string& name);

// The demo game's catalogue folder in the source tree.
std::string DemoCatalogueDir();

// Reads the demo catalogue into theCatalogue().
void LoadDemoCatalogue();

}  // namespace apptest
