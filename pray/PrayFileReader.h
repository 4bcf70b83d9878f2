#pragma once
// A resource file opened for reading at offsets: the scanner reads each
// header where the last one's stored size leads, the loader a chunk's header
// and then its data, one call each. Only regular files open (a pipe cannot
// block the engine); names fall back to a case-insensitive match, as for all
// game content, when nothing of the exact name exists.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ReadOnlyFile.h"

class PrayFileReader {
public:
    PrayFileReader() = default;
    ~PrayFileReader() { Close(); }
    PrayFileReader(const PrayFileReader&) = delete;
    PrayFileReader& operator=(const PrayFileReader&) = delete;

    bool Open(const std::string& path);
    void Close();
    // The length found when the file was opened.
    std::int64_t Length() const { return m_length; }
    // The bytes read at offset, fewer than count only at the end of the
    // file; -1 on an error.
    std::int64_t ReadUpTo(void* buffer, std::size_t count, std::int64_t offset) const {
        return platform::ReadFileAt(m_handle, buffer, count, offset);
    }
    // True when all count bytes at offset were read.
    bool ReadAt(void* buffer, std::size_t count, std::int64_t offset) const {
        return platform::ReadFileAt(m_handle, buffer, count, offset) == static_cast<std::int64_t>(count);
    }

private:
    platform::FileHandle m_handle = platform::kInvalidFileHandle;
    std::int64_t m_length = 0;
};
