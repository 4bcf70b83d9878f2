// Icon files made here: the image of the wanted size is chosen, bitmaps of
// each depth decode with their mask or alpha, and damaged files give no icon.
#include "platform/IconFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "fuzz/IconFuzzHarness.h"
#include "support/KeptFuzzInputs.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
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
    Put32(b, static_cast<std::uint32_t>(side * 2));
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(bits));
    for (int i = 0; i < 6; ++i) Put32(b, i == 4 ? static_cast<std::uint32_t>(palette.size()) : 0);
    for (std::uint32_t c : palette) Put32(b, c);
    const std::size_t colourRow = ((static_cast<std::size_t>(side) * bits + 31) / 32) * 4;
    for (int y = side - 1; y >= 0; --y) {
        Bytes row(colourRow, 0);
        for (int x = 0; x < side; ++x) {
            const std::uint32_t c = colour(x, y);
            if (bits >= 24)
                for (int k = 0; k < bits / 8; ++k) row[static_cast<std::size_t>(x * bits / 8 + k)] = static_cast<std::uint8_t>(c >> (8 * k));
            else
                row[static_cast<std::size_t>(x * bits / 8)] |= static_cast<std::uint8_t>(c << (8 - bits - (x * bits) % 8));
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    const std::size_t maskRow = ((static_cast<std::size_t>(side) + 31) / 32) * 4;
    for (int y = side - 1; y >= 0; --y) {
        Bytes row(maskRow, 0);
        for (int x = 0; x < side; ++x)
            if (mask(x, y)) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

Bytes Icon(const std::vector<std::pair<int, Bytes>>& images) {
    Bytes b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(images.size()));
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
    for (const auto& image : images) b.insert(b.end(), image.second.begin(), image.second.end());
    return b;
}

const auto kNoMask = [](int, int) { return false; };

// The fuzz target's seeds by name: every depth, a mask, alpha, two sizes.
std::vector<std::pair<std::string, Bytes>> IconSeeds() {
    const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    const auto index = [](int x, int y) { return static_cast<std::uint32_t>(x + y) % 4; };
    const auto rgb = [](int x, int y) { return static_cast<std::uint32_t>(x * 40) << 16 | static_cast<std::uint32_t>(y * 40); };
    const auto diagonal = [](int x, int y) { return x == y; };
    return {
        {"seed-1-bit", Icon({{4, Bitmap(4, 1, {0x000000, 0xFFFFFF}, [](int x, int) { return x % 2u; }, diagonal)}})},
        {"seed-4-and-8-bit", Icon({{3, Bitmap(3, 4, palette, index, diagonal)}, {5, Bitmap(5, 8, palette, index, kNoMask)}})},
        {"seed-24-bit", Icon({{6, Bitmap(6, 24, {}, rgb, diagonal)}})},
        {"seed-32-bit-alpha-two-sizes",
         Icon({{16, Bitmap(16, 32, {}, [](int x, int) { return 0x80000000u | static_cast<std::uint32_t>(x); }, kNoMask)},
               {32, Bitmap(32, 32, {}, rgb, diagonal)}})},
    };
}

}  // namespace

TEST(IconFile, DecodesEachDepthWithItsMask) {
    // Pixel (x, y) of a 2 x 2 image, top row first: red, green / blue, masked.
    const auto masked = [](int x, int y) { return x == 1 && y == 1; };
    const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    const auto index = [](int x, int y) { return static_cast<std::uint32_t>(1 + x + 2 * y) % 4; };
    const auto rgb = [](int x, int y) {
        const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
        return colours[x + 2 * y];
    };
    const std::vector<std::uint32_t> expected = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0};
    struct Case {
        int bits;
        Bytes bitmap;
    };
    const Case cases[] = {
        {4, Bitmap(2, 4, palette, index, masked)},
        {8, Bitmap(2, 8, palette, index, masked)},
        {24, Bitmap(2, 24, {}, rgb, masked)},
        // Without alpha values a 32-bit image takes its mask too.
        {32, Bitmap(2, 32, {}, rgb, masked)},
    };
    for (const Case& c : cases) {
        auto icon = platform::DecodeIcon(Icon({{2, c.bitmap}}), 32);
        ASSERT_TRUE(icon) << c.bits;
        EXPECT_EQ(icon->width, 2);
        EXPECT_EQ(icon->height, 2);
        EXPECT_EQ(icon->pixels, expected) << c.bits;
    }
    // With alpha values the mask is not used.
    auto alpha = platform::DecodeIcon(
        Icon({{1, Bitmap(1, 32, {}, [](int, int) { return 0x80123456u; }, [](int, int) { return true; })}}), 32);
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->pixels, std::vector<std::uint32_t>{0x80123456u});
}

TEST(IconFile, TakesTheWantedSizeElseTheLargest) {
    const auto colour = [](std::uint32_t c) { return [c](int, int) { return c; }; };
    const Bytes icon = Icon({{4, Bitmap(4, 24, {}, colour(0x000004), kNoMask)},
                             {32, Bitmap(32, 24, {}, colour(0x000020), kNoMask)},
                             {16, Bitmap(16, 24, {}, colour(0x000010), kNoMask)}});
    struct Case {
        int wanted, side;
    };
    for (const Case& c : {Case{32, 32}, Case{16, 16}, Case{48, 32}}) {
        auto image = platform::DecodeIcon(icon, c.wanted);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.side) << c.wanted;
        EXPECT_EQ(image->pixels.front(), 0xFF000000u | static_cast<std::uint32_t>(c.side)) << c.wanted;
    }
}

TEST(IconFile, DamagedFilesGiveNoIcon) {
    const Bytes good = Icon({{2, Bitmap(2, 24, {}, [](int, int) { return 0u; }, kNoMask)}});
    ASSERT_TRUE(platform::DecodeIcon(good, 32));
    std::vector<Bytes> damaged;
    for (std::size_t size : {0ul, 5ul, 21ul, 40ul, good.size() - 1})
        damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    Bytes hugeCount = good;
    hugeCount[4] = 0xFF;
    damaged.push_back(hugeCount);
    Bytes farOffset = good;
    farOffset[18] = 0xFF;
    farOffset[21] = 0x7F;
    damaged.push_back(farOffset);
    Bytes wideImage = good;
    wideImage[22 + 5] = 0x7F;  // width 0x7F00.. in the bitmap header
    damaged.push_back(wideImage);
    Bytes cursor = good;
    cursor[2] = 2;
    damaged.push_back(cursor);
    Bytes png = good;
    png[22] = 0x89, png[23] = 'P', png[24] = 'N', png[25] = 'G';
    damaged.push_back(png);
    for (std::size_t i = 0; i < damaged.size(); ++i)
        EXPECT_FALSE(platform::DecodeIcon(damaged[i], 32)) << "case " << i;
    EXPECT_FALSE(platform::ReadIconFile(OMB_FIXTURES_DIR "/no-such.ico", 32));
}

TEST(IconFile, KeptFuzzInputs) {
    std::map<std::string, std::string> expected;
    for (const auto& seed : IconSeeds()) expected[seed.first] = "";
    ExpectKeptFuzzInputs("icon_file", expected, icon_fuzz::ReadInput);
}

// Writes the fuzz target's seeds when asked (not a check).
TEST(IconFile, DISABLED_WriteSeeds) {
    for (const auto& [name, bytes] : IconSeeds())
        std::ofstream(OMB_FIXTURES_DIR "/fuzz/icon_file/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
