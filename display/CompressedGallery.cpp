#include "display/CompressedGallery.h"

#include <algorithm>
#include <utility>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "common/CatalogueMessageNumbers.h"
#include "common/ClassRegistry.h"
#include "common/ErrorMessageHandler.h"
#include "common/LittleEndian.h"
#include "common/OmbrelianArchive.h"
#include "common/SpareBuffers.h"
#include "display/SpriteFileFormat.h"
#include "platform/PathStatus.h"

namespace {
constexpr std::uint16_t kRefusedFileNumber = 73;
constexpr std::uint16_t kRefusedWindowNumber = 127;
// The first read of a file's headers: enough for a few hundred sprites.
constexpr std::uint32_t kFirstHeaderRead = 65536;
// The header copies of windows kept for the next windows.
constexpr std::size_t kMostSpareHeaders = 4;

// A creature's gallery window is made again with each body it is given, and
// its header copy is a large block: the copies of windows gone are used
// again rather than given back to the heap and taken once more.
using SpareHeaderCopies = SpareBuffers<std::vector<std::uint8_t>, kMostSpareHeaders>;

SpareHeaderCopies& SpareHeaders() {
    static SpareHeaderCopies* const spare = new SpareHeaderCopies;
    return *spare;
}

// The decoded sprite files kept between loads, in file bytes.
constexpr std::size_t kDecodedFilesBudget = 16u << 20;
}  // namespace

// The sprites of run-length files loaded lately, as read from the file before
// any tint: a body is built again and again from the same few part files. A
// copy is used only while the file's stamp is the one it had when read.
class CompressedGallery::DecodedFiles {
public:
    // Its sprites' lines all in a few arrays: a file's copy is kept in as
    // few blocks of memory as it can be.
    struct File {
        platform::FileStamp stamp;
        std::uint32_t flags = 0;
        std::int32_t count = 0;
        std::vector<std::uint32_t> headerAt;
        std::vector<CompressedBitmap::PackedCopy> sprites;
        std::vector<std::uint16_t> words;
        std::vector<std::uint32_t> lineStarts;
        std::vector<std::uint32_t> lineOffsets;
    };

    static DecodedFiles& Instance() {
        static DecodedFiles files;
        return files;
    }

    // The copy of the file at fullPath while its stamp is still stamp.
    std::shared_ptr<const File> Find(const std::string& fullPath, const platform::FileStamp& stamp) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_index.find(fullPath);
        if (found == m_index.end())
            return nullptr;
        if (!found->second->file->stamp.SameFileState(stamp)) {
            Forget(found);
            return nullptr;
        }
        m_recent.splice(m_recent.begin(), m_recent, found->second);
        return found->second->file;
    }

    // Keeps file, forgetting the least lately used ones past the budget.
    void Keep(const std::string& fullPath, std::shared_ptr<const File> file) {
        const std::size_t bytes = static_cast<std::size_t>(file->stamp.size);
        if (bytes > kDecodedFilesBudget)
            return;
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (const auto found = m_index.find(fullPath); found != m_index.end())
            Forget(found);
        while (!m_recent.empty() && m_bytes + bytes > kDecodedFilesBudget)
            Forget(m_index.find(m_recent.back().path));
        m_recent.push_front({fullPath, std::move(file)});
        m_index.emplace(fullPath, m_recent.begin());
        m_bytes += bytes;
    }

private:
    struct Entry {
        std::string path;
        std::shared_ptr<const File> file;
    };
    using Index = std::unordered_map<std::string, std::list<Entry>::iterator>;

    void Forget(Index::iterator at) {
        m_bytes -= static_cast<std::size_t>(at->second->file->stamp.size);
        m_recent.erase(at->second);
        m_index.erase(at);
    }

    std::mutex m_mutex;
    std::list<Entry> m_recent;  // most lately used first
    Index m_index;
    std::size_t m_bytes = 0;
};

const int CompressedGallery::registration = ClassRegistry::Register("CompressedGallery", CompressedGallery::Make);

CompressedGallery::CompressedGallery() = default;

CompressedGallery::CompressedGallery(const FilePath& path, std::uint32_t access)
    : Gallery(path),
      m_file(path.GetFullPath(), access, FILE_SHARE_READ | FILE_SHARE_WRITE),
      m_refusedNumber(kRefusedFileNumber) {
    const std::vector<std::uint8_t> headers = ReadHeaderBytes();
    const std::string reason = CheckHeaders(headers);
    if (!reason.empty() || !InitFromHeaders(headers))
        throw Refusal(reason);
}

CompressedGallery::CompressedGallery(const FilePath& path, const platform::MappingHandle& mapping,
                                     std::uint32_t offsetHigh, std::uint32_t offset, std::uint32_t length)
    : Gallery(path),
      m_file(mapping, offsetHigh, offset, length, GENERIC_READ | GENERIC_WRITE),
      m_linesComposedHere(true),
      m_refusedNumber(kRefusedWindowNumber) {
    m_headers = SpareHeaders().Take();
    ReadHeaderBytes(m_headers);
    const std::string reason = CheckHeaders(m_headers);
    if (!reason.empty() || !InitFromHeaders(m_headers))
        throw Refusal(reason);
}

CompressedGallery::~CompressedGallery() {
    CloseFile();
    m_file.Close();
    if (m_linesComposedHere && m_headers.capacity() > 0)
        SpareHeaders().Give(std::move(m_headers));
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

Gallery::GalleryException CompressedGallery::Refusal(const std::string& reason) const {
    return GalleryException(ErrorMessageHandler::Format("display_engine", displayEngineSpriteFileNotLoaded,
                                                        "CompressedGallery::CompressedGallery", GetFullPath()) +
                                (reason.empty() ? "" : "\n" + reason),
                            m_refusedNumber);
}

std::vector<std::uint8_t> CompressedGallery::ReadHeaderBytes() {
    std::vector<std::uint8_t> bytes;
    ReadHeaderBytes(bytes);
    return bytes;
}

void CompressedGallery::ReadHeaderBytes(std::vector<std::uint8_t>& bytes) {
    const std::uint32_t size = m_file.GetSize();
    std::uint32_t wanted = std::min(size, kFirstHeaderRead);
    for (;;) {
        bytes.resize(wanted);
        if (!m_file.CopyOut(0, bytes.data(), wanted)) {
            bytes.clear();
            return;
        }
        const std::size_t needed = RunLengthHeadersEnd(bytes.data(), bytes.size());
        if (needed <= bytes.size() || wanted == size)
            return;
        wanted =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(size, std::max<std::uint64_t>(needed, 2ull * wanted)));
    }
}

std::string CompressedGallery::CheckHeaders(const std::vector<std::uint8_t>& headers) const {
    // The old layout is reported by InitFromHeaders with its own box.
    if (headers.size() >= 4 && !(GetU32(headers.data()) & kSpriteFlagRunLength))
        return "";
    // The headers lie inside the bytes read, or those are the whole file:
    // the verdict is the whole file's. A window of a creature's body holds
    // the sprites of all its parts, each from a checked file, and its lines
    // are only ever drawn where they lie: its total is not a file's.
    const std::uint64_t mostPixels = m_linesComposedHere ? kNoRunLengthFileLimit : kMaxRunLengthFilePixels;
    return CheckRunLengthHeaders(headers.data(), headers.size(), mostPixels).reason;
}

void CompressedGallery::FreeSprites() {
    NoteBitmapsChanged();
    m_sprites.clear();
    m_headerAt.clear();
    m_loaded.clear();
    m_spritesAllocated = false;
    m_stampHeld = false;
    m_linesApart = false;
}

void CompressedGallery::ReadSprites(const std::uint8_t* headers, bool copyData) {
    FreeSprites();
    for (int i = 0; i < m_count; ++i)
        m_sprites.emplace_back();
    m_headerAt.reserve(static_cast<std::size_t>(m_count));
    m_loaded.assign(static_cast<std::size_t>(m_count), 0);
    m_spritesAllocated = true;
    // Sizes now (the headers are checked); lines on a sprite's first use.
    std::uint32_t header = kPlainHeaderSize;
    for (CompressedBitmap& sprite : m_sprites) {
        const std::uint8_t* at = headers + header;
        sprite.SetFileOffset(GetU32(at));
        sprite.SetSize(GetU16(at + 4), GetU16(at + 6));
        m_headerAt.push_back(header);
        header += static_cast<std::uint32_t>(RunLengthHeaderSize(GetU16(at + 6)));
    }
    if (!copyData)
        return;
    // The whole file has been checked: every sprite's lines are copied now.
    for (std::size_t i = 0; i < m_sprites.size(); ++i) {
        m_file.Seek(static_cast<std::int32_t>(m_headerAt[i]), MemoryMappedFile::FromStart);
        m_sprites[i].ReadHeaderFromMappedFile(m_file);
        m_sprites[i].CopyDataFromMappedFile(m_file);
        m_loaded[i] = 1;
    }
}

CompressedBitmap& CompressedGallery::LoadSprite(std::size_t index) {
    CompressedBitmap& sprite = m_sprites[index];
    if (m_loaded[index])
        return sprite;
    if (m_linesComposedHere) {
        // Lines this process composed from checked sprites are not checked
        // again, and the header comes from the copy read when the window was
        // made: the view's pages are touched first when the sprite is drawn.
        sprite.ReadHeaderFromCopy(m_headers.data() + m_headerAt[index], m_file.GetData());
    } else {
        const SpriteFileVerdict verdict =
            CheckRunLengthSprite(m_file.GetData(), m_file.GetSize(), m_headerAt[index], index);
        if (!verdict.IsUsable())
            throw Refusal(verdict.reason);
        m_file.Seek(static_cast<std::int32_t>(m_headerAt[index]), MemoryMappedFile::FromStart);
        sprite.ReadHeaderFromMappedFile(m_file);
    }
    sprite.AttachToMappedFile(m_file);
    m_loaded[index] = 1;
    return sprite;
}

void CompressedGallery::LoadAllSprites() {
    for (std::size_t i = 0; i < m_sprites.size(); ++i)
        LoadSprite(i);
}

namespace {

// True when no tag word of a sprite's lines in the view lies among the
// pixel words of a coloured run. Sprites copied out of a file own their
// lines one after another and are passed over.
bool TagsApartFromPixels(const std::deque<CompressedBitmap>& sprites) {
    std::vector<std::pair<const std::uint16_t*, const std::uint16_t*>> runs;  // coloured pixels [first, last)
    std::vector<const std::uint16_t*> tags;
    for (const CompressedBitmap& sprite : sprites) {
        if (sprite.HasPackedLines())
            continue;
        for (std::size_t line = 0; line < sprite.GetLineCount(); ++line) {
            const std::uint16_t* at = sprite.GetLine(static_cast<int>(line));
            for (;;) {
                tags.push_back(at);
                const std::uint16_t tag = *at++;
                if (tag == 0)
                    break;
                if (!(tag & 1))
                    continue;
                runs.emplace_back(at, at + (tag >> 1));
                at += tag >> 1;
            }
        }
    }
    std::sort(runs.begin(), runs.end());
    std::sort(tags.begin(), tags.end());
    // Both in address order: each tag is compared with the runs that may
    // still reach it.
    std::size_t run = 0;
    const std::uint16_t* reach = nullptr;  // the end of the runs passed so far
    for (const std::uint16_t* tag : tags) {
        for (; run < runs.size() && runs[run].first <= tag; ++run)
            reach = std::max(reach, runs[run].second);
        if (reach && tag < reach)
            return false;
    }
    return true;
}

}  // namespace

void CompressedGallery::LoadAllSpritesToChange() {
    LoadAllSprites();
    // A tint or a conversion changes the pixels where they lie. Lines that
    // the file placed among another line's pixels would then read changed
    // pixels as their tags, and run on past the file.
    if (m_linesComposedHere || m_linesApart)
        return;
    if (!TagsApartFromPixels(m_sprites))
        throw Refusal("a line of a sprite begins among the pixels of another line");
    m_linesApart = true;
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

}  // namespace

bool CompressedGallery::InitBitmaps() {
    const std::vector<std::uint8_t> headers = ReadHeaderBytes();
    return CheckHeaders(headers).empty() && InitFromHeaders(headers);
}

bool CompressedGallery::InitFromHeaders(const std::vector<std::uint8_t>& headers) {
    if (headers.size() < 4 || !(GetU32(headers.data()) & kSpriteFlagRunLength)) {
        ShowOldFormatBox(GetFullPath());
        return false;
    }
    m_flags = GetU32(headers.data());
    m_count = GetU16(headers.data() + 4);
    ReadSprites(headers.data(), false);
    return true;
}

bool CompressedGallery::InitBitmaps(const FilePath& path) {
    // Each full path is a look-up on disk: the new one is made once.
    const std::string fullPath = path.GetFullPath();
    if (fullPath == GetFullPath())
        return true;
    m_path = path;
    m_count = 0;
    m_flags = 0;
    FreeSprites();
    // The stamp is taken before the bytes are read: a change made meanwhile
    // leaves the copy kept under an older stamp than the file's.
    platform::FileStamp stamp;
    const bool stamped = platform::GetFileStamp(fullPath, stamp);
    if (stamped) {
        if (const std::shared_ptr<const DecodedFiles::File> kept = DecodedFiles::Instance().Find(fullPath, stamp)) {
            m_file.Close();
            m_flags = kept->flags;
            m_count = kept->count;
            FreeSprites();
            for (const CompressedBitmap::PackedCopy& sprite : kept->sprites)
                m_sprites.emplace_back().LoadPacked(sprite, kept->words.data(), kept->lineStarts.data(),
                                                    kept->lineOffsets.data());
            m_headerAt = kept->headerAt;
            m_loaded.assign(m_sprites.size(), 1);
            m_spritesAllocated = true;
            m_loadedFile = {fullPath, stamp};
            m_stampHeld = stamp.settled;
            return true;
        }
    }
    // Every sprite is copied out below, so the file's bytes are only read,
    // into memory that the loads before have already touched. That memory is
    // shared by every loader, so none may keep it, whatever way it leaves.
    thread_local std::vector<std::uint8_t> fileBytes;
    struct Release {
        MemoryMappedFile& file;
        ~Release() { file.Close(); }
    };
    m_file.ReadWhole(fullPath, fileBytes);
    const Release release{m_file};
    const SpriteFileVerdict verdict = CheckSpriteFile(SpriteFileKind::RunLength, m_file.GetData(), m_file.GetSize());
    if (verdict.result == SpriteFileCheck::OldRunLengthFormat) {
        ShowOldFormatBox(GetFullPath());
        return false;
    }
    if (!verdict.IsUsable()) {
        ReportRefusedFile("CompressedGallery::InitBitmaps", verdict.reason);
        return false;
    }
    m_flags = GetU32(m_file.GetData());
    m_count = GetU16(m_file.GetData() + 4);
    if (m_count == 0)
        ErrorMessageHandler::Show("gallery_error", galleryErrorNoSprites, "CompressedGallery::CompressedGallery",
                                  GetFullPath());
    ReadSprites(m_file.GetData(), true);
    // Only a file read whole under a settled stamp is kept: one that changes
    // later must show another stamp.
    if (stamped && stamp.settled && m_count > 0 && stamp.size == static_cast<std::int64_t>(m_file.GetSize())) {
        m_loadedFile = {fullPath, stamp};
        m_stampHeld = true;
        auto kept = std::make_shared<DecodedFiles::File>();
        kept->stamp = stamp;
        kept->flags = m_flags;
        kept->count = m_count;
        kept->headerAt = m_headerAt;
        kept->sprites.resize(m_sprites.size());
        std::size_t words = 0, lines = 0, offsets = 0;
        for (const CompressedBitmap& sprite : m_sprites) {
            words += sprite.GetEncodedSize() / 2;
            lines += sprite.GetLineCount();
            offsets += sprite.GetLineOffsets().size();
        }
        kept->words.reserve(words);
        kept->lineStarts.reserve(lines);
        kept->lineOffsets.reserve(offsets);
        bool packed = true;
        for (std::size_t i = 0; i < m_sprites.size() && packed; ++i)
            packed = m_sprites[i].SavePacked(kept->sprites[i], kept->words, kept->lineStarts, kept->lineOffsets);
        if (packed)
            DecodedFiles::Instance().Keep(fullPath, std::move(kept));
    }
    return true;
}

void CompressedGallery::CloseFile() {
    FreeSprites();
    m_path.SetExtension("bollocksed");
}

const CompressedBitmap* CompressedGallery::SpriteSize(int index) const {
    if (!m_spritesAllocated || m_count <= 0)
        return nullptr;
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_count))
        index = 0;
    return &m_sprites[static_cast<std::size_t>(index)];
}

CompressedBitmap* CompressedGallery::GetCompressedBitmap(int index) {
    if (!m_spritesAllocated || m_count <= 0)
        return nullptr;
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_count))
        index = 0;
    return &LoadSprite(static_cast<std::size_t>(index));
}

Bitmap* CompressedGallery::GetBitmap(int index) { return GetCompressedBitmap(index); }

int CompressedGallery::GetBitmapWidth(int index) {
    const CompressedBitmap* sprite = SpriteSize(index);
    return sprite ? sprite->GetWidth() : 0;
}

int CompressedGallery::GetBitmapHeight(int index) {
    const CompressedBitmap* sprite = SpriteSize(index);
    return sprite ? sprite->GetHeight() : 0;
}

bool CompressedGallery::IsValid() const { return m_spritesAllocated; }

bool CompressedGallery::IsPixelTransparent(int x, int y, int index) {
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_count) || !m_spritesAllocated)
        return true;
    return LoadSprite(static_cast<std::size_t>(index)).IsPixelTransparent(x, y);
}

bool CompressedGallery::AllBitmapsAtLeast(int width, int height) {
    for (const CompressedBitmap& sprite : m_sprites)
        if (sprite.GetWidth() < width || sprite.GetHeight() < height)
            return false;
    return true;
}

int CompressedGallery::WriteHeader(MemoryMappedFile& file) {
    LoadAllSprites();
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
    for (CompressedBitmap& sprite : m_sprites)
        written += sprite.WritePixelsToMappedFile(file);
    return written;
}

// Run-length galleries write only their headers to memory; their sprites'
// data stays where it is.
int CompressedGallery::WriteHeaderToMemory(std::uint8_t*& cursor) {
    LoadAllSprites();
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
    if (!IsValid() || !IsConversionWanted(format))
        return false;
    // Every sprite is checked before any pixel changes.
    LoadAllSpritesToChange();
    for (CompressedBitmap& sprite : m_sprites)
        sprite.ConvertPixelFormat(GetPixelFormat(), format);
    if (m_file.IsOpen())
        return FinishConversion(m_file);
    // Sprites loaded from another file own their pixels and no file is held
    // any more: only the flags change.
    m_flags ^= kSpriteFlag565;
    return true;
}

void CompressedGallery::RemapColours(const std::uint16_t* table) {
    LoadAllSpritesToChange();
    for (CompressedBitmap& sprite : m_sprites)
        sprite.RemapColours(table);
}
