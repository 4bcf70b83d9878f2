/*
 * Builds a gallery whose bitmaps use the pixels of a mapped sprite file where they lie. The
 * constructor maps the file, then InitBitmaps checks it and sets up the bitmaps from its headers.
 * ConvertPixelFormat later rewrites the pixels through the same mapping, so m_file must stay open
 * while the bitmaps are in use.
 */
#include "display/NormalGallery.h"

#include "common/CatalogueMessageNumbers.h"
#include "common/ClassRegistry.h"
#include "common/ErrorMessageHandler.h"
#include "common/OmbrelianArchive.h"
#include "display/SpriteFileFormat.h"

const int NormalGallery::registration = ClassRegistry::Register("NormalGallery", NormalGallery::Make);

NormalGallery::NormalGallery() = default;

NormalGallery::NormalGallery(const FilePath& path, std::uint32_t access)
    : Gallery(path), m_file(path.GetFullPath(), access, FILE_SHARE_READ | FILE_SHARE_WRITE) {
    InitBitmaps();
}

NormalGallery::~NormalGallery() { m_file.Close(); }

const char* NormalGallery::GetClassName() const { return "NormalGallery"; }

bool NormalGallery::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(m_count);
    return true;
}

// The count is read only to move the archive past what Write put there; m_count is left alone.
bool NormalGallery::Read(OmbrelianArchive& archive) {
    std::int32_t count = 0;
    archive.ReadInt32(count);
    return true;
}

bool NormalGallery::InitBitmaps() {
    m_file.Seek(0, MemoryMappedFile::FromStart);
    const SpriteFileVerdict verdict = CheckSpriteFile(SpriteFileKind::Plain, m_file.GetData(), m_file.GetSize());
    if (verdict.result == SpriteFileCheck::PlainFlaggedRunLength) {
        ErrorMessageHandler::Show("gallery_error", galleryErrorPlainMarkedCompressed, "NormalGallery::InitBitmaps",
                                  GetFullPath());
        return false;
    }
    if (!verdict.IsUsable()) {
        ReportRefusedFile("NormalGallery::InitBitmaps", verdict.reason);
        return false;
    }
    // These two reads take 4 and 2 bytes, leaving the cursor at byte 6, where the sprite headers
    // begin.
    m_flags = m_file.ReadU32();
    m_count = m_file.ReadU16();
    AllocateBitmaps();
    const std::string name = GetFullPath();
    for (int i = 0; i < m_count; ++i) {
        BitmapAt(i).SetName(name);
        BitmapAt(i).ReadHeaderFromMappedFile(m_file);
    }
    // A second pass, so that no bitmap is attached before all headers are read.
    for (int i = 0; i < m_count; ++i)
        BitmapAt(i).AttachToMappedFile(m_file);
    return true;
}

bool NormalGallery::ConvertPixelFormat(int format) {
    // False also when no conversion is wanted, so it need not mean a failure.
    if (!IsValid() || !IsConversionWanted(format))
        return false;
    for (int i = 0; i < m_count; ++i)
        BitmapAt(i).ConvertPixelFormat(GetPixelFormat(), format);
    return FinishConversion(m_file);
}
