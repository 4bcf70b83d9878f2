/*
 * Turns a counting POSIX semaphore into an auto-reset event shared by name. Set raises the count
 * only when it reads zero, and Wait takes one count and drains the rest through Reset, so a burst
 * of signals ends in one wake. Create and Open both close what was held before.
 */
#include "platform/NamedSemaphore.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>

namespace platform {

static sem_t* Sem(void* p) { return static_cast<sem_t*>(p); }

NamedSemaphore::~NamedSemaphore() { Close(); }

NamedObjectResult NamedSemaphore::Create(const std::string& name) {
    Close();
    m_error.clear();
    sem_t* s = sem_open(name.c_str(), O_CREAT | O_EXCL, S_IRUSR | S_IWUSR, 0u);
    if (s == SEM_FAILED) {
        // errno is saved first, since building the message may change it.
        int error = errno;
        m_error = name + ": " + std::strerror(error);
        return error == EEXIST ? NamedObjectResult::Exists : NamedObjectResult::Failed;
    }
    m_semaphore = s;
    return NamedObjectResult::Ok;
}

NamedObjectResult NamedSemaphore::Open(const std::string& name) {
    Close();
    m_error.clear();
    sem_t* s = sem_open(name.c_str(), 0);
    if (s == SEM_FAILED) {
        int error = errno;
        m_error = name + ": " + std::strerror(error);
        return error == ENOENT ? NamedObjectResult::Missing : NamedObjectResult::Failed;
    }
    m_semaphore = s;
    return NamedObjectResult::Ok;
}

void NamedSemaphore::Close() {
    if (m_semaphore)
        sem_close(Sem(m_semaphore));
    // Cleared so that a second Close, or the destructor after it, does nothing.
    m_semaphore = nullptr;
}

bool NamedSemaphore::Unlink(const std::string& name) { return sem_unlink(name.c_str()) == 0; }

bool NamedSemaphore::Set() {
    if (!m_semaphore)
        return false;
    // Keeps the count near one; two setters racing past the check may still
    // post twice, which the waiter's reset after waking absorbs.
    int value = 0;
    if (sem_getvalue(Sem(m_semaphore), &value) == 0 && value > 0)
        return true;
    return sem_post(Sem(m_semaphore)) == 0;
}

void NamedSemaphore::Reset() {
    if (!m_semaphore)
        return;
    // Takes counts until none is left: from 2, two calls succeed and the third fails, ending the
    // loop.
    while (sem_trywait(Sem(m_semaphore)) == 0) {
    }
}

WaitResult NamedSemaphore::Wait(int timeoutMs) {
    if (!m_semaphore)
        return WaitResult::Failed;
    int rc;
    if (timeoutMs < 0) {
        do
            rc = sem_wait(Sem(m_semaphore));
        while (rc != 0 && errno == EINTR);
    } else {
        // The deadline is absolute, so a retry after an interrupting signal waits only for the
        // time left: of 500 ms, 300 remain after an interruption at 200.
        const timespec deadline = MonotonicDeadline(timeoutMs);
        do
            rc = sem_clockwait(Sem(m_semaphore), CLOCK_MONOTONIC, &deadline);
        while (rc != 0 && errno == EINTR);
        if (rc != 0 && errno == ETIMEDOUT)
            return WaitResult::TimedOut;
    }
    if (rc != 0)
        return WaitResult::Failed;
    // Drops signals that came in before this point, so the caller should look for all pending work
    // after a wake, not just one item.
    Reset();
    return WaitResult::Signalled;
}

}  // namespace platform
