#pragma once
// A small writer of sprite files (.s16, .c16, .blk) for tests, fuzz seeds,
// benchmarks and the demo's content generator: images in, file bytes out,
// laid out as the engine's writers lay them out.
#include <cstdint>
#include <string>
#include <vector>

namespace sprite_writer {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> pixels;  // row by row; 0 is transparent
};

inline Image Filled(int width, int height, std::uint16_t value) {
    return Image{width, height, std::vector<std::uint16_t>(static_cast<std::size_t>(width) * height, value)};
}

inline void Put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
inline void Put32(std::string& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}
inline void Set32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Plain sprites after a header of headerSize bytes already in out.
inline void AppendPlain(std::string& out, const std::vector<Image>& images) {
    std::uint32_t offset = static_cast<std::uint32_t>(out.size() + 8 * images.size());
    for (const Image& image : images) {
        Put32(out, offset);
        Put16(out, static_cast<std::uint16_t>(image.width));
        Put16(out, static_cast<std::uint16_t>(image.height));
        offset += static_cast<std::uint32_t>(image.pixels.size() * 2);
    }
    for (const Image& image : images)
        for (std::uint16_t p : image.pixels)
            Put16(out, p);
}

inline std::string MakeS16(std::uint32_t flags, const std::vector<Image>& images) {
    std::string out;
    Put32(out, flags);
    Put16(out, static_cast<std::uint16_t>(images.size()));
    AppendPlain(out, images);
    return out;
}

inline std::string MakeBlk(std::uint32_t flags, int columns, int rows, const std::vector<Image>& tiles) {
    std::string out;
    Put32(out, flags);
    Put16(out, static_cast<std::uint16_t>(columns));
    Put16(out, static_cast<std::uint16_t>(rows));
    Put16(out, static_cast<std::uint16_t>(tiles.size()));
    AppendPlain(out, tiles);
    return out;
}

// One line's runs: transparent runs as even tags, coloured runs as odd tags
// followed by their pixels, then the end tag.
inline void EncodeLine(std::string& out, const std::uint16_t* row, int width) {
    int x = 0;
    while (x < width) {
        const bool coloured = row[x] != 0;
        int run = 0;
        while (x + run < width && (row[x + run] != 0) == coloured && run < 32767)
            ++run;
        Put16(out, static_cast<std::uint16_t>((run << 1) | (coloured ? 1 : 0)));
        if (coloured)
            for (int i = 0; i < run; ++i)
                Put16(out, row[x + i]);
        x += run;
    }
    Put16(out, 0);
}

inline std::string MakeC16(std::uint32_t flags, const std::vector<Image>& images) {
    std::string out;
    Put32(out, flags | 2);
    Put16(out, static_cast<std::uint16_t>(images.size()));
    std::vector<std::size_t> headerAt;
    for (const Image& image : images) {
        headerAt.push_back(out.size());
        Put32(out, 0);
        Put16(out, static_cast<std::uint16_t>(image.width));
        Put16(out, static_cast<std::uint16_t>(image.height));
        for (int line = 1; line < image.height; ++line)
            Put32(out, 0);
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Image& image = images[i];
        Set32(out, headerAt[i], static_cast<std::uint32_t>(out.size()));
        for (int line = 0; line < image.height; ++line) {
            if (line > 0)
                Set32(out, headerAt[i] + 8 + 4 * (line - 1), static_cast<std::uint32_t>(out.size()));
            EncodeLine(out, image.pixels.data() + static_cast<std::size_t>(line) * image.width, image.width);
        }
        Put16(out, 0);  // the sprite's end word
    }
    return out;
}

// Bytes from a text of hex digits; blanks are ignored.
inline std::string FromHex(const std::string& hex) {
    std::string out, digits;
    for (char c : hex)
        if (c != ' ')
            digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    return out;
}

}  // namespace sprite_writer
