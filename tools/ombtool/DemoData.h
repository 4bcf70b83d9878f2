#pragma once
// Where the subcommands find the demo game's data by default.
#include <string>

namespace ombtool {

// The demo game's catalogue, found as DataDirectory says; DataDirectory::Err
// naming every place looked in when there is none.
std::string DemoCatalogueDirectory();

}  // namespace ombtool
