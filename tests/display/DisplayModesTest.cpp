// The display engine starts in either mode, switches between them, keeps
// the window's placement, draws frames only while running, presents only
// when asked, and shows its transitions and progress bar on the screen.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/Random.h"
#include "display/DisplayEngine.h"
#include "display/FastDrawingObject.h"
#include "platform/Surface.h"
#include "tests/display/DisplayTestSupport.h"

namespace {

using displaytest::DisplayFixture;

// Runs the one shared display engine against a fixture's window and checks it by its rectangles,
// the pixels of its draw buffer and primary surface, and the device's count of presents. Frames go
// into the draw buffer first and reach the primary surface by a flip, so a test can tell what was
// drawn from what was shown. Counts are compared with a value read earlier in the same test, since
// starting the engine may present too. Each test makes its fixture before it starts the engine,
// and surface faults are set just ahead of the call that should meet them.
IntRect AsRect(const platform::SurfaceRect& r) { return IntRect(r.left, r.top, r.right, r.bottom); }

TEST(DisplayModes, FullScreenStartsAt800x600InAPopupAndSavesThatPlacement) {
    DisplayFixture fixture;
    DisplayEngine& engine = theDisplayEngine();
    ASSERT_TRUE(engine.Start(fixture.Window(), true));
    EXPECT_TRUE(engine.IsRunning());
    EXPECT_TRUE(engine.IsFullScreen());
    EXPECT_EQ(engine.GetDisplayRect(), IntRect(0, 0, 800, 600));
    EXPECT_EQ(engine.GetDevice().GetWindowStyle(), platform::WindowStyle::Popup);
    // The window rectangle is larger than the 800x600 display by its frame: 6 pixels in width and
    // 22 in height.
    EXPECT_EQ(engine.GetWindowRect(), IntRect(0, 0, 806, 622));
    EXPECT_EQ(engine.GetPrimarySurface()->GetWidth(), 800);
    engine.ShutDown();
    const std::string store = fixture.Dir().Read("user.reg");
    // The registry text holds the placement in hexadecimal: 0x326 is 806 and 0x26e is 622, the
    // right and bottom edges checked above.
    for (const char* value :
         {"\"WindowLeft\"=dword:00000000", "\"WindowRight\"=dword:00000326", "\"WindowTop\"=dword:00000000",
          "\"WindowBottom\"=dword:0000026e", "\"FullScreen\"=dword:00000001"})
        EXPECT_NE(store.find(value), std::string::npos) << value << "\n" << store;
}

TEST(DisplayModes, AWindowKeepsItsClientAreaInsideTheFrame) {
    DisplayFixture fixture;
    DisplayEngine& engine = theDisplayEngine();
    ASSERT_TRUE(engine.Start(fixture.Window(), false));
    // The outer size is 806x625; the frame takes 3 pixels at the left, right and bottom and 22 at
    // the top, which leaves 800x600 for the display.
    engine.MoveWindow(IntRect(100, 100, 906, 725));
    EXPECT_EQ(engine.GetDisplayRect(), IntRect(0, 0, 800, 600));
    EXPECT_EQ(AsRect(engine.GetDevice().GetWindowRect()), IntRect(100, 100, 906, 725));
    int x = 0, y = 0;
    engine.ClientToScreen(x, y);
    // Client point (0, 0) lies inside the frame: 100 + 3 across and 100 + 22 down.
    EXPECT_EQ(x, 103);
    EXPECT_EQ(y, 122);
    // 646x505 outside less 6 and 25 for the frame is 640x480, and the draw buffer has to follow
    // the new size.
    engine.MoveWindow(IntRect(10, 20, 656, 525));
    EXPECT_EQ(engine.GetDisplayRect(), IntRect(0, 0, 640, 480));
    EXPECT_EQ(engine.GetDrawBuffer()->GetWidth(), 640);
}

TEST(DisplayModes, ModeChangesAnswerFalseForUnlistedSizesOrAWindow) {
    DisplayFixture fixture;
    DisplayEngine& engine = theDisplayEngine();
    ASSERT_TRUE(engine.Start(fixture.Window(), false));
    // This size is accepted further down in full screen, so the refusal here comes from the window
    // mode and not from the size.
    EXPECT_FALSE(engine.ChangeDisplayMode(1024, 768, false)) << "windowed, not forced";
    EXPECT_FALSE(engine.IsFullScreen());
    EXPECT_EQ(engine.GetDisplayRect(), IntRect(0, 0, 800, 600));

    // Kept from before the toggle, to show that neither full screen nor a later mode change
    // overwrites it.
    const IntRect windowed = engine.GetWindowRect();
    ASSERT_TRUE(engine.ToggleFullScreen());
    // A refused size must leave the current mode as it was, which the next check confirms.
    EXPECT_FALSE(engine.ChangeDisplayMode(700, 500, false));
    EXPECT_EQ(engine.GetDisplayRect(), IntRect(0, 0, 800, 600));
    ASSERT_TRUE(engine.ChangeDisplayMode(1024, 768, false));
    EXPECT_EQ(engine.GetDisplayRect(), IntRect(0, 0, 1024, 768));
    EXPECT_EQ(engine.GetWindowRect(), windowed) << "the window's placement is kept for the way back";
    EXPECT_EQ(engine.GetDrawBuffer()->GetWidth(), 1024);
    EXPECT_TRUE(engine.IsRunning());
}

TEST(DisplayModes, TogglingGoesToFullScreenAt800x600AndBackToTheSameWindow) {
    DisplayFixture fixture;
    DisplayEngine& engine = theDisplayEngine();
    ASSERT_TRUE(engine.Start(fixture.Window(), false));
    // An outer size of 656x525 gives a client area of 650x500, which is no full-screen size used
    // here, so the 800x600 after the toggle cannot come from the window.
    engine.MoveWindow(IntRect(50, 60, 706, 585));
    ASSERT_TRUE(engine.ToggleFullScreen());
    EXPECT_TRUE(engine.IsFullScreen());
    EXPECT_EQ(engine.GetDisplayRect(), IntRect(0, 0, 800, 600));
    ASSERT_TRUE(engine.ToggleFullScreen());
    EXPECT_FALSE(engine.IsFullScreen());
    EXPECT_EQ(AsRect(engine.GetDevice().GetWindowRect()), IntRect(50, 60, 706, 585));
    EXPECT_EQ(engine.GetDisplayRect(), IntRect(0, 0, 650, 500));
}

TEST(DisplayModes, SuspendAndResumeLeaveAndReenterFullScreen) {
    DisplayFixture fixture;
    DisplayEngine& engine = theDisplayEngine();
    ASSERT_TRUE(engine.Start(fixture.Window(), true));
    engine.ResumeFullScreen();  // without a suspend: nothing
    EXPECT_TRUE(engine.IsFullScreen());
    EXPECT_FALSE(engine.IsSuspended());
    // Suspending leaves full screen but remembers it. The suspended flag is what lets
    // ResumeFullScreen tell this state from an ordinary window.
    engine.SuspendFullScreen();
    EXPECT_FALSE(engine.IsFullScreen());
    EXPECT_TRUE(engine.IsSuspended());
    engine.ResumeFullScreen();
    EXPECT_TRUE(engine.IsFullScreen());
    EXPECT_FALSE(engine.IsSuspended());
    EXPECT_EQ(engine.GetDisplayRect(), IntRect(0, 0, 800, 600));
}

TEST(DisplayModes, StartFailsWhenItsSurfacesCannotBeMade) {
    DisplayFixture fixture;
    platform::SurfaceFaults::FailCreations(10);
    EXPECT_FALSE(theDisplayEngine().Start(fixture.Window(), false));
    EXPECT_FALSE(theDisplayEngine().IsRunning());
    // The faults outlast the failed start. Without the reset, the next start could fail because of
    // them and not because of the missing window.
    platform::SurfaceFaults::Reset();
    EXPECT_FALSE(theDisplayEngine().Start(nullptr, false)) << "no window";
}

TEST(DisplayFrames, NothingIsDrawnWhileNotRunningAndNoFlipWaitsForFlipScreen) {
    DisplayFixture fixture;
    DisplayEngine& engine = theDisplayEngine();
    ASSERT_TRUE(engine.Start(fixture.Window(), false));
    Bitmap dot;
    displaytest::Fill(dot, sprite_writer::Filled(1, 1, 0x1234));

    // A frame drawing one pixel through a fast-drawing object's post-pass.
    struct Dot : FastDrawingObject {
        explicit Dot(Bitmap* bitmap) : FastDrawingObject(1, false), bitmap(bitmap) {}
        bool PreDraw() override { return true; }
        void PostDraw(CameraDrawList*) override {
            theDisplayEngine().DrawSprite(IntPoint(5, 5), bitmap);
            // Leaves the back buffer unlocked once the sprite is in it.
            theDisplayEngine().UnlockBackBuffer();
        }
        Bitmap* bitmap;
    };
    // The object is handed to the engine, and the test neither keeps the pointer nor deletes it.
    engine.InsertFastDrawingObject(new Dot(&dot));

    const std::uint64_t presented = engine.GetDevice().GetPresentCount();
    engine.SetRunning(false);
    // The object is already in place, so the pixel staying 0 shows that the frame was skipped and
    // not merely kept off the screen.
    engine.DrawFrame(nullptr, nullptr, 1, false, nullptr);
    EXPECT_EQ(engine.GetDrawBuffer()->GetPixel(5, 5), 0);
    EXPECT_EQ(engine.GetDevice().GetPresentCount(), presented);

    engine.SetRunning(true);
    // The fourth argument is noFlip: the frame is drawn into the draw buffer, and the screen waits
    // for the FlipScreen call below.
    engine.DrawFrame(nullptr, nullptr, 1, true, nullptr);
    EXPECT_EQ(engine.GetDrawBuffer()->GetPixel(5, 5), 0x1234);
    EXPECT_EQ(engine.GetPrimarySurface()->GetPixel(5, 5), 0) << "noFlip keeps the screen as it was";
    EXPECT_EQ(engine.GetDevice().GetPresentCount(), presented);
    engine.FlipScreen();
    EXPECT_EQ(engine.GetPrimarySurface()->GetPixel(5, 5), 0x1234);
    EXPECT_EQ(engine.GetDevice().GetPresentCount(), presented + 1);
}

TEST(DisplayFrames, ALostDrawBufferSkipsTheFrame) {
    DisplayFixture fixture;
    DisplayEngine& engine = theDisplayEngine();
    ASSERT_TRUE(engine.Start(fixture.Window(), true));
    const std::uint64_t presented = engine.GetDevice().GetPresentCount();
    // Only one lock fails, so this frame is lost and the next one can succeed without a reset.
    platform::SurfaceFaults::FailLocks(1);
    engine.DrawFrame(nullptr, nullptr, 1, false, nullptr);
    EXPECT_EQ(engine.GetDevice().GetPresentCount(), presented);
    // The failed lock must not leave an old pixel pointer behind for later drawing to write
    // through.
    EXPECT_EQ(engine.GetDrawingTarget().pixels, nullptr);
    engine.DrawFrame(nullptr, nullptr, 1, false, nullptr);
    EXPECT_EQ(engine.GetDevice().GetPresentCount(), presented + 1) << "the next frame draws normally";
}

// The paused ticker asks for the last frame every 50 ms, and a still scene
// is drawn again every tick: only a frame that the window does not show as
// it is gets copied and presented.
TEST(DisplayFrames, FlipScreenPresentsOnlyWhatTheWindowDoesNotShowYet) {
    // What happens between two flips, and whether the second flip then has something new to
    // present.
    struct Case {
        const char* what;
        std::function<void(DisplayEngine&, HWND)> meanwhile;
        bool presents;
    };
    const std::vector<Case> cases = {
        {"nothing", [](DisplayEngine&, HWND) {}, false},
        {"the same frame drawn again without flipping",
         [](DisplayEngine& engine, HWND) { engine.DrawFrame(nullptr, nullptr, 1, true, nullptr); }, false},
        {"a changed frame drawn without flipping",
         [](DisplayEngine& engine, HWND) {
             engine.GetDrawBuffer()->Fill(0x0F0F, {0, 0, 8, 8});
             engine.DrawFrame(nullptr, nullptr, 1, true, nullptr);
         },
         true},
        {"the draw buffer filled",
         [](DisplayEngine& engine, HWND) {
             engine.GetDrawBuffer()->Fill(0x0F0F, {0, 0, 8, 8});
         },
         true},
        {"the draw buffer locked and unlocked",
         [](DisplayEngine& engine, HWND) {
             // Locking alone does not make the frame count as changed; only different pixels do.
             engine.LockBackBuffer();
             engine.UnlockBackBuffer();
         },
         false},
        {"the draw buffer's last pixel changed",
         [](DisplayEngine& engine, HWND) {
             const IntRect shown = engine.GetDisplayRect();
             // The rectangle excludes its right and bottom edges, so this is one pixel, (799, 599)
             // at 800x600. A comparison that stops short of the end would miss it.
             engine.GetDrawBuffer()->Fill(0x0F0F, {shown.right - 1, shown.bottom - 1, shown.right, shown.bottom});
         },
         true},
        {"something drawn onto the screen, then the same frame again",
         [](DisplayEngine& engine, HWND) {
             // Here the draw buffer is unchanged and the screen is not, so comparing the new frame
             // with the last one drawn would not be enough.
             engine.GetPrimarySurface()->Fill(0x0F0F, {0, 0, 8, 8});
             engine.DrawFrame(nullptr, nullptr, 1, true, nullptr);
         },
         true},
        {"another picture presented",
         [](DisplayEngine& engine, HWND) { engine.GetDevice().Present(*engine.GetDrawBuffer()); }, true},
        {"the window resized",
         [](DisplayEngine&, HWND window) {
             // The window is changed directly, without telling the engine. It leaves full screen
             // first, so that the same case serves both modes.
             window->SetFullScreen(false);
             window->SetClientSize(640, 480);
         },
         true},
    };
    for (const bool fullScreen : {false, true}) {
        for (const Case& each : cases) {
            SCOPED_TRACE(std::string(each.what) + (fullScreen ? ", full screen" : ", windowed"));
            // A new fixture for each case keeps one case's pixels and window size out of the next.
            DisplayFixture fixture;
            DisplayEngine& engine = theDisplayEngine();
            ASSERT_TRUE(engine.Start(fixture.Window(), fullScreen));
            engine.DrawFrame(nullptr, nullptr, 1, false, nullptr);
            const std::uint64_t presented = engine.GetDevice().GetPresentCount();
            // The frame was presented by DrawFrame just above, so this flip has nothing to add.
            engine.FlipScreen();
            EXPECT_EQ(engine.GetDevice().GetPresentCount(), presented) << "the frame shown is the last one drawn";

            each.meanwhile(engine, fixture.Window());
            // Read again after the case's action, because that action may itself present, as the
            // one with another picture does.
            const std::uint64_t before = engine.GetDevice().GetPresentCount();
            engine.FlipScreen();
            EXPECT_EQ(engine.GetDevice().GetPresentCount(), before + (each.presents ? 1 : 0));
            // The flip before has brought the window up to date, so a second one must leave the
            // count alone.
            engine.FlipScreen();
            EXPECT_EQ(engine.GetDevice().GetPresentCount(), before + (each.presents ? 1 : 0)) << "and only once";
        }
    }
}

// The circular squeeze moves on with every frame presented, so a frame is
// presented until the squeeze is complete, and again once it is let go.
TEST(DisplayFrames, AFrameIsPresentedWhileTheSqueezeMoves) {
    DisplayFixture fixture;
    DisplayEngine& engine = theDisplayEngine();
    ASSERT_TRUE(engine.Start(fixture.Window(), false));
    engine.DrawFrame(nullptr, nullptr, 1, false, nullptr);
    engine.SetCircularView(true);
    const std::uint64_t presented = engine.GetDevice().GetPresentCount();
    // Each present moves the squeeze by 5, so 20 of these 30 flips reach 100 and the last 10
    // present nothing.
    for (int i = 0; i < 30; ++i)
        engine.FlipScreen();
    EXPECT_EQ(engine.GetCircularSqueeze(), 100);
    EXPECT_EQ(engine.GetDevice().GetPresentCount(), presented + 20);
    engine.SetCircularView(false);
    engine.FlipScreen();
    // Letting go runs the other way by the same step: 100 - 5 = 95, with one more present.
    EXPECT_EQ(engine.GetCircularSqueeze(), 95);
    EXPECT_EQ(engine.GetDevice().GetPresentCount(), presented + 21);
    // Let go of in full, so that the engine's next user starts unsqueezed.
    for (int i = 0; i < 19; ++i)
        engine.FlipScreen();
    EXPECT_EQ(engine.GetCircularSqueeze(), 0);
}

TEST(DisplayFrames, AFrameIntoAnotherSurfaceLeavesTheEngineTargetAsItWas) {
    DisplayFixture fixture;
    DisplayEngine& engine = theDisplayEngine();
    ASSERT_TRUE(engine.Start(fixture.Window(), false));
    auto view = engine.CreateSurface(160, 120, false);
    ASSERT_NE(view, nullptr);
    // The pitch is read while the back buffer is locked, to have the engine's own value to compare
    // with after the frame into the view.
    ASSERT_NE(engine.LockBackBuffer(), nullptr);
    const int pitch = engine.GetDrawingTarget().pitch;
    engine.UnlockBackBuffer();
    // The view is 160x120 against a display of 800x600, so a target left pointing at it would show
    // in the pitch or the clip.
    engine.DrawFrame(nullptr, nullptr, 1, true, view.get());
    EXPECT_EQ(engine.GetDrawingTarget().pitch, pitch);
    EXPECT_EQ(engine.GetDrawingTarget().clip, engine.GetDisplayRect());
    // Both surfaces end unlocked: the engine's target holds no pixels, and the view is free again.
    EXPECT_EQ(engine.GetDrawingTarget().pixels, nullptr);
    EXPECT_FALSE(view->IsLocked());
}

TEST(DisplayTransitions, ABurstShowsOneOfPictures1To8) {
    DisplayFixture fixture;
    // Picture n is 200x200 of colour n + 1: the colour shown tells the
    // picture chosen.
    std::vector<sprite_writer::Image> pictures;
    for (int n = 0; n < 9; ++n)
        pictures.push_back(sprite_writer::Filled(200, 200, static_cast<std::uint16_t>(n + 1)));
    fixture.Write("Images", "trans.s16", sprite_writer::MakeS16(1, pictures));
    DisplayEngine& engine = theDisplayEngine();
    ASSERT_TRUE(engine.Start(fixture.Window(), false));
    std::set<std::uint16_t> shown;
    // A fixed seed makes the 40 choices the same in each run, so the count of different pictures
    // below does not depend on luck.
    theRandomSeed() = 12345;
    for (int i = 0; i < 40; ++i) {
        engine.BurstTransition();
        // The middle of the 800x600 screen, where the burst's picture is sampled after each
        // transition.
        shown.insert(engine.GetPrimarySurface()->GetPixel(400, 300));
    }
    for (std::uint16_t colour : shown) {
        // Pictures 1 to 8 have the colours 2 to 9. Colour 1 would be picture 0, and 0 would mean
        // that nothing was drawn.
        EXPECT_GE(colour, 2) << "never picture 0";
        EXPECT_LE(colour, 9);
    }
    EXPECT_GT(shown.size(), 3u);
    // The last of the five final blits covers the whole display.
    EXPECT_NE(engine.GetPrimarySurface()->GetPixel(0, 0), 0);
    EXPECT_NE(engine.GetPrimarySurface()->GetPixel(799, 599), 0);
}

TEST(DisplayTransitions, BurstsNeedNinePictures) {
    // 0 stands for no picture file at all, 8 for a file that is one picture short.
    for (int count : {0, 8}) {
        DisplayFixture fixture;
        if (count) {
            std::vector<sprite_writer::Image> pictures(static_cast<std::size_t>(count),
                                                       sprite_writer::Filled(200, 200, 7));
            fixture.Write("Images", "trans.s16", sprite_writer::MakeS16(1, pictures));
        }
        DisplayEngine& engine = theDisplayEngine();
        ASSERT_TRUE(engine.Start(fixture.Window(), false));
        engine.BurstTransition();
        // The pictures have colour 7, so a 0 here shows that the burst drew nothing instead of
        // choosing among too few.
        EXPECT_EQ(engine.GetPrimarySurface()->GetPixel(400, 300), 0) << count;
        engine.ShutDown();
    }
}

TEST(DisplayTransitions, AFlipTransitionEndsOnTheNewFrame) {
    DisplayFixture fixture;
    DisplayEngine& engine = theDisplayEngine();
    ASSERT_TRUE(engine.Start(fixture.Window(), false));
    // Old and new frame get different colours, so a part of the old one left on the screen can be
    // told apart.
    engine.GetPrimarySurface()->Fill(0x1111, {0, 0, 800, 600});
    engine.GetDrawBuffer()->Fill(0x2222, {0, 0, 800, 600});
    EXPECT_TRUE(engine.FlipTransition());
    // Both outer columns and the two that meet at the middle, so a strip left over at an edge or
    // at the centre is noticed.
    for (int x : {0, 399, 400, 799})
        EXPECT_EQ(engine.GetPrimarySurface()->GetPixel(x, 300), 0x2222) << x;
}

TEST(DisplayProgressBar, GrowsWithItsStepsAndDrawsOnlyWhenItsWidthChanges) {
    DisplayFixture fixture;
    DisplayEngine& engine = theDisplayEngine();
    ASSERT_TRUE(engine.Start(fixture.Window(), false));
    Bitmap bar;
    displaytest::Fill(bar, sprite_writer::Filled(100, 4, 0x0F0F));
    // The position is that of the bar's top left corner on the screen; the pixel checks below add
    // to it.
    bar.SetPosition(IntPoint(10, 20));
    ASSERT_TRUE(engine.SetProgressBarBitmap(&bar));
    // Null is refused and the bitmap set before stays in use, as the steps that follow draw it.
    EXPECT_FALSE(engine.SetProgressBarBitmap(nullptr));
    engine.StartProgressBar(3);
    EXPECT_TRUE(engine.IsProgressBarActive());
    platform::Surface& screen = *engine.GetPrimarySurface();
    engine.AdvanceProgressBar();
    // One step of three shows 100 * 1 / 3 = 33 columns of the bar, so x 10 + 32 is the last one
    // drawn and 10 + 33 is still empty.
    EXPECT_EQ(engine.GetProgressWidthShown(), 33);
    EXPECT_EQ(screen.GetPixel(10 + 32, 20), 0x0F0F);
    EXPECT_EQ(screen.GetPixel(10 + 33, 20), 0);
    engine.AdvanceProgressBar();
    engine.AdvanceProgressBar();
    EXPECT_EQ(engine.GetProgressWidthShown(), 100);
    // After three steps the bar is whole; this is its bottom right pixel, 99 across and 3 down
    // from (10, 20).
    EXPECT_EQ(screen.GetPixel(10 + 99, 23), 0x0F0F);
    // Read at full width, so that a further step can be shown to present nothing.
    const std::uint64_t presented = engine.GetDevice().GetPresentCount();
    engine.AdvanceProgressBar();  // past the total: still the full width, nothing drawn
    EXPECT_EQ(engine.GetProgressWidthShown(), 100);
    EXPECT_EQ(engine.GetDevice().GetPresentCount(), presented);
    engine.EndProgressBar();
    EXPECT_FALSE(engine.IsProgressBarActive());

    // A total of 0 shows nothing.
    ASSERT_TRUE(engine.SetProgressBarBitmap(&bar));
    engine.StartProgressBar(0);
    engine.AdvanceProgressBar();
    // The width is -1 and not the 100 of the first bar: the new bar starts with nothing shown, and
    // a step with a total of 0 leaves it so.
    EXPECT_EQ(engine.GetProgressWidthShown(), -1);
    engine.EndProgressBar();
}

}  // namespace
