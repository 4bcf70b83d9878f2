/*
 * Keeps a robust pthread mutex in named shared memory so that several processes can lock it.
 * Create builds the mutex and publishes it through the ready mark, Open accepts only a block that
 * carries the mark, and Lock and Unlock then work on the mapped mutex directly. m_held records
 * whether this object holds the lock, which lets Close release it before the mapping goes.
 */
#include "platform/NamedMutex.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <pthread.h>

namespace platform {

namespace {

// The object's content. The ready mark is written last, so an opener never
// uses a mutex that its creator has not finished.
struct MutexBlock {
    std::uint32_t ready;
    pthread_mutex_t mutex;
};
constexpr std::uint32_t kReady = 0x4d746578;

MutexBlock* Block(const SharedMemory& memory) { return static_cast<MutexBlock*>(memory.Address()); }

}  // namespace

NamedMutex::~NamedMutex() { Close(); }

NamedObjectResult NamedMutex::Create(const std::string& name, bool owned) {
    Close();
    m_error.clear();
    NamedObjectResult result = m_memory.Create(name, sizeof(MutexBlock));
    if (result != NamedObjectResult::Ok) {
        m_error = m_memory.ErrorText();
        return result;
    }
    MutexBlock* block = Block(m_memory);
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    int rc = pthread_mutex_init(&block->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    // Locked before the ready mark is stored, so no opener can take the mutex ahead of its
    // creator.
    if (rc == 0 && owned) {
        rc = pthread_mutex_lock(&block->mutex);
        m_held = rc == 0;
    }
    if (rc != 0) {
        m_error = name + ": " + std::strerror(rc);
        m_memory.Close();
        // Frees the name too; otherwise it would stay taken by a block that never becomes ready.
        SharedMemory::Unlink(name);
        return NamedObjectResult::Failed;
    }
    __atomic_store_n(&block->ready, kReady, __ATOMIC_RELEASE);
    return NamedObjectResult::Ok;
}

NamedObjectResult NamedMutex::Open(const std::string& name) {
    Close();
    m_error.clear();
    NamedObjectResult result = m_memory.Open(name, true);
    if (result != NamedObjectResult::Ok) {
        m_error = m_memory.ErrorText();
        return result;
    }
    // The acquire load pairs with the release store in Create: whoever sees the mark also sees the
    // initialized mutex. An opener that comes too early fails at once rather than waiting, so it
    // has to call Open again.
    if (m_memory.Size() != sizeof(MutexBlock) || __atomic_load_n(&Block(m_memory)->ready, __ATOMIC_ACQUIRE) != kReady) {
        m_error = name + ": not a finished mutex object";
        m_memory.Close();
        return NamedObjectResult::Failed;
    }
    return NamedObjectResult::Ok;
}

void NamedMutex::Close() {
    // The mutex lives in the mapping, so it must be unlocked before the memory is closed.
    if (m_held)
        Unlock();
    m_memory.Close();
}

bool NamedMutex::Unlink(const std::string& name) { return SharedMemory::Unlink(name); }

LockResult NamedMutex::Lock(int timeoutMs) {
    if (!m_memory.IsOpen())
        return LockResult::Failed;
    pthread_mutex_t* mutex = &Block(m_memory)->mutex;
    int rc;
    if (timeoutMs < 0) {
        rc = pthread_mutex_lock(mutex);
    } else {
        // Measured on the monotonic clock, so setting the system time neither shortens nor
        // stretches the wait.
        const timespec deadline = MonotonicDeadline(timeoutMs);
        rc = pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &deadline);
    }
    if (rc == 0) {
        m_held = true;
        return LockResult::Acquired;
    }
    if (rc == EOWNERDEAD) {
        // The holder died in the middle of its request; the block holds
        // nothing the next holder relies on, so the mutex is usable again.
        pthread_mutex_consistent(mutex);
        // EOWNERDEAD still hands over the lock, so an abandoned mutex needs an Unlock like any
        // other.
        m_held = true;
        return LockResult::Abandoned;
    }
    if (rc == ETIMEDOUT)
        return LockResult::TimedOut;
    m_error = std::strerror(rc);
    return LockResult::Failed;
}

bool NamedMutex::Unlock() {
    if (!m_held || !m_memory.IsOpen())
        return false;
    m_held = false;
    return pthread_mutex_unlock(&Block(m_memory)->mutex) == 0;
}

}  // namespace platform
