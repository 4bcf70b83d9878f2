#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/Catalogue.h"
#include "support/ProcessFolder.h"

namespace apptest {

std::filesystem::path MakeTempDir(const std::string& name) {
    std::filesystem::path dir = test_support::ProcessFolder() / "app" / name;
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

// Every test of this program runs headless: any dialog is written out and
// answered, never shown.
class AppTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new AppTestEnvironment);

}  // namespace

}  // namespace apptest
