/*
 * Opens files and writes whole buffers with plain system calls, repeating a call that a signal
 * interrupts and reporting other failures through the return value and errno's number.
 */
#include "platform/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

int OpenDescriptor(const std::string& path, int flags, mode_t mode, struct stat& status, int& error) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (::fstat(fd, &status) != 0) {
        // Saved before close, which may change errno itself.
        error = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const char* data, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd, data, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write may take only part: with 4 of 10 bytes taken, the next pass sends the other 6.
        data += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace platform
