/*
 * Holds a sprite of 16-bit pixels, either in a buffer of its own or in memory that belongs to
 * someone else, and reads, writes, converts and draws it. Both cases go through one pixel pointer,
 * so the drawing and converting code need not tell them apart. The raw loading paths need the
 * width and height first, since these decide how many pixels are taken and how far a cursor moves.
 * Draw clips to the target, while DrawTile relies on its caller for that.
 */
#include "display/Bitmap.h"

#include <algorithm>
#include <cstring>

#include "common/ClassRegistry.h"
#include "common/File.h"
#include "common/LittleEndian.h"
#include "common/OmbrelianArchive.h"
#include "display/DrawingTarget.h"
#include "display/MemoryMappedFile.h"
#include "display/PixelRemap.h"
#include "display/SpriteFileFormat.h"

namespace {

PersistantObject* MakeBitmap() { return new Bitmap; }
const int bitmapRegistration = ClassRegistry::Register("Bitmap", MakeBitmap);

}  // namespace

Bitmap::Bitmap() = default;

Bitmap::~Bitmap() = default;

const char* Bitmap::GetClassName() const { return "Bitmap"; }

void Bitmap::TakeOwnedPixels(std::vector<std::uint16_t>&& pixels) {
    m_owned = std::move(pixels);
    // Taken after the move, because the pointer must refer to the storage that the member now
    // holds.
    m_pixels = m_owned.data();
    m_ownsPixels = true;
}

// The caller keeps the memory alive for as long as the bitmap uses it. It must not lie in the
// bitmap's own buffer, which is emptied here.
void Bitmap::AttachPixels(std::uint16_t* pixels) {
    m_owned.clear();
    m_owned.shrink_to_fit();
    m_pixels = pixels;
    m_ownsPixels = false;
}

void Bitmap::CreateOwnedPixels(int width, int height) {
    // Negative sizes become 0, and both are set before the pixel count is asked for.
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    TakeOwnedPixels(std::vector<std::uint16_t>(GetPixelCount(), 0));
}

bool Bitmap::Write(OmbrelianArchive& archive) const {
    archive.WriteString(m_name);
    archive.WriteInt32(m_width);
    archive.WriteInt32(m_height);
    archive.WriteInt32(static_cast<std::int32_t>(m_ownsPixels ? 1 : 0));
    archive.WriteInt32(m_offset);
    archive.WriteInt32(m_reserved1);
    archive.WriteInt32(m_reserved2);
    WriteIntPoint(archive, m_position);
    // A sprite of no pixels (one past the end of its file, or 0 wide) has
    // none to write, and one without a buffer writes its pixels as 0.
    std::size_t bytes = GetPixelCount() * 2;
    if (m_pixels && bytes > 0) {
        archive.WriteBytes(m_pixels, bytes);
        return true;
    }
    constexpr std::size_t kZeroBlock = 4096;
    static const std::uint8_t zeros[kZeroBlock] = {};
    // Missing pixels go out in blocks: 10000 bytes become 4096, 4096 and 1808. Read can then take
    // the full size it works out from width and height.
    for (; bytes > 0; bytes -= std::min(bytes, kZeroBlock))
        archive.WriteBytes(zeros, std::min(bytes, kZeroBlock));
    return true;
}

bool Bitmap::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    std::int32_t width = 0, height = 0, owns = 0;
    archive.ReadString(m_name);
    archive.ReadInt32(width);
    archive.ReadInt32(height);
    // Read to keep the field order but not used: the pixels always end up in an owned buffer here.
    archive.ReadInt32(owns);
    archive.ReadInt32(m_offset);
    archive.ReadInt32(m_reserved1);
    archive.ReadInt32(m_reserved2);
    ReadIntPoint(archive, m_position);
    if (width < 0 || height < 0)
        return false;
    // The buffer grows as the bytes arrive, so a size larger than the stream
    // ends in an archive error rather than a huge allocation.
    std::vector<unsigned char> bytes;
    archive.ReadBytes(bytes, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2);
    // The size changes only after the negative check and the pixel read, so a refused size never
    // reaches the members.
    m_width = width;
    m_height = height;
    std::vector<std::uint16_t> pixels(GetPixelCount());
    if (!pixels.empty())
        std::memcpy(pixels.data(), bytes.data(), bytes.size());
    TakeOwnedPixels(std::move(pixels));
    return true;
}

void Bitmap::RemapColours(const std::uint16_t* table) {
    if (m_pixels)
        RemapPixels(m_pixels, GetPixelCount(), table);
}

void Bitmap::AttachToMappedFile(MemoryMappedFile& file) {
    AttachPixels(reinterpret_cast<std::uint16_t*>(file.AtCursor()));
    // Leaves the cursor at the next sprite's pixels, which lets a gallery attach its bitmaps one
    // after another.
    file.Seek(static_cast<std::int32_t>(GetPixelCount() * 2), MemoryMappedFile::FromCursor);
}

void Bitmap::AttachToMemory(std::uint8_t*& cursor) {
    AttachPixels(reinterpret_cast<std::uint16_t*>(cursor));
    cursor += GetPixelCount() * 2;
}

void Bitmap::WriteToFile(File& file) {
    if (!m_pixels)
        return;
    file.Write(m_pixels, static_cast<std::int32_t>(GetPixelCount() * 2));
}

void Bitmap::ConvertPixelFormat(int from, int to) {
    // Works in place, so attached pixels change in the memory they belong to.
    if (m_pixels)
        ConvertPixels(m_pixels, GetPixelCount(), from, to);
}

int Bitmap::WritePixelsToMappedFile(MemoryMappedFile& file) {
    const std::uint32_t bytes = static_cast<std::uint32_t>(GetPixelCount() * 2);
    if (m_pixels)
        file.WriteBytes(m_pixels, bytes);
    return static_cast<int>(bytes);
}

int Bitmap::WritePixelsToMemory(std::uint16_t*& cursor) {
    const std::size_t n = GetPixelCount();
    if (m_pixels && n)
        std::memcpy(cursor, m_pixels, n * 2);
    // The cursor counts 16-bit pixels, so it moves n while the result is n * 2 bytes. It moves
    // even when there are no pixels to copy.
    cursor += n;
    return static_cast<int>(n * 2);
}

void Bitmap::Draw(const DrawingTarget& target) const {
    if (!target.pixels || !m_pixels)
        return;
    int x = m_position.x, y = m_position.y, w = m_width, h = m_height;
    int skipColumns = 0, skipRows = 0;
    // Cutting the left edge shortens the width and skips as many source columns: x -20 with width
    // 128 leaves 108 columns, read from column 20 and drawn at 0.
    if (x < 0) {
        w += x;
        if (w < 0)
            return;
        skipColumns = -x;
        x = 0;
    }
    // The right limit is the length of a target row in pixels; going past it would run into the
    // next row.
    if (x + w > target.pitch) {
        w = target.pitch - x;
        if (w <= 0)
            return;
    }
    if (y < 0) {
        h += y;
        if (h < 0)
            return;
        skipRows = -y;
        y = 0;
    }
    if (y + h > target.clip.bottom) {
        h = target.clip.bottom - y;
        if (h <= 0)
            return;
    }
    // Catches a sprite that ends exactly at the left or top edge, where the tests above let 0
    // through.
    if (w == 0 || h == 0)
        return;
    const std::uint16_t* source = m_pixels + static_cast<std::size_t>(skipRows) * m_width + skipColumns;
    std::uint16_t* dest = target.pixels + static_cast<std::size_t>(y) * target.pitch + x;
    for (int row = 0; row < h; ++row) {
        std::memcpy(dest, source, static_cast<std::size_t>(w) * 2);
        // Source and target rows differ in length, so each pointer steps by its own row, not by
        // the clipped width.
        source += m_width;
        dest += target.pitch;
    }
}

// Copies a full tile without clipping, so the whole tile must lie inside the target at the
// position set beforehand. Larger bitmaps give their top-left tile and smaller ones are skipped.
void Bitmap::DrawTile(const DrawingTarget& target) const {
    if (!target.pixels || !m_pixels || m_width < kTileSize || m_height < kTileSize)
        return;
    const std::uint16_t* source = m_pixels;
    auto* dest = reinterpret_cast<std::uint8_t*>(target.pixels + static_cast<std::size_t>(m_position.y) * target.pitch +
                                                 m_position.x);
    for (int row = 0; row < kTileSize; ++row) {
        std::memcpy(dest, source, kTileSize * 2);
        source += m_width;
        // The target pointer counts bytes, so tileRowStep must be the bytes from a tile's right
        // edge to its left edge one row down: for rows of 800 pixels, 1600 - 256 = 1344.
        dest += kTileSize * 2 + target.tileRowStep;
    }
}

bool Bitmap::IsPixelTransparent(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !m_pixels)
        return true;
    // The value 0 marks a transparent pixel; points outside the bitmap count as transparent too.
    return m_pixels[static_cast<std::size_t>(y) * m_width + x] == 0;
}

void Bitmap::ReadHeaderFromMappedFile(MemoryMappedFile& file) {
    m_offset = file.ReadU32();
    m_width = file.ReadU16();
    m_height = file.ReadU16();
}

void Bitmap::ReadPixelsFromFile(File& file) {
    std::vector<std::uint16_t> pixels(GetPixelCount(), 0);
    if (!pixels.empty())
        file.Read(pixels.data(), static_cast<std::int32_t>(pixels.size() * 2));
    TakeOwnedPixels(std::move(pixels));
    m_reserved1 = 0;
    m_reserved2 = 0;
}

// Unpacks lines of runs into an owned buffer that starts as zeros. Transparent runs therefore
// store nothing and only move the column on. Width and height must already be set.
void Bitmap::ReadCompressedFromFile(File& file) {
    const std::size_t width = static_cast<std::size_t>(std::max(m_width, 0));
    std::vector<std::uint16_t> pixels(GetPixelCount(), 0);
    auto readWord = [&file]() {
        unsigned char bytes[2] = {0, 0};
        file.Read(bytes, 2);
        return GetU16(bytes);
    };
    std::uint16_t tag = readWord();
    for (int line = 0; line < m_height; ++line) {
        std::uint16_t* out = pixels.data() + static_cast<std::size_t>(line) * width;
        std::size_t column = 0;
        // A line ends at its end tag, or at the end of the file, past which
        // every word reads as 0.
        while (tag != 0) {
            // The low bit tells coloured from transparent and the other bits hold the length: tag
            // 7 is three coloured pixels, tag 6 three transparent ones.
            std::size_t run = tag >> 1;
            const bool coloured = tag & 1;
            // With width 10 and column 8, a run of 5 stores 2 pixels and drops 3. The column thus
            // never passes the width, and the unsigned subtraction cannot wrap.
            const std::size_t fits = std::min(run, width - column);
            if (coloured) {
                if (fits)
                    file.Read(out + column, static_cast<std::int32_t>(fits * 2));
                // What passes the width is read and dropped.
                for (std::size_t extra = fits; extra < run; ++extra)
                    readWord();
            }
            column += fits;
            tag = readWord();
        }
        // The end tag has just been used up, so this fetches the first tag of the next line.
        tag = readWord();
    }
    TakeOwnedPixels(std::move(pixels));
}

int Bitmap::WriteHeaderToMappedFile(MemoryMappedFile& file) const {
    file.WriteU32(m_offset);
    file.WriteU16(static_cast<std::uint16_t>(m_width));
    file.WriteU16(static_cast<std::uint16_t>(m_height));
    return static_cast<int>(kSpriteHeaderSize);
}

int Bitmap::WriteHeaderToMemory(std::uint8_t*& cursor) const {
    PutU32(cursor, m_offset);
    // The offset takes bytes 0 to 3, width 4 and 5, height 6 and 7, the field order that
    // ReadHeaderFromMappedFile expects.
    PutU16(cursor + 4, static_cast<std::uint16_t>(m_width));
    PutU16(cursor + 6, static_cast<std::uint16_t>(m_height));
    cursor += kSpriteHeaderSize;
    return static_cast<int>(kSpriteHeaderSize);
}

void Bitmap::Clear() {
    // Filling with 0 makes every pixel transparent by the test in IsPixelTransparent.
    if (m_pixels)
        std::fill(m_pixels, m_pixels + GetPixelCount(), std::uint16_t{0});
}
