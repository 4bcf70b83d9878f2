/*
 * Tells sprite files apart by extension, checks that their contents stay inside the bytes given,
 * and converts or decodes their pixels. CheckSpriteFile branches on the kind; for run-length files
 * it checks all the headers first and then each sprite's lines, stopping at the first defect,
 * which the verdict describes. RunLengthHeaderAt and DecodeRunLengthSprite test no bounds
 * themselves, so they may run only after the matching checks have passed. Nothing is kept between
 * calls: the functions work on the caller's buffer and arguments.
 */
#include "display/SpriteFileFormat.h"

#include "common/FileFunctions.h"
#include "common/LittleEndian.h"

SpriteFileKind SpriteFileKindOf(const std::string& path) {
    const std::size_t dot = FindExtensionDot(path);
    // A name ending in its dot has no letter to look at; the test also keeps path[dot + 1] inside
    // the string.
    if (dot == std::string::npos || dot + 1 >= path.size())
        return SpriteFileKind::Unknown;
    switch (path[dot + 1]) {
    case 's':
    case 'S': return SpriteFileKind::Plain;
    case 'c':
    case 'C': return SpriteFileKind::RunLength;
    case 'b':
    case 'B': return SpriteFileKind::Tiles;
    default: return SpriteFileKind::Unknown;
    }
}

std::uint16_t ConvertPixel(std::uint16_t p, int from, int to) {
    std::uint16_t q;
    if (from == kPixelFormat555 && to == kPixelFormat565) {
        // Red moves up one bit and green widens from five bits to six, its new lowest bit taken
        // from the top bit of blue: 0x0010 becomes 0x0030. ConvertPixels gives the same result,
        // and the two must stay in step.
        q = static_cast<std::uint16_t>((((p >> 10) & 0x1F) << 11) | (((p >> 4) & 0x3F) << 5) | (p & 0x1F));
        // Just 0x8000 gets here, since bit 15 is the one bit the conversion drops.
        if (q == 0 && p != 0)
            q = kDarkestGrey565;
    } else if (from == kPixelFormat565 && to == kPixelFormat555) {
        // Green loses its lowest bit, so 0xFFFF becomes 0x7FFF, and 0x0020, which has no other bit
        // set, would become 0 without the replacement below.
        q = static_cast<std::uint16_t>((((p >> 11) & 0x1F) << 10) | (((p >> 6) & 0x1F) << 5) | (p & 0x1F));
        if (q == 0 && p != 0)
            q = kDarkestGrey555;
    } else {
        q = p;
    }
    return q;
}

namespace {

// Applies convert to every pixel, in blocks of a fixed size that the
// compiler runs several pixels at a time.
template <class Convert>
void ConvertInBlocks(std::uint16_t* pixels, std::size_t count, Convert convert) {
    // 35 pixels make two full blocks and a tail of 3, which the last loop converts one by one; a
    // count below 16 goes straight to that loop.
    constexpr std::size_t kBlock = 16;
    std::size_t i = 0;
    for (; i + kBlock <= count; i += kBlock)
        for (std::size_t k = 0; k < kBlock; ++k)
            pixels[i + k] = convert(pixels[i + k]);
    for (; i < count; ++i)
        pixels[i] = convert(pixels[i]);
}

}  // namespace

// The same rules as ConvertPixel, without branches.
void ConvertPixels(std::uint16_t* pixels, std::size_t count, int from, int to) {
    if (from == kPixelFormat555 && to == kPixelFormat565) {
        ConvertInBlocks(pixels, count, [](std::uint16_t p) {
            const std::uint16_t q = static_cast<std::uint16_t>(((p & 0x7C00) << 1) | ((p << 1) & 0x07E0) | (p & 0x1F));
            // The & binds tighter than the ?:, so the grey is chosen when q is 0 and p is not.
            // OR-ing it in is enough, because q has no bits set in that case and the other case
            // adds 0.
            return static_cast<std::uint16_t>(q | ((q == 0) & (p != 0) ? kDarkestGrey565 : 0));
        });
    } else if (from == kPixelFormat565 && to == kPixelFormat555) {
        ConvertInBlocks(pixels, count, [](std::uint16_t p) {
            // One shift moves red and the upper five green bits into place together; the mask
            // removes the dropped green bit, which has slid into the blue field.
            const std::uint16_t q = static_cast<std::uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x1F));
            return static_cast<std::uint16_t>(q | ((q == 0) & (p != 0) ? kDarkestGrey555 : 0));
        });
    }
}

std::string OldRunLengthFormatText(const std::string& fullPath) {
    return fullPath + "\n\nThis file is using the old compressed file format.\nYou need Tobrin's sprite builder!";
}

// For width 10, the tags 0x0008 (4 transparent), 0x000D (6 coloured, 12 bytes of pixels) and 0
// measure 18 bytes. The shortest good line is its 2-byte end tag, so 0 is free to mean failure.
// Each turn uses up at least the tag, so runs of length 0 cannot loop for ever.
std::size_t MeasureRunLengthLine(const std::uint8_t* line, const std::uint8_t* end, std::uint32_t width) {
    const std::uint8_t* at = line;
    std::uint64_t covered = 0;
    for (;;) {
        if (end - at < 2)
            return 0;
        const std::uint16_t tag = GetU16(at);
        at += 2;
        if (tag == 0)
            return covered == width ? static_cast<std::size_t>(at - line) : 0;
        const std::uint32_t run = tag >> 1;
        covered += run;
        if (covered > width)
            return 0;
        if (tag & 1) {
            // Compares against the bytes left before at moves, so the pointer is never taken
            // beyond end.
            if (static_cast<std::uint64_t>(end - at) < std::uint64_t{run} * 2)
                return 0;
            at += std::size_t{run} * 2;
        }
    }
}

namespace {

SpriteFileVerdict Damaged(std::string reason) { return {SpriteFileCheck::Damaged, std::move(reason)}; }

std::string Sprite(std::size_t i) { return "sprite " + std::to_string(i); }

// Plain sprites or tiles: headers of 8 bytes from headerStart, pixels after
// them one sprite after another.
SpriteFileVerdict CheckPlainSprites(const std::uint8_t* data, std::size_t size, std::size_t headerStart,
                                    std::size_t count, bool tiles) {
    // Worked out in 64 bits, so that a large count cannot wrap round to a small value that passes
    // the test.
    const std::uint64_t headersEnd = headerStart + std::uint64_t{count} * kSpriteHeaderSize;
    if (headersEnd > size)
        return Damaged("the sprite headers run past the end of the file");
    std::uint64_t position = headersEnd;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* header = data + headerStart + i * kSpriteHeaderSize;
        const std::uint16_t width = GetU16(header + 4);
        const std::uint16_t height = GetU16(header + 6);
        if (tiles && (width != kTileSize || height != kTileSize))
            return Damaged("tile " + std::to_string(i) + " is " + std::to_string(width) + "x" + std::to_string(height) +
                           ", not 128x128");
        // Two 10x10 plain sprites have headers up to byte 22 and pixels up to 222 and 422. The
        // offset field in each header is not consulted, and bytes after the last pixel are
        // accepted.
        position += std::uint64_t{width} * height * 2;
        if (position > size)
            return Damaged("the pixel data of " + Sprite(i) + " runs past the end of the file");
    }
    return {};
}

SpriteFileVerdict CheckRunLengthSprites(const std::uint8_t* data, std::size_t size) {
    // This has to pass first: the loop below reads the count, heights and line tables without
    // testing that they lie in the file.
    SpriteFileVerdict verdict = CheckRunLengthHeaders(data, size);
    if (!verdict.IsUsable())
        return verdict;
    const std::size_t count = GetU16(data + 4);
    std::size_t header = kPlainHeaderSize;
    for (std::size_t i = 0; i < count && verdict.IsUsable(); ++i) {
        verdict = CheckRunLengthSprite(data, size, header, i);
        header += RunLengthHeaderSize(GetU16(data + header + 6));
    }
    return verdict;
}

}  // namespace

// A caller can read that many bytes and ask again until the result no longer exceeds available.
// With two sprites of heights 3 and 1, the answers from 6 bytes on are 14, 22, 30 and then 30, the
// true end.
std::size_t RunLengthHeadersEnd(const std::uint8_t* data, std::size_t available) {
    if (available < kPlainHeaderSize)
        return kPlainHeaderSize;
    const std::size_t count = GetU16(data + 4);
    std::size_t header = kPlainHeaderSize;
    for (std::size_t i = 0; i < count; ++i) {
        // header is at most available at the top of each turn, so the unsigned subtraction cannot
        // wrap.
        if (available - header < kSpriteHeaderSize)
            return header + kSpriteHeaderSize;
        header += RunLengthHeaderSize(GetU16(data + header + 6));
        if (header > available)
            return header;
    }
    return header;
}

SpriteFileVerdict CheckRunLengthHeaders(const std::uint8_t* data, std::size_t size, std::uint64_t mostFilePixels) {
    if (size < kPlainHeaderSize)
        return Damaged("the file is shorter than its header");
    const std::size_t count = GetU16(data + 4);
    std::size_t header = kPlainHeaderSize;
    std::uint64_t filePixels = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (size - header < kSpriteHeaderSize)
            return Damaged("the header of " + Sprite(i) + " runs past the end of the file");
        const std::uint32_t width = GetU16(data + header + 4);
        const std::uint16_t height = GetU16(data + header + 6);
        const std::size_t headerSize = RunLengthHeaderSize(height);
        // The line table's length depends on the height, so the fixed 8 bytes are tested first,
        // then the whole header.
        if (size - header < headerSize)
            return Damaged("the header of " + Sprite(i) + " runs past the end of the file");
        // A sprite of 4096x4096 just passes, and one more row is refused. The product is taken in
        // 64 bits because two 16-bit sizes can overflow an int.
        if (std::uint64_t{width} * height > kMaxRunLengthSpritePixels)
            return Damaged(Sprite(i) + " is larger than " + std::to_string(kMaxRunLengthSpritePixels) + " pixels");
        filePixels += std::uint64_t{width} * height;
        if (filePixels > mostFilePixels)
            return Damaged("the sprites up to " + Sprite(i) + " hold more than " + std::to_string(mostFilePixels) +
                           " pixels");
        header += headerSize;
    }
    return {};
}

SpriteFileVerdict CheckRunLengthSprite(const std::uint8_t* data, std::size_t size, std::size_t header,
                                       std::size_t index) {
    const std::uint8_t* end = data + size;
    const std::uint32_t width = GetU16(data + header + 4);
    const std::uint16_t height = GetU16(data + header + 6);
    std::size_t lineEnd = 0;
    // A sprite of height 0 still gets one turn, in which its first offset is checked and then
    // serves as the place of the end word.
    for (std::uint32_t line = 0; line < height || (height == 0 && line == 0); ++line) {
        const std::uint32_t offset = line == 0
                                         ? GetU32(data + header)
                                         : GetU32(data + header + kSpriteHeaderSize + (line - 1) * kLineOffsetSize);
        if (offset >= size || (offset & 1))
            return Damaged("a line offset of " + Sprite(index) + " lies outside the file");
        if (height == 0) {
            lineEnd = offset;
            break;
        }
        const std::size_t length = MeasureRunLengthLine(data + offset, end, width);
        if (length == 0)
            return Damaged("line " + std::to_string(line) + " of " + Sprite(index) +
                           " has no end tag inside the file or runs that do not cover the sprite's width");
        lineEnd = offset + length;
    }
    // lineEnd is at most size here, so this cannot wrap. The two bytes must exist, but their value
    // is not examined.
    if (size - lineEnd < 2)
        return Damaged("the end word of " + Sprite(index) + " lies outside the file");
    return {};
}

// Headers vary in length with the height, so the earlier ones must be walked: after sprites of
// heights 1 and 3, sprite 2 starts at 6 + 8 + 16 = 30.
std::size_t RunLengthHeaderAt(const std::uint8_t* data, std::size_t index) {
    std::size_t header = kPlainHeaderSize;
    for (std::size_t i = 0; i < index; ++i)
        header += RunLengthHeaderSize(GetU16(data + header + 6));
    return header;
}

std::vector<std::uint16_t> DecodeRunLengthSprite(const std::uint8_t* data, std::size_t headerAt) {
    const std::size_t width = GetU16(data + headerAt + 4);
    const std::size_t height = GetU16(data + headerAt + 6);
    // Filled with 0 beforehand, so a transparent run needs no writing, just a step of out.
    std::vector<std::uint16_t> pixels(width * height, 0);
    for (std::size_t line = 0; line < height; ++line) {
        const std::uint32_t offset = line == 0
                                         ? GetU32(data + headerAt)
                                         : GetU32(data + headerAt + kSpriteHeaderSize + (line - 1) * kLineOffsetSize);
        const std::uint8_t* at = data + offset;
        std::uint16_t* out = pixels.data() + line * width;
        // The runs cover the width exactly (checked).
        for (std::uint16_t tag = GetU16(at); tag != 0; tag = GetU16(at)) {
            at += 2;
            const std::size_t run = tag >> 1;
            if (tag & 1)
                for (std::size_t k = 0; k < run; ++k, at += 2)
                    out[k] = GetU16(at);
            out += run;
        }
    }
    return pixels;
}

SpriteFileVerdict CheckSpriteFile(SpriteFileKind kind, const std::uint8_t* data, std::size_t size) {
    switch (kind) {
    case SpriteFileKind::Plain: {
        if (size < kPlainHeaderSize)
            return Damaged("the file is shorter than its header");
        if (GetU32(data) & kSpriteFlagRunLength)
            return {SpriteFileCheck::PlainFlaggedRunLength, "the file is flagged run-length"};
        return CheckPlainSprites(data, size, kPlainHeaderSize, GetU16(data + 4), false);
    }
    case SpriteFileKind::RunLength: {
        // Four bytes are enough to read the flags, so even a very short file can be reported as
        // the old layout; CheckRunLengthHeaders tests for the full header later.
        if (size < 4)
            return Damaged("the file is shorter than its header");
        if (!(GetU32(data) & kSpriteFlagRunLength))
            return {SpriteFileCheck::OldRunLengthFormat, "the file uses the old run-length layout"};
        return CheckRunLengthSprites(data, size);
    }
    case SpriteFileKind::Tiles: {
        if (size < kTileFileHeaderSize)
            return Damaged("the file is shorter than its header");
        const std::uint32_t columns = GetU16(data + 4);
        const std::uint32_t rows = GetU16(data + 6);
        const std::uint32_t count = GetU16(data + 8);
        if (columns == 0 || rows == 0)
            return Damaged("the background has no column or no row of tiles");
        // The largest product, 65535 x 65535, still fits in 32 bits. As count is a 16-bit field, a
        // 300x300 background (90,000 tiles) cannot match and is refused.
        if (count != columns * rows)
            return Damaged("the tile count is not columns times rows");
        return CheckPlainSprites(data, size, kTileFileHeaderSize, count, true);
    }
    case SpriteFileKind::Unknown: break;
    }
    return Damaged("the file is not a sprite file");
}
