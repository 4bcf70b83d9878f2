/*
 * Reads a music file's header, script and wave table entries from disk or from memory. Both
 * constructors set the size and then read the header, since every read is checked against that
 * size. All reads go through ReadAt, where a null m_file selects the memory bytes.
 */
#include "sound/MngFile.h"

#include <cstring>

#include "common/File.h"
#include "sound/MusicScriptScrambling.h"

namespace {

std::uint32_t LittleEndian32(const unsigned char* bytes) {
    // Bytes 10 02 00 00 (hex) give 0x210 = 528. The top byte is made unsigned before its shift,
    // since a value of 0x80 or more would not fit a signed int.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

}  // namespace

MngFile::MngFile(const std::string& path) : m_file(std::make_unique<File>(path)) {
    m_size = static_cast<std::uint64_t>(m_file->GetSize());
    ReadHeader();
}

MngFile::MngFile(std::string_view bytes, InMemoryTag) : m_bytes(bytes), m_size(bytes.size()) { ReadHeader(); }

MngFile::~MngFile() = default;

void MngFile::ReadHeader() {
    const std::string what = "the header (" + std::to_string(kHeaderSize) + " bytes)";
    if (m_size < kHeaderSize)
        ThrowPastEnd("MngFile::MngFile", what);
    m_scriptOffset = ReadUint32At(kScriptOffsetField, "MngFile::MngFile", what);
    m_scriptLength = ReadUint32At(kScriptLengthField, "MngFile::MngFile", what);
}

std::string MngFile::ReadScript() {
    const std::string what = "the script block (offset " + std::to_string(m_scriptOffset) + ", length " +
                             std::to_string(m_scriptLength) + ")";
    // Added in 64 bits: offset 4294967295 plus length 2 would wrap to 1 in 32 bits and pass. The
    // test comes before the string is allocated, so a false length cannot ask for up to 4 GB.
    if (std::uint64_t{m_scriptOffset} + m_scriptLength > m_size)
        ThrowPastEnd("MngFile::ReadScript", what);
    std::string script(m_scriptLength, '\0');
    ReadAt(m_scriptOffset, script.data(), m_scriptLength, "MngFile::ReadScript", what);
    UnscrambleMusicScript(script.data(), script.size());
    // The cut must follow the unscrambling, which works on the whole block. Without a zero byte in
    // the block, strlen stops at the string's own terminator and the text keeps its full length.
    script.resize(std::strlen(script.c_str()));
    return script;
}

MngFile::WaveEntry MngFile::ReadWaveEntry(std::uint32_t index) {
    // Wave 3 has its entry at 12 + 8 * 3 = 36, so its offset is read at 36 and its size at 40. The
    // index is checked against no wave count, only against the file's size.
    const std::uint64_t entryOffset = WaveEntryOffset(index);
    const std::string entry =
        "the table entry of wave " + std::to_string(index) + " (offset " + std::to_string(entryOffset) + ")";
    WaveEntry result;
    result.offset = ReadUint32At(entryOffset, "MngFile::ReadWaveEntry", entry);
    result.size = ReadUint32At(entryOffset + 4, "MngFile::ReadWaveEntry", entry);
    if (std::uint64_t{result.offset} + result.size > m_size) {
        ThrowPastEnd("MngFile::ReadWaveEntry", "wave " + std::to_string(index) + " (offset " +
                                                   std::to_string(result.offset) + ", size " +
                                                   std::to_string(result.size) + ")");
    }
    return result;
}

std::uint32_t MngFile::ReadUint32At(std::uint64_t offset, const char* source, const std::string& what) {
    unsigned char bytes[4];
    ReadAt(offset, bytes, sizeof bytes, source, what);
    return LittleEndian32(bytes);
}

void MngFile::ReadAt(std::uint64_t offset, void* destination, std::uint64_t n, const char* source,
                     const std::string& what) {
    // The first test keeps the subtraction from wrapping below zero. In a file of 100 bytes, 4
    // bytes at 96 pass, while 4 at 97 fail because only 3 remain.
    if (offset > m_size || n > m_size - offset)
        ThrowPastEnd(source, what);
    if (!m_file) {
        std::memcpy(destination, m_bytes.data() + offset, n);
        return;
    }
    // Both fit in the file's int32 size, checked above.
    if (m_file->Seek(static_cast<std::int32_t>(offset), FILE_BEGIN) < 0 ||
        m_file->Read(destination, static_cast<std::int32_t>(n)) != static_cast<std::int32_t>(n)) {
        throw MngException(std::string(source) + ": " + what + " could not be read from the file");
    }
}

void MngFile::ThrowPastEnd(const char* source, const std::string& what) const {
    throw MngException(std::string(source) + ": " + what + " reaches past the end of the file (" +
                       std::to_string(m_size) + " bytes)");
}
