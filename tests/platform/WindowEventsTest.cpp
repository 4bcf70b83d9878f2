// The main thread's wait: a polled event pump runs every few milliseconds, a
// pump that is not polled lets the wait sleep until a post, a pump with a
// system wait sleeps there until a post from another thread wakes it; window
// exposure reaches the window as one WM_PAINT that shows the last frame again.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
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

// Waits, with a deadline, until the condition holds.
bool Eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A system event queue that holds only wakes, and counts how it is used.
struct FakeSystemEvents {
    std::mutex mutex;
    std::condition_variable woken;
    int pending = 0;
    int wakes = 0;
    int waits = 0;
    int waitsTimedOut = 0;
    std::chrono::milliseconds longestWait{0};

    void Pump() {
        std::lock_guard<std::mutex> lock(mutex);
        pending = 0;
    }
    template <typename T>
    T Count(const T& counter) {
        std::lock_guard<std::mutex> lock(mutex);
        return counter;
    }
    platform::EventWait Wait() {
        return platform::EventWait{[this](std::chrono::milliseconds timeout) {
                                       std::unique_lock<std::mutex> lock(mutex);
                                       ++waits;
                                       longestWait = std::max(longestWait, timeout);
                                       if (!woken.wait_for(lock, timeout, [this] { return pending > 0; }))
                                           ++waitsTimedOut;
                                   },
                                   [this] {
                                       std::lock_guard<std::mutex> lock(mutex);
                                       ++pending;
                                       ++wakes;
                                       woken.notify_all();
                                   }};
    }
};

TEST(MessageQueueWait, APostFromAnotherThreadEndsTheSystemWait) {
    platform::MessageQueue queue;
    FakeSystemEvents system;
    queue.SetEventPump([&system] { system.Pump(); }, system.Wait());

    // The wait sleeps long in the system's wait, and a post ends it.
    std::thread poster([&] {
        ASSERT_TRUE(Eventually([&] { return system.Count(system.waits) > 0; }));
        queue.Post(nullptr, WM_USER);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(queue.WaitFor(std::chrono::seconds(30)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    poster.join();
    EXPECT_EQ(system.Count(system.waitsTimedOut), 0) << "woken, not timed out";
    EXPECT_GE(system.Count(system.longestWait), std::chrono::milliseconds(500)) << "no short polling";
    queue.Clear();

    // Posts while nobody waits: a burst from another thread sends one wake,
    // which the next wait meets at once; the pump's own thread sends none.
    const int wakesBefore = system.Count(system.wakes);
    std::thread([&queue] {
        for (int i = 0; i < 3; ++i)
            queue.Post(nullptr, WM_USER);
    }).join();
    EXPECT_EQ(system.Count(system.wakes), wakesBefore + 1);
    EXPECT_TRUE(queue.WaitFor(std::chrono::seconds(30)));
    queue.Clear();
    queue.Post(nullptr, WM_USER);
    EXPECT_EQ(system.Count(system.wakes), wakesBefore + 1);
    queue.Clear();

    // A timed wait still ends at its deadline when nothing comes.
    EXPECT_FALSE(queue.WaitFor(std::chrono::milliseconds(20)));
}

TEST(MessageQueueWait, TheWindowSystemWaitIsEndedByAWakeFromAnotherThread) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(platform::StartWindowSystem());
    platform::MessageQueue queue;
    const platform::EventWait wait = platform::WindowSystemEventWait();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::atomic<bool> waiting{false};
    std::thread waker([&] {
        ASSERT_TRUE(Eventually([&] { return waiting.load(); }));
        wait.wake();
    });
    waiting = true;
    const auto start = std::chrono::steady_clock::now();
    wait.wait(std::chrono::seconds(30));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    waker.join();

    // The main window's pump drops the wake: no message comes of it.
    platform::MainMessageQueue().Clear();
    HWND window = platform::SystemWindow::Create("wake", 4, 2, nullptr);
    ASSERT_NE(window, nullptr);
    platform::MainMessageQueue().Clear();
    wait.wake();
    platform::MSG message;
    EXPECT_FALSE(platform::MainMessageQueue().Peek(message, 0, 0, true)) << message.message;
    platform::SystemWindow::Destroy(window);
    platform::MainMessageQueue().Clear();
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
        if (message.message == WM_PAINT)
            ++paints;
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
