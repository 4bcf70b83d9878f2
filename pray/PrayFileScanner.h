#pragma once
// Walks the chunk headers of one resource file from its start. There is no
// directory in the file: each header's stored size leads to the next one.
// Nothing is reported; the result says how the walk ended.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "pray/PrayFileFormat.h"
#include "pray/PrayFileReader.h"

enum class PrayScanResult {
    Walked,         // every whole header was walked; trailing bytes shorter than a header are ignored
    CannotOpen,     // not a regular file that opens
    NotPrayFile,    // fewer than four bytes, or not "PRAY"
    BadStoredSize,  // a negative stored size
};

// Calls onHeader(offset, header) for each header walked, in file order. On
// BadStoredSize the headers walked so far were handed over but the file as a
// whole is refused: its records must be dropped.
template <class OnHeader>
PrayScanResult WalkPrayFile(const std::string& path, OnHeader&& onHeader) {
    using namespace PrayFormat;
    PrayFileReader file;
    if (!file.Open(path))
        return PrayScanResult::CannotOpen;
    // The signature and the first header come in one read.
    char start[kSignatureSize + kHeaderSize];
    const std::int64_t got = file.ReadUpTo(start, sizeof start, 0);
    if (got < kSignatureSize || std::string_view(start, kSignatureSize) != kSignature)
        return PrayScanResult::NotPrayFile;

    std::int64_t offset = kSignatureSize;
    ChunkHeader header;
    bool haveHeader = got == std::int64_t(sizeof start);
    if (haveHeader)
        std::memcpy(header.bytes, start + kSignatureSize, kHeaderSize);
    // Offsets are recorded in 32 bits: headers beyond that are not reached.
    // One read per header, at the offset the stored sizes lead to.
    while (haveHeader && offset <= std::numeric_limits<std::int32_t>::max()) {
        onHeader(static_cast<std::int32_t>(offset), header);
        const std::int32_t stored = header.StoredSize();
        if (stored < 0)
            return PrayScanResult::BadStoredSize;
        offset += kHeaderSize + std::int64_t(stored);
        haveHeader = file.ReadAt(header.bytes, kHeaderSize, offset);
    }
    return PrayScanResult::Walked;
}
