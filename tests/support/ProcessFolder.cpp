#include "support/ProcessFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <system_error>

namespace test_support {

namespace {

constexpr const char* kPrefix = "omb_test_process_";
constexpr const char* kWorkingFolder = "work";
constexpr const char* kRegistryFolder = "registry";

// Removed by the static's destructor, so also when a test ends the process
// through exit() (the gtest environments' tear-down does not run then). A
// death test's forked child runs the same destructors as it exits: only the
// process that made the folder removes it.
class OwnFolder {
public:
    OwnFolder() : m_owner(getpid()) {
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        do
            m_path = base / (kPrefix + std::to_string(m_owner) + "_" + std::to_string(random()));
        while (!std::filesystem::create_directory(m_path));
        std::filesystem::create_directory(m_path / kWorkingFolder);
        std::filesystem::create_directory(m_path / kRegistryFolder);
    }
    ~OwnFolder() {
        if (getpid() != m_owner)
            return;
        std::error_code ignored;
        std::filesystem::current_path(m_path.parent_path(), ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    pid_t m_owner;
    std::filesystem::path m_path;
};

// Set up before the first test, not while the tests are only listed.
class ProcessFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const std::filesystem::path& folder = ProcessFolder();
        setenv("OMB_REGISTRY_DIR", (folder / kRegistryFolder).c_str(), 1);
        std::filesystem::current_path(folder / kWorkingFolder);
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ProcessFolderEnvironment);

}  // namespace

const std::filesystem::path& ProcessFolder() {
    static const OwnFolder folder;
    return folder.Path();
}

}  // namespace test_support
