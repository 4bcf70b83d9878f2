#include "tools/ombtool/PrivateRegistry.h"

#include <filesystem>
#include <system_error>

#include "common/BasicException.h"
#include "common/FileFunctions.h"
#include "common/Registry.h"

namespace fs = std::filesystem;

namespace ombtool {

PrivateRegistry::PrivateRegistry() : m_folder(MakeUniqueTemporaryFolder("ombtool-registry-")) {
    if (m_folder.empty())
        throw BasicException("ombtool: cannot make a temporary folder for the engine's settings");
    theRegistry() = Registry(m_folder);
}

// The registry keeps pointing here: a late write makes a folder in the
// temporary directory again rather than reach the user's stores.
PrivateRegistry::~PrivateRegistry() {
    std::error_code error;
    fs::remove_all(m_folder, error);
}

}  // namespace ombtool
