#pragma once
// The container of a music file: a header (a field free for the writer, the
// script block's offset and length), a table of 8-byte wave entries from
// byte 12 (offset and size of each wave's data) and the blocks themselves,
// in any order. Every part is checked against the file's size before it is
// read or anything is allocated for it. All numbers are little-endian.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/BasicException.h"

class File;

class MngFile {
public:
    // A part of the file that reaches past its end.
    class MngException : public BasicException {
    public:
        using BasicException::BasicException;
    };

    static constexpr std::uint32_t kScriptOffsetField = 4;
    static constexpr std::uint32_t kScriptLengthField = 8;
    static constexpr std::uint32_t kHeaderSize = 12;
    static constexpr std::uint32_t kWaveTableOffset = 12;
    static constexpr std::uint32_t kWaveEntrySize = 8;

    struct WaveEntry {
        std::uint32_t offset;
        std::uint32_t size;
    };

    // Opens the file (File::Open: File::FileException when it is missing or
    // empty) and reads its header.
    explicit MngFile(const std::string& path);
    // The same over bytes held in memory, which must outlive the reader.
    static MngFile InMemory(std::string_view bytes) { return MngFile(bytes, InMemoryTag{}); }
    ~MngFile();
    MngFile(const MngFile&) = delete;
    MngFile& operator=(const MngFile&) = delete;

    std::uint32_t GetScriptOffset() const { return m_scriptOffset; }
    std::uint32_t GetScriptLength() const { return m_scriptLength; }
    std::uint64_t GetFileSize() const { return m_size; }

    // The script text, unscrambled; it ends at its first zero byte.
    std::string ReadScript();
    // The table entry of wave index; its entry and its data both lie within
    // the file.
    WaveEntry ReadWaveEntry(std::uint32_t index);

    // Where the table entry of wave index begins.
    static constexpr std::uint64_t WaveEntryOffset(std::uint32_t index) {
        return kWaveTableOffset + std::uint64_t{kWaveEntrySize} * index;
    }

private:
    struct InMemoryTag {};
    MngFile(std::string_view bytes, InMemoryTag);
    void ReadHeader();
    // Reads n bytes at offset, or throws the text of what when they do not
    // all lie within the file.
    void ReadAt(std::uint64_t offset, void* destination, std::uint64_t n, const char* source, const std::string& what);
    std::uint32_t ReadUint32At(std::uint64_t offset, const char* source, const std::string& what);
    [[noreturn]] void ThrowPastEnd(const char* source, const std::string& what) const;

    std::unique_ptr<File> m_file;  // null when reading from memory
    std::string_view m_bytes;
    std::uint64_t m_size = 0;
    std::uint32_t m_scriptOffset = 0;
    std::uint32_t m_scriptLength = 0;
};
