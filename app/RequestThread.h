#pragma once
// The listener of outside requests: waits on the request event and posts a
// message to the main window for each request; it never touches the block.
#include <atomic>
#include <memory>
#include <thread>

#include "platform/NamedSemaphore.h"
#include "platform/WindowMessages.h"

class RequestThread {
public:
    RequestThread() = default;
    ~RequestThread();
    RequestThread(const RequestThread&) = delete;
    RequestThread& operator=(const RequestThread&) = delete;

    // Starts the listener; true once it has signalled that it runs (within
    // 5,000 ms). False without a window or an open request event.
    bool Start(HWND window, platform::NamedSemaphore* requestEvent, unsigned message);
    // Ends the listener (waiting up to 10,000 ms) and forgets the window.
    void Stop();

private:
    struct State;
    static void Run(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
