/*
 * Builds icon files in memory for the decoder's tests and as fuzz seeds. Bitmap lays out one image
 * as header, palette, colour rows and mask rows; Icon then puts a directory in front of such
 * images and joins them. Both go through Put16 and Put32, which fix the byte order. Nothing here
 * checks its arguments, so the caller keeps sides, depths and palette indices in range.
 */
#pragma once
// Icon files made byte by byte: bitmaps of any depth with a mask, put
// together into one file, and the icon fuzz target's seeds made from them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace icon_file_bytes {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, whatever the byte order of the machine: 0x1234 is stored as 34 12. Bits above
// the lowest 16 are dropped.
inline void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// One bitmap image: side x side pixels of the given depth; colour(x, y) is
// the palette index (1 to 8 bits) or 0xAARRGGBB (24 and 32 bits); mask(x, y)
// marks transparent pixels.
template <class Colour, class Mask>
Bytes Bitmap(int side, int bits, const std::vector<std::uint32_t>& palette, Colour colour, Mask mask) {
    Bytes b;
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(side));
    // The height in an icon's bitmap header counts the colour rows and the mask rows together,
    // hence twice the side.
    Put32(b, static_cast<std::uint32_t>(side * 2));
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(bits));
    // Six more 32-bit fields end the 40-byte header. All are zero but the fifth, the number of
    // palette entries.
    for (int i = 0; i < 6; ++i)
        Put32(b, i == 4 ? static_cast<std::uint32_t>(palette.size()) : 0);
    for (std::uint32_t c : palette)
        Put32(b, c);
    // Rows are padded to whole groups of 4 bytes: 3 pixels of 4 bits are 12 bits and take 4 bytes,
    // 6 pixels of 24 bits are 144 bits and take 20.
    const std::size_t colourRow = ((static_cast<std::size_t>(side) * bits + 31) / 32) * 4;
    // Bitmap rows are stored from the bottom up, so the last y is written first; the mask below
    // keeps the same order.
    for (int y = side - 1; y >= 0; --y) {
        Bytes row(colourRow, 0);
        for (int x = 0; x < side; ++x) {
            const std::uint32_t c = colour(x, y);
            // From 24 bits up, the colour's bytes go in lowest first. Below that, pixels fill a
            // byte from its high bits: at 4 bits, x = 1 lands in byte 0 with shift 8 - 4 - 4 = 0,
            // the low half.
            if (bits >= 24)
                for (int k = 0; k < bits / 8; ++k)
                    row[static_cast<std::size_t>(x * bits / 8 + k)] = static_cast<std::uint8_t>(c >> (8 * k));
            else
                row[static_cast<std::size_t>(x * bits / 8)] |=
                    static_cast<std::uint8_t>(c << (8 - bits - (x * bits) % 8));
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    const std::size_t maskRow = ((static_cast<std::size_t>(side) + 31) / 32) * 4;
    for (int y = side - 1; y >= 0; --y) {
        Bytes row(maskRow, 0);
        for (int x = 0; x < side; ++x)
            if (mask(x, y))
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

inline Bytes Icon(const std::vector<std::pair<int, Bytes>>& images) {
    Bytes b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(images.size()));
    // Image data starts after the 6-byte header and 16 bytes for each entry, at 38 for two images.
    // Each entry then moves the offset on by its own size, so the data must follow in the entries'
    // order.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const auto& [side, data] : images) {
        b.push_back(static_cast<std::uint8_t>(side));
        b.push_back(static_cast<std::uint8_t>(side));
        Put16(b, 0);
        Put16(b, 1);
        Put16(b, 32);
        Put32(b, static_cast<std::uint32_t>(data.size()));
        Put32(b, offset);
        offset += static_cast<std::uint32_t>(data.size());
    }
    for (const auto& image : images)
        b.insert(b.end(), image.second.begin(), image.second.end());
    return b;
}

inline const auto kNoMask = [](int, int) { return false; };

// The fuzz target's seeds by name: every depth, a mask, alpha, two sizes.
inline std::vector<std::pair<std::string, Bytes>> IconSeeds() {
    const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    const auto index = [](int x, int y) { return static_cast<std::uint32_t>(x + y) % 4; };
    // From x = 7 the product passes 255 and spills into the top byte: 7 * 40 = 0x118 gives
    // 0x01180000. The 32-pixel seed therefore has some alpha values, while the 6-pixel one stays
    // below.
    const auto rgb = [](int x, int y) {
        return static_cast<std::uint32_t>(x * 40) << 16 | static_cast<std::uint32_t>(y * 40);
    };
    const auto diagonal = [](int x, int y) { return x == y; };
    return {
        {"seed-1-bit", Icon({{4, Bitmap(
                                     4, 1, {0x000000, 0xFFFFFF}, [](int x, int) { return x % 2u; }, diagonal)}})},
        {"seed-4-and-8-bit",
         Icon({{3, Bitmap(3, 4, palette, index, diagonal)}, {5, Bitmap(5, 8, palette, index, kNoMask)}})},
        {"seed-24-bit", Icon({{6, Bitmap(6, 24, {}, rgb, diagonal)}})},
        {"seed-32-bit-alpha-two-sizes",
         Icon({{16, Bitmap(
                        16, 32, {}, [](int x, int) { return 0x80000000u | static_cast<std::uint32_t>(x); }, kNoMask)},
               {32, Bitmap(32, 32, {}, rgb, diagonal)}})},
    };
}

}  // namespace icon_file_bytes
