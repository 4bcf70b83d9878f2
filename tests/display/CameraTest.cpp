// Cameras: clamping to the background, the smooth scroll's steps, key
// acceleration, dragging and the wheel, the three tracking styles with
// metaroom changes, background changes, and the archive form.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/InputManager.h"
#include "common/OmbrelianArchive.h"
#include "display/Camera.h"
#include "display/EntityImage.h"
#include "display/MainCamera.h"
#include "fuzz/ArchiveFuzzSupport.h"
#include "platform/Window.h"
#include "tests/display/CameraTestSupport.h"
#include "support/ArchiveBytes.h"
#include "support/TestAppHost.h"

namespace {

using cameratest::FakeMap;
using cameratest::MakeAgent;
using cameratest::Place;

// A camera whose keys the test holds down.
class KeyedCamera : public Camera {
public:
    KeyedCamera(int x, int y, int width, int height, const std::string& background)
        : Camera(x, y, width, height, background, 0, 0) {}
    // Key codes that count as pressed. A test swaps the whole set between ticks, and IsKeyDown
    // answers from it, so the real keyboard has no say.
    std::set<int> held;

protected:
    bool IsKeyDown(int key) override { return held.count(key) != 0; }
};

// The members are built in the order host, fixture, map and destroyed in reverse. The map installs
// itself as the cameras' map link when built and puts the previous link back when destroyed, so
// each test has its own metarooms.
class Cameras : public ::testing::Test {
protected:
    void SetUp() override {
        // The main camera is reached through a global accessor, so a lock left on its draw list by
        // an earlier test would carry over into this one.
        theMainCamera().GetDrawList().SetLocked(false);
        // The backgrounds must be on disk before a test makes a camera that names them. The sizes
        // are columns and rows times the 128-pixel tile: 8 x 128 = 1024 and 6 x 128 = 768.
        cameratest::WriteBackground(fixture, "Wide", 8, 6);   // 1024 x 768
        cameratest::WriteBackground(fixture, "Small", 2, 1);  // 256 x 128
        ASSERT_TRUE(theDisplayEngine().Start(fixture.Window(), false));
        // The index in this list is the metaroom's id. Right and bottom edges are exclusive, and x
        // from 1024 to 1999 belongs to no metaroom.
        map.rooms = {{IntRect(0, 0, 1024, 768), "Wide", IntPoint(10, 20)},
                     {IntRect(2000, 0, 2256, 128), "Small", IntPoint(2000, 0)}};
    }
    // A 400 x 300 view on the 1024 x 768 background can have its top-left from (0, 0) to (624,
    // 468). The tests below pick their numbers within that range unless they test the clamping.
    std::unique_ptr<KeyedCamera> Make(int x = 0, int y = 0) {
        return std::make_unique<KeyedCamera>(x, y, 400, 300, "Wide");
    }

    // Its input and scroll settings go with the test, and it leaves no
    // agent behind.
    TestAppHost host;
    displaytest::DisplayFixture fixture;
    FakeMap map;
};

TEST_F(Cameras, JumpsAreClampedToTheBackground) {
    auto camera = Make();
    struct Case {
        IntPoint to, expected;
    };
    // One camera runs through all the cases, so each jump starts where the last one ended. A jump
    // to (5000, 5000) must stop at (624, 468).
    const Case cases[] = {
        {{100, 200}, {100, 200}},
        {{5000, 5000}, {1024 - 400, 768 - 300}},  // past the right and bottom edges
        {{-50, -70}, {0, 0}},
    };
    for (const Case& c : cases) {
        camera->MoveTo(c.to.x, c.to.y, Camera::panJump);
        EXPECT_EQ(camera->GetTopLeft(), c.expected) << c.to.x << ", " << c.to.y;
        IntRect view;
        camera->GetViewArea(view);
        EXPECT_EQ(view, IntRect(c.expected.x, c.expected.y, c.expected.x + 400, c.expected.y + 300));
    }
    // Centring subtracts half the view: 500 - 200 = 300 and 400 - 150 = 250. Both lie inside the
    // allowed range, so the centre read back is exactly the one asked for.
    camera->CentreOn(500, 400, Camera::panJump);
    EXPECT_EQ(camera->GetTopLeft(), IntPoint(300, 250));
    int x = 0, y = 0;
    camera->GetViewCentre(x, y);
    EXPECT_EQ(IntPoint(x, y), IntPoint(500, 400));
}

TEST_F(Cameras, AViewIsNoLargerThanItsBackgroundAndStaysAtItsTopLeft) {
    // The view asks for 700 x 500 on a background of 256 x 128. Once it is cut to the background's
    // size there is no room left to move, so the jump to (40, 30) ends at (0, 0).
    KeyedCamera camera(0, 0, 700, 500, "Small");
    camera.MoveTo(40, 30, Camera::panJump);
    EXPECT_EQ(camera.GetTopLeft(), IntPoint(0, 0));
    EXPECT_EQ(camera.GetRequestedWidth(), 256) << "the request is lowered for good";
    EXPECT_EQ(camera.GetRequestedHeight(), 128);
}

TEST_F(Cameras, TheSmoothScrollAcceleratesBrakesAndLandsOnTheTarget) {
    struct Case {
        int distance;
        std::vector<int> steps;
    };
    // The steps of the first case add up to the whole distance: 8 + 16 + 24 + 16 + 8 + 5 x 4 + 8 =
    // 100. A distance of 6 gives a single step of 4, and 3 is too short for any step. Scrolling
    // left mirrors scrolling right.
    const Case cases[] = {
        {100, {8, 16, 24, 16, 8, 4, 4, 4, 4, 4, 8}},
        {8, {8}},
        {6, {4}},  // the distance truncates to whole steps of 4
        {3, {}},
        {-100, {-8, -16, -24, -16, -8, -4, -4, -4, -4, -4, -8}},
    };
    for (const Case& c : cases) {
        // Starting at x 200 leaves room on both sides: the targets run from 100 to 300, within 0
        // to 624, so clamping does not shorten a step.
        auto camera = Make(200, 0);
        camera->MoveTo(200 + c.distance, 0, Camera::panSmooth);
        EXPECT_EQ(camera->GetTopLeft(), IntPoint(200, 0)) << "nothing moves before the first step";
        std::vector<int> steps;
        int last = camera->GetTopLeft().x;
        // A step is recorded when ScrollStep returns true; the call that returns false ends the
        // list. The limit of 50 stops the loop should the scroll not come to an end.
        while (camera->ScrollStep() && steps.size() < 50) {
            steps.push_back(camera->GetTopLeft().x - last);
            last = camera->GetTopLeft().x;
        }
        EXPECT_EQ(steps, c.steps) << c.distance;
    }
}

TEST_F(Cameras, HeldKeysAccelerateUpTo64AndWalkDownAfterRelease) {
    auto camera = Make();
    // The camera is handed the address of this local. It is declared after the camera and so is
    // destroyed first; the SetPointerImage(nullptr) further down takes the address back before
    // that.
    EntityImage pointer(FilePath(), 0, 0, 0, 0, 0, 0);
    camera->SetPointerImage(&pointer);
    camera->held = {VK_RIGHT};
    std::vector<int> moves;
    int last = 0;
    // Records how far the view moved in one call, not where it stands, so the list reads as the
    // speed at each tick.
    auto tick = [&] {
        camera->KeyScroll();
        moves.push_back(camera->GetTopLeft().x - last);
        last = camera->GetTopLeft().x;
    };
    for (int i = 0; i < 9; ++i)
        tick();
    camera->held.clear();
    for (int i = 0; i < 8; ++i)
        tick();
    // Nine ticks with the key held double the speed from 1 to 64 and keep it there; eight after
    // the release halve it down to 0. The moves total 318, short of the limit of 624, so the
    // background's edge does not cut one off.
    EXPECT_EQ(moves, (std::vector<int>{1, 2, 4, 8, 16, 32, 64, 64, 64, 32, 16, 8, 4, 2, 1, 0, 0}));

    // An empty string of steps gives speed 0.
    host.scrollSteps1.clear();
    camera->held = {VK_RIGHT};
    const IntPoint before = camera->GetTopLeft();
    EXPECT_FALSE(camera->KeyScroll());
    EXPECT_EQ(camera->GetTopLeft(), before);

    // A modifier held stops key scrolling; no pointer image, no scrolling.
    camera->held = {VK_LEFT, VK_SHIFT};
    EXPECT_FALSE(camera->KeyScroll());
    camera->SetPointerImage(nullptr);
    camera->held = {VK_LEFT};
    EXPECT_FALSE(camera->KeyScroll());
}

TEST_F(Cameras, DraggingWithTheMiddleButtonAndTheWheelMoveTheView) {
    auto camera = Make(100, 100);
    InputManager& input = host.GetInputManager();
    // The mouse goes from (300, 300) to (290, 280), that is by (-10, -20), and the view moves the
    // opposite way by (10, 20). The wheel's 30 is then taken from y: 100 + 20 - 30 = 90.
    input.AddMouseDown(300, 300, InputEvent::buttonMiddle);
    input.AddMouseMove(290, 280);
    input.AddMouseWheel(0, 0, 30);
    EXPECT_TRUE(camera->DragScroll());
    EXPECT_EQ(camera->GetTopLeft(), IntPoint(110, 100 + 20 - 30)) << "the world follows the mouse";
    EXPECT_TRUE(fixture.Window()->IsMouseCaptureAsked()) << "the mouse stays with the window while dragging";
    // Emptying the buffer removes the press, the move and the wheel. What the next call reports
    // therefore comes from the button still being down, not from new events.
    input.FlushEventBuffer();
    EXPECT_TRUE(camera->DragScroll()) << "the held button counts as a move";
    input.AddMouseUp(290, 280, InputEvent::buttonMiddle);
    EXPECT_FALSE(camera->DragScroll());
    EXPECT_FALSE(fixture.Window()->IsMouseCaptureAsked());
    input.FlushEventBuffer();

    // The same kinds of event as before are queued again, so the cleared mask is what makes
    // DragScroll return false.
    host.scrollMask = 0;
    input.AddMouseDown(300, 300, InputEvent::buttonMiddle);
    input.AddMouseMove(200, 200);
    input.AddMouseWheel(0, 0, 30);
    EXPECT_FALSE(camera->DragScroll()) << "a mask without drag and wheel bits";
}

// The view at (0, 0), 400 x 300; a 50 % rectangle spans x 100-300 and
// y 75-225. The agent's centre (350, 150) lies 50 to the right of it.
TEST_F(Cameras, TrackingStylesReactToAnAgentLeavingTheRectangle) {
    struct Case {
        int style;
        bool moves;
        bool stillTracking;
    };
    // The flag moves tells whether the first update shifts the view; stillTracking tells whether
    // the agent is still tracked after the user has scrolled away from it.
    const Case cases[] = {
        {Camera::trackBrittle, true, false},
        {Camera::trackFlexible, false, true},
        {Camera::trackHard, true, true},
    };
    for (const Case& c : cases) {
        auto camera = Make();
        // The centre is (190 + 10, 140 + 10) = (200, 150), the middle of the view, so tracking
        // starts with the agent inside the rectangle.
        AgentHandle agent = MakeAgent(190, 140, 20, 20);
        camera->TrackAgent(agent, 50, 50, c.style, 0);
        Place(agent, 340, 140);
        // The next tick: the view is pulled onto the rectangle's edge.
        const bool moved = camera->UpdateTracking();
        camera->CheckTrackingAfterMove();
        EXPECT_EQ(moved, c.moves || c.style == Camera::trackBrittle) << c.style;
        AgentHandle tracked;
        camera->GetTrackedAgent(tracked);
        // CheckTrackingAfterMove did not run between TrackAgent and Place, so flexible tracking
        // has not yet noted the agent as inside and leaves the view alone. The other styles shift
        // it by 350 - 300 = 50.
        if (c.style == Camera::trackFlexible) {
            EXPECT_EQ(camera->GetTopLeft(), IntPoint(0, 0)) << "flexible waits until the agent was seen inside";
        } else {
            EXPECT_EQ(camera->GetTopLeft(), IntPoint(50, 0)) << c.style;
        }
        EXPECT_EQ(tracked == agent, true) << c.style;

        // The user scrolls the agent out of the rectangle.
        camera->MoveBy(400, 0);
        // This check is where brittle tracking lets go of its agent and hard tracking corrects the
        // view. For hard, the scroll went from 50 to 450, where the rectangle starts at 550;
        // putting its left edge on the agent's 350 gives 350 - 100 = 250.
        camera->CheckTrackingAfterMove();
        camera->GetTrackedAgent(tracked);
        EXPECT_EQ(!tracked.IsNull(), c.stillTracking) << c.style;
        // Hard tracking pulls the view back at once, the agent's centre on
        // the rectangle's left edge.
        if (c.style == Camera::trackHard)
            EXPECT_EQ(camera->GetTopLeft(), IntPoint(250, 0));
    }
}

TEST_F(Cameras, FlexibleTrackingFollowsOnlyAfterSeeingTheAgentInside) {
    auto camera = Make();
    AgentHandle agent = MakeAgent(190, 140, 20, 20);
    camera->TrackAgent(agent, 50, 50, Camera::trackFlexible, 0);
    camera->CheckTrackingAfterMove();  // seen inside
    Place(agent, 340, 140);
    EXPECT_TRUE(camera->UpdateTracking());
    EXPECT_EQ(camera->GetTopLeft(), IntPoint(50, 0));
    camera->CheckTrackingAfterMove();
    // The view goes from x 50 to 350, so its rectangle spans 450 to 650. The agent is then placed
    // with its centre at x 110, well outside, and the update must not bring the view back to it.
    camera->MoveBy(300, 0);  // the user looks elsewhere
    Place(agent, 100, 140);
    EXPECT_FALSE(camera->UpdateTracking());
}

TEST_F(Cameras, TrackingFollowsAnAgentIntoAnotherMetaroomThroughTheWorld) {
    auto camera = Make();
    AgentHandle agent = MakeAgent(190, 140, 20, 20);
    // The last argument is the transition handed on when the metaroom changes: it comes back as
    // the 2 in "meta 1 2 2100 50 centred". The carried agent is dropped before the switch.
    camera->TrackAgent(agent, 50, 50, Camera::trackBrittle, 2);
    Place(agent, 2090, 40);  // centre (2100, 50) in metaroom 1
    EXPECT_TRUE(camera->UpdateTracking());
    EXPECT_EQ(map.calls, (std::vector<std::string>{"drop", "meta 1 2 2100 50 centred"}));

    // Started while the agent is in another metaroom: the user looks
    // elsewhere, and only hard tracking follows.
    for (int style : {Camera::trackBrittle, Camera::trackHard}) {
        // The switch above left the map's current metaroom at 1. Setting it back to 0 puts the
        // agent in another metaroom from the moment tracking starts.
        map.current = 0;
        map.calls.clear();
        camera->TrackAgent(agent, 50, 50, style, 0);
        EXPECT_EQ(camera->UpdateTracking(), style == Camera::trackHard);
        // Hard tracking makes two calls on the map, the drop and the metaroom change; brittle
        // tracking makes none.
        EXPECT_EQ(map.calls.size(), style == Camera::trackHard ? 2u : 0u);
    }

    // In no metaroom: not followed.
    map.calls.clear();
    // The centre (5010, 5010) lies outside both rectangles. The loop ended with hard tracking, so
    // even that style stays put when no metaroom holds the agent.
    Place(agent, 5000, 5000);
    EXPECT_FALSE(camera->UpdateTracking());
    EXPECT_TRUE(map.calls.empty());
}

TEST_F(Cameras, TheTrackingRectangleAtItsExtremes) {
    auto camera = Make();
    AgentHandle agent = MakeAgent(0, 140, 2, 20);  // centre x 1
    camera->TrackAgent(agent, 100, 50, Camera::trackHard, 0);
    EXPECT_FALSE(camera->UpdateTracking()) << "100 % spans the whole width";
    // At 0 % the rectangle shrinks to the column at half the width, 400 / 2 = 200. A centre at x
    // 200 still counts as inside; one at 211 pulls the view by 211 - 200 = 11. The height stays at
    // 50 %, so y 150 is inside throughout.
    camera->TrackAgent(agent, 0, 50, Camera::trackHard, 0);
    Place(agent, 199, 140);  // centre x 200, the one column left
    EXPECT_FALSE(camera->UpdateTracking());
    Place(agent, 210, 140);
    EXPECT_TRUE(camera->UpdateTracking());
    EXPECT_EQ(camera->GetTopLeft(), IntPoint(11, 0));
}

TEST_F(Cameras, BackgroundChangesPlaceTheViewOrLeaveEverythingWhenTheFileIsMissing) {
    auto camera = Make(100, 100);
    // The area is given with inclusive edges here, 2255 and 127, while the map's rectangle for the
    // same metaroom ends at 2256 and 128.
    camera->ChangeMetaRoom("Small", IntRect(2000, 0, 2255, 127), 0, 0, 0, false);
    std::string name;
    EXPECT_EQ(camera->GetBackgroundName(name), "Small.blk");
    EXPECT_EQ(camera->GetTopLeft(), IntPoint(2000, 0)) << "(0, 0) stands for the area's top-left";
    EXPECT_FALSE(camera->IsTransitionPending());

    // A background that cannot be found must change neither the name nor the position, although
    // both a new area and a new position are passed.
    camera->ChangeMetaRoom("Missing", IntRect(0, 0, 100, 100), 5, 5, 0, false);
    EXPECT_EQ(camera->GetBackgroundName(name), "Small.blk");
    EXPECT_EQ(camera->GetTopLeft(), IntPoint(2000, 0));

    camera->ChangeMetaRoom("Wide", IntRect(0, 0, 1023, 767), 500, 400, 0, true);
    // Centred by half the view, which the small background had lowered to
    // 255 x 127.
    EXPECT_EQ(camera->GetTopLeft(), IntPoint(500 - 127, 400 - 63));
}

TEST_F(Cameras, ACameraWrittenAndReadBackKeepsItsState) {
    auto camera = Make(120, 80);
    // One step of a longer scroll is taken before writing, so the archive holds a camera in
    // mid-scroll and not one at rest.
    camera->MoveTo(400, 80, Camera::panSmooth);
    camera->ScrollStep();
    camera->ChangeBackground("Wide", 0);

    std::unique_ptr<Camera> copy =
        archive_bytes::LoadedObject<Camera>(archive_bytes::SavedObject(*static_cast<PersistantObject*>(camera.get())));
    ASSERT_NE(copy, nullptr);
    // KeyedCamera does not replace the class name, so it is written as a Camera and read back as a
    // plain one, without the held keys.
    EXPECT_STREQ(copy->GetClassName(), "Camera");
    EXPECT_EQ(copy->GetTopLeft(), camera->GetTopLeft());
    // Each call fills a rectangle of its own, so neither result can overwrite the other before
    // they are compared.
    IntRect a, b;
    EXPECT_EQ(copy->GetViewArea(a), camera->GetViewArea(b));
    std::string name;
    EXPECT_EQ(copy->GetBackgroundName(name), "Wide.blk");
    // The scroll goes on where it was.
    while (camera->ScrollStep())
        copy->ScrollStep();
    EXPECT_EQ(copy->GetTopLeft(), camera->GetTopLeft());
}

// The view's size is worked out from the area a file gives: an area whose
// edges are out of order, or whose size would overflow the view's
// arithmetic, is the archive's error.
TEST_F(Cameras, AReadViewAreaOutOfRangeIsRefused) {
    auto camera = Make(120, 80);
    // Lays the values out as four bytes each in the machine's own order, so they can be searched
    // for and replaced in the archive's body.
    const auto ints = [](std::initializer_list<std::int32_t> values) {
        std::string bytes;
        for (std::int32_t value : values)
            bytes.append(reinterpret_cast<const char*>(&value), 4);
        return bytes;
    };
    const std::string plain = archive_bytes::PlainBody(archive_bytes::SavedObject(*camera));
    // The view at (120, 80) with 400 x 300 is stored as left, top, right, bottom: 120, 80, 520,
    // 380. The search finds where those 16 bytes start, so the test needs no fixed offset.
    const size_t area = plain.find(ints({120, 80, 520, 380}));
    ASSERT_NE(area, std::string::npos);
    constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* name;
        std::string area;
        bool read;
    };
    // A width of 32767 is accepted and one of 40000 refused. With the lowest 32-bit value as the
    // left edge and 0 as the right, the width itself no longer fits into 32 bits.
    const Case cases[] = {
        {"as written", ints({120, 80, 520, 380}), true},
        {"an empty view", ints({5, 5, 5, 5}), true},
        {"the widest view", ints({-32767, 0, 0, 10}), true},
        {"left beyond right", ints({520, 80, 120, 380}), false},
        {"top beyond bottom", ints({120, 380, 520, 80}), false},
        {"a width that overflows", ints({kLowest, 0, 0, 10}), false},
        {"a height that overflows", ints({0, kLowest, 10, kHighest}), false},
        {"wider than any display", ints({0, 0, 40000, 10}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case patches a fresh copy of the body, so no earlier area lingers. 16 bytes replace
        // 16, which leaves everything behind them in place.
        std::string body = plain;
        body.replace(area, 16, c.area);
        // Stays empty when the archive is read without an exception, so the one comparison at the
        // end covers both outcomes and checks the exact message of a refusal.
        std::string refusal;
        try {
            std::unique_ptr<Camera> copy = archive_bytes::LoadedObject<Camera>(
                archive_fuzz_support::ArchiveAround(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
            ASSERT_NE(copy, nullptr);
            IntRect read;
            copy->GetViewArea(read);
            EXPECT_EQ(ints({read.left, read.top, read.right, read.bottom}), c.area);
        } catch (const OmbrelianArchive::Exception& e) {
            refusal = e.what();
        }
        EXPECT_EQ(refusal, c.read ? "" : "Camera: the archive holds a view area out of range");
    }
}

}  // namespace
