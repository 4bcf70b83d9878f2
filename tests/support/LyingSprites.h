#pragma once
// Small run-length sprite files that promise far more pixels than they
// hold: every line of every sprite is the same few words, so a file of a
// few kilobytes claims sprites of millions of pixels.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/SpriteWriter.h"

namespace sprite_writer {

// The largest run one tag holds.
inline constexpr int kLongestRun = 32767;

// One line of width transparent pixels in as few runs as the tags allow,
// then the end tag.
inline std::string TransparentLine(int width) {
    std::string line;
    for (int left = width; left > 0; left -= kLongestRun)
        Put16(line, static_cast<std::uint16_t>(std::min(left, kLongestRun) << 1));
    Put16(line, 0);
    return line;
}

// count sprites of width x height whose lines are each line, laid one
// after another as writers lay them; line is the end tag alone unless
// given (a line that covers none of the width).
inline std::string RepeatedLineC16(int count, int width, int height, const std::string& line = std::string("\0\0", 2)) {
    std::string out;
    Put32(out, 1 | 2);
    Put16(out, static_cast<std::uint16_t>(count));
    std::vector<std::size_t> headerAt;
    for (int i = 0; i < count; ++i) {
        headerAt.push_back(out.size());
        Put32(out, 0);
        Put16(out, static_cast<std::uint16_t>(width));
        Put16(out, static_cast<std::uint16_t>(height));
        for (int l = 1; l < height; ++l)
            Put32(out, 0);
    }
    for (int i = 0; i < count; ++i) {
        for (int l = 0; l < height; ++l) {
            Set32(out, l == 0 ? headerAt[i] : headerAt[i] + 8 + 4 * (l - 1), static_cast<std::uint32_t>(out.size()));
            out += line;
        }
        Put16(out, 0);  // the sprite's end word
    }
    return out;
}

// The file of 40 sprites of 65,535 x 256 whose every line is only the end
// tag: 61,686 bytes that would decode to 1.25 GiB.
inline std::string FortyHugeEmptySprites() { return RepeatedLineC16(40, 65535, 256); }

}  // namespace sprite_writer
