#include "platform/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"

namespace platform {

namespace {

// A name held by another holder is opened again when the holder removed it
// between this process's open and its lock; a few times are plenty, as each
// one needs an engine of the game to end meanwhile.
constexpr int kOpenAttempts = 16;

// Where the system keeps the shared-memory objects, to name them to a user.
constexpr const char* kObjectFolder = "/dev/shm";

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

std::string InstanceLock::NameForGame(const std::string& gameName) {
    std::string name = gameName;
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name + "_unique";
}

bool InstanceLock::Unusable(const std::string& object, int error) {
    const std::string path = kObjectFolder + object;
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        m_problem = path + " is a folder, not the game's lock";
    else if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
        m_problem = path + " is a link, which the game's lock never follows";
    else
        m_problem = "the game's lock " + path + " cannot be used: " + SystemErrorText(error);
    return false;
}

std::string InstanceLock::ObjectNameFor(const std::string& name) {
    std::string object = "/" + name;
    for (std::size_t i = 1; i < object.size(); ++i)
        if (object[i] == '/' || object[i] == '\0')
            object[i] = '_';
    return object;
}

bool InstanceLock::Take(const std::string& name) {
    m_problem.clear();
    if (m_fd >= 0)
        return m_name == name;
    const std::string object = ObjectNameFor(name);
    // A holder removes the name before it lets go: a lock taken on an
    // object whose name has gone (or names a newer object) guards nothing,
    // and the name is opened again.
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        const int fd = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0)
            return Unusable(object, errno);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? false : Unusable(object, error);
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
