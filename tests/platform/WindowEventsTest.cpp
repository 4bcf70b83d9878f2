// The main thread's wait: a polled event pump runs every few milliseconds, a
// pump that is not polled lets the wait sleep until a post; window exposure
// reaches the window as one WM_PAINT that shows the last frame again.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/Window.h"

namespace {

TEST(MessageQueueWait, OnlyAPolledPumpRunsWhileTheWaitSleeps) {
    struct Case {
        bool polled;
        int fewest;
        int most;
    };
    // 100 ms at one run per 4 ms is about 25 runs; a slow machine makes fewer.
    for (const Case c : {Case{true, 8, 1000}, Case{false, 1, 2}}) {
        SCOPED_TRACE(c.polled);
        platform::MessageQueue queue;
        int runs = 0;
        queue.SetEventPump([&runs] { ++runs; }, c.polled);
        EXPECT_FALSE(queue.WaitFor(std::chrono::milliseconds(100)));
        EXPECT_GE(runs, c.fewest);
        EXPECT_LE(runs, c.most);

        // A post from another thread still ends the wait at once.
        std::thread poster([&queue] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            queue.Post(nullptr, WM_USER);
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(queue.WaitFor(std::chrono::seconds(30)));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        poster.join();
    }
}

std::vector<unsigned>& Received() {
    static std::vector<unsigned> messages;
    return messages;
}

std::intptr_t RecordingProcedure(HWND window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    Received().push_back(message);
    return platform::DefWindowProc(window, message, wParam, lParam);
}

void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// Takes every queued message and dispatches it; answers how many were WM_PAINT.
int DispatchAll() {
    int paints = 0;
    platform::MSG message;
    while (platform::MainMessageQueue().Peek(message, 0, 0, true)) {
        if (message.message == WM_PAINT) ++paints;
        platform::DispatchMessage(message);
    }
    return paints;
}

TEST(WindowExposure, ExposureOrRestoreShowsTheKeptFrameOnce) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::MainMessageQueue().Clear();
    HWND window = platform::SystemWindow::Create("exposure", 4, 2, RecordingProcedure);
    ASSERT_NE(window, nullptr);
    DispatchAll();

    // Nothing presented yet: a repaint shows nothing. Each repaint erases
    // the background first.
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    EXPECT_EQ(DispatchAll(), 1);
    EXPECT_EQ(window->GetFramesShown(), 0);

    const std::uint16_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(window->Present(pixels, 4, 2, 8, true));
    EXPECT_EQ(window->GetFramesShown(), 1);

    // Several exposures before the loop looks: one WM_PAINT, one frame shown.
    Received().clear();
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    EXPECT_EQ(DispatchAll(), 1);
    EXPECT_EQ(Received(), (std::vector<unsigned>{WM_ERASEBKGND, WM_PAINT}));
    EXPECT_EQ(window->GetFramesShown(), 2);

    // Once handled, the next exposure repaints again.
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(DispatchAll(), 1);
    EXPECT_EQ(window->GetFramesShown(), 3);

    platform::SystemWindow::Destroy(window);
    platform::MainMessageQueue().Clear();
}

}  // namespace
