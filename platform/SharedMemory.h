#pragma once
// Named shared memory (a POSIX shared-memory object mapped whole) and the
// process checks that go with it.
#include <cstddef>
#include <ctime>
#include <string>

namespace platform {

enum class NamedObjectResult {
    Ok,
    Exists,   // Create: an object of that name is already there
    Missing,  // Open: no object of that name
    Failed,   // anything else; see the object's ErrorText
};

class SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // Makes a new object of `size` zero bytes, owner-only (0600), and maps it
    // for reading and writing. Never opens an object that already exists.
    NamedObjectResult Create(const std::string& name, std::size_t size);
    // Maps an existing object whole, for reading (and writing when asked).
    NamedObjectResult Open(const std::string& name, bool writable);
    // Unmaps and closes; the object itself stays until unlinked.
    void Close();
    // Removes the name; true when it was there and is gone.
    static bool Unlink(const std::string& name);

    bool IsOpen() const { return m_address != nullptr; }
    void* Address() const { return m_address; }
    std::size_t Size() const { return m_size; }
    const std::string& ErrorText() const { return m_error; }

private:
    void* m_address = nullptr;
    std::size_t m_size = 0;
    std::string m_error;
};

int CurrentProcessId();
// True only when no live process has this id (an id of 0 or below names no
// process; a zombie counts as ended).
bool ProcessHasEnded(int processId);

// The moment timeoutMs (at least 0) from now on the monotonic clock, as the
// timed waits of the named objects take it.
timespec MonotonicDeadline(int timeoutMs);

// The text of the current errno, for error messages.
std::string SystemErrorText();

}  // namespace platform
