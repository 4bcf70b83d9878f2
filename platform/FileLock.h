#pragma once
// An exclusive advisory lock on a lock file. The lock belongs to this object's
// own open file description, so two objects (in one process or in two) exclude
// each other, and the system releases the lock when the process dies.
#include <string>

namespace platform {

class FileLock {
public:
    // Opens (creating, owner-only) the lock file; nothing is locked yet.
    explicit FileLock(std::string path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Waits for the lock. False when the lock file cannot be opened: among
    // others when a link stands at its name (never followed) or something
    // other than a plain file.
    bool Lock();
    // Takes the lock only when nobody holds it.
    bool TryLock();
    void Unlock();
    bool IsLocked() const { return m_locked; }
    const std::string& GetPath() const { return m_path; }

private:
    bool OpenFile();
    // Takes the exclusive lock; with wait false, only when it is free.
    bool Acquire(bool wait);
    std::string m_path;
    int m_fd = -1;
    bool m_locked = false;
};

// Holds a FileLock for the life of a scope.
class ScopedFileLock {
public:
    explicit ScopedFileLock(FileLock& lock) : m_lock(lock), m_held(lock.Lock()) {}
    ~ScopedFileLock() {
        if (m_held)
            m_lock.Unlock();
    }
    ScopedFileLock(const ScopedFileLock&) = delete;
    ScopedFileLock& operator=(const ScopedFileLock&) = delete;
    bool Held() const { return m_held; }

private:
    FileLock& m_lock;
    bool m_held;
};

}  // namespace platform
