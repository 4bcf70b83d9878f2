#include "platform/ReadOnlyFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileHandle OpenRegularFileForReading(const std::string& path, std::int64_t& length, int& error) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        return kInvalidFileHandle;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return kInvalidFileHandle;
    }
    if (!S_ISREG(st.st_mode)) {
        error = EINVAL;
        ::close(fd);
        return kInvalidFileHandle;
    }
    length = static_cast<std::int64_t>(st.st_size);
    return fd;
}

std::int64_t ReadFileAt(FileHandle handle, void* buffer, std::size_t count, std::int64_t offset) {
    if (offset < 0)
        return -1;
    std::size_t done = 0;
    char* out = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = ::pread(handle, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

} // namespace platform
