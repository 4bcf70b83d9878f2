#pragma once
// A PNG file of 8-bit RGB pixels: the signature, IHDR, one IDAT of the rows
// (each led by filter type 0) deflated with zlib, and IEND.
#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

namespace ombtool {

namespace png_detail {

inline void PutBigEndian32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

inline void AppendChunk(std::string& out, const char* type, const std::string& data) {
    PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    const uLong crc =
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    PutBigEndian32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace png_detail

// rgb holds width x height pixels of three bytes, row by row. Empty when
// zlib fails.
inline std::string MakePng(int width, int height, const std::vector<std::uint8_t>& rgb) {
    constexpr std::uint8_t kBitDepth = 8, kColourTypeRgb = 2;
    std::string header;
    png_detail::PutBigEndian32(header, static_cast<std::uint32_t>(width));
    png_detail::PutBigEndian32(header, static_cast<std::uint32_t>(height));
    header += static_cast<char>(kBitDepth);
    header += static_cast<char>(kColourTypeRgb);
    header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace

    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::string rows;
    rows.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows += '\0';
        rows.append(reinterpret_cast<const char*>(rgb.data()) + rowBytes * static_cast<std::size_t>(y), rowBytes);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                  static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::string out("\x89PNG\r\n\x1a\n", 8);
    png_detail::AppendChunk(out, "IHDR", header);
    png_detail::AppendChunk(out, "IDAT", packed);
    png_detail::AppendChunk(out, "IEND", "");
    return out;
}

}  // namespace ombtool
