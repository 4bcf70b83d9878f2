// Input events: what the window procedure makes of mouse and keyboard
// messages, the end-of-tick flush, velocities and the keyboard focus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/App.h"
#include "common/KeyboardFocus.h"
#include "app/MainWindow.h"
#include "app/OmbrelianMain.h"
#include "platform/WindowMessages.h"

namespace {

// Each test calls the window procedure directly and reads the result from the application's own
// input manager. That manager outlives a test, so its event buffer is emptied on both sides. The
// flush does not reset the mouse position: a test that reads it has to send a mouse message first.
class WindowProcedureInput : public ::testing::Test {
protected:
    void SetUp() override {
        theShellFlags().processingEnabled = true;
        input().FlushEventBuffer();
    }
    void TearDown() override { input().FlushEventBuffer(); }
    static InputManager& input() { return theApp().GetInputManager(); }
    static void Send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
        MainWindowProc(nullptr, message, wParam, lParam);
    }
};

// A click shorter than a tick must keep both halves, so press and release are separate events. The
// types are bits gathered over the tick: 8 for the press and 16 for the release give 24.
TEST_F(WindowProcedureInput, ButtonPressAndReleaseWithinOneTickQueueTwoEventsAndMoveTheMouse) {
    Send(WM_LBUTTONDOWN, 0, MakeLParam(100, 50));
    Send(WM_LBUTTONUP, 0, MakeLParam(102, 51));
    ASSERT_EQ(input().GetEventCount(), 2);
    EXPECT_EQ(input().GetEvent(0), (InputEvent{8, 100, 50, 1}));
    EXPECT_EQ(input().GetEvent(1), (InputEvent{16, 102, 51, 1}));
    EXPECT_EQ(input().GetEventTypes(), 24);
    EXPECT_EQ(input().GetMouseX(), 102);
    EXPECT_EQ(input().GetMouseY(), 51);

    input().FlushEventBuffer();
    EXPECT_EQ(input().GetEventCount(), 0);
    EXPECT_EQ(input().GetEventTypes(), 0);
}

TEST_F(WindowProcedureInput, EachMessageGivesItsEventTypeAndValues) {
    struct Case {
        unsigned message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        InputEvent expected;
    };
    // The wheel's turn is the signed high word of wParam: -120 becomes 0xFF880000. Going through
    // an unsigned 32-bit value keeps the upper half of a 64-bit wParam zero.
    const std::uintptr_t notchDown = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(-120) << 16);
    const std::vector<Case> cases = {
        {WM_KEYDOWN, 'A', 0, {1, 'A', 0, 0}},
        {WM_KEYUP, VK_ESCAPE, 0, {2, VK_ESCAPE, 0, 0}},
        {WM_CHAR, 'a', 0, {64, 'a', 0, 0}},
        {WM_MOUSEMOVE, 0, MakeLParam(-5, 700), {4, -5, 700, 0}},
        {WM_RBUTTONDOWN, 0, MakeLParam(3, 4), {8, 3, 4, 2}},
        {WM_MBUTTONUP, 0, MakeLParam(3, 4), {16, 3, 4, 4}},
        {WM_MOUSEWHEEL, notchDown, MakeLParam(640, 480), {32, 640, 480, -120}},
    };
    for (const Case& c : cases) {
        // Without the flush, event 0 would be that of an earlier case and the type bits would pile
        // up.
        input().FlushEventBuffer();
        Send(c.message, c.wParam, c.lParam);
        ASSERT_EQ(input().GetEventCount(), 1) << c.message;
        EXPECT_EQ(input().GetEvent(0), c.expected) << c.message;
        EXPECT_EQ(input().GetEventTypes(), c.expected.type) << c.message;
    }
}

TEST_F(WindowProcedureInput, WheelLeavesTheMousePositionAndCloseBoxPostsEscape) {
    Send(WM_MOUSEMOVE, 0, MakeLParam(10, 20));
    const std::uintptr_t notch = static_cast<std::uintptr_t>(120u << 16);
    Send(WM_MOUSEWHEEL, notch, MakeLParam(900, 900));
    EXPECT_EQ(input().GetMouseX(), 10);
    EXPECT_EQ(input().GetMouseY(), 20);

    platform::MessageQueue& queue = platform::MainMessageQueue();
    // Messages left by earlier tests would come out of Peek before the two looked for here.
    queue.Clear();
    EXPECT_EQ(MainWindowProc(nullptr, WM_CLOSE, 0, 0), 0);
    platform::MSG message;
    ASSERT_TRUE(queue.Peek(message, 0, 0, true));
    EXPECT_EQ(message.message, WM_KEYDOWN);
    EXPECT_EQ(message.wParam, static_cast<std::uintptr_t>(VK_ESCAPE));
    ASSERT_TRUE(queue.Peek(message, 0, 0, true));
    EXPECT_EQ(message.message, WM_KEYUP);
    EXPECT_EQ(message.wParam, static_cast<std::uintptr_t>(VK_ESCAPE));
    EXPECT_FALSE(theShellFlags().terminate);
}

TEST(InputManagerVelocity, VelocityIsTheMeanMovePerTickOverTheLastThreeTicks) {
    InputManager input;
    input.AddMouseMove(300, 0);
    // Right after start the history is all 0.
    EXPECT_FLOAT_EQ(input.GetMouseVelocityX(), 100.0f);
    // Three ticks push the move of 300 out of the mean, while the position stays at 300. The next
    // move, to 330 and -60, therefore counts as 30 and -60, and a third of each is 10 and -20.
    for (int tick = 0; tick < 3; ++tick)
        input.FlushEventBuffer();
    EXPECT_FLOAT_EQ(input.GetMouseVelocityX(), 0.0f);
    input.AddMouseMove(330, -60);
    EXPECT_FLOAT_EQ(input.GetMouseVelocityX(), 10.0f);
    EXPECT_FLOAT_EQ(input.GetMouseVelocityY(), -20.0f);
    // Two flushes keep the move within the last three ticks; the third drops it.
    input.FlushEventBuffer();
    input.FlushEventBuffer();
    EXPECT_FLOAT_EQ(input.GetMouseVelocityX(), 10.0f);
    input.FlushEventBuffer();
    EXPECT_FLOAT_EQ(input.GetMouseVelocityX(), 0.0f);
}

// The calls go to a list owned by the test, because they are read after the holder itself is gone.
struct RecordingFocus : KeyboardFocus {
    std::vector<std::string>* calls;
    explicit RecordingFocus(std::vector<std::string>* c) : calls(c) {}
    bool LoseFocus() override {
        calls->push_back("lose");
        return true;
    }
    void GainFocus() override { calls->push_back("gain"); }
};

TEST(KeyboardFocusHolder, NewHolderIsToldAndOldOneOnlyWhenAskedAndADestroyedHolderLeavesNone) {
    InputManager& input = theApp().GetInputManager();
    std::vector<std::string> first, second;
    {
        RecordingFocus a(&first);
        RecordingFocus b(&second);
        input.SetKeyboardFocus(&a, true);
        input.SetKeyboardFocus(&b, true);
        EXPECT_EQ(first, (std::vector<std::string>{"gain", "lose"}));
        input.SetKeyboardFocus(&b, true);  // the same holder again: both calls
        EXPECT_EQ(second, (std::vector<std::string>{"gain", "lose", "gain"}));
        // With false the old holder is not asked, so b's list stays at three calls.
        input.SetKeyboardFocus(&a, false);
        EXPECT_EQ(second.size(), 3u);
        EXPECT_EQ(input.GetKeyboardFocus(), &a);
        // Emptied so that the check after the block sees only calls made by the destruction.
        first.clear();
    }
    // a was destroyed while holding the focus: neither call is made.
    EXPECT_EQ(input.GetKeyboardFocus(), nullptr);
    EXPECT_TRUE(first.empty());
}

}  // namespace
