/*
 * Decoding works on the whole file held in one byte vector, which the helpers index directly, so
 * each range is checked before it is read. DecodeIcon checks the header, turns the directory into
 * a list of entries without the PNG ones, sorts it by preference and returns the first entry that
 * DecodeBitmap accepts. A damaged image therefore costs only itself, as the next entry is tried.
 * ReadIconFile just loads the bytes and hands them on.
 */
#include "platform/IconFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace platform {

namespace {

constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint16_t kIconType = 1;
// Larger images are refused rather than allocated.
constexpr int kMaxSide = 1024;

// Little-endian: the bytes 0x00 0x01 give 256. No bounds are checked here, so the caller must know
// that the bytes from at are there.
std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// Size and offset are kept as the file states them; nothing is known about them until DecodeBitmap
// holds them against the real length.
struct Entry {
    int side;  // the directory's width (0 stands for 256)
    std::size_t size, offset;
};

// The bitmap of one entry: a header whose height counts the colour rows
// and the mask rows, the palette, the colour rows and the 1-bit mask, each
// row padded to 4 bytes and stored bottom row first.
std::optional<IconImage> DecodeBitmap(const std::vector<std::uint8_t>& bytes, const Entry& entry) {
    // The offset is tested first, so the subtraction cannot wrap below zero. The minimum size
    // makes the fixed header reads below stay inside the buffer.
    if (entry.offset > bytes.size() || entry.size > bytes.size() - entry.offset || entry.size < kInfoHeaderSize)
        return std::nullopt;
    const std::size_t at = entry.offset;
    const std::size_t headerSize = U32(bytes, at);
    const auto width = static_cast<std::int32_t>(U32(bytes, at + 4));
    const auto doubledHeight = static_cast<std::int32_t>(U32(bytes, at + 8));
    const std::uint32_t bits = U16(bytes, at + 14);
    const std::uint32_t compression = U32(bytes, at + 16);
    std::uint32_t colours = U32(bytes, at + 32);
    if (headerSize < kInfoHeaderSize || headerSize > entry.size || compression != 0)
        return std::nullopt;
    if (width <= 0 || width > kMaxSide || doubledHeight <= 0 || doubledHeight / 2 > kMaxSide)
        return std::nullopt;
    const int height = doubledHeight / 2;
    // A stated height of 1 passes the test above but halves to 0.
    if (height == 0)
        return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return std::nullopt;
    // A count of 0, or one above what the bit depth can index, means a full palette: 16 colours at
    // 4 bits.
    if (bits <= 8 && (colours == 0 || colours > (1u << bits)))
        colours = 1u << bits;
    // Direct colours are read without a palette, so the colour rows start right after the header.
    if (bits > 8)
        colours = 0;
    const std::size_t paletteAt = at + headerSize;
    const std::size_t colourAt = paletteAt + colours * 4;
    // Rounds the row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
    // 4 units, 16 bytes.
    const std::size_t colourRow = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const std::size_t maskRow = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t maskAt = colourAt + colourRow * static_cast<std::size_t>(height);
    const std::size_t end = entry.offset + entry.size;
    if (colourAt > end || maskAt > end)
        return std::nullopt;
    // The test above keeps maskAt at or below end, so this difference cannot wrap. Only 32-bit
    // images may go without a mask, since they can carry their own alpha.
    const bool hasMask = maskRow * static_cast<std::size_t>(height) <= end - maskAt;
    if (bits == 32 ? false : !hasMask)
        return std::nullopt;

    IconImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Turns the rows over: with a height of 32, y = 0 reads stored row 31.
        const std::size_t row = colourAt + colourRow * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            if (bits == 32) {
                const std::size_t p = row + static_cast<std::size_t>(x) * 4;
                pixel =
                    bytes[p] | bytes[p + 1] << 8 | bytes[p + 2] << 16 | static_cast<std::uint32_t>(bytes[p + 3]) << 24;
                // One non-zero alpha byte anywhere makes the whole image use its own alpha and
                // leave the mask aside.
                anyAlpha = anyAlpha || bytes[p + 3] != 0;
            } else if (bits == 24) {
                const std::size_t p = row + static_cast<std::size_t>(x) * 3;
                pixel = 0xFF000000u | bytes[p] | bytes[p + 1] << 8 | bytes[p + 2] << 16;
            } else {
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 gives a shift of 4
                // and x = 1 a shift of 0, the low half of the same byte.
                const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
                const std::uint32_t index = (bytes[row + bit / 8] >> shift) & ((1u << bits) - 1);
                // An index past a short palette would read colour data as a colour, so the whole
                // image is refused.
                if (index >= colours)
                    return std::nullopt;
                // Palette entries take 4 bytes in blue, green, red order; the fourth is ignored
                // and the pixel made opaque.
                const std::size_t p = paletteAt + index * 4;
                pixel = 0xFF000000u | bytes[p] | bytes[p + 1] << 8 | bytes[p + 2] << 16;
            }
            image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                pixel;
        }
    }
    // Without alpha values the mask tells which pixels are transparent.
    if (!anyAlpha && hasMask) {
        for (int y = 0; y < height; ++y) {
            const std::size_t row = maskAt + maskRow * static_cast<std::size_t>(height - 1 - y);
            for (int x = 0; x < width; ++x) {
                const bool transparent = (bytes[row + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1;
                auto& pixel = image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                           static_cast<std::size_t>(x)];
                // A set mask bit clears colour and alpha alike; other pixels become opaque, which
                // a 32-bit image with all-zero alpha needs to be seen at all.
                pixel = transparent ? 0 : (pixel | 0xFF000000u);
            }
        }
    }
    return image;
}

bool IsPng(const std::vector<std::uint8_t>& bytes, const Entry& entry) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G'};
    // An entry that starts out of range counts as no PNG here; DecodeBitmap refuses it later.
    if (entry.offset > bytes.size() || bytes.size() - entry.offset < sizeof kSignature)
        return false;
    for (std::size_t i = 0; i < sizeof kSignature; ++i)
        if (bytes[entry.offset + i] != kSignature[i])
            return false;
    return true;
}

}  // namespace

std::optional<IconImage> DecodeIcon(const std::vector<std::uint8_t>& bytes, int wantedSize) {
    if (bytes.size() < kDirectorySize || U16(bytes, 0) != 0 || U16(bytes, 2) != kIconType)
        return std::nullopt;
    const std::size_t count = U16(bytes, 4);
    // Dividing the room left gives the number of whole entries that fit, so the loop below never
    // reads past the end.
    if (count > (bytes.size() - kDirectorySize) / kEntrySize)
        return std::nullopt;
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kDirectorySize + i * kEntrySize;
        const Entry entry{bytes[at] == 0 ? 256 : bytes[at], U32(bytes, at + 8), U32(bytes, at + 12)};
        if (!IsPng(bytes, entry))
            entries.push_back(entry);
    }
    // The wanted size first, then the larger ones before the smaller.
    std::stable_sort(entries.begin(), entries.end(), [wantedSize](const Entry& a, const Entry& b) {
        // With 32 wanted, sides 16, 48, 32 sort as 32, 48, 16. Entries of equal side keep their
        // file order, as the sort is stable.
        if ((a.side == wantedSize) != (b.side == wantedSize))
            return a.side == wantedSize;
        return a.side > b.side;
    });
    for (const Entry& entry : entries)
        if (auto image = DecodeBitmap(bytes, entry))
            return image;
    return std::nullopt;
}

std::optional<IconImage> ReadIconFile(const std::string& path, int wantedSize) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodeIcon(bytes, wantedSize);
}

}  // namespace platform
