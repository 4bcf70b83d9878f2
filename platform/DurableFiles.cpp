#include "platform/DurableFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <utility>

#include "platform/FileDescriptor.h"
#include "platform/FileSystem.h"
#include "platform/RandomBytes.h"

namespace platform {

namespace {

// Tries at unique names before giving up: a clash is already unlikely once.
constexpr int kNameAttempts = 100;
constexpr std::size_t kMarkLength = 8;
constexpr char kMarkLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kMarkLetterCount = sizeof(kMarkLetters) - 1;
// Of the target's name only this much goes into a unique name, which keeps
// the name within the file system's limit.
constexpr std::size_t kLongestKeptName = 100;
// Before the umask, as any new file.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 0777;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::function<std::string()>& MarkSource() {
    static std::function<std::string()> source;
    return source;
}

// Letters that no other name made by this or another process is likely to
// share; a counter stands in when the kernel gives no random bytes.
std::string UniqueMark() {
    if (MarkSource())
        return MarkSource()();
    unsigned char bytes[kMarkLength];
    if (!GetRandomBytes(bytes, sizeof bytes)) {
        static std::atomic<unsigned long> counter{0};
        unsigned long value = counter++ ^ (static_cast<unsigned long>(::getpid()) << 20);
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(value);
            value = value / kMarkLetterCount + 7;
        }
    }
    std::string mark;
    for (unsigned char byte : bytes)
        mark += kMarkLetters[byte % kMarkLetterCount];
    return mark;
}

std::string UniqueNameBeside(const std::string& target, const std::string& suffix) {
    return FolderOf(target) + "." + NameOf(target).substr(0, kLongestKeptName) + "." + UniqueMark() + suffix;
}

// A new file at path, or -1 when anything (a link included) is there.
int CreateExclusively(const std::string& path) {
    for (;;) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

// The error that stands for something at a name that a file may not take
// the place of.
int NotAFileError(const struct stat& status) { return S_ISDIR(status.st_mode) ? EISDIR : EEXIST; }

// Whether the target may be renamed over: missing, a regular file or a
// link. A folder, a device or a pipe is never replaced by a file. The
// status of a regular file is left in status. On false errno tells why.
bool MayReplace(const std::string& target, struct stat& status, bool& regular) {
    regular = false;
    if (::lstat(target.c_str(), &status) != 0)
        return errno == ENOENT;
    regular = S_ISREG(status.st_mode);
    if (regular || S_ISLNK(status.st_mode))
        return true;
    errno = NotAFileError(status);
    return false;
}

// Takes a link or an old file away from a fixed temporary name, without
// following it; false when something else is there or it cannot go (errno
// then tells why).
bool ClearFixedName(const std::string& path) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0)
        return errno == ENOENT;
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
        errno = NotAFileError(status);
        return false;
    }
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// A target that is a device or a pipe (standard output, /dev/null, a named
// pipe a reader waits on) takes the bytes as they come: there is no file to
// put in its place, and the one who named it asked for exactly that.
bool IsStreamTarget(const std::string& target) {
    struct stat status;
    return ::stat(target.c_str(), &status) == 0 && (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode));
}

std::string FolderToSync(const std::string& path) {
    const std::string folder = FolderOf(path);
    return folder.empty() ? std::string(".") : folder;
}

}  // namespace

ReplacementFile ReplacementFile::Beside(const std::string& target, const std::string& suffix) {
    ReplacementFile file(target);
    if (IsStreamTarget(target)) {
        file.OpenStream();
        return file;
    }
    for (int attempt = 0; attempt < kNameAttempts && !file.m_made; ++attempt) {
        const std::string candidate = UniqueNameBeside(target, suffix);
        file.m_error = 0;
        file.Open(candidate);
        // Only a clash at the unique name is worth another try.
        if (!file.m_made && (file.m_error != EEXIST || file.m_errorPath != candidate))
            break;
    }
    return file;
}

ReplacementFile ReplacementFile::Named(const std::string& target, const std::string& temporaryPath) {
    ReplacementFile file(target);
    if (ClearFixedName(temporaryPath))
        file.Open(temporaryPath);
    else
        file.Fail(errno, temporaryPath);
    return file;
}

void ReplacementFile::Open(const std::string& path) {
    struct stat status;
    bool regular = false;
    if (!MayReplace(m_target, status, regular)) {
        Fail(errno, m_target);
        return;
    }
    const int fd = CreateExclusively(path);
    if (fd < 0) {
        Fail(errno, path);
        return;
    }
    // The new file keeps the permissions the target was given.
    if (regular)
        ::fchmod(fd, status.st_mode & kPermissionBits);
    m_descriptor = fd;
    m_path = path;
    m_made = true;
}

void ReplacementFile::OpenStream() {
    int fd;
    do
        fd = ::open(m_target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        Fail(errno, m_target);
        return;
    }
    m_descriptor = fd;
    m_path = m_target;
    m_made = true;
    m_stream = true;
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : m_target(std::move(other.m_target)),
      m_path(std::move(other.m_path)),
      m_descriptor(std::exchange(other.m_descriptor, -1)),
      m_made(std::exchange(other.m_made, false)),
      m_failed(other.m_failed),
      m_stream(other.m_stream),
      m_error(other.m_error),
      m_errorPath(std::move(other.m_errorPath)) {}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
    if (this != &other) {
        Discard();
        m_target = std::move(other.m_target);
        m_path = std::move(other.m_path);
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_made = std::exchange(other.m_made, false);
        m_failed = other.m_failed;
        m_stream = other.m_stream;
        m_error = other.m_error;
        m_errorPath = std::move(other.m_errorPath);
    }
    return *this;
}

ReplacementFile::~ReplacementFile() { Discard(); }

void ReplacementFile::Fail(int error, const std::string& path) {
    if (m_error == 0) {
        m_error = error;
        m_errorPath = path;
    }
}

bool ReplacementFile::Write(const void* bytes, std::size_t count) {
    if (m_descriptor < 0 || m_failed)
        return false;
    if (!WriteAll(m_descriptor, static_cast<const char*>(bytes), count)) {
        m_failed = true;
        Fail(errno, m_path);
    }
    return !m_failed;
}

bool ReplacementFile::Close() {
    if (m_descriptor >= 0) {
        if (!m_stream && ::fsync(m_descriptor) != 0) {
            m_failed = true;
            Fail(errno, m_path);
        }
        if (::close(m_descriptor) != 0) {
            m_failed = true;
            Fail(errno, m_path);
        }
        m_descriptor = -1;
    }
    return m_made && !m_failed;
}

bool ReplacementFile::Replace() {
    if (m_stream) {
        const bool written = Close();
        m_made = false;
        return written;
    }
    struct stat status;
    bool regular = false;
    bool replaced = Close();
    if (replaced && (!MayReplace(m_target, status, regular) || ::rename(m_path.c_str(), m_target.c_str()) != 0)) {
        Fail(errno, m_target);
        replaced = false;
    }
    if (!replaced) {
        Discard();
        return false;
    }
    m_made = false;
    // The rename is done, but only a flushed folder keeps it after a power
    // cut: a flush that fails is a failure to report.
    const std::string folder = FolderToSync(m_target);
    if (!SyncDirectory(folder)) {
        Fail(errno, folder);
        return false;
    }
    return true;
}

void ReplacementFile::Discard() {
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
    if (m_made && !m_stream)
        ::unlink(m_path.c_str());
    m_made = false;
}

std::string ReplacementFile::GetErrorReason() const {
    if (m_error == 0)
        return std::string();
    std::string reason = SystemErrorText(m_error);
    if (m_errorPath != m_target)
        reason += " (" + m_errorPath + ")";
    return reason;
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes) {
    ReplacementFile file = ReplacementFile::Beside(path);
    return file.IsMade() && file.Write(bytes) && file.Replace();
}

bool WriteFileReplacingOrSay(const std::string& path, const std::string& bytes, std::string& whyNot) {
    ReplacementFile file = ReplacementFile::Beside(path);
    if (file.IsMade() && file.Write(bytes) && file.Replace())
        return true;
    whyNot = file.GetErrorReason();
    return false;
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes, const std::string& temporaryPath) {
    ReplacementFile file = ReplacementFile::Named(path, temporaryPath);
    return file.IsMade() && file.Write(bytes) && file.Replace();
}

bool LinkFileReplacing(const std::string& existing, const std::string& path) {
    struct stat status;
    bool regular = false;
    if (!MayReplace(path, status, regular))
        return false;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string link = UniqueNameBeside(path, ".tmp");
        if (::link(existing.c_str(), link.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool renamed = MayReplace(path, status, regular) && ::rename(link.c_str(), path.c_str()) == 0;
        // A rename between two names of one file leaves both: the unique
        // one is this call's own, so it goes either way.
        ::unlink(link.c_str());
        return renamed && SyncDirectory(FolderToSync(path));
    }
    return false;
}

void SetUniqueMarkSource(std::function<std::string()> source) { MarkSource() = std::move(source); }

bool SyncDirectory(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace platform
