#pragma once
// A resource file opened through the C library, closed when the object goes.
// Only regular files are opened: a folder, a device or a pipe counts as a
// file that does not open, so nothing can block or read without end.
// Names fall back to a case-insensitive match, as for all game content.
#include <cstdint>
#include <cstdio>
#include <string>

class PrayFileHandle {
public:
    enum class Buffering { Buffered, Unbuffered };

    PrayFileHandle() = default;
    ~PrayFileHandle() { Close(); }
    PrayFileHandle(const PrayFileHandle&) = delete;
    PrayFileHandle& operator=(const PrayFileHandle&) = delete;

    // The path itself, or its case variant when only that exists.
    static std::string Resolve(const std::string& path);
    // What the path names, from one status call.
    enum class PathKind { Missing, RegularFile, Other };
    static PathKind KindOf(const std::string& path);
    // The path names something that exists and is not a regular file.
    static bool IsOtherThanRegularFile(const std::string& path) { return KindOf(path) == PathKind::Other; }

    // Mode "rb"; false unless path is a regular file that opened. Unbuffered
    // suits walking headers with seeks in between and reading whole blocks.
    bool OpenForReading(const std::string& path, Buffering buffering = Buffering::Unbuffered);
    // Appending to the file (made when missing), or making a new one where
    // nothing stands; never through a link at the name. False when it fails.
    enum class Writing { Append, New };
    bool OpenForWriting(const std::string& path, Writing writing);
    bool IsOpen() const { return m_file != nullptr; }

    // The bytes read, fewer only at the end of the file or on an error.
    std::size_t Read(void* buffer, std::size_t count);
    bool Write(const void* buffer, std::size_t count);
    // Hands buffered writes to the system; false when that fails.
    bool Flush();
    bool SeekTo(std::int64_t offset);
    bool SkipForward(std::int64_t count);
    // The file's length in bytes, or -1.
    std::int64_t Length();
    // Closes the file; false when buffered writes could not be completed.
    bool Close();

private:
    std::FILE* m_file = nullptr;
};

// The whole content of a regular file, if it opens and holds at most
// maxLength bytes.
bool ReadWholeFile(const std::string& path, std::string& content, std::int64_t maxLength);
