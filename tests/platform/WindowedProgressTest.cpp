// The progress window on a real X server: it names the main window as its
// owner, so that the window manager keeps it in front of the game.
#include <gtest/gtest.h>

#ifdef OMB_TEST_HAVE_X11

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <vector>

#include "platform/ProgressWindow.h"
#include "platform/Window.h"
#include "support/SettingsForAWhile.h"
#include "support/XvfbDisplay.h"

// With a display, SDL's video starts the system's message bus library, which
// keeps a buffer it never frees: that is no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// The window system started anew on the given display, whatever earlier
// tests of this process started, and stopped at the end with the settings
// put back, so that later tests neither keep this display nor its driver.
class WindowSystemOn {
public:
    explicit WindowSystemOn(const std::string& display) {
        platform::StopWindowSystem();
        m_settings.Set("DISPLAY", display);
        m_settings.Set("SDL_VIDEODRIVER", "x11");
    }
    ~WindowSystemOn() { platform::StopWindowSystem(); }
    WindowSystemOn(const WindowSystemOn&) = delete;
    WindowSystemOn& operator=(const WindowSystemOn&) = delete;

private:
    SettingsForAWhile m_settings;
};

TEST(WindowedProgress, TheProgressWindowIsOwnedByTheMainWindow) {
    XvfbDisplay x;
    if (!x.Started())
        GTEST_SKIP() << "No X server for windowed tests: " << x.Failure();
    WindowSystemOn windowSystem(x.Name());
    ASSERT_TRUE(platform::StartWindowSystem()) << SDL_GetError();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");

    // The game draws its first frame before the progress window comes, or
    // only after: neither may leave it naming a window that is gone.
    for (const bool drawnBefore : {true, false}) {
        SCOPED_TRACE(drawnBefore ? "drawn before" : "drawn after");
        HWND owner = platform::SystemWindow::Create("Game", 320, 240, nullptr);
        ASSERT_NE(owner, nullptr);
        owner->Show();
        const std::vector<std::uint16_t> frame(320 * 240, 0x07E0);
        if (drawnBefore)
            owner->Present(frame.data(), 320, 240, 320 * 2, true);
        auto progress = platform::ProgressWindow::Create(owner, "Converting the sprite files");
        ASSERT_NE(progress, nullptr);
        progress->SetProgress(1, 3);
        owner->Present(frame.data(), 320, 240, 320 * 2, true);
        progress->SetText("Pond.c16");

        const XID ownerWindow = XWindowOf(owner->SystemHandle());
        const XID progressWindow = XWindowOf(progress->SystemHandle());
        ASSERT_NE(ownerWindow, 0u);
        ASSERT_NE(progressWindow, 0u);
        XSync(x.Connection(), False);
        EXPECT_EQ(x.OwnerOf(progressWindow), ownerWindow);
        // The windows the server shows are these very ones.
        EXPECT_EQ(x.FindWindow("Converting the sprite files: Pond.c16"), progressWindow);
        EXPECT_EQ(x.FindWindow("Game"), ownerWindow);

        progress.reset();
        platform::SystemWindow::Destroy(owner);
    }
}

}  // namespace

#endif
