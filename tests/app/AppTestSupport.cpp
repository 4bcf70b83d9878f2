#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "common/Catalogue.h"

namespace apptest {

namespace {

std::filesystem::path RunDir() {
    static const std::filesystem::path dir = [] {
        std::random_device device;
        return std::filesystem::temp_directory_path() /
               ("omb-app-" + std::to_string(device()) + std::to_string(device()));
    }();
    return dir;
}

}  // namespace

std::filesystem::path MakeTempDir(const std::string& name) {
    std::filesystem::path dir = RunDir() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string DemoCatalogueDir() { return std::string(OMB_SOURCE_DIR) + "/content/demo/Catalogue"; }

void LoadDemoCatalogue() {
    theCatalogue().Clear();
    theCatalogue().ReadDirectory(DemoCatalogueDir(), "en");
}

namespace {

// Every test of this program runs in a directory of its own, headless: the
// log file and any dialog stay there.
class AppTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::filesystem::current_path(MakeTempDir("cwd"));
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), error);
        std::filesystem::remove_all(RunDir(), error);
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new AppTestEnvironment);

}  // namespace

}  // namespace apptest
