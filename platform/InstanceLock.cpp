#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace platform {

InstanceLock::~InstanceLock() { Release(); }

std::string InstanceLock::PathFor(const std::string& name) {
    std::string directory;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && std::filesystem::is_directory(runtime)) {
        directory = runtime;
    } else {
        std::error_code error;
        directory = std::filesystem::temp_directory_path(error).string();
        if (error || directory.empty())
            directory = "/tmp";
    }
    std::string file = name;
    for (char& c : file)
        if (c == '/' || c == '\0')
            c = '_';
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    return directory + file;
}

bool InstanceLock::Take(const std::string& name) {
    if (m_fd >= 0)
        return m_name == name;
    const std::string path = PathFor(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_name = name;
    return true;
}

void InstanceLock::Release() {
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    m_name.clear();
}

}  // namespace platform
