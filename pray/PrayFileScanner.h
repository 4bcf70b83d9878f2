#pragma once
// Walks the chunk headers of one resource file from its start. There is no
// directory in the file: each header's stored size leads to the next one.
// Nothing is reported; the result says how the walk ended.
#include <cstdint>
#include <limits>
#include <string>

#include "pray/PrayFileFormat.h"
#include "pray/PrayFileHandle.h"

enum class PrayScanResult {
    Walked,            // every whole header was walked; trailing bytes shorter than a header are ignored
    CannotOpen,        // not a regular file that opens
    NotPrayFile,       // fewer than four bytes, or not "PRAY"
    BadStoredSize,     // a negative stored size, or a move that failed
};

// Calls onHeader(offset, header) for each header walked, in file order. On
// BadStoredSize the headers walked so far were handed over but the file as a
// whole is refused: its records must be dropped.
template <class OnHeader>
PrayScanResult WalkPrayFile(const std::string& path, OnHeader&& onHeader) {
    using namespace PrayFormat;
    PrayFileHandle file;
    if (!file.OpenForReading(path))
        return PrayScanResult::CannotOpen;
    char signature[kSignatureSize];
    if (file.Read(signature, kSignatureSize) != kSignatureSize ||
        std::string_view(signature, kSignatureSize) != kSignature)
        return PrayScanResult::NotPrayFile;

    std::int64_t offset = kSignatureSize;
    ChunkHeader header;
    // Offsets are recorded in 32 bits: headers beyond that are not reached.
    while (offset <= std::numeric_limits<std::int32_t>::max() && file.Read(header.bytes, kHeaderSize) == kHeaderSize) {
        onHeader(static_cast<std::int32_t>(offset), header);
        const std::int32_t stored = header.StoredSize();
        if (stored < 0 || !file.SkipForward(stored))
            return PrayScanResult::BadStoredSize;
        offset += kHeaderSize + std::int64_t(stored);
    }
    return PrayScanResult::Walked;
}
