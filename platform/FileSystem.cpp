/*
 * Wraps the system's calls for opening, sizing, positioning, reading and writing files, and turns
 * their failures into -1, false or an errno number. OpenFile hands out a bare descriptor, which
 * the caller owns until CloseFile. ReadFile and WriteFile go on from the descriptor's position,
 * which SeekFile sets, while WriteFileAt takes its own offset.
 */
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/FileDescriptor.h"

namespace platform {

FileHandle OpenFile(const std::string& path, bool read, bool write, FileOpenMode mode, int& error) {
    std::int64_t length = 0;
    return OpenFile(path, read, write, mode, error, length);
}

FileHandle OpenFile(const std::string& path, bool read, bool write, FileOpenMode mode, int& error,
                    std::int64_t& length) {
    int flags = O_CLOEXEC;
    if (read && write)
        flags |= O_RDWR;
    else if (write)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (mode == FileOpenMode::OpenAlways || mode == FileOpenMode::CreateAlways)
        flags |= O_CREAT;
    // CreateAlways ends up with O_CREAT and O_TRUNC, EmptyExisting with O_TRUNC alone, so a
    // missing file then fails with ENOENT.
    if (mode == FileOpenMode::CreateAlways || mode == FileOpenMode::EmptyExisting) {
        // Emptying needs write access.
        if (!write) {
            error = EINVAL;
            return kInvalidFileHandle;
        }
        flags |= O_TRUNC;
    }
    struct stat st;
    const int fd = OpenDescriptor(path, flags, 0666, st, error);
    if (fd < 0)
        return kInvalidFileHandle;
    // The system lets a folder be opened for reading, so it has to be refused here; asked for
    // write access, open itself fails.
    if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
        ::close(fd);
        return kInvalidFileHandle;
    }
    // Set only on success; after a failure the caller's value is unchanged.
    length = st.st_size;
    return fd;
}

void CloseFile(FileHandle handle) {
    if (handle >= 0)
        ::close(handle);
}

std::int64_t GetFileSize(FileHandle handle) {
    struct stat st;
    if (::fstat(handle, &st) != 0)
        return -1;
    return st.st_size;
}

std::int64_t SeekFile(FileHandle handle, std::int64_t offset) {
    off_t at = ::lseek(handle, static_cast<off_t>(offset), SEEK_SET);
    return at < 0 ? -1 : static_cast<std::int64_t>(at);
}

std::int64_t ReadFile(FileHandle handle, void* buffer, std::size_t count) {
    // The count already read goes unused, since read moves the descriptor's position itself.
    return ReadCount(buffer, count,
                     [handle](char* to, std::size_t bytes, std::size_t) { return ::read(handle, to, bytes); });
}

std::int64_t WriteFile(FileHandle handle, const void* buffer, std::size_t count) {
    std::size_t done = 0;
    const char* in = static_cast<const char*>(buffer);
    while (done < count) {
        ssize_t n = ::write(handle, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // An error after some bytes gives a short count: 60 when 60 of 100 were written. Only
            // an error before the first byte gives -1.
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool SetFileLength(FileHandle handle, std::int64_t length) {
    // The handle's position does not move, even when it now lies past the end.
    return length >= 0 && ::ftruncate(handle, static_cast<off_t>(length)) == 0;
}

std::int64_t WriteFileAt(FileHandle handle, const void* buffer, std::size_t count, std::int64_t offset) {
    std::size_t done = 0;
    const char* in = static_cast<const char*>(buffer);
    while (done < count) {
        // The offset moves on with done: from offset 1000, after 300 bytes written, the next call
        // starts at 1300.
        ssize_t n = ::pwrite(handle, in + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

std::string SystemErrorText(int error) {
    char buffer[256];
    // The GNU strerror_r may return a static text instead of filling buffer.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    std::string text = ::strerror_r(error, buffer, sizeof buffer);
#else
    std::string text = ::strerror_r(error, buffer, sizeof buffer) == 0 ? buffer : "Unknown error";
#endif
    if (text.size() > 199)
        text.resize(199);
    return text;
}

bool GetDiskFreeSpace(const std::string& path, std::uint64_t& freeBytes) {
    struct statvfs st;
    if (::statvfs(path.c_str(), &st) != 0)
        return false;
    // f_bavail counts blocks of f_frsize bytes: 1000 blocks of 4096 give 4096000. Both are widened
    // first, so that the product is not cut to 32 bits where the fields are narrower.
    freeBytes = static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
    return true;
}

}  // namespace platform
