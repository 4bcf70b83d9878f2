#include "display/CompressedGallery.h"

#include "common/ClassRegistry.h"
#include "common/ErrorMessageHandler.h"
#include "common/LittleEndian.h"
#include "common/OmbrelianArchive.h"
#include "display/SpriteFileFormat.h"

namespace {
constexpr std::uint16_t kRefusedFileNumber = 73;
constexpr std::uint16_t kRefusedWindowNumber = 127;
}

const int CompressedGallery::registration = ClassRegistry::Register("CompressedGallery", CompressedGallery::Make);

CompressedGallery::CompressedGallery() = default;

CompressedGallery::CompressedGallery(const FilePath& path, std::uint32_t access)
    : Gallery(path), m_file(path.GetFullPath(), access, FILE_SHARE_READ | FILE_SHARE_WRITE) {
    const std::string reason = CheckMappedImage();
    if (!reason.empty() || !InitBitmaps())
        throw GalleryException(
            ErrorMessageHandler::Format("display_engine", 1, "CompressedGallery::CompressedGallery", GetFullPath()) +
                (reason.empty() ? "" : "\n" + reason),
            kRefusedFileNumber);
}

CompressedGallery::CompressedGallery(const FilePath& path, const platform::MappingHandle& mapping,
                                     std::uint32_t offsetHigh, std::uint32_t offset, std::uint32_t length)
    : Gallery(path), m_file(mapping, offsetHigh, offset, length, GENERIC_READ | GENERIC_WRITE) {
    const std::string reason = CheckMappedImage();
    if (!reason.empty() || !InitBitmaps())
        throw GalleryException(
            ErrorMessageHandler::Format("display_engine", 1, "CompressedGallery::CompressedGallery", GetFullPath()) +
                (reason.empty() ? "" : "\n" + reason),
            kRefusedWindowNumber);
}

CompressedGallery::~CompressedGallery() {
    CloseFile();
    m_file.Close();
}

const char* CompressedGallery::GetClassName() const { return "CompressedGallery"; }

bool CompressedGallery::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(m_count);
    return true;
}

bool CompressedGallery::Read(OmbrelianArchive& archive) {
    std::int32_t count = 0;
    archive.ReadInt32(count);
    return true;
}

std::string CompressedGallery::CheckMappedImage() {
    const SpriteFileVerdict verdict = CheckSpriteFile(SpriteFileKind::RunLength, m_file.GetData(), m_file.GetSize());
    // The old layout is reported by InitBitmaps with its own box.
    if (verdict.result == SpriteFileCheck::OldRunLengthFormat) return "";
    return verdict.reason;
}

void CompressedGallery::FreeSprites() {
    m_sprites.clear();
    m_spritesAllocated = false;
}

void CompressedGallery::ReadSprites(bool copyData) {
    FreeSprites();
    for (int i = 0; i < m_count; ++i) m_sprites.emplace_back();
    m_spritesAllocated = true;
    for (CompressedBitmap& sprite : m_sprites) {
        sprite.ReadHeaderFromMappedFile(m_file);
        const std::uint32_t noted = m_file.GetCursor();
        if (copyData) sprite.CopyDataFromMappedFile(m_file);
        else sprite.AttachToMappedFile(m_file);
        m_file.Seek(static_cast<std::int32_t>(noted), MemoryMappedFile::FromStart);
    }
}

namespace {

void ShowOldFormatBox(const std::string& fullPath) {
    platform::MessageBoxRequest request;
    request.caption = kOldRunLengthFormatCaption;
    request.text = OldRunLengthFormatText(fullPath);
    request.buttons = {{platform::DialogAnswer::Ok, "OK", true, true}};
    request.icon = platform::MessageBoxIcon::Error;
    ShowLoggedMessageBox(request);
}

} // namespace

bool CompressedGallery::InitBitmaps() {
    m_file.Seek(0, MemoryMappedFile::FromStart);
    if (m_file.GetSize() < 4 || !(GetU32(m_file.GetData()) & kSpriteFlagRunLength)) {
        ShowOldFormatBox(GetFullPath());
        return false;
    }
    m_flags = m_file.ReadU32();
    m_count = m_file.ReadU16();
    ReadSprites(false);
    return true;
}

bool CompressedGallery::InitBitmaps(const FilePath& path) {
    if (path.GetFullPath() == GetFullPath()) return true;
    m_path = path;
    m_count = 0;
    m_flags = 0;
    FreeSprites();
    m_file.Open(GetFullPath(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0);
    const SpriteFileVerdict verdict = CheckSpriteFile(SpriteFileKind::RunLength, m_file.GetData(), m_file.GetSize());
    if (verdict.result == SpriteFileCheck::OldRunLengthFormat) {
        ShowOldFormatBox(GetFullPath());
        return false;
    }
    if (!verdict.IsUsable()) {
        ReportRefusedFile("CompressedGallery::InitBitmaps", verdict.reason);
        return false;
    }
    m_flags = m_file.ReadU32();
    m_count = m_file.ReadU16();
    if (m_count == 0)
        ErrorMessageHandler::Show("gallery_error", 1, "CompressedGallery::CompressedGallery", GetFullPath());
    ReadSprites(true);
    return true;
}

void CompressedGallery::CloseFile() {
    FreeSprites();
    m_path.SetExtension("bollocksed");
}

CompressedBitmap* CompressedGallery::GetCompressedBitmap(int index) {
    if (!m_spritesAllocated || m_count <= 0) return nullptr;
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_count)) index = 0;
    return &m_sprites[static_cast<std::size_t>(index)];
}

Bitmap* CompressedGallery::GetBitmap(int index) { return GetCompressedBitmap(index); }

int CompressedGallery::GetBitmapWidth(int index) {
    const CompressedBitmap* sprite = GetCompressedBitmap(index);
    return sprite ? sprite->GetWidth() : 0;
}

int CompressedGallery::GetBitmapHeight(int index) {
    const CompressedBitmap* sprite = GetCompressedBitmap(index);
    return sprite ? sprite->GetHeight() : 0;
}

bool CompressedGallery::IsValid() const { return m_spritesAllocated; }

bool CompressedGallery::IsPixelTransparent(int x, int y, int index) {
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_count) || !m_spritesAllocated) return true;
    return m_sprites[static_cast<std::size_t>(index)].IsPixelTransparent(x, y);
}

bool CompressedGallery::AllBitmapsAtLeast(int width, int height) {
    for (const CompressedBitmap& sprite : m_sprites)
        if (sprite.GetWidth() < width || sprite.GetHeight() < height) return false;
    return true;
}

int CompressedGallery::WriteHeader(MemoryMappedFile& file) {
    file.WriteU32(m_flags);
    file.WriteU16(static_cast<std::uint16_t>(m_count));
    int written = static_cast<int>(kPlainHeaderSize);
    for (const CompressedBitmap& sprite : m_sprites) {
        written += sprite.WriteHeaderToMappedFile(file);
        for (std::uint32_t offset : sprite.GetLineOffsets()) {
            file.WriteU32(offset);
            written += static_cast<int>(kLineOffsetSize);
        }
    }
    for (CompressedBitmap& sprite : m_sprites) written += sprite.WritePixelsToMappedFile(file);
    return written;
}

// Run-length galleries write only their headers to memory; their sprites'
// data stays where it is.
int CompressedGallery::WriteHeaderToMemory(std::uint8_t*& cursor) {
    PutU32(cursor, m_flags);
    PutU16(cursor + 4, static_cast<std::uint16_t>(m_count));
    cursor += kPlainHeaderSize;
    int written = static_cast<int>(kPlainHeaderSize);
    for (const CompressedBitmap& sprite : m_sprites) {
        written += sprite.WriteHeaderToMemory(cursor);
        for (std::uint32_t offset : sprite.GetLineOffsets()) {
            PutU32(cursor, offset);
            cursor += kLineOffsetSize;
            written += static_cast<int>(kLineOffsetSize);
        }
    }
    return written;
}

bool CompressedGallery::ConvertPixelFormat(int format) {
    if (!IsValid() || !IsConversionWanted(format)) return false;
    for (CompressedBitmap& sprite : m_sprites) sprite.ConvertPixelFormat(GetPixelFormat(), format);
    FinishConversion(m_file);
    return true;
}

void CompressedGallery::RemapColours(const std::uint16_t* table) {
    for (CompressedBitmap& sprite : m_sprites) sprite.RemapColours(table);
}
