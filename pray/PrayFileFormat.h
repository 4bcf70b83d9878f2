#pragma once
// The bytes of a resource file: the four-byte signature, then chunks, each a
// 144-byte header followed at once by its stored data. Every integer is 32
// bits, signed, little-endian.
#include <cstdint>
#include <string>
#include <string_view>

namespace PrayFormat {

inline constexpr std::string_view kSignature = "PRAY";
inline constexpr int kSignatureSize = 4;
inline constexpr int kHeaderSize = 144;
inline constexpr int kTypeSize = 4;
inline constexpr int kNameOffset = 4;
inline constexpr int kNameSize = 128;
inline constexpr int kStoredSizeOffset = 132;
inline constexpr int kSizeOffset = 136;
inline constexpr int kFlagsOffset = 140;
// Flags bit 0: the stored data is a zlib stream of the chunk's data.
inline constexpr std::int32_t kCompressedFlag = 1;

// A header as it lies in the file.
struct ChunkHeader {
    unsigned char bytes[kHeaderSize];

    std::string_view Type() const;
    // Up to the first NUL, or all 128 bytes when there is none.
    std::string_view Name() const;
    std::int32_t StoredSize() const;
    std::int32_t Size() const;
    std::int32_t Flags() const;
    bool IsCompressed() const { return (Flags() & kCompressedFlag) != 0; }

    // The first four bytes of type (NUL-padded when shorter) and the first
    // 128 of name (NUL-padded).
    static ChunkHeader Make(std::string_view type, std::string_view name, std::int32_t storedSize, std::int32_t size,
                            std::int32_t flags);
};

}  // namespace PrayFormat
