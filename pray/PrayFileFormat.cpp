/*
 * Reads and builds chunk headers directly in their 144 file bytes, so a header can be read or
 * written as one block. The accessors decode on each call and check no values; callers must test
 * the sizes themselves.
 */
#include "pray/PrayFileFormat.h"

#include "common/LittleEndian.h"

#include <cstring>

namespace PrayFormat {

std::string_view ChunkHeader::Type() const {
    return {reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(kTypeSize)};
}

// The view points into bytes, so it must not outlive the header or a new read into it.
std::string_view ChunkHeader::Name() const {
    const char* name = reinterpret_cast<const char*>(bytes + kNameOffset);
    const void* nul = std::memchr(name, 0, kNameSize);
    const std::size_t length = nul ? static_cast<const char*>(nul) - name : kNameSize;
    return {name, length};
}

namespace {

// The bits are kept and the sign reinterpreted: FF FF FF FF becomes -1, which is how a negative
// stored size shows up.
std::int32_t Int32At(const unsigned char* at) { return static_cast<std::int32_t>(GetU32(at)); }

}  // namespace

std::int32_t ChunkHeader::StoredSize() const { return Int32At(bytes + kStoredSizeOffset); }
std::int32_t ChunkHeader::Size() const { return Int32At(bytes + kSizeOffset); }
std::int32_t ChunkHeader::Flags() const { return Int32At(bytes + kFlagsOffset); }

ChunkHeader ChunkHeader::Make(std::string_view type, std::string_view name, std::int32_t storedSize, std::int32_t size,
                              std::int32_t flags) {
    // Zeroing first supplies the NUL padding. A name of 128 bytes or more fills its field and
    // leaves no NUL.
    ChunkHeader header{};
    std::memcpy(header.bytes, type.data(), std::min<std::size_t>(type.size(), kTypeSize));
    std::memcpy(header.bytes + kNameOffset, name.data(), std::min<std::size_t>(name.size(), kNameSize));
    PutU32(header.bytes + kStoredSizeOffset, static_cast<std::uint32_t>(storedSize));
    PutU32(header.bytes + kSizeOffset, static_cast<std::uint32_t>(size));
    PutU32(header.bytes + kFlagsOffset, static_cast<std::uint32_t>(flags));
    return header;
}

}  // namespace PrayFormat
