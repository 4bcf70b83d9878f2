// Asking the demo to stop: an Escape press or the window's close box ends it
// even when other keys follow within the same tick, and Ctrl+Break presses
// that come while the quit box is open do not bring it back after Cancel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/MainWindow.h"
#include "app/OmbrelianMain.h"
#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"
#include "platform/Window.h"
#include "platform/WindowMessages.h"
#include "support/EngineGame.h"
#include "support/InProcessGame.h"

using engine_game::DemoGame;
using engine_game::RunRequestTool;

namespace {

// The longest the engine may take to end after a close: the tick that sees
// the key asks to quit, the next carries it out.
constexpr int kTicksToEnd = 3;

void Post(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
    platform::MainMessageQueue().Post(theMainWindow(), message, wParam, lParam);
}

void PressKey(int key) {
    Post(WM_KEYDOWN, static_cast<std::uintptr_t>(key));
    Post(WM_KEYUP, static_cast<std::uintptr_t>(key));
}

bool EngineEnded() { return !platform::SystemWindow::IsWindow(theMainWindow()); }

// Ticks until the engine has ended, at most kTicksToEnd; whether it did.
bool TicksUntilEnded(DemoGame& demo) {
    for (int tick = 0; tick < kTicksToEnd && !EngineEnded(); ++tick)
        demo.inProcess->Tick();
    return EngineEnded();
}

// The demo's own world (the game's name begins "Demo-"), with the files
// its generator writes, in the test's process.
class CloseRequest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string generate =
            std::string(OMB_BIN_DIR) + "/omb_demo_content '" + (demo.root / "demo").string() + "' > /dev/null";
        ASSERT_EQ(std::system(generate.c_str()), 0) << generate;
        ASSERT_TRUE(engine_game::StartInProcess(demo)) << demo.EngineOutput();
        // The Startup world opens the demo's world, whose keeper takes the
        // keys pressed.
        bool keeper = false;
        for (int tick = 0; tick < kTicksToOpen && !keeper; ++tick) {
            demo.inProcess->Tick();
            keeper = RunRequestTool(demo, "execute\noutv totl 1 1 3").out == "1";
        }
        ASSERT_TRUE(keeper) << demo.EngineOutput();
        ASSERT_EQ(RunRequestTool(demo, "execute\nouts wnam").out, "Demo");
        ASSERT_FALSE(EngineEnded());
    }

    // The ticks the demo's world may take to open.
    static constexpr int kTicksToOpen = 20;
    DemoGame demo{"Demo-Close" + std::to_string(getpid())};
};

TEST_F(CloseRequest, EscapeFollowedByOtherKeysInTheSameTickEndsTheDemo) {
    // As a tick finds them after the ticker was paused and resumed with
    // Shift+Pause: Escape, then Shift and another key.
    PressKey(VK_ESCAPE);
    Post(WM_KEYDOWN, VK_SHIFT);
    PressKey('A');
    EXPECT_TRUE(TicksUntilEnded(demo));
}

TEST_F(CloseRequest, TheCloseBoxFollowedByAKeyEndsTheDemo) {
    Post(WM_CLOSE);
    // The close comes to the scripts as an Escape press, queued while the
    // close is handled; a key pressed straight after reaches the same tick.
    demo.inProcess->Tick();
    ASSERT_FALSE(EngineEnded()) << "the close itself ended the engine";
    PressKey('A');
    EXPECT_TRUE(TicksUntilEnded(demo));
}

// Ctrl+Break as the interrupt signal gives it: a press and a release.
void PressControlBreak() {
    Post(WM_KEYDOWN, VK_CANCEL, 1);
    Post(WM_KEYUP, VK_CANCEL, static_cast<std::intptr_t>(0xC0000001u));
}

TEST(ControlBreak, PressesWhileTheQuitBoxIsOpenAreNotShownAgainAfterCancel) {
    {
        DemoGame demo("OmbControlBreak" + std::to_string(getpid()));
        // Cancel for the box; OK for any box after it, which ends the engine.
        demo.environment = {"OMB_DIALOG_ANSWERS=cancel,ok,ok"};
        ASSERT_TRUE(engine_game::StartInProcess(demo)) << demo.EngineOutput();
        platform::ResetDialogAnswers();
        // Three presses: the first opens the box; the others are the box's
        // (the main thread takes nothing else while it is open).
        for (int i = 0; i < 3; ++i)
            PressControlBreak();
        for (int tick = 0; tick < 3; ++tick)
            demo.inProcess->Tick();
        EXPECT_FALSE(theShellFlags().terminate) << "the quit box came again after Cancel\n" << demo.EngineOutput();
        EXPECT_FALSE(EngineEnded());

        // A later press opens it again; OK ends the engine.
        PressControlBreak();
        EXPECT_TRUE(TicksUntilEnded(demo));
    }
    // The answers of this test's settings are not left to others.
    platform::ResetDialogAnswers();
}

}  // namespace
