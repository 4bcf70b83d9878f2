#pragma once
// The sprites of the compound-agent tests and benchmarks, generated: "panel"
// (three 40 x 30 images), "panel50" (100 x 50), "cart" (60 x 40), "font"
// (glyphs for codes 32 to 126, 10 pixels tall), "Cursor" (twelve 3 x 10
// images for the text-entry cursor) and "box10" (one 10 x 10 image).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SpriteWriter.h"

namespace compound_sprites {

constexpr int kFontHeight = 10;
constexpr int kFirstGlyph = 32;
constexpr int kLastGlyph = 126;
constexpr int kSpaceWidth = 4;
constexpr int kGlyphWidth = 6;
constexpr int kCursorPoses = 12;

// A framed image: opaque border and body of different colours.
inline sprite_writer::Image Panel(int width, int height, std::uint16_t body) {
    sprite_writer::Image image = sprite_writer::Filled(width, height, body);
    for (int x = 0; x < width; ++x) {
        image.pixels[static_cast<std::size_t>(x)] = 0xFFFF;
        image.pixels[static_cast<std::size_t>((height - 1) * width + x)] = 0xFFFF;
    }
    return image;
}

// Each glyph a block with a transparent right column; the space is blank.
inline std::vector<sprite_writer::Image> FontGlyphs() {
    std::vector<sprite_writer::Image> glyphs;
    for (int code = kFirstGlyph; code <= kLastGlyph; ++code) {
        if (code == ' ') {
            glyphs.push_back(sprite_writer::Filled(kSpaceWidth, kFontHeight, 0));
            continue;
        }
        sprite_writer::Image glyph =
            sprite_writer::Filled(kGlyphWidth, kFontHeight, static_cast<std::uint16_t>(0x0400 + code));
        for (int y = 0; y < kFontHeight; ++y)
            glyph.pixels[static_cast<std::size_t>(y * kGlyphWidth + kGlyphWidth - 1)] = 0;
        glyphs.push_back(glyph);
    }
    return glyphs;
}

// The files by name (without ".s16").
inline std::vector<std::pair<std::string, std::string>> Files() {
    std::vector<sprite_writer::Image> cursor;
    for (int pose = 0; pose < kCursorPoses; ++pose)
        cursor.push_back(sprite_writer::Filled(3, kFontHeight, static_cast<std::uint16_t>(0x7C00 + pose)));
    return {
        {"panel", sprite_writer::MakeS16(1, {Panel(40, 30, 0x1111), Panel(40, 30, 0x2222), Panel(40, 30, 0x3333)})},
        {"panel50", sprite_writer::MakeS16(1, {Panel(100, 50, 0x0842)})},
        {"cart", sprite_writer::MakeS16(1, {Panel(60, 40, 0x4444)})},
        {"font", sprite_writer::MakeS16(1, FontGlyphs())},
        {"Cursor", sprite_writer::MakeS16(1, cursor)},
        {"box10", sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 0x5555)})},
    };
}

inline void WriteAll(const std::filesystem::path& images) {
    std::filesystem::create_directories(images);
    for (const auto& [name, bytes] : Files())
        std::ofstream(images / (name + ".s16"), std::ios::binary) << bytes;
}

}  // namespace compound_sprites
