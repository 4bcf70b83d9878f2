/*
 * Asks a temporary DataDirectory for the path of the demo's catalogue.
 */
#include "tools/ombtool/DemoData.h"

#include "common/DataDirectory.h"

namespace ombtool {

std::string DemoCatalogueDirectory() { return DataDirectory().DemoCatalogue(); }

}  // namespace ombtool
