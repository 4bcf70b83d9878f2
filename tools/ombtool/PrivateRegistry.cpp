#include "tools/ombtool/PrivateRegistry.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "common/BasicException.h"
#include "common/Registry.h"

namespace fs = std::filesystem;

namespace ombtool {

namespace {
constexpr int kFolderAttempts = 100;
}

PrivateRegistry::PrivateRegistry() {
    std::random_device random;
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    for (int attempt = 0; !error && attempt < kFolderAttempts && m_folder.empty(); ++attempt) {
        const fs::path candidate = base / ("ombtool-registry-" + std::to_string(random()));
        // create_directory answers false for a folder that was there: not ours.
        if (fs::create_directory(candidate, error) && !error)
            m_folder = candidate.string();
    }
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
