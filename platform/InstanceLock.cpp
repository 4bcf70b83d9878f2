#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// True when the name still names the object open at fd.
bool NameStillNames(const std::string& object, int fd) {
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) != 0)
        return false;
    const int again = ::shm_open(object.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (again < 0)
        return false;
    const bool same = ::fstat(again, &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
    ::close(again);
    return same;
}

}  // namespace

InstanceLock::~InstanceLock() { Release(); }

std::string InstanceLock::ObjectNameFor(const std::string& name) {
    std::string object = "/" + name;
    for (std::size_t i = 1; i < object.size(); ++i)
        if (object[i] == '/' || object[i] == '\0')
            object[i] = '_';
    return object;
}

bool InstanceLock::Take(const std::string& name) {
    if (m_fd >= 0)
        return m_name == name;
    const std::string object = ObjectNameFor(name);
    // A holder removes the name before it lets go: a lock taken on an
    // object whose name has gone (or names a newer object) guards nothing,
    // and the name is opened again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int fd = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        if (!NameStillNames(object, fd)) {
            ::close(fd);
            continue;
        }
        // The umask may have taken bits away; a lock found made by someone
        // else keeps its mode.
        ::fchmod(fd, S_IRUSR | S_IWUSR);
        m_fd = fd;
        m_name = name;
        return true;
    }
    return false;
}

void InstanceLock::Release() {
    if (m_fd < 0)
        return;
    ::shm_unlink(ObjectNameFor(m_name).c_str());
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    m_name.clear();
}

}  // namespace platform
