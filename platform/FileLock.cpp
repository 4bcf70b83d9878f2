#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileLock::FileLock(std::string path) : m_path(std::move(path)) {}

FileLock::~FileLock() {
    Unlock();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileLock::OpenFile() {
    if (m_fd >= 0)
        return true;
    // Never through a link, dangling or not: a link at the name would have
    // the lock file made, or an existing file opened, wherever it leads.
    int fd;
    do
        fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    // A lock file is a plain file; a pipe or a device at the name is not one.
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool FileLock::Lock() { return Acquire(true); }

bool FileLock::TryLock() { return Acquire(false); }

bool FileLock::Acquire(bool wait) {
    if (m_locked)
        return true;
    if (!OpenFile())
        return false;
    int rc;
    do {
        rc = ::flock(m_fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    m_locked = rc == 0;
    return m_locked;
}

void FileLock::Unlock() {
    if (!m_locked)
        return;
    ::flock(m_fd, LOCK_UN);
    m_locked = false;
}

}  // namespace platform
