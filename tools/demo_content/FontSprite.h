/*
 * Builds the font file's bytes by turning each character code into a text pattern, the pattern
 * into an image, and the images into one sprite file. MakeFontSprite drives this: for each code it
 * calls DrawCharacter, which takes the dots from PatternOf and lets Draw ask for the colour of
 * each pixel. The file holds no character codes, so the order of the images alone tells which is
 * which.
 */
#pragma once
// The engine's font file, "Chars.s16": one image per character from the
// blank (32) to the tilde (126), a 3 x 5 dot pattern drawn at twice its
// size on an 8 x 12 cell. Lower-case letters share the capitals' patterns.
#include <string>
#include <vector>

#include "tools/demo_content/SpriteBytes.h"
// Hand-laid table: one row a line, kept as written.
// clang-format off

namespace demo_content {

// A character's image number is its code less this: 'A' (65) is image 33, and the tilde is image
// 94, the last of 95.
constexpr int kFirstCharacter = 32;
constexpr int kLastCharacter = 126;
constexpr int kDotScale = 2;
// Three dots by five at scale 2 take 6 x 10 pixels, which leaves two clear columns at the right
// and one clear row above and below.
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 12;
// Ink must not be 0, which is transparent: 24 becomes 3 in the five-bit channels and 6 in the
// six-bit one, giving 0x18C3.
constexpr std::uint16_t kInk = Rgb(24, 24, 24);

// Each pattern is five rows of three dots, 'X' inked.
inline const char* PatternOf(char c) {
    // Folding first lets the switch hold one case per letter: 'g' (103) becomes 103 - 97 + 65 =
    // 71, 'G'.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    switch (c) {
    // The five literals join into one string of 15 dots, so a row with a dot too few or too many
    // would shift the rows after it.
    case '0': return "XXX" "X.X" "X.X" "X.X" "XXX";
    case '1': return ".X." "XX." ".X." ".X." "XXX";
    case '2': return "XX." "..X" ".X." "X.." "XXX";
    case '3': return "XX." "..X" ".X." "..X" "XX.";
    case '4': return "X.X" "X.X" "XXX" "..X" "..X";
    case '5': return "XXX" "X.." "XX." "..X" "XX.";
    case '6': return ".XX" "X.." "XXX" "X.X" "XXX";
    case '7': return "XXX" "..X" ".X." ".X." ".X.";
    case '8': return "XXX" "X.X" "XXX" "X.X" "XXX";
    case '9': return "XXX" "X.X" "XXX" "..X" "XX.";
    case 'A': return ".X." "X.X" "XXX" "X.X" "X.X";
    case 'B': return "XX." "X.X" "XX." "X.X" "XX.";
    case 'C': return ".XX" "X.." "X.." "X.." ".XX";
    case 'D': return "XX." "X.X" "X.X" "X.X" "XX.";
    case 'E': return "XXX" "X.." "XX." "X.." "XXX";
    case 'F': return "XXX" "X.." "XX." "X.." "X..";
    case 'G': return ".XX" "X.." "X.X" "X.X" ".XX";
    case 'H': return "X.X" "X.X" "XXX" "X.X" "X.X";
    case 'I': return "XXX" ".X." ".X." ".X." "XXX";
    case 'J': return "..X" "..X" "..X" "X.X" ".X.";
    case 'K': return "X.X" "X.X" "XX." "X.X" "X.X";
    case 'L': return "X.." "X.." "X.." "X.." "XXX";
    case 'M': return "X.X" "XXX" "XXX" "X.X" "X.X";
    case 'N': return "XX." "X.X" "X.X" "X.X" "X.X";
    case 'O': return ".X." "X.X" "X.X" "X.X" ".X.";
    case 'P': return "XX." "X.X" "XX." "X.." "X..";
    case 'Q': return ".X." "X.X" "X.X" "XX." ".XX";
    case 'R': return "XX." "X.X" "XX." "X.X" "X.X";
    case 'S': return ".XX" "X.." ".X." "..X" "XX.";
    case 'T': return "XXX" ".X." ".X." ".X." ".X.";
    case 'U': return "X.X" "X.X" "X.X" "X.X" "XXX";
    case 'V': return "X.X" "X.X" "X.X" "X.X" ".X.";
    case 'W': return "X.X" "X.X" "XXX" "XXX" "X.X";
    case 'X': return "X.X" "X.X" ".X." "X.X" "X.X";
    case 'Y': return "X.X" "X.X" ".X." ".X." ".X.";
    case 'Z': return "XXX" "..X" ".X." "X.." "XXX";
    case '.': return "..." "..." "..." "..." ".X.";
    case ',': return "..." "..." "..." ".X." "X..";
    case ':': return "..." ".X." "..." ".X." "...";
    case ';': return "..." ".X." "..." ".X." "X..";
    case '!': return ".X." ".X." ".X." "..." ".X.";
    case '?': return "XX." "..X" ".X." "..." ".X.";
    case '\'': return ".X." ".X." "..." "..." "...";
    case '"': return "X.X" "X.X" "..." "..." "...";
    case '-': return "..." "..." "XXX" "..." "...";
    case '+': return "..." ".X." "XXX" ".X." "...";
    case '=': return "..." "XXX" "..." "XXX" "...";
    case '*': return "X.X" ".X." "X.X" "..." "...";
    case '/': return "..X" "..X" ".X." "X.." "X..";
    case '\\': return "X.." "X.." ".X." "..X" "..X";
    case '(': return ".X." "X.." "X.." "X.." ".X.";
    case ')': return ".X." "..X" "..X" "..X" ".X.";
    case '[': return "XX." "X.." "X.." "X.." "XX.";
    case ']': return ".XX" "..X" "..X" "..X" ".XX";
    case '<': return "..X" ".X." "X.." ".X." "..X";
    case '>': return "X.." ".X." "..X" ".X." "X..";
    case '_': return "..." "..." "..." "..." "XXX";
    case '#': return "X.X" "XXX" "X.X" "XXX" "X.X";
    case '%': return "X.X" "..X" ".X." "X.." "X.X";
    case '&': return ".X." "X.X" ".X." "X.X" ".XX";
    case '@': return "XXX" "X.X" "X.X" "X.." ".XX";
    case '$': return ".XX" "XX." ".X." ".XX" "XX.";
    case '^': return ".X." "X.X" "..." "..." "...";
    case '~': return "..." ".X." "X.X" "..." "...";
    case '|': return ".X." ".X." ".X." ".X." ".X.";
    case '{': return ".XX" ".X." "X.." ".X." ".XX";
    case '}': return "XX." ".X." "..X" ".X." "XX.";
    case '`': return "X.." ".X." "..." "..." "...";
    // Of the codes the font covers, only the blank comes here.
    default: return "..." "..." "..." "..." "...";
    }
}

inline Image DrawCharacter(char c) {
    const char* pattern = PatternOf(c);
    return Draw(kCellWidth, kCellHeight, [pattern](int x, int y) -> std::uint16_t {
        // Pixel (4, 5) of 'A' falls in column 2, row 2, so it reads dot 2 * 3 + 2 = 8, which is
        // inked.
        const int column = x / kDotScale, row = (y - 1) / kDotScale;
        // This must come before the lookup. Division rounds towards zero, so at y = 0 the row is 0
        // too and the top dots would be three pixels tall; x = 6 gives column 3, the next row's
        // dot, and y = 11 gives row 5, past the pattern.
        if (y < 1 || column >= 3 || row >= 5) return 0;
        return pattern[row * 3 + column] == 'X' ? kInk : 0;
    });
}

inline std::string MakeFontSprite() {
    std::vector<Image> images;
    for (int c = kFirstCharacter; c <= kLastCharacter; ++c) images.push_back(DrawCharacter(static_cast<char>(c)));
    return MakeS16(images);
}

}  // namespace demo_content
// clang-format on
