// Every kept input of the camera-archive fuzz target is read here by the
// same harness; the seeds are the harness's own well-formed cameras.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "display/MainCamera.h"
#include "fuzz/CameraFuzzHarness.h"
#include "support/KeptFuzzInputs.h"
#include "tests/display/DisplayTestSupport.h"

TEST(CameraFuzzInputs, EveryKeptInputIsReadOrRefusedWithoutHarm) {
    displaytest::DisplayFixture fixture;
    const std::vector<std::string> seeds = camera_fuzz::Seeds();
    const char* const names[] = {"seed-remote", "seed-image"};
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        std::ifstream in(std::string(OMB_FIXTURES_DIR "/fuzz/camera_archive/") + names[i], std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), seeds[i])
            << names[i] << ": the kept seed is the harness's own";
    }
    ExpectKeptFuzzInputs("camera_archive", {{"seed-remote", ""}, {"seed-image", ""}}, camera_fuzz::ReadInput);
    theMainCamera().ShutDown();
}
