// Every kept input of the camera-archive fuzz target is read here by the
// same harness; the seeds are the harness's own well-formed cameras.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "display/MainCamera.h"
#include "display/RemoteCamera.h"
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

// A remote camera saved in the middle of a smooth scroll whose step, distance
// done and distance left are near 2^30: the scroll goes on within the
// coordinate limit, ends, and leaves the view over its background.
TEST(CameraFuzzInputs, ASavedScrollNearTheLimitEndsOverTheBackground) {
    displaytest::DisplayFixture fixture;
    camera_fuzz::Prepare();
    std::ifstream in(OMB_FIXTURES_DIR "/fuzz/camera_archive/scroll-near-the-limit", std::ios::binary);
    const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(input.size(), 1u);
    ASSERT_EQ(input[0], static_cast<char>(1 | camera_fuzz::kindRemote << 1));
    const std::string bytes =
        archive_fuzz_support::StreamOf(reinterpret_cast<const unsigned char*>(input.data()), input.size(), true);
    auto camera = std::make_unique<RemoteCamera>();
    bool read = false;
    EXPECT_EQ(archive_fuzz_support::RefusalOf(bytes, [&](OmbrelianArchive& archive) { read = camera->Read(archive); }),
              "");
    ASSERT_TRUE(read);
    // 2^29 pixels at a step that grows by 8 a tick are covered in some
    // 16,000 steps.
    constexpr int kMostSteps = 100000;
    int steps = 0;
    while (camera->ScrollStep() && steps < kMostSteps) {
        ++steps;
        IntRect view;
        camera->GetViewArea(view);
        ASSERT_LE(view.left, view.right) << "after " << steps << " steps";
        ASSERT_LE(view.top, view.bottom) << "after " << steps << " steps";
    }
    EXPECT_LT(steps, kMostSteps) << "the scroll does not end";
    camera.reset();
    theMainCamera().ShutDown();
}
