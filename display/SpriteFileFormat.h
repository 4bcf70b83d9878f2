#pragma once
// The three sprite file layouts (.s16 plain sprites, .c16 run-length
// sprites, .blk background tiles): their constants, the pixel format
// conversion and the check that a file's counts, sizes and offsets fit the
// bytes it has. Every reader checks a file here before it walks it, so that
// a damaged file is refused rather than read past its end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Bits of the flags word that starts every sprite file.
inline constexpr std::uint32_t kSpriteFlag565 = 1;
inline constexpr std::uint32_t kSpriteFlagRunLength = 2;

// Pixel formats of the display engine.
inline constexpr int kPixelFormat555 = 1;
inline constexpr int kPixelFormat565 = 2;

// The darkest visible grey, which stands for a visible pixel that would
// otherwise convert to the transparent 0.
inline constexpr std::uint16_t kDarkestGrey565 = 0x0821;
inline constexpr std::uint16_t kDarkestGrey555 = 0x0421;

inline constexpr int kTileSize = 128;
inline constexpr std::size_t kPlainHeaderSize = 6;      // flags, count
inline constexpr std::size_t kTileFileHeaderSize = 10;  // flags, width, height, count
inline constexpr std::size_t kSpriteHeaderSize = 8;     // offset, width, height
inline constexpr std::size_t kLineOffsetSize = 4;
// The largest run-length sprite read, in pixels, and the most pixels all the
// sprites of one run-length file may hold together (128 MiB once decoded,
// many times the largest animation a game ships). Run-length lines may
// share their data and a run of 32,767 pixels takes one word, so a small
// file could otherwise ask for gigabytes when its sprites are decoded.
// Plain sprites and tiles hold every pixel in the file, which bounds them.
inline constexpr std::uint64_t kMaxRunLengthSpritePixels = 4096 * 4096;
inline constexpr std::uint64_t kMaxRunLengthFilePixels = std::uint64_t{64} << 20;
inline constexpr std::uint64_t kNoRunLengthFileLimit = ~std::uint64_t{0};

enum class SpriteFileKind { Unknown, Plain, RunLength, Tiles };

// The kind named by the first letter of the extension of path's file name
// ('s', 'c', 'b' in either case); Unknown when the file name has no "." or
// for any other letter.
SpriteFileKind SpriteFileKindOf(const std::string& path);

// The pixel format a flags word says (1 = 555, 2 = 565).
inline int PixelFormatOfFlags(std::uint32_t flags) {
    return (flags & kSpriteFlag565) ? kPixelFormat565 : kPixelFormat555;
}

// One pixel from format from to format to (1 = 555, 2 = 565); any other
// pair leaves it as it is. A visible pixel never becomes 0.
std::uint16_t ConvertPixel(std::uint16_t pixel, int from, int to);
void ConvertPixels(std::uint16_t* pixels, std::size_t count, int from, int to);

// Size of a run-length sprite's header for a sprite of that height.
inline std::size_t RunLengthHeaderSize(std::uint16_t height) {
    return kSpriteHeaderSize + (height > 1 ? kLineOffsetSize * (height - 1u) : 0u);
}

// The outcome of checking a file: OldRunLengthFormat is a run-length file
// without the run-length flag; PlainFlaggedRunLength a plain file with it.
enum class SpriteFileCheck { Usable, Damaged, OldRunLengthFormat, PlainFlaggedRunLength };

struct SpriteFileVerdict {
    SpriteFileCheck result = SpriteFileCheck::Usable;
    std::string reason;  // what is wrong, for Damaged
    bool IsUsable() const { return result == SpriteFileCheck::Usable; }
};

// Checks a whole file image of the kind: headers inside the file; plain
// sprite and tile pixels following the headers one sprite after another
// inside the file; tiles 128x128 with at least one column and one row and
// as many tiles as columns times rows; run-length lines at even offsets
// inside the file, each ending with its end tag inside the file after runs
// that cover the sprite's width exactly, the end word after the last line,
// no run-length sprite larger than kMaxRunLengthSpritePixels and no
// run-length file larger than kMaxRunLengthFilePixels.
SpriteFileVerdict CheckSpriteFile(SpriteFileKind kind, const std::uint8_t* data, std::size_t size);

// The two halves of the run-length check, for readers that check each
// sprite on its first use: the file header and every sprite header with its
// line offset table inside the file, no sprite larger than
// kMaxRunLengthSpritePixels and all of them together no larger than
// mostFilePixels; then one sprite's lines and end word, its
// header (checked by the first half) at headerAt, index naming it in the
// reason.
// How many bytes from the start of a run-length file its file and sprite
// headers take, as far as the first available bytes show: a number larger
// than available when the headers go on past them.
std::size_t RunLengthHeadersEnd(const std::uint8_t* data, std::size_t available);
SpriteFileVerdict CheckRunLengthHeaders(const std::uint8_t* data, std::size_t size,
                                        std::uint64_t mostFilePixels = kMaxRunLengthFilePixels);
SpriteFileVerdict CheckRunLengthSprite(const std::uint8_t* data, std::size_t size, std::size_t headerAt,
                                       std::size_t index);

// Where the header of sprite index lies in a run-length file whose headers
// have been checked (CheckRunLengthHeaders) and hold that sprite.
std::size_t RunLengthHeaderAt(const std::uint8_t* data, std::size_t index);
// The pixels of a run-length sprite whose lines have been checked
// (CheckRunLengthSprite), its header at headerAt: width x height words row
// by row, 0 where a run is transparent.
std::vector<std::uint16_t> DecodeRunLengthSprite(const std::uint8_t* data, std::size_t headerAt);

// Walks one run-length line from its first tag: the number of bytes up to
// and including its end tag, or 0 when the line runs past end or its runs
// do not cover width exactly. The line starts at an even offset from data.
std::size_t MeasureRunLengthLine(const std::uint8_t* line, const std::uint8_t* end, std::uint32_t width);

// The message box text for a run-length file in the old layout.
std::string OldRunLengthFormatText(const std::string& fullPath);
inline constexpr const char* kOldRunLengthFormatCaption = "CompressedGallery::InitBitmaps";
