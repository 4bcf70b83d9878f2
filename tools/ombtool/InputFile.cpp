/*
 * Reads a whole input file and checks that it is of the kind a command expects, mostly by its
 * contents. ReadInputFile loads the bytes and has KindOf recognise them; a match is returned,
 * another known kind is refused by name, and an unrecognised file is refused or passed on
 * depending on the expected kind. Failures it finds are thrown as InputFileError with a message
 * that begins with the path.
 */
#include "tools/ombtool/InputFile.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "common/OmbrelianArchive.h"
#include "display/SpriteFileFormat.h"
#include "sound/MngFile.h"

namespace ombtool {

namespace {

// The bytes are a view, not a copy, so they must point to text that lives as long as the table, as
// literals do.
struct Magic {
    FileKind kind;
    std::string_view bytes;
    std::size_t at;
};

constexpr std::string_view kPngMagic{"\x89PNG\r\n\x1a\n", 8};
// The tag follows "RIFF" and a four-byte size, 4 + 4 bytes in.
constexpr std::size_t kWaveTagOffset = 8;

const Magic kMagics[] = {
    {FileKind::Pray, "PRAY", 0},
    {FileKind::Genome, "dna3", 0},
    {FileKind::Wave, "WAVE", kWaveTagOffset},
    {FileKind::Png, kPngMagic, 0},
};

bool HasMagic(const std::string& bytes, std::string_view magic, std::size_t at) {
    // The length test comes first because compare throws when the offset lies past the end, as
    // offset 8 would in a file of 5 bytes.
    return bytes.size() >= at + magic.size() && bytes.compare(at, magic.size(), magic) == 0;
}

bool IsArchive(const std::string& bytes) {
    return HasMagic(bytes, std::string_view(OmbrelianArchive::HeaderText(), OmbrelianArchive::kHeaderSize), 0);
}

// A music file's header places its script block inside the file.
bool IsMusic(const std::string& bytes) {
    try {
        const MngFile file = MngFile::InMemory(bytes);
        // Added in 64 bits so that a bad header cannot wrap round: in 32 bits, 0xFFFFFFF0 + 0x20
        // would be 0x10 and seem to lie inside the file.
        const std::uint64_t end = std::uint64_t{file.GetScriptOffset()} + file.GetScriptLength();
        return file.GetScriptOffset() >= MngFile::kHeaderSize && file.GetScriptLength() > 0 && end <= bytes.size();
    } catch (const BasicException&) {
        // Bytes the parser rejects are simply not music; the caller goes on to other answers.
        return false;
    }
}

bool IsSprite(const std::string& path, const std::string& bytes) {
    // The path decides which format to check, so the same bytes under a name of unknown kind are
    // no sprite.
    const SpriteFileKind kind = SpriteFileKindOf(path);
    return kind != SpriteFileKind::Unknown &&
           CheckSpriteFile(kind, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()).IsUsable();
}

// Text as scripts hold it: no control bytes but the white space ones (and
// the end-of-file mark some editors leave).
bool IsText(const std::string& bytes) {
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up are negative and would fail the test below;
        // unsigned, accented letters pass.
        const auto byte = static_cast<unsigned char>(c);
        // strchr also finds the zero byte, which ends the text as the readers take it.
        if (byte < 0x20 && std::strchr("\t\n\r\f\v\x1a", c) == nullptr)
            return false;
    }
    return true;
}

// Why a file that claims no other kind is not of the expected one.
std::string NotKindReason(FileKind expected) {
    // The cases match the kinds that ReadInputFile can refuse as unrecognised; a kind added there
    // without one here gets a message with no reason.
    switch (expected) {
    case FileKind::Genome: return ": it does not begin with dna3";
    case FileKind::Pray: return ": it does not begin with PRAY";
    case FileKind::Archive: return ": it does not begin with the archive header";
    case FileKind::Script: return ": it holds bytes that are not text";
    default: return "";
    }
}

}  // namespace

std::string WithArticle(FileKind kind) {
    const std::string name = KindName(kind);
    // Testing for 'a' alone is enough for the names KindName gives: "an archive file", but "a PNG
    // file".
    return (name[0] == 'a' ? "an " : "a ") + name;
}

const char* KindName(FileKind kind) {
    switch (kind) {
    case FileKind::Script: return "script file";
    case FileKind::Request: return "request file";
    case FileKind::Genome: return "genome file";
    case FileKind::Pray: return "PRAY file";
    case FileKind::Archive: return "archive file";
    case FileKind::Music: return "music file";
    case FileKind::Sprite: return "sprite file";
    case FileKind::Wave: return "WAV file";
    case FileKind::Png: return "PNG file";
    case FileKind::Unknown: break;
    }
    return "file";
}

FileKind KindOf(const std::string& path, const std::string& bytes) {
    // The first match wins, so a file that starts with PRAY and has WAVE at byte 8 is a PRAY file.
    // Scripts and requests have no mark to find and come out as Unknown.
    for (const Magic& magic : kMagics)
        if (HasMagic(bytes, magic.bytes, magic.at))
            return magic.kind;
    if (IsArchive(bytes))
        return FileKind::Archive;
    if (IsSprite(path, bytes))
        return FileKind::Sprite;
    if (IsMusic(bytes))
        return FileKind::Music;
    return FileKind::Unknown;
}

std::string ReadInputFile(const std::string& path, FileKind expected) {
    namespace fs = std::filesystem;
    const std::string wanted = WithArticle(expected);
    std::error_code error;
    // With an error_code, a failed look-up gives a status instead of a filesystem exception, so
    // the tests below can word the message.
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status))
        throw InputFileError(path + " is missing");
    if (fs::is_directory(status))
        throw InputFileError(path + " is a folder, not " + wanted);
    // Binary mode keeps line endings and 0x1A bytes as they are, which the PNG mark and the size
    // checks rely on.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw InputFileError(path + " cannot be read");
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad())
        throw InputFileError(path + " cannot be read");
    // Tested before the kind, since IsText would accept an empty file as a script.
    if (bytes.empty())
        throw InputFileError(path + " is empty");
    const FileKind kind = KindOf(path, bytes);
    if (kind == expected)
        return bytes;
    if (kind != FileKind::Unknown)
        throw InputFileError(path + " is " + WithArticle(kind) + ", not " + wanted);
    // Requests, sprites, waves and music files have readers that tell what
    // is wrong.
    const bool refused = expected == FileKind::Script ? !IsText(bytes)
                                                      : expected == FileKind::Genome || expected == FileKind::Pray ||
                                                            expected == FileKind::Archive;
    if (refused)
        throw InputFileError(path + " is not " + wanted + NotKindReason(expected));
    return bytes;
}

}  // namespace ombtool
