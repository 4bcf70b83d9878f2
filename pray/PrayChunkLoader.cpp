/*
 * Turns a recorded offset back into chunk data. Both entry points go through OpenAtHeader, which
 * fills an OpenChunk with the open file and the header bytes. ReadSize stops there, while Load
 * checks the header's sizes and then either reads straight into the new chunk's buffer or reads
 * the zlib stream aside and inflates it. Nothing is kept between calls, and when a refusal is
 * thrown the OpenChunk on the stack closes the file.
 */
#include "pray/PrayChunkLoader.h"

#include "pray/PrayException.h"
#include "pray/PrayFileFormat.h"
#include "pray/PrayFileReader.h"
#include "pray/PrayLimits.h"

#include <zlib.h>

using namespace PrayFormat;
using PrayErrors::Eid;

namespace {

constexpr std::int64_t kMostInflatedPerStoredByte = 1032;
constexpr std::int64_t kInflationSlack = 64;

// The open file with the chunk's header.
struct OpenChunk {
    PrayFileReader file;
    ChunkHeader header;
    // First byte after the header, in 64 bits because an offset near the 32-bit limit plus 144
    // would overflow.
    std::int64_t dataStart = 0;
};

void OpenAtHeader(OpenChunk& chunk, const std::string& path, std::int32_t offset, const std::string& name) {
    if (!chunk.file.Open(path))
        throw PrayErrors::LoadFailed(PrayErrors::kOpenFailed, name, path);
    if (offset < 0)
        throw PrayErrors::LoadFailed(PrayErrors::kSeekFailed, name, path);
    if (!chunk.file.ReadAt(chunk.header.bytes, kHeaderSize, offset))
        throw PrayErrors::LoadFailed(PrayErrors::kHeaderTooShort, name, path);
    chunk.dataStart = std::int64_t(offset) + kHeaderSize;
}

}  // namespace

namespace PrayChunkLoader {

// Multiplied in 64 bits, since large stored sizes would overflow 32: 100 stored bytes allow 100 *
// 1032 + 64 = 103264.
std::int64_t MostInflatedSize(std::int32_t storedSize) {
    return std::int64_t(storedSize) * kMostInflatedPerStoredByte + kInflationSlack;
}

std::int32_t ReadSize(const std::string& path, std::int32_t offset, const std::string& name) {
    OpenChunk chunk;
    OpenAtHeader(chunk, path, offset, name);
    return chunk.header.Size();
}

std::unique_ptr<PrayChunk> Load(const std::string& path, std::int32_t offset, const std::string& name,
                                PrayManager* owner) {
    OpenChunk chunk;
    OpenAtHeader(chunk, path, offset, name);
    const std::int32_t stored = chunk.header.StoredSize();
    const std::int32_t size = chunk.header.Size();
    const bool compressed = chunk.header.IsCompressed();
    const Eid shortData = compressed ? PrayErrors::kCompressedDataTooShort : PrayErrors::kDataTooShort;

    // A chunk at offset 4 has its data at 148, so 100 stored bytes need a file of at least 248.
    // This must come before a buffer is sized from the header.
    if (stored < 0 || chunk.dataStart + stored > chunk.file.Length())
        throw PrayErrors::LoadFailed(shortData, name, path);

    if (!compressed) {
        // The buffer holds size bytes, so the stored data must be exactly that.
        if (size < 0 || stored != size)
            throw PrayErrors::LoadFailed(PrayErrors::kDataTooShort, name, path);
        auto loaded = std::make_unique<PrayChunk>(size, owner);
        if (!chunk.file.ReadAt(loaded->GetData(), static_cast<std::size_t>(size), chunk.dataStart))
            throw PrayErrors::LoadFailed(PrayErrors::kDataTooShort, name, path);
        return loaded;
    }

    // The file may have changed since it was scanned: no one chunk inflates
    // beyond what a whole file may.
    if (size < 0 || size > MostInflatedSize(stored) || size > PrayLimits::kMostInflatedBytesPerFile)
        throw PrayErrors::LoadFailed(PrayErrors::kSizeMismatch, name, path);
    std::unique_ptr<unsigned char[]> packed(new unsigned char[stored > 0 ? stored : 1]);
    if (!chunk.file.ReadAt(packed.get(), static_cast<std::size_t>(stored), chunk.dataStart))
        throw PrayErrors::LoadFailed(PrayErrors::kCompressedDataTooShort, name, path);
    chunk.file.Close();

    auto loaded = std::make_unique<PrayChunk>(size, owner);
    uLongf inflated = static_cast<uLongf>(size);
    // inflated goes in as the buffer's capacity and comes back as the bytes produced. A stream
    // that ends early still gives Z_OK, hence the comparison with size.
    const int status = uncompress(loaded->GetData(), &inflated, packed.get(), static_cast<uLong>(stored));
    if (status != Z_OK || inflated != static_cast<uLongf>(size))
        throw PrayErrors::LoadFailed(PrayErrors::kSizeMismatch, name, path);
    return loaded;
}

}  // namespace PrayChunkLoader
