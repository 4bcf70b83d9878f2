#pragma once
// Little-endian bytes of the sprite files the demo's generator writes: plain
// sprite files (.s16) and background tile files (.blk), both with 565
// pixels, each image's header followed by the pixels of every image in turn.
#include <cstdint>
#include <string>
#include <vector>

namespace demo_content {

// s16 and blk header flag of 565 pixels.
constexpr std::uint32_t kFormat565 = 1;

using Pixels = std::vector<std::uint16_t>;

struct Image {
    int width = 0;
    int height = 0;
    Pixels pixels;  // row by row; 0 is transparent
};

inline void Put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

inline void Put32(std::string& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// A colour of 8-bit channels as a 565 pixel; black becomes the darkest
// visible grey, since 0 is transparent.
constexpr std::uint16_t Rgb(int r, int g, int b) {
    const auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
    const auto pixel = static_cast<std::uint16_t>(((clamp(r) >> 3) << 11) | ((clamp(g) >> 2) << 5) | (clamp(b) >> 3));
    return pixel == 0 ? static_cast<std::uint16_t>(0x0821) : pixel;
}

// The image headers (offset, width, height) after the headerBytes already in
// out, then every image's pixels.
inline void AppendImages(std::string& out, std::uint32_t headerBytes, const std::vector<Image>& images) {
    constexpr std::uint32_t kEntryBytes = 8;
    std::uint32_t offset = headerBytes + kEntryBytes * static_cast<std::uint32_t>(images.size());
    for (const Image& image : images) {
        Put32(out, offset);
        Put16(out, static_cast<std::uint16_t>(image.width));
        Put16(out, static_cast<std::uint16_t>(image.height));
        offset += static_cast<std::uint32_t>(image.pixels.size() * 2);
    }
    for (const Image& image : images)
        for (std::uint16_t pixel : image.pixels)
            Put16(out, pixel);
}

inline std::string MakeS16(const std::vector<Image>& images) {
    constexpr std::uint32_t kHeaderBytes = 6;  // flags, count
    std::string out;
    Put32(out, kFormat565);
    Put16(out, static_cast<std::uint16_t>(images.size()));
    AppendImages(out, kHeaderBytes, images);
    return out;
}

// Tiles column by column: tile (column, row) is tiles[column * rows + row].
inline std::string MakeBlk(int columns, int rows, const std::vector<Image>& tiles) {
    constexpr std::uint32_t kHeaderBytes = 10;  // flags, columns, rows, count
    std::string out;
    Put32(out, kFormat565);
    Put16(out, static_cast<std::uint16_t>(columns));
    Put16(out, static_cast<std::uint16_t>(rows));
    Put16(out, static_cast<std::uint16_t>(tiles.size()));
    AppendImages(out, kHeaderBytes, tiles);
    return out;
}

// An image drawn by colourAt(x, y), which gives 0 where it is transparent.
template <class ColourAt>
Image Draw(int width, int height, ColourAt colourAt) {
    Image image{width, height, Pixels(static_cast<std::size_t>(width) * height, 0)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels[static_cast<std::size_t>(y) * width + x] = colourAt(x, y);
    return image;
}

}  // namespace demo_content
