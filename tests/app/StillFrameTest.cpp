// An engine standing still does not present its frame again: a paused world
// draws the same pixels every tick and they are not uploaded; a paused
// ticker stops asking for redraws once the window shows the last frame; an
// exposed window still shows that frame again, and anything new is
// presented.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/MainWindow.h"
#include "app/OmbrelianMain.h"
#include "display/DisplayEngine.h"
#include "platform/MessageQueue.h"
#include "platform/Window.h"
#include "platform/WindowMessages.h"
#include "support/EngineGame.h"
#include "support/InProcessGame.h"
#include "support/SpriteWriter.h"

using engine_game::DemoGame;
using engine_game::RunRequestTool;
using engine_game::StepTicks;

namespace {

std::uint64_t Presents() { return theDisplayEngine().GetDevice().GetPresentCount(); }

int FramesShown() { return theMainWindow()->GetFramesShown(); }

// The paused ticker's pass, and the loop pass that takes what it posted;
// true when it asked for a redraw.
bool PausedTickerPass() {
    if (!TakePausedRedraw(theShellFlags()))
        return false;
    platform::MainMessageQueue().Post(theMainWindow(), WM_USER + 2);
    RunMessagePass();
    return true;
}

class StillFrames : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(demo.Folder("Images") / "box.s16", std::ios::binary)
            << sprite_writer::MakeS16(1, {sprite_writer::Filled(16, 16, 0x7C1F)});
        ASSERT_TRUE(engine_game::StartInProcess(demo)) << demo.EngineOutput();
        // A box in the middle of the view, which the tests move.
        ASSERT_EQ(Execute("new: simp 2 2 2 \"box\" 1 0 500 mvto cmrx cmry outv totl 2 2 2"), "1");
        ASSERT_TRUE(StepTicks(demo, 5));
        ASSERT_GT(Presents(), 0u);
    }
    std::string Execute(const std::string& body) { return RunRequestTool(demo, "execute\n" + body).out; }
    // Moves the box while no tick runs.
    void MoveTheBox() { Execute("enum 2 2 2 mvby 20 0 next"); }

    DemoGame demo{"OmbStillFrames" + std::to_string(getpid())};
};

TEST_F(StillFrames, APausedWorldDrawsTheSameFrameEveryTickAndPresentsItOnce) {
    ASSERT_EQ(Execute("wpau 1 outv wpau"), "1");
    ASSERT_TRUE(StepTicks(demo, 2));
    const std::uint64_t settled = Presents();
    ASSERT_TRUE(StepTicks(demo, 20));
    EXPECT_EQ(Presents(), settled) << "twenty ticks of an unchanged world";

    // The box moves: the new picture is presented once, then stands.
    MoveTheBox();
    ASSERT_TRUE(StepTicks(demo, 1));
    EXPECT_EQ(Presents(), settled + 1);
    ASSERT_TRUE(StepTicks(demo, 10));
    EXPECT_EQ(Presents(), settled + 1);
}

TEST_F(StillFrames, APausedTickerStopsAskingForRedrawsUntilTheWindowTakesAMessage) {
    ASSERT_EQ(Execute("dbg: paws outv paws"), "1");
    // The first redraw finds the window showing the last frame.
    EXPECT_TRUE(PausedTickerPass());
    const std::uint64_t presented = Presents();
    const int shown = FramesShown();
    for (int pass = 0; pass < 20; ++pass)
        EXPECT_FALSE(PausedTickerPass()) << "pass " << pass;
    EXPECT_EQ(Presents(), presented);

    // Uncovered: the window shows its last frame again, without a new
    // upload, and the ticker looks once more.
    platform::MainMessageQueue().Post(theMainWindow(), WM_PAINT);
    RunMessagePass();
    EXPECT_EQ(FramesShown(), shown + 1);
    EXPECT_EQ(Presents(), presented);
    EXPECT_TRUE(PausedTickerPass());
    EXPECT_FALSE(PausedTickerPass());

    // A single tick after the box moved presents the new picture.
    MoveTheBox();
    ASSERT_TRUE(StepTicks(demo, 1));
    EXPECT_EQ(Presents(), presented + 1);
    EXPECT_TRUE(PausedTickerPass()) << "a tick may leave the window behind";
    EXPECT_EQ(Presents(), presented + 1);
    EXPECT_FALSE(PausedTickerPass());
}

}  // namespace
