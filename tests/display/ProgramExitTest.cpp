// A program ends with the statics that hold galleries (the main camera and
// its background) still alive; their destructors give the galleries back at
// exit, whatever order the statics are destroyed in. The sanitizers see a
// gallery given back to a cache that is gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "display/MainCamera.h"
#include "tests/display/CameraTestSupport.h"

namespace {

TEST(ProgramExitDeathTest, TheMainCameraMadeBeforeTheGalleryCacheEndsCleanly) {
    // The child starts afresh, so the camera is made before the cache and,
    // being destroyed after it at exit, is the last to let go.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MainCamera& camera = theMainCamera();
            // Left to the exit, as a program leaves it (held here, so that
            // the leak checker does not count it).
            static displaytest::DisplayFixture* const fixture = new displaytest::DisplayFixture;
            cameratest::WriteBackground(*fixture, "Exit", 7, 5);
            camera.Create(0, 0, false, fixture->Window(), "Exit");
            std::filesystem::remove_all(fixture->Dir().dir());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
