/*
 * Opens a tile file as a mapping, checks it, and points each bitmap at its pixels inside that
 * mapping instead of copying them. The bitmaps therefore depend on the mapping staying open.
 * Writing produces the same layout that loading expects: file header, all tile headers, then all
 * pixels.
 */
#include "display/BackgroundGallery.h"

#include "common/OmbrelianArchive.h"
#include "display/SpriteFileFormat.h"

BackgroundGallery::BackgroundGallery(const FilePath& path, std::uint32_t access)
    : Gallery(path), m_file(path.GetFullPath(), access, FILE_SHARE_READ | FILE_SHARE_WRITE) {
    InitBitmaps();
}

BackgroundGallery::~BackgroundGallery() { m_file.Close(); }

bool BackgroundGallery::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(m_count);
    return true;
}

bool BackgroundGallery::Read(OmbrelianArchive& archive) {
    std::int32_t count = 0;
    // Read only to move the archive past the field; the count in use comes from the tile file.
    archive.ReadInt32(count);
    return true;
}

bool BackgroundGallery::AllBitmapsAtLeast(int, int) { return true; }

bool BackgroundGallery::InitBitmaps() {
    m_file.Seek(0, MemoryMappedFile::FromStart);
    // The check comes before any header field is used, so a refused file sets no count and
    // attaches no bitmap.
    const SpriteFileVerdict verdict = CheckSpriteFile(SpriteFileKind::Tiles, m_file.GetData(), m_file.GetSize());
    if (!verdict.IsUsable()) {
        ReportRefusedFile("BackgroundGallery::InitBitmaps", verdict.reason);
        return false;
    }
    m_flags = m_file.ReadU32();
    m_widthInTiles = m_file.ReadU16();
    m_heightInTiles = m_file.ReadU16();
    m_count = m_file.ReadU16();
    AllocateBitmaps();
    for (int i = 0; i < m_count; ++i)
        BitmapAt(i).ReadHeaderFromMappedFile(m_file);
    // A second loop is needed because pixels start after the last header. Each attach moves the
    // cursor by the size its header gave, 32768 bytes for a 128x128 tile.
    for (int i = 0; i < m_count; ++i)
        BitmapAt(i).AttachToMappedFile(m_file);
    return true;
}

int BackgroundGallery::WriteHeader(MemoryMappedFile& file) {
    file.WriteU32(m_flags);
    file.WriteU16(static_cast<std::uint16_t>(m_widthInTiles));
    file.WriteU16(static_cast<std::uint16_t>(m_heightInTiles));
    file.WriteU16(static_cast<std::uint16_t>(m_count));
    int written = static_cast<int>(kTileFileHeaderSize);
    for (int i = 0; i < m_count; ++i)
        written += BitmapAt(i).WriteHeaderToMappedFile(file);
    for (int i = 0; i < m_count; ++i)
        written += BitmapAt(i).WritePixelsToMappedFile(file);
    return written;
}

bool BackgroundGallery::ConvertPixelFormat(int format) {
    if (!IsValid() || !IsConversionWanted(format))
        return false;
    for (int i = 0; i < m_count; ++i)
        BitmapAt(i).ConvertPixelFormat(GetPixelFormat(), format);
    return FinishConversion(m_file);
}
