/*
 * Creates, opens and maps named POSIX shared memory, with helpers for error text, deadlines and
 * process checks. An object holds one mapping at a time: Create and Open drop the previous one
 * first. The descriptor is closed once mapped, as the mapping does not need it, and the name stays
 * until Unlink.
 */
#include "platform/SharedMemory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Reads errno as it stands, so call it before anything else can change it.
std::string SystemErrorText() { return std::strerror(errno); }

timespec MonotonicDeadline(int timeoutMs) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    // Carries into the seconds, as tv_nsec must stay below one second: 700,000,000 plus 500 ms
    // becomes one second more and 200,000,000.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

SharedMemory::~SharedMemory() { Close(); }

NamedObjectResult SharedMemory::Create(const std::string& name, std::size_t size) {
    Close();
    m_error.clear();
    // O_EXCL makes an existing name fail with EEXIST, so another creator's block is never resized
    // or reused.
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        int error = errno;
        m_error = name + ": " + std::strerror(error);
        return error == EEXIST ? NamedObjectResult::Exists : NamedObjectResult::Failed;
    }
    // The umask may have taken bits away; the block must be exactly 0600.
    bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && ftruncate(fd, static_cast<off_t>(size)) == 0;
    void* address = MAP_FAILED;
    if (ok)
        address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (!ok || address == MAP_FAILED) {
        // The text is taken before close and shm_unlink can change errno. Unlinking keeps a
        // half-made block from blocking the name.
        m_error = name + ": " + SystemErrorText();
        close(fd);
        shm_unlink(name.c_str());
        return NamedObjectResult::Failed;
    }
    close(fd);
    m_address = address;
    m_size = size;
    return NamedObjectResult::Ok;
}

NamedObjectResult SharedMemory::Open(const std::string& name, bool writable) {
    Close();
    m_error.clear();
    int fd = shm_open(name.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0);
    if (fd < 0) {
        int error = errno;
        m_error = name + ": " + std::strerror(error);
        return error == ENOENT ? NamedObjectResult::Missing : NamedObjectResult::Failed;
    }
    struct stat info {};
    // A block whose creator has not yet set its size has length 0, which mmap cannot map.
    if (fstat(fd, &info) != 0 || info.st_size <= 0) {
        m_error = name + ": empty or unreadable object";
        close(fd);
        return NamedObjectResult::Failed;
    }
    std::size_t size = static_cast<std::size_t>(info.st_size);
    void* address = mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (address == MAP_FAILED) {
        m_error = name + ": " + SystemErrorText();
        return NamedObjectResult::Failed;
    }
    m_address = address;
    m_size = size;
    return NamedObjectResult::Ok;
}

void SharedMemory::Close() {
    if (m_address)
        munmap(m_address, m_size);
    m_address = nullptr;
    m_size = 0;
}

bool SharedMemory::Unlink(const std::string& name) { return shm_unlink(name.c_str()) == 0; }

int CurrentProcessId() { return static_cast<int>(getpid()); }

bool ProcessHasEnded(int processId) {
    // kill(0) or kill(-n) would address whole process groups.
    if (processId <= 0)
        return true;
    // Signal 0 only checks for the process; an error such as EPERM still means that it exists.
    if (kill(processId, 0) != 0 && errno == ESRCH)
        return true;
    // A process that was killed but not yet reaped still answers kill().
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", processId);
    FILE* file = std::fopen(path, "r");
    // Without a readable entry the process counts as running.
    if (!file)
        return false;
    char line[512];
    bool ended = false;
    if (std::fgets(line, sizeof line, file)) {
        // "pid (comm) state ...": comm may hold blanks and parentheses.
        const char* close = std::strrchr(line, ')');
        if (close && close[1] == ' ')
            ended = close[2] == 'Z' || close[2] == 'X';
    }
    std::fclose(file);
    return ended;
}

}  // namespace platform
