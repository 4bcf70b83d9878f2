/*
 * Carries what the gallery kinds share: the bitmap array with its count, the archive form, the
 * file image and the flag bit that tells the pixel format. A gallery starts without bitmaps;
 * AllocateBitmaps makes m_count blank ones, while Read builds them from an archive. Whatever frees
 * or remakes bitmaps also raises the shared generation number, by which holders of bitmap pointers
 * learn that these are stale. For a format change, a kind asks IsConversionWanted, converts its
 * sprites and ends with FinishConversion.
 */
#include "display/Gallery.h"

#include "common/Catalogue.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/ClassRegistry.h"
#include "common/ErrorMessageHandler.h"
#include "common/LittleEndian.h"
#include "common/OmbrelianArchive.h"
#include "common/Registry.h"
#include "display/MemoryMappedFile.h"
#include "display/SpriteFileFormat.h"

namespace {

// Galleries are made by their kinds; the registered name makes nothing.
PersistantObject* MakeNothing() { return nullptr; }
const int galleryRegistration = ClassRegistry::Register("Gallery", MakeNothing);

constexpr std::uint16_t kIndexPastEndNumber = 379;

std::uint32_t DisplayTypeSetting() {
    std::uint32_t type = 0;
    Registry& registry = theRegistry();
    registry.GetDword(registry.GetGameKeyPath(), "Display Type", type, HKEY_LOCAL_MACHINE);
    return type;
}

}  // namespace

Gallery::Gallery() = default;

Gallery::Gallery(const FilePath& path) : m_path(path), m_flags(DisplayTypeSetting()) {}

// The bitmaps go with the gallery, so the generation is raised for those who still keep pointers
// into it.
Gallery::~Gallery() { NoteBitmapsChanged(); }

const char* Gallery::GetClassName() const { return "Gallery"; }

int Gallery::GetPixelFormat() const { return PixelFormatOfFlags(m_flags); }

// Leaves m_count alone. AllocateBitmaps relies on that: it frees first and then makes m_count new
// bitmaps.
void Gallery::FreeBitmaps() {
    NoteBitmapsChanged();
    m_bitmaps.clear();
    m_bitmapsAllocated = false;
}

void Gallery::AllocateBitmaps() {
    FreeBitmaps();
    for (int i = 0; i < m_count; ++i)
        m_bitmaps.emplace_back();
    m_bitmapsAllocated = true;
    NoteBitmapsChanged();
}

bool Gallery::Write(OmbrelianArchive& archive) const {
    // The order of the fields must stay the same as in Read, since nothing in the stream marks
    // them.
    archive.WriteInt32(m_count);
    for (int i = 0; i < m_count && HasBitmaps(); ++i)
        BitmapAt(i).Write(archive);
    archive.WriteInt32(m_referenceCount);
    archive << m_path;
    archive.WriteInt32(m_ownerValue);
    archive.WriteInt32(m_flags);
    return true;
}

bool Gallery::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    std::int32_t count = 0;
    archive.ReadInt32(count);
    // Refused before FreeBitmaps, so the gallery still has its old bitmaps after a bad count.
    if (count < 0)
        return false;
    // Bitmaps are added as they arrive: a count larger than the stream ends
    // in an archive error, not in a huge allocation.
    FreeBitmaps();
    m_count = 0;
    m_bitmapsAllocated = true;
    for (std::int32_t i = 0; i < count; ++i) {
        m_bitmaps.emplace_back();
        if (!m_bitmaps.back().Read(archive))
            return false;
        // The count rises only after a bitmap has been read whole. If the third of five fails,
        // m_count is 2 and the half-read third lies past the end for GetBitmap.
        m_count = i + 1;
    }
    archive.ReadInt32(m_referenceCount);
    archive >> m_path;
    archive.ReadInt32(m_ownerValue);
    archive.ReadInt32(m_flags);
    return true;
}

DrawableObject* Gallery::CreateDrawable(EntityImage*) { return nullptr; }

Bitmap* Gallery::GetBitmap(int index) {
    // The unsigned comparison catches negative indices too: -1 becomes 4294967295, which is past
    // any count.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_count) || !HasBitmaps())
        throw GalleryException(theCatalogue().Get("gallery_error", galleryErrorPastEnd), kIndexPastEndNumber);
    return &BitmapAt(index);
}

int Gallery::GetBitmapWidth(int index) {
    if (!HasBitmaps() || m_count <= 0)
        return 0;
    if (index < 0 || index >= m_count)
        index = 0;
    return BitmapAt(index).GetWidth();
}

int Gallery::GetBitmapHeight(int index) {
    if (!HasBitmaps() || m_count <= 0)
        return 0;
    if (index < 0 || index >= m_count)
        index = 0;
    return BitmapAt(index).GetHeight();
}

bool Gallery::IsValid() const { return HasBitmaps(); }

bool Gallery::IsPixelTransparent(int x, int y, int index) {
    // A bad index does not count as transparent: the GalleryException from GetBitmap goes on to
    // the caller. The null test matters only for a kind whose own GetBitmap can return null.
    Bitmap* bitmap = GetBitmap(index);
    return !bitmap || bitmap->IsPixelTransparent(x, y);
}

bool Gallery::AllBitmapsAtLeast(int width, int height) {
    for (int i = 0; i < m_count && HasBitmaps(); ++i)
        if (BitmapAt(i).GetWidth() < width || BitmapAt(i).GetHeight() < height)
            return false;
    return true;
}

int Gallery::WriteHeader(MemoryMappedFile& file) {
    int written = 0;
    file.WriteU32(m_flags);
    file.WriteU16(static_cast<std::uint16_t>(m_count));
    written += static_cast<int>(kPlainHeaderSize);
    // Two passes, because the headers of all the sprites come before the pixels of the first.
    // WriteHeaderToMemory keeps the same layout, so a change here belongs there too.
    for (int i = 0; i < m_count; ++i)
        written += BitmapAt(i).WriteHeaderToMappedFile(file);
    for (int i = 0; i < m_count; ++i)
        written += BitmapAt(i).WritePixelsToMappedFile(file);
    return written;
}

int Gallery::WriteHeaderToMemory(std::uint8_t*& cursor) {
    int written = 0;
    // Both fields are placed relative to the unmoved cursor, the count just after the four bytes
    // of flags; only then does the cursor step over the whole header.
    PutU32(cursor, m_flags);
    PutU16(cursor + 4, static_cast<std::uint16_t>(m_count));
    cursor += kPlainHeaderSize;
    written += static_cast<int>(kPlainHeaderSize);
    for (int i = 0; i < m_count; ++i)
        written += BitmapAt(i).WriteHeaderToMemory(cursor);
    // Pixels are 16-bit words, so they go out through a word pointer. Its last position is handed
    // back through cursor, which is the caller's own pointer.
    auto* words = reinterpret_cast<std::uint16_t*>(cursor);
    for (int i = 0; i < m_count; ++i)
        written += BitmapAt(i).WritePixelsToMemory(words);
    cursor = reinterpret_cast<std::uint8_t*>(words);
    return written;
}

void Gallery::RemapColours(const std::uint16_t* table) {
    for (int i = 0; i < m_count && HasBitmaps(); ++i)
        BitmapAt(i).RemapColours(table);
}

void Gallery::ReportRefusedFile(const std::string& source, const std::string& reason) const {
    const std::string path = GetFullPath();
    const std::array<FormatArg, 1> args{FormatArg(path)};
    ErrorMessageHandler::ShowErrorMessage(
        ErrorMessageHandler::FormatCatalogueText("display_engine", displayEngineSpriteFileNotLoaded, args) + "\n" +
            reason,
        source);
}

bool Gallery::IsConversionWanted(int format) const {
    // A file with the 565 bit set wants converting only for 555, and one without it only for 565.
    // Any other format number gives false.
    return (format == kPixelFormat555 && (m_flags & kSpriteFlag565)) ||
           (format == kPixelFormat565 && !(m_flags & kSpriteFlag565));
}

bool Gallery::FinishConversion(MemoryMappedFile& file) {
    // A toggle, not a set: call this once, and only after IsConversionWanted said yes, or the flag
    // will no longer match the pixels.
    m_flags ^= kSpriteFlag565;
    // The flags are the first field of the file, as WriteHeader lays it out.
    file.Seek(0, MemoryMappedFile::FromStart);
    file.WriteU32(m_flags);
    return file.Flush();
}
