// The progress window under the dummy video driver: its bar as drawn on its
// surface, its title carrying the line of text, and its events kept away
// from the main window's messages.
#include "platform/ProgressWindow.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/Window.h"

namespace {

class ProgressWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        platform::MainMessageQueue().Clear();
        owner = platform::SystemWindow::Create("owner", 64, 48, nullptr);
        ASSERT_NE(owner, nullptr);
        progress = platform::ProgressWindow::Create(owner, "Caption");
        ASSERT_NE(progress, nullptr);
    }
    void TearDown() override {
        progress.reset();
        platform::SystemWindow::Destroy(owner);
        platform::MainMessageQueue().Clear();
    }

    // The colour (0xRRGGBB) of a client pixel as last drawn.
    unsigned PixelAt(int x, int y) const {
        SDL_Surface* surface = SDL_GetWindowSurface(static_cast<SDL_Window*>(progress->SystemHandle()));
        EXPECT_NE(surface, nullptr);
        if (!surface)
            return 0;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        const auto* row = static_cast<const std::uint8_t*>(argb->pixels) + static_cast<std::ptrdiff_t>(y) * argb->pitch;
        const unsigned colour = reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
        SDL_FreeSurface(argb);
        return colour;
    }

    // How many pixels of the bar's inside are filled, from its left, along
    // its middle row; the rest of the row must be unfilled.
    int FilledPixels() const {
        const int y = platform::kProgressBarTop + platform::kProgressBarHeight / 2;
        const int first = platform::kProgressBarLeft + 1;
        const int end = platform::kProgressBarLeft + platform::kProgressBarWidth - 1;
        int filled = 0;
        while (first + filled < end && PixelAt(first + filled, y) == platform::kProgressFillColour)
            ++filled;
        for (int x = first + filled; x < end; ++x)
            if (PixelAt(x, y) == platform::kProgressFillColour)
                ADD_FAILURE() << "filled again at " << x;
        return filled;
    }

    HWND owner = nullptr;
    std::unique_ptr<platform::ProgressWindow> progress;
};

TEST_F(ProgressWindowTest, TheBarShowsThePositionWithinTheRange) {
    const int inside = platform::kProgressBarWidth - 2;
    EXPECT_EQ(FilledPixels(), 0);
    struct Case {
        int position, range, filled;
    };
    const Case cases[] = {
        {0, 10, 0},
        {5, 10, inside / 2},
        {10, 10, inside},
        {12, 10, inside},  // past the end stays full
        {-3, 10, 0},
        {3, 0, 0},  // no steps: empty
        {1, 65535, 0},
        {65534, 65535, inside * 65534 / 65535},
        {65535, 65535, inside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " of " << c.range);
        progress->SetProgress(c.position, c.range);
        EXPECT_EQ(FilledPixels(), c.filled);
    }
    // The frame and the window around it are not the bar's colour.
    EXPECT_NE(PixelAt(platform::kProgressBarLeft, platform::kProgressBarTop), platform::kProgressFillColour);
    EXPECT_NE(PixelAt(2, 2), platform::kProgressFillColour);
}

TEST_F(ProgressWindowTest, TheTitleCarriesTheLineOfText) {
    EXPECT_EQ(progress->GetTitle(), "Caption");
    progress->SetText("Converting /some/images/");
    EXPECT_EQ(progress->GetTitle(), "Caption: Converting /some/images/");
    progress->SetText("");
    EXPECT_EQ(progress->GetTitle(), "Caption");
}

TEST_F(ProgressWindowTest, ItsEventsDoNotReachTheMainWindow) {
    struct Case {
        Uint32 windowId;
        bool reaches;
    };
    const Uint32 own = SDL_GetWindowID(static_cast<SDL_Window*>(progress->SystemHandle()));
    const Uint32 main = SDL_GetWindowID(static_cast<SDL_Window*>(owner->SystemHandle()));
    for (const Case c : {Case{own, false}, Case{main, true}}) {
        SCOPED_TRACE(c.windowId);
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = c.windowId;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        bool closed = false;
        platform::MSG message;
        while (platform::MainMessageQueue().Peek(message, 0, 0, true))
            if (message.message == WM_CLOSE)
                closed = true;
        EXPECT_EQ(closed, c.reaches);
    }
}

}  // namespace
