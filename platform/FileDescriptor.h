#pragma once
// The platform's one way of opening a file by path and of reading a count of
// bytes from it: calls that a signal interrupts are made again. Opening
// looks at what was opened at once, so that callers refuse directories and
// other kinds before reading.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// The descriptor of path opened with flags (and mode, for a file made), with
// its status in status; -1 with errno's value in error when the open or the
// status fails (nothing is left open then).
int OpenDescriptor(const std::string& path, int flags, mode_t mode, struct stat& status, int& error);

// Writes count bytes from data to fd whole, making the calls a signal
// interrupts again; false with errno set when a write fails.
bool WriteAll(int fd, const char* data, std::size_t count);

// Reads count bytes into buffer through readSome(to, bytes, done), which
// reads at most bytes more of them after the done already read (read or
// pread). The bytes read, fewer only at the end of the file; -1 when the
// first read fails.
template <typename ReadSome>
std::int64_t ReadCount(void* buffer, std::size_t count, ReadSome readSome) {
    std::size_t done = 0;
    char* out = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = readSome(out + done, count - done, done);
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

}  // namespace platform
