#pragma once
// A named mutex between processes: a robust, process-shared mutex in a small
// shared-memory object of its own. When its holder dies the system hands it
// on: the next locker gets it, told that it was abandoned.
#include <string>

#include "platform/SharedMemory.h"

namespace platform {

enum class LockResult {
    Acquired,
    Abandoned,  // acquired; the previous holder died while holding it
    TimedOut,
    Failed,
};

class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Makes a new mutex, owner-only (0600), held by the calling thread when
    // `owned`; never opens one that already exists.
    NamedObjectResult Create(const std::string& name, bool owned);
    NamedObjectResult Open(const std::string& name);
    // Releases the mutex if this object holds it, then unmaps.
    void Close();
    static bool Unlink(const std::string& name);

    bool IsOpen() const { return m_memory.IsOpen(); }
    bool IsHeld() const { return m_held; }
    const std::string& ErrorText() const { return m_error; }

    // timeoutMs < 0 waits without limit.
    LockResult Lock(int timeoutMs);
    bool Unlock();

private:
    SharedMemory m_memory;
    bool m_held = false;
    std::string m_error;
};

}  // namespace platform
