#pragma once
// Where the subcommands find the demo game's data by default.
#include <string>

namespace ombtool {

// The demo game's catalogue beside the source tree the program was built in
// (build/bin/ombtool), else under the current directory.
std::string DemoCatalogueDirectory();

}  // namespace ombtool
