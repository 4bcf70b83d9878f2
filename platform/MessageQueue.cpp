#include "platform/MessageQueue.h"

namespace platform {

namespace {
// How often a waiting main thread runs a polled event pump.
constexpr std::chrono::milliseconds kPollInterval{4};
// The longest a system wait sleeps before the queue looks again; posts from
// other threads wake it sooner.
constexpr std::chrono::milliseconds kLongestEventWait{1000};
}  // namespace

void MessageQueue::Post(HWND hwnd, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(MSG{hwnd, message, wParam, lParam});
        // The pump's own thread is not waiting while it posts.
        if (m_wake && std::this_thread::get_id() != m_pumpThread && !m_wakePending.exchange(true))
            wake = m_wake;
    }
    m_posted.notify_all();
    if (wake)
        wake();
}

void MessageQueue::PostQuit(int exitCode) { Post(nullptr, WM_QUIT, static_cast<std::uintptr_t>(exitCode), 0); }

void MessageQueue::RunPump() {
    std::function<void()> pump;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_pump || m_pumping || std::this_thread::get_id() != m_pumpThread)
            return;
        pump = m_pump;
        m_pumping = true;
    }
    pump();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pumping = false;
}

bool MessageQueue::Peek(MSG& out, unsigned first, unsigned last, bool remove) {
    RunPump();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
        if (!InRange(it->message, first, last))
            continue;
        out = *it;
        if (remove)
            m_messages.erase(it);
        return true;
    }
    return false;
}

void MessageQueue::Wait() {
    while (!WaitFor(std::chrono::milliseconds(1000))) {
    }
}

bool MessageQueue::WaitFor(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::function<void(std::chrono::milliseconds)> eventWait;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_eventWait && std::this_thread::get_id() == m_pumpThread)
                eventWait = m_eventWait;
        }
        // Cleared before the pump and the look at the queue: a post that
        // finds it cleared sends a wake, which the wait below meets even when
        // it comes before the wait begins.
        if (eventWait)
            m_wakePending.store(false);
        RunPump();
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_messages.empty())
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        if (eventWait) {
            lock.unlock();
            auto slice = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
            if (slice > kLongestEventWait)
                slice = kLongestEventWait;
            eventWait(slice);
            continue;
        }
        // With a polled event pump the system's events arrive only when it
        // runs, so the wait is cut into short slices.
        const bool polled = m_pump && m_pumpPolled && std::this_thread::get_id() == m_pumpThread;
        auto slice = deadline - now;
        if (polled && slice > kPollInterval)
            slice = kPollInterval;
        m_posted.wait_for(lock, slice, [this] { return !m_messages.empty(); });
        if (!m_messages.empty())
            return true;
    }
}

std::size_t MessageQueue::Count() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages.size();
}

std::size_t MessageQueue::Count(unsigned first, unsigned last) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t n = 0;
    for (const MSG& message : m_messages)
        n += InRange(message.message, first, last);
    return n;
}

void MessageQueue::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.clear();
}

std::size_t MessageQueue::RemoveIf(const std::function<bool(const MSG&)>& drop) {
    RunPump();
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::erase_if(m_messages, drop);
}

void MessageQueue::SetEventPump(std::function<void()> pump, bool polled) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pump = std::move(pump);
    m_pumpPolled = polled;
    m_eventWait = nullptr;
    m_wake = nullptr;
    m_pumpThread = std::this_thread::get_id();
}

void MessageQueue::SetEventPump(std::function<void()> pump, EventWait wait) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pump = std::move(pump);
    m_pumpPolled = false;
    m_eventWait = std::move(wait.wait);
    m_wake = std::move(wait.wake);
    m_pumpThread = std::this_thread::get_id();
}

MessageQueue& MainMessageQueue() {
    static MessageQueue queue;
    return queue;
}

}  // namespace platform
