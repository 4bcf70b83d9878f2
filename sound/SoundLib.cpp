/*
 * Finds a sound's bytes, in its own ".wav" file or inside the music file, and reads up to the
 * first sample. The two sources join in ReadFormatAndData, which starts at the format chunk's
 * length: a ".wav" file gets there past its leading tags, a music wave through the offset in its
 * table entry. Numbers past the end read as zero and tags there stay unmatched, so a file cut off
 * in its header is refused by a tag or by CheckPlayable, which belongs before any use of the
 * samples.
 */
#include "sound/SoundLib.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "common/CatalogueMessageNumbers.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/File.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"

namespace {
// The table begins at byte 12 with 8 bytes for each wave: a 32-bit offset, then, 4 bytes in, a
// 32-bit size.
constexpr std::uint32_t kWaveTableOffset = 12;
constexpr std::uint32_t kWaveEntrySize = 8;
constexpr std::uint32_t kWaveSizeField = 4;
// The six format fields take 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes; a longer chunk has extra bytes to
// step over.
constexpr std::int32_t kPlainFormatLength = 16;
constexpr std::int32_t kFactContentSkip = 8;
constexpr std::size_t kTagSize = 4;
constexpr std::uint16_t kPcmFormatTag = 1;

// A chunk tag; one that cannot be read keeps what it held before.
struct Tag {
    char bytes[kTagSize] = {'x', 'x', 'x', 'x'};
    bool Is(const char* expected) const { return std::memcmp(bytes, expected, kTagSize) == 0; }
};

void ReadTag(File& file, Tag& tag) {
    char read[kTagSize];
    const std::int32_t got = file.Read(read, kTagSize);
    // A short read replaces only the first bytes: "fm" read over "WAVE" leaves "fmVE", which
    // matches no tag.
    if (got > 0)
        std::memcpy(tag.bytes, read, static_cast<std::size_t>(got));
}

// Little-endian fields; bytes past the end of the file read as 0.
std::uint32_t ReadUint32(File& file) {
    std::uint8_t bytes[4] = {};
    file.Read(bytes, sizeof bytes);
    // Each byte is widened before its shift, so a high top byte cannot reach an int's sign bit.
    // The bytes 44 AC 00 00 give 0xAC44, which is 44100.
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

std::uint16_t ReadUint16(File& file) {
    std::uint8_t bytes[2] = {};
    file.Read(bytes, sizeof bytes);
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// "RIFF", the RIFF length, "WAVE", "fmt ": where a ".wav" file differs from
// a wave stored in a music file.
bool ReadWaveFileTags(File& file) {
    Tag tag;
    ReadTag(file, tag);
    if (!tag.Is("RIFF"))
        return false;
    ReadUint32(file);
    ReadTag(file, tag);
    if (!tag.Is("WAVE"))
        return false;
    ReadTag(file, tag);
    return tag.Is("fmt ");
}

bool IsMusicWave(std::uint32_t id) { return id >= SoundLib::kFirstMusicWave; }

std::int32_t WaveEntryOffset(std::uint32_t id) {
    // Id 0xFF000003 is wave 3, with its entry at 12 + 8 * 3 = 36. An id below kFirstMusicWave
    // would wrap the unsigned difference.
    return static_cast<std::int32_t>(kWaveTableOffset + kWaveEntrySize * (id - SoundLib::kFirstMusicWave));
}

// Skips n bytes, or to the end of the file when fewer remain.
void Skip(File& file, std::int64_t n) {
    // Summed in 64 bits, as n can come from a 32-bit length in the file and could overflow the
    // position.
    const std::int64_t target = std::min<std::int64_t>(std::int64_t{file.GetPosition()} + n, file.GetSize());
    file.Seek(static_cast<std::int32_t>(target), FILE_BEGIN);
}
}  // namespace

// Defined here, where File is complete: the header only declares it, and destroying the unique_ptr
// needs the full type.
SoundLib::OpenedWave::OpenedWave() = default;
SoundLib::OpenedWave::~OpenedWave() = default;

bool SoundLib::HasWaveFileHeader(std::string_view bytes) {
    return bytes.size() >= kWaveFileHeaderSize && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE" &&
           bytes.substr(12, 4) == "fmt ";
}

std::string SoundLib::GetSourcePath(std::uint32_t id, const std::string& musicFile) {
    if (IsMusicWave(id))
        return FilePath(musicFile, SOUNDS_DIR, false).GetFullPath();
    return BuildTokenFilePath(id, "wav", SOUNDS_DIR, false);
}

// Sources are opened for reading only: nothing here writes, and installed
// content may be read-only.
int SoundLib::GetWaveSize(std::uint32_t id, const std::string& musicFile) {
    try {
        File file(GetSourcePath(id, musicFile), GENERIC_READ, FILE_SHARE_READ);
        if (!IsMusicWave(id))
            return file.GetSize();
        if (file.Seek(WaveEntryOffset(id) + kWaveSizeField, FILE_BEGIN) < 0)
            return 0;
        return static_cast<int>(ReadUint32(file));
    } catch (const File::FileException& e) {
        ErrorMessageHandler::ShowException(e, "SoundLib::GetWaveSize");
        return 0;
    }
}

bool SoundLib::OpenSound(std::uint32_t id, const std::string& musicFile, OpenedWave& wave) {
    auto file = std::make_unique<File>();
    try {
        file->Open(GetSourcePath(id, musicFile), GENERIC_READ, FILE_SHARE_READ);
    } catch (const File::FileException& e) {
        ErrorMessageHandler::ShowException(e, "SoundLib::OpenSound");
        return false;
    }
    if (IsMusicWave(id)) {
        if (file->Seek(WaveEntryOffset(id), FILE_BEGIN) < 0)
            return false;
        const std::uint32_t offset = ReadUint32(*file);
        ReadUint32(*file);  // the size: the chunks say how much there is
        // Compared unsigned before the cast, since an offset from 0x80000000 up would become a
        // negative seek.
        if (offset > static_cast<std::uint32_t>(file->GetSize()) ||
            file->Seek(static_cast<std::int32_t>(offset), FILE_BEGIN) < 0)
            return false;
    } else if (!ReadWaveFileTags(*file)) {
        return false;
    }
    return ReadFormatAndData(std::move(file), wave);
}

bool SoundLib::OpenWaveFile(const std::string& path, OpenedWave& wave) {
    auto file = std::make_unique<File>(path, GENERIC_READ, FILE_SHARE_READ);
    if (!ReadWaveFileTags(*file))
        return false;
    return ReadFormatAndData(std::move(file), wave);
}

int SoundLib::CheckPlayable(const OpenedWave& wave) {
    const WaveFormat& format = wave.format;
    const bool playable = format.formatTag == kPcmFormatTag && (format.channels == 1 || format.channels == 2) &&
                          (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.samplesPerSecond != 0 &&
                          format.blockAlignment == format.channels * format.bitsPerSample / 8;
    if (!playable)
        return soundErrorBadFormat;
    // The data chunk's length is only a claim: no more is read than the
    // file holds.
    const std::uint32_t length = std::min(wave.dataLength, wave.bytesLeft);
    // At least one sample frame is needed, 4 bytes for 16-bit stereo (2 * 16 / 8), and the length
    // must still fit the signed count used to read it.
    if (length < format.blockAlignment || length > static_cast<std::uint32_t>(INT_MAX))
        return soundErrorInvalidParameter;
    return 0;
}

bool SoundLib::ReadFormatAndData(std::unique_ptr<File> file, OpenedWave& wave) {
    Tag tag;
    const std::uint32_t formatLength = ReadUint32(*file);
    WaveFormat& format = wave.format;
    format.formatTag = ReadUint16(*file);
    format.channels = ReadUint16(*file);
    format.samplesPerSecond = ReadUint32(*file);
    format.averageBytesPerSecond = ReadUint32(*file);
    format.blockAlignment = ReadUint16(*file);
    format.bitsPerSample = ReadUint16(*file);
    if (formatLength > kPlainFormatLength)
        Skip(*file, std::int64_t{formatLength} - kPlainFormatLength);
    ReadTag(*file, tag);
    // One "fact" chunk may stand between format and data; the 8 bytes skipped are its length field
    // and 4 bytes of content. Another kind of chunk there makes the wave fail.
    if (tag.Is("fact")) {
        Skip(*file, kFactContentSkip);
        ReadTag(*file, tag);
    }
    if (!tag.Is("data"))
        return false;
    wave.dataLength = ReadUint32(*file);
    wave.bytesLeft = static_cast<std::uint32_t>(file->GetSize() - file->GetPosition());
    // Handed over last: after a failure wave.format may be filled in, but wave.file is untouched.
    wave.file = std::move(file);
    return true;
}
