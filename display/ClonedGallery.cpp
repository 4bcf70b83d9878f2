/*
 * Loads a range of sprites from a plain or run-length file into bitmaps of its own and converts
 * them to the display's pixel format. InitBitmaps decides which layout the file has, has the whole
 * file checked, and only then lets ReadSprites read the header table and seek to each sprite's
 * pixels. The flags first hold the file's format and are switched to the display's format after
 * the conversion. A copy read from an archive takes the same last steps, conversion and then
 * flags.
 */
#include "display/ClonedGallery.h"

#include "common/CatalogueMessageNumbers.h"
#include "common/ClassRegistry.h"
#include "common/ErrorMessageHandler.h"
#include "common/File.h"
#include "common/FileFunctions.h"
#include "common/LittleEndian.h"
#include "common/OmbrelianArchive.h"
#include "display/DisplayEngine.h"
#include "display/SharedGallery.h"
#include "display/SpriteFileFormat.h"

namespace {

constexpr std::uint16_t kRefusedNumber = 64;
constexpr std::int32_t kMaxSpriteCount = 65535;

// The start value stands when the engine leaves the format untouched, so there is a usable format
// in that case too.
int DisplayFormat() {
    int format = kPixelFormat565;
    theDisplayEngine().GetPixelFormat(format);
    return format;
}

// Reads a little-endian word or double word; false at the end of the file.
bool ReadU16(File& file, std::uint16_t& value) {
    unsigned char bytes[2];
    if (file.Read(bytes, 2) != 2)
        return false;
    value = GetU16(bytes);
    return true;
}

bool ReadU32(File& file, std::uint32_t& value) {
    unsigned char bytes[4];
    if (file.Read(bytes, 4) != 4)
        return false;
    value = GetU32(bytes);
    return true;
}

struct SpriteHeader {
    std::uint32_t offset = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

bool ReadSpriteHeader(File& file, SpriteHeader& header) {
    return ReadU32(file, header.offset) && ReadU16(file, header.width) && ReadU16(file, header.height);
}

// The whole file passes the layout's check (a run-length file is read as
// such whatever its flags say), so that no size in it allocates more than
// the file can fill and no file decodes to more than the run-length limit;
// the reason when it does not.
std::string WhyNotReadableAs(File& file, bool runLength) {
    // Reads the file into memory for the check and then rewinds, so that the caller can start
    // again at the flags.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.GetSize()));
    const bool whole = file.Read(bytes.data(), file.GetSize()) == file.GetSize();
    file.SeekToStart();
    if (!whole)
        return "the file could not be read whole";
    // The flags are little-endian, so their lowest byte comes first and the run-length bit can be
    // forced there. Only this buffer changes, not the file.
    if (runLength && bytes.size() >= 4)
        bytes[0] |= kSpriteFlagRunLength;
    if (!runLength && bytes.size() >= 4)
        bytes[0] &= static_cast<std::uint8_t>(~kSpriteFlagRunLength);
    const SpriteFileVerdict verdict =
        CheckSpriteFile(runLength ? SpriteFileKind::RunLength : SpriteFileKind::Plain, bytes.data(), bytes.size());
    // The fallback text keeps a refusal from returning an empty string, which InitBitmaps takes to
    // mean that the file passed.
    return verdict.IsUsable() ? std::string() : verdict.reason.empty() ? "the file is damaged" : verdict.reason;
}

}  // namespace

const int ClonedGallery::registration = ClassRegistry::Register("ClonedGallery", ClonedGallery::Make);

ClonedGallery::ClonedGallery() = default;

ClonedGallery::ClonedGallery(const FilePath& path, int first, int count) : Gallery(path), m_first(first) {
    m_count = count;
    // Inside a constructor this virtual call runs this class's own InitBitmaps. When it refused
    // without a reason, the message has no second line.
    if (!InitBitmaps())
        throw GalleryException(ErrorMessageHandler::Format("display_engine", displayEngineGalleryNotMade,
                                                           "ClonedGallery::ClonedGallery", GetFullPath()) +
                                   (m_refusal.empty() ? "" : "\n" + m_refusal),
                               kRefusedNumber);
}

ClonedGallery::~ClonedGallery() = default;

const char* ClonedGallery::GetClassName() const { return "ClonedGallery"; }

bool ClonedGallery::InitBitmaps() {
    FreeBitmaps();
    m_refusal.clear();
    const std::string fullPath = GetFullPath();
    File file(fullPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    // Stays 0 when the file is too short to hold the flags; the extension alone then decides the
    // layout.
    std::uint32_t flags = 0;
    ReadU32(file, flags);
    file.SeekToStart();
    // Either sign is enough: the flag in the file, or an extension that stands for the run-length
    // kind.
    const bool runLength = (flags & kSpriteFlagRunLength) || (FindExtensionDot(fullPath) != std::string::npos &&
                                                              SpriteFileKindOf(fullPath) == SpriteFileKind::RunLength);
    // With neither the flag nor an extension there is nothing to tell the layout by, so the file
    // is refused and m_refusal stays empty.
    if (!runLength && FindExtensionDot(fullPath) == std::string::npos)
        return false;
    m_refusal = WhyNotReadableAs(file, runLength);
    if (!m_refusal.empty())
        return false;
    return ReadSprites(file, runLength);
}

void ClonedGallery::MatchDisplayFormat() {
    if (DisplayFormat() == kPixelFormat565)
        m_flags |= kSpriteFlag565;
    else
        m_flags &= ~kSpriteFlag565;
}

// Reads the header table, keeping the headers of the wanted range; false when
// the file ends inside it or the range is negative.
static bool ReadRange(File& file, std::uint16_t fileCount, int first, std::int32_t& count,
                      std::vector<SpriteHeader>& kept, bool runLength) {
    // No file holds more sprites than a u16 counts; a larger range asked
    // for is refused rather than allocated.
    if (first < 0 || count < 0 || count > kMaxSpriteCount)
        return false;
    // count is m_count itself, passed by reference, so the gallery's own count is settled here.
    if (count == 0)
        count = fileCount;
    // Starts as empty headers; places that no sprite of the file fills keep offset 0 and size 0 by
    // 0.
    kept.assign(static_cast<std::size_t>(count), SpriteHeader{});
    // Walks the whole table, even past the wanted range, so a table cut short anywhere is refused.
    // With first 4 and count 3, file sprites 4, 5 and 6 land in kept 0, 1 and 2.
    for (int i = 0; i < fileCount; ++i) {
        SpriteHeader header;
        if (!ReadSpriteHeader(file, header))
            return false;
        if (i >= first && i - first < count)
            kept[static_cast<std::size_t>(i - first)] = header;
        // A run-length header is followed by one offset for each line but the first: 19 of them
        // for a height of 20. The test for more than 1 also keeps a height of 0 from wrapping
        // round in the unsigned subtraction.
        if (runLength && header.height > 1 &&
            file.Seek(static_cast<std::int32_t>(kLineOffsetSize * (header.height - 1u)), FILE_CURRENT) < 0)
            return false;
    }
    return true;
}

bool ClonedGallery::ReadSprites(File& file, bool runLength) {
    if (runLength && file.GetSize() <= 0)
        return false;
    std::uint16_t fileCount = 0;
    if (!ReadU32(file, m_flags) || !ReadU16(file, fileCount))
        return false;
    // The pixels are decoded while they are read, so the copy in memory is a plain one and must
    // not carry the run-length flag.
    if (runLength)
        m_flags &= ~kSpriteFlagRunLength;
    std::vector<SpriteHeader> kept;
    if (!ReadRange(file, fileCount, m_first, m_count, kept, runLength))
        return false;
    // Taken from the flags as the file gave them; MatchDisplayFormat overwrites that bit further
    // down.
    const int fileFormat = PixelFormatOfFlags(m_flags);
    const int displayFormat = DisplayFormat();
    AllocateBitmaps();
    for (int i = 0; i < m_count; ++i) {
        Bitmap& bitmap = BitmapAt(i);
        const SpriteHeader& header = kept[static_cast<std::size_t>(i)];
        bitmap.SetFileOffset(header.offset);
        bitmap.SetSize(header.width, header.height);
        // Offsets count from the start of the file, so sprites may lie in any order. A failed seek
        // drops the bitmaps already read instead of leaving a half-filled copy.
        if (file.Seek(static_cast<std::int32_t>(header.offset), FILE_BEGIN) < 0) {
            FreeBitmaps();
            return false;
        }
        if (runLength)
            bitmap.ReadCompressedFromFile(file);
        else
            bitmap.ReadPixelsFromFile(file);
        bitmap.ConvertPixelFormat(fileFormat, displayFormat);
    }
    MatchDisplayFormat();
    file.Close();
    return true;
}

bool ClonedGallery::ConvertPixelFormat(int) { return false; }

bool ClonedGallery::Write(OmbrelianArchive& archive) const {
    // Read takes the base form and then first, so this order must not change.
    Gallery::Write(archive);
    archive.WriteInt32(m_first);
    return true;
}

bool ClonedGallery::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !Gallery::Read(archive))
        return false;
    archive.ReadInt32(m_first);
    theSharedGallery().RegisterClonedGallery(this);
    const int displayFormat = DisplayFormat();
    // Has to be fetched before MatchDisplayFormat, which changes the flags to the display's
    // format; the pixels still have the format they were saved in.
    const int storedFormat = GetPixelFormat();
    for (int i = 0; i < m_count; ++i)
        BitmapAt(i).ConvertPixelFormat(storedFormat, displayFormat);
    MatchDisplayFormat();
    return true;
}
