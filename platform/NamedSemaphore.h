#pragma once
// A named event with auto-reset behaviour, made of a POSIX named semaphore:
// Set signals it, a wait that wakes resets it, and signals that arrive
// before the waiter waits again count as one.
#include <string>

#include "platform/SharedMemory.h"

namespace platform {

enum class WaitResult { Signalled, TimedOut, Failed };

class NamedSemaphore {
public:
    NamedSemaphore() = default;
    ~NamedSemaphore();
    NamedSemaphore(const NamedSemaphore&) = delete;
    NamedSemaphore& operator=(const NamedSemaphore&) = delete;

    // Makes a new, unsignalled semaphore, owner-only (0600); never opens one
    // that already exists.
    NamedObjectResult Create(const std::string& name);
    NamedObjectResult Open(const std::string& name);
    void Close();
    static bool Unlink(const std::string& name);

    bool IsOpen() const { return m_semaphore != nullptr; }
    const std::string& ErrorText() const { return m_error; }

    // Signals the event (a signal already pending is not doubled).
    bool Set();
    // Waits until signalled (timeoutMs < 0: without limit), then resets the
    // event so that signals given before the wake count once.
    WaitResult Wait(int timeoutMs);
    // Takes away any pending signal.
    void Reset();

private:
    void* m_semaphore = nullptr;  // sem_t*
    std::string m_error;
};

}  // namespace platform
