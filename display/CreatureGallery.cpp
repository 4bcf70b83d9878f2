#include "display/CreatureGallery.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "common/DirectoryTable.h"
#include "common/File.h"
#include "common/FilePath.h"
#include "common/LittleEndian.h"
#include "display/CompressedGallery.h"
#include "display/SharedGallery.h"
#include "display/SpriteFileFormat.h"

namespace {

constexpr int kDefaultTemplateSizeMB = 6;
constexpr int kSmallestTemplateSizeMB = 1;
constexpr int kLargestTemplateSizeMB = 64;
constexpr std::uint32_t kCompositeFlags = kSpriteFlag565 | kSpriteFlagRunLength;
// The composite image starts after the slot's identifier and next-slot offset.
constexpr std::uint32_t kImageStart = 8;
constexpr std::uint32_t kSlotPrologue = 14;  // identifier, next slot, flags, count
constexpr std::uint32_t kMaxSprites = 65535;
constexpr const char* kFileSuffix = ".creaturegallery";

// Throw sites.
enum Site { kBadMoniker = 1, kCannotCreate = 2, kCannotMap = 3, kBadComposite = 4 };

// Headers and pixels are gathered in memory and written to the file in
// blocks of about this size (see MemoryMappedFile::WriteBlock).
constexpr std::size_t kBlockSize = 256 * 1024;

// The bytes gathered for the next block; kept from build to build, so that
// its memory is touched once.
std::vector<std::uint8_t>& Staged() {
    thread_local std::vector<std::uint8_t> staged;
    return staged;
}

// Room for count more bytes at the end of staged; where they go.
std::uint8_t* Grow(std::vector<std::uint8_t>& staged, std::size_t count) {
    const std::size_t at = staged.size();
    staged.resize(at + count);
    return staged.data() + at;
}

// Writes a value at the cursor through the file's handle, as the blocks are:
// the view's pages are then never written, so none of them is faulted in
// for writing (see MemoryMappedFile::WriteBlock).
void WriteU32(MemoryMappedFile& file, std::uint32_t value) {
    unsigned char bytes[4];
    PutU32(bytes, value);
    file.WriteBlock(bytes, sizeof bytes);
}

void WriteU16(MemoryMappedFile& file, std::uint16_t value) {
    unsigned char bytes[2];
    PutU16(bytes, value);
    file.WriteBlock(bytes, sizeof bytes);
}

bool IsPlainName(const std::string& moniker) {
    return !moniker.empty() && std::all_of(moniker.begin(), moniker.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

}  // namespace

CreatureGallery::CreatureGallery(int templateSizeMB, const std::string& moniker) {
    if (!IsPlainName(moniker))
        throw CreatureGalleryException("The moniker \"" + moniker + "\" cannot name a creature gallery file",
                                       kBadMoniker);
    m_slotCount = 1;
    m_templateSizeMB = templateSizeMB == 0
                           ? kDefaultTemplateSizeMB
                           : std::clamp(templateSizeMB, kSmallestTemplateSizeMB, kLargestTemplateSizeMB);
    m_slotSize = m_templateSizeMB << 20;
    m_fileSize = m_slotSize * m_slotCount;
    m_path = theDirectoryTable().GetDirectory(CREATURE_DATABASE_DIR) + moniker + kFileSuffix;

    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
    // The file is made with its first word written, then mapped (which
    // extends it) through the same opening.
    try {
        m_file.CreateEmpty(m_path);
        unsigned char one[4];
        PutU32(one, 1);
        if (m_file.WriteUnmapped(one, 4) != 4) {
            m_file.Close();
            throw CreatureGalleryException("The creature gallery file " + m_path + " could not be written",
                                           kCannotCreate);
        }
    } catch (const BasicException& e) {
        if (dynamic_cast<const CreatureGalleryException*>(&e))
            throw;
        throw CreatureGalleryException(e.message(), kCannotCreate);
    }
    try {
        m_file.MapCreated(m_path, GENERIC_READ | GENERIC_WRITE, static_cast<std::uint32_t>(m_fileSize));
    } catch (const BasicException& e) {
        m_file.Close();
        std::filesystem::remove(m_path, ignored);
        throw CreatureGalleryException(e.message(), kCannotMap);
    }
    // The new file is all holes: without this, the first write to a page
    // would also read in the zeros around it, most of them never written.
    m_file.AdviseRandomAccess();
    for (int k = 1; static_cast<std::int64_t>(k - 1) * m_slotSize < m_fileSize; ++k) {
        // A free slot: no identifier, then where the next one starts.
        unsigned char header[8];
        PutU32(header, 0);
        PutU32(header + 4, static_cast<std::uint32_t>(k * m_slotSize));
        m_file.Seek((k - 1) * m_slotSize, MemoryMappedFile::FromStart);
        m_file.WriteBlock(header, sizeof header);
    }
}

CreatureGallery::~CreatureGallery() {
    m_file.Close();
    if (m_result)
        theSharedGallery().ReleaseCreatureGallery(m_result);
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

std::uint32_t CreatureGallery::FindSlot(std::uint32_t identifier) {
    std::uint32_t slot = 0;
    while (slot < static_cast<std::uint32_t>(m_fileSize) && m_fileSize - slot >= 8) {
        // Read through the file, as it is written: the view stays untouched.
        unsigned char words[8];
        if (!m_file.CopyOut(slot, words, sizeof words))
            break;
        if (GetU32(words) == identifier)
            return slot;
        const std::uint32_t next = GetU32(words + 4);
        if (next <= slot)
            break;  // a chain that does not move on ends here
        slot = next;
    }
    return static_cast<std::uint32_t>(m_fileSize);
}

bool CreatureGallery::Fits(std::uint64_t count) const {
    const std::uint64_t slotEnd = std::uint64_t{m_slotStart} + static_cast<std::uint64_t>(m_slotSize);
    return m_file.GetCursor() + Staged().size() + count <= slotEnd;
}

void CreatureGallery::WriteStaged() {
    std::vector<std::uint8_t>& staged = Staged();
    if (!staged.empty())
        m_file.WriteBlock(staged.data(), static_cast<std::uint32_t>(staged.size()));
    staged.clear();
}

Gallery* CreatureGallery::Fail() {
    m_buildState = Done;
    return nullptr;
}

bool CreatureGallery::PlacePartHeaders(CompressedGallery& part) {
    // Only room is taken here: the offsets the headers hold are known once
    // the pixels are placed, and the second pass writes every byte of it.
    Staged().clear();  // nothing is left from a write that threw
    for (int i = 0; i < part.GetCount(); ++i) {
        CompressedBitmap* sprite = part.GetCompressedBitmap(i);
        if (!sprite)
            continue;
        const std::size_t size = RunLengthHeaderSize(static_cast<std::uint16_t>(sprite->GetHeight()));
        if (!Fits(size) || static_cast<std::uint32_t>(m_spriteCount) >= kMaxSprites)
            return false;
        m_file.Seek(static_cast<std::int32_t>(size), MemoryMappedFile::FromCursor);
        m_bytesWritten += static_cast<int>(size);
        ++m_spriteCount;
    }
    return true;
}

bool CreatureGallery::GatherPartHeaders(CompressedGallery& part) {
    for (int i = 0; i < part.GetCount(); ++i) {
        CompressedBitmap* sprite = part.GetCompressedBitmap(i);
        if (!sprite)
            continue;
        const std::size_t size = RunLengthHeaderSize(static_cast<std::uint16_t>(sprite->GetHeight()));
        if (!Fits(m_headers.size() + size))
            return false;
        std::uint8_t* at = Grow(m_headers, size);
        sprite->WriteHeaderToMemory(at);
        for (std::uint32_t offset : sprite->GetLineOffsets()) {
            PutU32(at, offset);
            at += 4;
        }
    }
    return true;
}

void CreatureGallery::WriteGatheredHeaders() {
    if (!m_headers.empty())
        m_file.WriteBlock(m_headers.data(), static_cast<std::uint32_t>(m_headers.size()));
    // The storage goes back to the thread, for the blocks of later builds.
    m_headers.clear();
    std::vector<std::uint8_t>& staged = Staged();
    if (m_headers.capacity() > staged.capacity())
        staged.swap(m_headers);
    std::vector<std::uint8_t>().swap(m_headers);
}

Gallery* CreatureGallery::BuildStep(const std::string& name, int identifier, int partCount, int* firstIndices,
                                    CompressedGallery** parts) {
    if (partCount < 0 || (partCount > 0 && (!parts || !firstIndices)))
        return Fail();
    switch (m_buildState) {
    case Begin: {
        const std::uint32_t slot = FindSlot(0);
        if (slot >= static_cast<std::uint32_t>(m_fileSize))
            return Fail();
        m_slotStart = slot;
        m_file.Seek(static_cast<std::int32_t>(slot), MemoryMappedFile::FromStart);
        WriteU32(m_file, static_cast<std::uint32_t>(identifier));
        m_file.Seek(4, MemoryMappedFile::FromCursor);
        WriteU32(m_file, kCompositeFlags);
        m_countField = m_file.GetCursor();
        m_file.Seek(2, MemoryMappedFile::FromCursor);
        m_headerEnd = m_file.GetCursor();
        m_bytesWritten = static_cast<int>(kSlotPrologue);
        m_spriteCount = 0;
        m_partIndex = 0;
        m_buildState = PartHeaders;
        return nullptr;
    }
    case PartHeaders:
        if (m_partIndex >= partCount) {
            m_partIndex = 0;
            m_buildState = PixelData;
            return nullptr;
        }
        firstIndices[m_partIndex] = m_spriteCount;
        if (parts[m_partIndex] && !PlacePartHeaders(*parts[m_partIndex]))
            return Fail();
        ++m_partIndex;
        return nullptr;
    case PixelData: {
        std::vector<std::uint8_t>& staged = Staged();
        staged.clear();  // nothing is left from a write that threw
        for (int p = 0; p < partCount; ++p) {
            if (!parts[p])
                continue;
            for (int i = 0; i < parts[p]->GetCount(); ++i) {
                CompressedBitmap* sprite = parts[p]->GetCompressedBitmap(i);
                if (!sprite)
                    continue;
                const std::size_t size = sprite->GetEncodedSize();
                if (!Fits(size)) {
                    WriteStaged();
                    return Fail();
                }
                sprite->SetOffset(
                    static_cast<std::uint32_t>(m_file.GetCursor() + staged.size() - m_slotStart - kImageStart));
                m_bytesWritten += static_cast<int>(sprite->CopyEncodedTo(Grow(staged, size)));
                if (staged.size() >= kBlockSize)
                    WriteStaged();
            }
        }
        WriteStaged();
        m_buildState = PartHeadersAgain;
        return nullptr;
    }
    case PartHeadersAgain:
        Staged().clear();  // nothing is left from a write that threw
        if (m_partIndex == 0) {
            m_file.Seek(static_cast<std::int32_t>(m_headerEnd), MemoryMappedFile::FromStart);
            m_headers.swap(Staged());
            m_headers.clear();
        }
        if (m_partIndex >= partCount) {
            WriteGatheredHeaders();
            m_partIndex = 0;
            m_buildState = Finish;
            return nullptr;
        }
        if (parts[m_partIndex] && !GatherPartHeaders(*parts[m_partIndex])) {
            WriteGatheredHeaders();
            return Fail();
        }
        ++m_partIndex;
        return nullptr;
    case Finish: {
        m_file.Seek(static_cast<std::int32_t>(m_countField), MemoryMappedFile::FromStart);
        WriteU16(m_file, static_cast<std::uint16_t>(m_spriteCount));
        m_buildState = Done;
        try {
            m_result = new CompressedGallery(FilePath(name + ".C16", IMAGES_DIR), m_file.GetMapping(), 0,
                                             m_slotStart + kImageStart, static_cast<std::uint32_t>(m_bytesWritten));
        } catch (const BasicException& e) {
            throw CreatureGalleryException(e.message(), kBadComposite);
        }
        return m_result;
    }
    default: return nullptr;
    }
}
