#pragma once
// The message queue of the main window. Any thread may post to it; only the
// main thread takes messages out. The window layer feeds it with the system's
// input and window events through an event pump that runs on the main thread
// whenever the queue is looked at.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/WindowMessages.h"

namespace platform {

// How the pump's thread sleeps until the system has events for it.
struct EventWait {
    // Returns once a system event is pending or the time has passed.
    std::function<void(std::chrono::milliseconds)> wait;
    // Any thread: ends a wait that is under way or about to begin.
    std::function<void()> wake;
};

struct MSG {
    HWND hwnd = nullptr;
    unsigned message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

class MessageQueue {
public:
    MessageQueue() = default;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Appends a message; wakes a waiting main thread. Any thread.
    void Post(HWND hwnd, unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    // Appends WM_QUIT with the exit code as its wParam.
    void PostQuit(int exitCode);

    // Finds the oldest message whose number lies in [first, last] (both 0:
    // any message), copies it and, with remove, takes it out.
    bool Peek(MSG& out, unsigned first, unsigned last, bool remove);

    // Returns once a message is queued.
    void Wait();
    // Returns once a message is queued (true) or the time has passed (false).
    bool WaitFor(std::chrono::milliseconds timeout);

    std::size_t Count() const;
    // The queued messages whose number lies in [first, last] (both 0: any).
    std::size_t Count(unsigned first, unsigned last) const;
    void Clear();
    // Takes out every queued message for which drop answers true, the
    // system's events brought in first; how many went.
    std::size_t RemoveIf(const std::function<bool(const MSG&)>& drop);

    // The pump brings the system's events into the queue. It is called only
    // on the thread that installs it, whenever that thread looks at the
    // queue. A polled pump is also run every few milliseconds while that
    // thread waits, for events that arrive from outside; a pump that is not
    // polled (no events come from outside, as with no display) lets the wait
    // sleep until a post.
    void SetEventPump(std::function<void()> pump, bool polled = true);
    // A pump whose thread sleeps in the system's own wait; a post from any
    // other thread wakes it.
    void SetEventPump(std::function<void()> pump, EventWait wait);

private:
    void RunPump();
    static bool InRange(unsigned message, unsigned first, unsigned last) {
        return (first == 0 && last == 0) || (message >= first && message <= last);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<MSG> m_messages;
    std::function<void()> m_pump;
    bool m_pumpPolled = false;
    std::function<void(std::chrono::milliseconds)> m_eventWait;
    std::function<void()> m_wake;
    // Set while a wake is on its way and not yet met by a wait, so that a
    // burst of posts wakes the pump's thread once.
    std::atomic<bool> m_wakePending{false};
    std::thread::id m_pumpThread;
    bool m_pumping = false;
};

// The queue of the process's main window.
MessageQueue& MainMessageQueue();

}  // namespace platform
