#include "app/RequestThread.h"

#include <chrono>
#include <future>

#include "common/CStyleException.h"
#include "platform/MessageQueue.h"

// What the listener and its owner share. A semaphore wait cannot also wait
// for a quit event, so quitting is a flag and one extra signal of the
// request event; the listener's wait resets the event after each wake.
struct RequestThread::State {
    HWND window = nullptr;
    platform::NamedSemaphore* requestEvent = nullptr;
    unsigned message = 0;
    std::atomic<bool> quit{false};
    std::promise<void> started;
    std::promise<void> ended;
};

RequestThread::~RequestThread() { Stop(); }

bool RequestThread::Start(HWND window, platform::NamedSemaphore* requestEvent, unsigned message) {
    Stop();
    m_state = std::make_shared<State>();
    m_state->window = window;
    m_state->requestEvent = requestEvent;
    m_state->message = message;
    if (!window || !requestEvent || !requestEvent->IsOpen())
        return false;
    std::future<void> started = m_state->started.get_future();
    try {
        m_thread = std::thread(Run, m_state);
    } catch (const std::system_error&) {
        return false;
    }
    return started.wait_for(std::chrono::milliseconds(5000)) == std::future_status::ready;
}

void RequestThread::Run(std::shared_ptr<State> state) {
    InstallStructuredExceptionTranslator();
    state->started.set_value();
    for (;;) {
        if (state->requestEvent->Wait(-1) != platform::WaitResult::Signalled || state->quit)
            break;
        platform::MainMessageQueue().Post(state->window, state->message, 0, 0);
    }
    state->ended.set_value();
}

void RequestThread::Stop() {
    if (!m_state)
        return;
    if (m_thread.joinable()) {
        std::future<void> ended = m_state->ended.get_future();
        m_state->quit = true;
        m_state->requestEvent->Set();
        if (ended.wait_for(std::chrono::milliseconds(10000)) == std::future_status::ready)
            m_thread.join();
        else
            m_thread.detach();
    }
    m_state.reset();
}
