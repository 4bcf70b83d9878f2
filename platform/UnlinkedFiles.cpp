#include "platform/UnlinkedFiles.h"

#include "platform/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <streambuf>
#include <unistd.h>

namespace platform {

namespace {

constexpr mode_t kUnlinkedFileMode = 0666;  // narrowed by the process's umask
constexpr std::size_t kStreamBufferSize = 4096;

void CloseDescriptor(int fd) {
    // Closing is not retried after a signal: the descriptor is gone either way.
    ::close(fd);
}

// A stream buffer that writes to a descriptor it owns, in blocks.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : m_fd(fd) { setp(m_buffer, m_buffer + kStreamBufferSize); }
    ~DescriptorBuffer() override {
        sync();
        CloseDescriptor(m_fd);
    }
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

protected:
    int_type overflow(int_type c) override {
        if (!Drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain() {
        const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
        const bool written = WriteAll(m_fd, pbase(), pending);
        setp(m_buffer, m_buffer + kStreamBufferSize);
        return written;
    }

    int m_fd;
    char m_buffer[kStreamBufferSize];
};

class DescriptorStream : public std::ostream {
public:
    explicit DescriptorStream(int fd) : std::ostream(nullptr), m_buffer(fd) { rdbuf(&m_buffer); }

private:
    DescriptorBuffer m_buffer;
};

}  // namespace

bool WriteNewFile(const std::string& path, const void* bytes, std::size_t count) {
    struct stat status;
    int error = 0;
    const int fd =
        OpenDescriptor(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kUnlinkedFileMode, status, error);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, static_cast<const char*>(bytes), count);
    const bool closed = ::close(fd) == 0;
    if (written && closed)
        return true;
    // The file is this call's own (made exclusively), so removing it takes
    // nothing of anyone else's.
    ::unlink(path.c_str());
    return false;
}

namespace {

// The descriptor of the regular file at path for writing, made when
// missing, emptied unless append; -1 when it cannot be opened.
int OpenRegularForWriting(const std::string& path, bool append) {
    // Not blocking while opening: a pipe without a reader would wait for one.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (append ? O_APPEND : 0);
    struct stat status;
    int error = 0;
    const int fd = OpenDescriptor(path, flags, kUnlinkedFileMode, status, error);
    if (fd < 0)
        return -1;
    // Emptied only once it is known to be a regular file.
    const bool usable = S_ISREG(status.st_mode) && (append || ::ftruncate(fd, 0) == 0) &&
                        ::fcntl(fd, F_SETFL, append ? O_APPEND : 0) == 0;
    if (!usable) {
        CloseDescriptor(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::unique_ptr<std::ostream> OpenOutputFile(const std::string& path, bool append) {
    const int fd = OpenRegularForWriting(path, append);
    if (fd < 0)
        return nullptr;
    return std::make_unique<DescriptorStream>(fd);
}

std::FILE* OpenFileWithoutLinks(const std::string& path, bool append) {
    int fd = -1;
    if (append) {
        fd = OpenRegularForWriting(path, true);
    } else {
        struct stat status;
        int error = 0;
        fd = OpenDescriptor(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kUnlinkedFileMode, status,
                            error);
    }
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, append ? "ab" : "wb");
    if (!file)
        CloseDescriptor(fd);
    return file;
}

}  // namespace platform
