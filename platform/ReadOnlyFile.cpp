/*
 * Opens regular files and reads them with pread, which leaves the descriptor's own position alone.
 */
#include "platform/ReadOnlyFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileDescriptor.h"

namespace platform {

FileHandle OpenRegularFileForReading(const std::string& path, std::int64_t& length, int& error) {
    struct stat st;
    const int fd = OpenDescriptor(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0, st, error);
    if (fd < 0)
        return kInvalidFileHandle;
    // The type is judged from the status that came with the opening, so the descriptor must be
    // closed again on refusal.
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
    return ReadCount(buffer, count, [handle, offset](char* to, std::size_t bytes, std::size_t done) {
        // done moves the offset along: from offset 100 with 40 done, the call reads at 140.
        return ::pread(handle, to, bytes, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    });
}

}  // namespace platform
