/*
 * Wraps one C stream for the resource-file code. Both open calls drop the stream held before, and
 * reading, writing, seeking and flushing need an open that succeeded. Failures come back as false,
 * -1 or a short count, so callers decide what to throw.
 */
#include "pray/PrayFileHandle.h"

#include "common/FileFunctions.h"
#include "platform/UnlinkedFiles.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string PrayFileHandle::Resolve(const std::string& path) { return ResolveFileNameCase(path); }

// A status call that fails for another reason also counts as Missing, because exists is false for
// an unknown status.
PrayFileHandle::PathKind PrayFileHandle::KindOf(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status))
        return PathKind::Missing;
    return fs::is_regular_file(status) ? PathKind::RegularFile : PathKind::Other;
}

bool PrayFileHandle::OpenForReading(const std::string& path, Buffering buffering) {
    Close();
    // One look at the file as named; the case-insensitive search only when
    // nothing of that name exists.
    std::error_code ec;
    std::string resolved = path;
    fs::file_status status = fs::status(resolved, ec);
    if (!fs::exists(status)) {
        resolved = Resolve(path);
        status = fs::status(resolved, ec);
    }
    if (!fs::is_regular_file(status))
        return false;
    m_file = std::fopen(resolved.c_str(), "rb");
    // setvbuf has to come before the first read or seek on the stream.
    if (m_file && buffering == Buffering::Unbuffered)
        std::setvbuf(m_file, nullptr, _IONBF, 0);
    return m_file != nullptr;
}

// The path is used exactly as given, so a caller wanting the case-insensitive match must call
// Resolve first.
bool PrayFileHandle::OpenForWriting(const std::string& path, Writing writing) {
    Close();
    // Resource files are written into folders other programs share.
    m_file = platform::OpenFileWithoutLinks(path, writing == Writing::Append);
    return m_file != nullptr;
}

std::size_t PrayFileHandle::Read(void* buffer, std::size_t count) {
    return count == 0 ? 0 : std::fread(buffer, 1, count, m_file);
}

// A count of zero succeeds without touching buffer, so an empty chunk may come with null data.
bool PrayFileHandle::Write(const void* buffer, std::size_t count) {
    return count == 0 || std::fwrite(buffer, 1, count, m_file) == count;
}

bool PrayFileHandle::Flush() { return std::fflush(m_file) == 0; }

bool PrayFileHandle::SeekTo(std::int64_t offset) {
    return offset >= 0 && std::fseek(m_file, static_cast<long>(offset), SEEK_SET) == 0;
}

bool PrayFileHandle::SkipForward(std::int64_t count) {
    return count >= 0 && std::fseek(m_file, static_cast<long>(count), SEEK_CUR) == 0;
}

// Seeks to the end and back, so the caller's position survives; ReadWholeFile relies on this to
// read from the start afterwards.
std::int64_t PrayFileHandle::Length() {
    const long here = std::ftell(m_file);
    if (here < 0 || std::fseek(m_file, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(m_file);
    if (std::fseek(m_file, here, SEEK_SET) != 0)
        return -1;
    return end;
}

bool PrayFileHandle::Close() {
    if (!m_file)
        return true;
    const bool closed = std::fclose(m_file) == 0;
    // Cleared even when fclose fails, since the stream is gone either way and must not be closed
    // twice.
    m_file = nullptr;
    return closed;
}

// A file that is too long leaves content as it was, but a short read returns false with content
// already resized.
bool ReadWholeFile(const std::string& path, std::string& content, std::int64_t maxLength) {
    PrayFileHandle file;
    if (!file.OpenForReading(path))
        return false;
    const std::int64_t length = file.Length();
    if (length < 0 || length > maxLength)
        return false;
    content.resize(static_cast<std::size_t>(length));
    return file.Read(content.data(), content.size()) == content.size();
}
