#pragma once
// Files of the operating system behind the engine's File, and the disk
// checks. Errors are errno numbers; SystemErrorText gives their message.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

using FileHandle = int;
inline constexpr FileHandle kInvalidFileHandle = -1;

enum class FileOpenMode {
    OpenExisting,   // fails when the file is missing
    OpenAlways,     // opens, or creates when missing; keeps the content
    CreateAlways,   // opens or creates, and empties the file
    EmptyExisting,  // fails when the file is missing; empties it
};

// Opens a plain file (a folder is refused). error receives the errno on
// failure. A new file is made with mode 0666 less the umask.
FileHandle OpenFile(const std::string& path, bool read, bool write, FileOpenMode mode, int& error);
// The same, giving also the file's length as it was found when opened.
FileHandle OpenFile(const std::string& path, bool read, bool write, FileOpenMode mode, int& error,
                    std::int64_t& length);
void CloseFile(FileHandle handle);
// -1 on failure.
std::int64_t GetFileSize(FileHandle handle);
// Moves to an offset from the start; the new offset, or -1.
std::int64_t SeekFile(FileHandle handle, std::int64_t offset);
// The bytes moved, or -1. Short counts only at the end of the file (read)
// or on an error after some bytes (write).
std::int64_t ReadFile(FileHandle handle, void* buffer, std::size_t count);
std::int64_t WriteFile(FileHandle handle, const void* buffer, std::size_t count);
// Sets the file's length: a longer file loses its tail, a shorter one grows
// with zeros. False when the system refuses.
bool SetFileLength(FileHandle handle, std::int64_t length);
// Writes at offset from the start, leaving the handle's position as it was.
std::int64_t WriteFileAt(FileHandle handle, const void* buffer, std::size_t count, std::int64_t offset);

// The system's message for an error number, at most 199 characters.
std::string SystemErrorText(int error);

// Free bytes for an unprivileged user on the file system holding path
// (statvfs of the path itself). False when the system cannot tell.
bool GetDiskFreeSpace(const std::string& path, std::uint64_t& freeBytes);

}  // namespace platform
