// Remote cameras inside the main view: the stretched picture, the cut at
// the main view's edges, zooming, what a remote view leaves out, the
// snapshot file, the main camera's list and placement, and the archive
// forms of the remote and the main camera.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "common/OmbrelianArchive.h"
#include "display/EntityImage.h"
#include "display/MainCamera.h"
#include "display/RemoteCamera.h"
#include "display/SharedDrawList.h"
#include "tests/display/CameraTestSupport.h"
#include "support/ArchiveBytes.h"
#include "support/TestAppHost.h"

namespace {

using cameratest::WorldPixel;

// Each test starts with the main camera at (0, 0), so where only background shows, a display pixel
// equals the world pixel of the same coordinates. Tests make cameras through Make, draw with
// DrawMainFrame and read the result with Shown.
class RemoteCameras : public ::testing::Test {
protected:
    // The background file has to be written before Create, which opens it by name.
    void SetUp() override {
        cameratest::WriteBackground(fixture, "Wide", 8, 6);  // 1024 x 768
        MainCamera& main = theMainCamera();
        ASSERT_TRUE(main.Create(0, 0, false, fixture.Window(), "Wide"));
        main.EnableRendering();
    }
    // Cameras leave the main camera's list before they are deleted, so the list holds no pointer
    // to a dead one. A test may already have removed its camera, as removing an unlisted one does
    // nothing.
    void TearDown() override {
        for (RemoteCamera* camera : made) {
            theMainCamera().RemoveRemoteCamera(camera);
            delete camera;
        }
        theMainCamera().ShutDown();
    }
    // view is the part of the world to show, area its place on the display; their sizes give the
    // scale. A refused camera comes back null and is not recorded. One that was made belongs to
    // this fixture, so a test must not delete it.
    RemoteCamera* Make(const IntRect& view, const IntRect& area, int plane = 10) {
        RemoteCamera* camera = theMainCamera().CreateRemoteCamera(view, area, "Wide", 0, 0, plane);
        if (camera)
            made.push_back(camera);
        return camera;
    }
    static std::uint16_t Shown(int x, int y) { return theDisplayEngine().GetDrawBuffer()->GetPixel(x, y); }
    // The cameras from Make stand in the shared draw list, so rendering the main camera also puts
    // their pictures into the buffer that Shown reads.
    static void DrawMainFrame() {
        theSharedDrawList().SetBoundsUpdated(false);
        theMainCamera().Render(true, true);
    }

    displaytest::DisplayFixture fixture;
    std::vector<RemoteCamera*> made;
};

// A 200 x 150 view in a 100 x 75 area gives a scale of 0.5 both ways. Area pixel (x, y) takes
// world pixel (2x, 2y) unblended: the last one, (99, 74), shows (198, 148).
TEST_F(RemoteCameras, AViewIsStretchedIntoItsAreaAtItsScale) {
    RemoteCamera* camera = Make(IntRect(0, 0, 200, 150), IntRect(300, 300, 400, 375));
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->GetScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(camera->GetScaleY(), 0.5f);
    DrawMainFrame();
    int wrong = 0;
    for (int y = 0; y < 75; ++y)
        for (int x = 0; x < 100; ++x)
            wrong += Shown(300 + x, 300 + y) != WorldPixel(2 * x, 2 * y);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Shown(299, 300), WorldPixel(299, 300)) << "the main view around it";
    // Right and bottom are exclusive: (400, 375) is the first pixel past the area's corner.
    EXPECT_EQ(Shown(400, 375), WorldPixel(400, 375));
}

TEST_F(RemoteCameras, AnAreaPastTheMainViewIsCutAndShowsLessOfItsView) {
    // Scale 1; the area reaches 20 pixels past the right edge.
    RemoteCamera* camera = Make(IntRect(0, 0, 100, 100), IntRect(720, 100, 820, 200));
    DrawMainFrame();
    // The main view is 800 wide, so 20 of the 100 columns go. The view loses the same 20;
    // squeezing all 100 into 80 would change the scale.
    EXPECT_EQ(camera->GetScreenArea(), IntRect(720, 100, 800, 200));
    int wrong = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 80; ++x)
            wrong += Shown(720 + x, 100 + y) != WorldPixel(x, y);
    EXPECT_EQ(wrong, 0) << "the left 80 columns of the view, unstretched";

    // Past the top and left at half size.
    RemoteCamera* corner = Make(IntRect(200, 200, 400, 400), IntRect(-20, -10, 80, 90));
    DrawMainFrame();
    // 200 world pixels in 100 on the display is a scale of 0.5. Cutting 20 columns and 10 rows
    // therefore drops 40 and 20 world pixels, and the first one shown is (240, 220).
    EXPECT_EQ(corner->GetScreenArea(), IntRect(0, 0, 80, 90));
    EXPECT_EQ(Shown(0, 0), WorldPixel(200 + 40, 200 + 20)) << "the kept part shows the view's lower right";
}

TEST_F(RemoteCameras, ZoomingChangesTheViewAboutItsCentreWithinLimits) {
    RemoteCamera* camera = Make(IntRect(100, 100, 300, 250), IntRect(0, 0, 100, 75));
    camera->Render(true, true);
    // -10 takes 10 from both width and height, 5 at each edge, and -1, -1 keeps the centre at
    // (200, 175). The surface follows the new 190 x 140 view while the area stays 100 wide, so the
    // scale rises.
    camera->Zoom(-10, -1, -1);
    IntRect view;
    camera->GetViewArea(view);
    EXPECT_EQ(view, IntRect(105, 105, 295, 245));
    ASSERT_NE(camera->GetSurface(), nullptr);
    EXPECT_EQ(camera->GetSurface()->GetWidth(), 190);
    EXPECT_FLOAT_EQ(camera->GetScaleX(), 100.0f / 190.0f);

    camera->Zoom(-190, -1, -1);  // a width of 0 is refused
    camera->GetViewArea(view);
    EXPECT_EQ(view.right - view.left, 190);
    camera->Zoom(1000, -1, -1);  // as wide as the display is refused too
    camera->GetViewArea(view);
    EXPECT_EQ(view.right - view.left, 190);

    // The width returns to 200. About (500, 400) the view lies well inside the 1024 x 768
    // background, so no edge pushes the centre away.
    camera->Zoom(10, 500, 400);  // about a point
    int x = 0, y = 0;
    camera->GetViewCentre(x, y);
    EXPECT_EQ(IntPoint(x, y), IntPoint(500, 400));
}

TEST_F(RemoteCameras, ARemoteViewLeavesOutCameraShyImagesLinesAndOtherCameras) {
    fixture.Write("Images", "box.s16", sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 0x1234)}));
    EntityImage shy(FilePath("box.s16", IMAGES_DIR), 0, 5, 50, 50, 0, 0);
    shy.SetCameraShyness(true);
    EntityImage plain(FilePath("box.s16", IMAGES_DIR), 0, 5, 70, 50, 0, 0);
    shy.DrawLine(0, 90, 199, 90, 255, 255, 255, 0, 0, 0);
    // At scale 1, world (x, y) appears at (400 + x, 300 + y): the shy image at (50, 50) would show
    // at (450, 350), and the line's point (20, 90) at (420, 390).
    Make(IntRect(0, 0, 200, 150), IntRect(400, 300, 600, 450));
    Make(IntRect(0, 0, 200, 150), IntRect(0, 130, 50, 160), 20);  // another camera inside the first's view
    DrawMainFrame();
    EXPECT_EQ(Shown(50, 50), 0x1234) << "the main camera draws the shy image";
    EXPECT_EQ(Shown(450, 350), WorldPixel(50, 50)) << "the remote view does not";
    EXPECT_EQ(Shown(470, 350), 0x1234);
    EXPECT_EQ(Shown(420, 390), WorldPixel(20, 90)) << "no line";
    // The second camera covers world (0, 140) in the main view. Drawn here too, it would put its
    // own picture in this pixel: world (0, 50), at its vertical scale of 0.2.
    EXPECT_EQ(Shown(400, 440), WorldPixel(0, 140)) << "no other camera";
}

TEST_F(RemoteCameras, ASnapshotIsAOneImageSpriteFile) {
    RemoteCamera* camera = Make(IntRect(420, 340, 580, 460), IntRect(420, 340, 580, 460));
    camera->Refresh();
    const std::string path = fixture.Dir() / "shot.s16";
    ASSERT_TRUE(camera->SaveSnapshot(path));
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 14u + 160u * 120u * 2u);
    // Low byte first. The casts to unsigned char keep a byte above 127 from being sign-extended
    // into the high half.
    auto u16 = [&bytes](std::size_t at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                          static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    EXPECT_EQ(u16(0), 1) << "565";
    EXPECT_EQ(u16(4), 1) << "one image";
    EXPECT_EQ(u16(6), 14) << "its pixels at 14";
    EXPECT_EQ(u16(10), 160);
    EXPECT_EQ(u16(12), 120);
    EXPECT_EQ(u16(14), WorldPixel(420, 340));
    // The last pixel, at byte 38412 of 38414; the view's edges are exclusive, hence 579 and 459.
    EXPECT_EQ(u16(14 + 2 * (119 * 160 + 159)), WorldPixel(579, 459));

    EXPECT_FALSE(camera->SaveSnapshot(fixture.Dir() / "no/such/dir/shot.s16"));
    platform::SurfaceFaults::FailLocks(1);
    EXPECT_FALSE(camera->SaveSnapshot(path));
}

TEST_F(RemoteCameras, TheMainCameraListsRefusesBadSizesAndRemovesCameras) {
    MainCamera& main = theMainCamera();
    EXPECT_EQ(Make(IntRect(0, 0, 0, 10), IntRect(0, 0, 10, 10)), nullptr);
    EXPECT_EQ(Make(IntRect(0, 0, 10, 10), IntRect(0, 0, 10, -5)), nullptr);
    EXPECT_EQ(Make(IntRect(0, 0, 65536, 10), IntRect(0, 0, 10, 10)), nullptr);
    // Made directly, an empty view is refused too: it would have no scale.
    for (const IntPoint size : {IntPoint(0, 10), IntPoint(10, -1)})
        EXPECT_THROW(RemoteCamera(0, 0, size.x, size.y, "", 0, 0, 1, IntRect(0, 0, 10, 10)), Camera::CameraException);
    RemoteCamera* camera = Make(IntRect(0, 0, 10, 10), IntRect(0, 0, 10, 10));
    ASSERT_EQ(main.GetRemoteCameras().size(), 1u);
    EXPECT_TRUE(theSharedDrawList().Contains(camera));
    RemoteCamera stray;
    main.RemoveRemoteCamera(&stray);  // not listed: nothing
    EXPECT_EQ(main.GetRemoteCameras().size(), 1u);
    // Removal takes the camera out of both lists without deleting it; TearDown still does that.
    main.RemoveRemoteCamera(camera);
    EXPECT_TRUE(main.GetRemoteCameras().empty());
    EXPECT_FALSE(theSharedDrawList().Contains(camera));
}

TEST(MainCameraPlacement, AnEmptyOrOffScreenPlacementGivesTheDefaultWindow) {
    struct Case {
        IntRect stored, expected;
    };
    // A rectangle with equal left and right has no width and gives way to the default, as does one
    // starting at x 100000. The middle one is usable and comes back unchanged.
    const Case cases[] = {
        {{100, 100, 100, 500}, {0, 0, 806, 625}},
        {{10, 20, 500, 400}, {10, 20, 500, 400}},
        {{100000, 0, 100800, 600}, {0, 0, 806, 625}},
    };
    for (const Case& c : cases) {
        displaytest::DisplayFixture fixture;
        Registry& registry = theRegistry();
        const std::string key = registry.GetGameKeyPath();
        // The stored edges have to be in place before Create, which reads them to place the
        // window.
        registry.SetDword(key, "WindowLeft", static_cast<std::uint32_t>(c.stored.left), HKEY_CURRENT_USER);
        registry.SetDword(key, "WindowTop", static_cast<std::uint32_t>(c.stored.top), HKEY_CURRENT_USER);
        registry.SetDword(key, "WindowRight", static_cast<std::uint32_t>(c.stored.right), HKEY_CURRENT_USER);
        registry.SetDword(key, "WindowBottom", static_cast<std::uint32_t>(c.stored.bottom), HKEY_CURRENT_USER);
        ASSERT_TRUE(theMainCamera().Create(0, 0, false, fixture.Window(), ""));
        EXPECT_EQ(theDisplayEngine().GetWindowRect(), c.expected) << c.stored.left;
        // Comes before the fixture and its window go at the end of the round.
        theMainCamera().ShutDown();
    }
}

// Writes object and reads it back as a new object of its class.
template <class T>
std::unique_ptr<T> RemoteRoundTrip(const PersistantObject& object) {
    return archive_bytes::LoadedObject<T>(archive_bytes::SavedObject(object));
}

TEST_F(RemoteCameras, RemoteAndMainCamerasWrittenAndReadBack) {
    RemoteCamera* camera = Make(IntRect(100, 100, 300, 250), IntRect(50, 60, 150, 135), 33);
    std::unique_ptr<RemoteCamera> copy = RemoteRoundTrip<RemoteCamera>(*camera);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetAreaWidth(), 100);
    EXPECT_EQ(copy->GetAreaHeight(), 75);
    EXPECT_FLOAT_EQ(copy->GetScaleX(), 0.5f);
    EXPECT_EQ(copy->GetPlane(), 33);
    EXPECT_TRUE(copy->GetDrawList().IsRemote());
    ASSERT_NE(copy->GetSurface(), nullptr);
    EXPECT_EQ(copy->GetSurface()->GetWidth(), 200);
    IntRect a, b;
    EXPECT_EQ(copy->GetViewArea(a), camera->GetViewArea(b));

    theMainCamera().MoveTo(200, 100, Camera::panJump);
    std::unique_ptr<MainCamera> main = RemoteRoundTrip<MainCamera>(theMainCamera());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetTopLeft(), IntPoint(200, 100));
    ASSERT_EQ(main->GetRemoteCameras().size(), 1u);
    // The camera read with the list is a new object outside made, so the test takes it over and
    // deletes it.
    std::unique_ptr<RemoteCamera> listed(main->GetRemoteCameras()[0]);
    EXPECT_EQ(listed->GetAreaWidth(), 100);
    EXPECT_EQ(listed->GetPlane(), 33);
}

// A remote camera follows on its own: within the metaroom of its view it
// moves, into another it changes background itself; the world is not asked.
TEST_F(RemoteCameras, TrackingMovesTheRemoteViewAndFollowsIntoOtherMetaroomsAlone) {
    // The tracked agent goes with the host.
    const TestAppHost host;
    cameratest::WriteBackground(fixture, "Small", 2, 1);  // 256 x 128
    cameratest::FakeMap map;
    map.rooms = {{IntRect(0, 0, 1024, 768), "Wide", IntPoint(0, 0)},
                 {IntRect(2000, 0, 2256, 128), "Small", IntPoint(2000, 0)}};
    RemoteCamera* camera = Make(IntRect(0, 0, 200, 150), IntRect(0, 0, 100, 75));
    AgentHandle agent = cameratest::MakeAgent(90, 65, 20, 20);  // centre (100, 75)
    // 50 is a percentage of the view: 100 of its 200 columns, centred.
    camera->TrackAgent(agent, 50, 50, Camera::trackHard, 2);

    // The rectangle spans x 50-150: a centre at 250 pulls the view 100.
    cameratest::Place(agent, 240, 65);
    // The agent's centre is now (250, 75), 100 past the rectangle's right edge at 150, so the view
    // moves from 0 to 100. Its y has not changed, and the top stays 0.
    EXPECT_TRUE(camera->UpdateTracking());
    EXPECT_EQ(camera->GetTopLeft(), IntPoint(100, 0));

    // In metaroom 1 the agent's centre (2100, 50) becomes the new top-left,
    // clamped to the 255 x 127 background area.
    cameratest::Place(agent, 2090, 40);
    EXPECT_TRUE(camera->UpdateTracking());
    std::string background;
    EXPECT_EQ(camera->GetBackgroundName(background), "Small.blk");
    // The area ends at 2000 + 255 = 2255, so a view 200 wide can start no further right than 2055.
    // Its 150 rows exceed the 127 there are, which leaves the top at 0.
    EXPECT_EQ(camera->GetTopLeft(), IntPoint(2055, 0));
    EXPECT_TRUE(map.calls.empty()) << "neither the world's metaroom nor the pointer";
}

}  // namespace
