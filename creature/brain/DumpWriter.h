#pragma once
// The binary fields of brain dumps, little-endian whatever the machine,
// written with the stream's raw write.
#include <cstdint>
#include <cstring>
#include <ostream>

namespace dump {

inline void Int32(std::ostream& out, std::int32_t value) {
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    const char bytes[4] = {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
                           static_cast<char>((bits >> 16) & 0xFF), static_cast<char>((bits >> 24) & 0xFF)};
    out.write(bytes, sizeof bytes);
}

inline void Float32(std::ostream& out, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Int32(out, static_cast<std::int32_t>(bits));
}

inline void Byte(std::ostream& out, unsigned value) { out.put(static_cast<char>(value & 0xFF)); }

// NUL, then "END DUMP": the end of every image.
inline void Trailer(std::ostream& out) { out.write("\0END DUMP", 9); }

}  // namespace dump
