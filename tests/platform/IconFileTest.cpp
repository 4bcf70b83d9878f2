// Icon files made here: the image of the wanted size is chosen, bitmaps of
// each depth decode with their mask or alpha, and damaged files give no icon.
#include "platform/IconFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fuzz/IconFuzzHarness.h"
#include "platform/IconFileBytes.h"
#include "support/KeptFuzzInputs.h"

using namespace icon_file_bytes;

TEST(IconFile, DecodesEachDepthWithItsMask) {
    // Pixel (x, y) of a 2 x 2 image, top row first: red, green / blue, masked.
    const auto masked = [](int x, int y) { return x == 1 && y == 1; };
    const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // Gives indices 1, 2, 3 and, for the masked pixel, 4 % 4 = 0, so the palette images show the
    // same colours as rgb does.
    const auto index = [](int x, int y) { return static_cast<std::uint32_t>(1 + x + 2 * y) % 4; };
    const auto rgb = [](int x, int y) {
        const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
        return colours[x + 2 * y];
    };
    // Top row first, although the file stores the bottom row first. Unmasked pixels come out with
    // alpha 0xFF, and the masked one is zero throughout.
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
        // Size 32 is asked for but only 2 is there, so the one image is taken as the largest.
        auto icon = platform::DecodeIcon(Icon({{2, c.bitmap}}), 32);
        ASSERT_TRUE(icon) << c.bits;
        EXPECT_EQ(icon->width, 2);
        EXPECT_EQ(icon->height, 2);
        EXPECT_EQ(icon->pixels, expected) << c.bits;
    }
    // With alpha values the mask is not used.
    auto alpha = platform::DecodeIcon(
        Icon({{1, Bitmap(
                      1, 32, {}, [](int, int) { return 0x80123456u; }, [](int, int) { return true; })}}),
        32);
    // The mask marks the single pixel transparent, yet its colour must come back unchanged, alpha
    // 0x80 included.
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->pixels, std::vector<std::uint32_t>{0x80123456u});
}

TEST(IconFile, TakesTheWantedSizeElseTheLargest) {
    // Each image is filled with its own side as the colour (0x20 is 32), so the first pixel tells
    // whether the data decoded belongs to the entry chosen. The largest image stands in the
    // middle, so neither taking the first nor the last would pass.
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
    const Bytes good = Icon({{2, Bitmap(
                                     2, 24, {}, [](int, int) { return 0u; }, kNoMask)}});
    ASSERT_TRUE(platform::DecodeIcon(good, 32));
    std::vector<Bytes> damaged;
    // Cuts inside the 6-byte header, one byte short of the end of the first entry at 22, inside
    // the bitmap header that starts there, and one byte short of the whole file.
    for (std::size_t size : {0ul, 5ul, 21ul, 40ul, good.size() - 1})
        damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    Bytes hugeCount = good;
    // Low byte of the image count: 255 entries would need 6 + 16 * 255 = 4086 bytes, far more than
    // the file has.
    hugeCount[4] = 0xFF;
    damaged.push_back(hugeCount);
    Bytes farOffset = good;
    // Bytes 18 to 21 hold the image's offset, lowest first; it goes from 22 to 0x7F0000FF, far
    // past the end.
    farOffset[18] = 0xFF;
    farOffset[21] = 0x7F;
    damaged.push_back(farOffset);
    Bytes wideImage = good;
    wideImage[22 + 5] = 0x7F;  // width 0x7F00.. in the bitmap header
    damaged.push_back(wideImage);
    Bytes cursor = good;
    // The type field: 1 is an icon, 2 a cursor, which is refused though the rest is intact.
    cursor[2] = 2;
    damaged.push_back(cursor);
    Bytes png = good;
    // Puts the start of a PNG signature where the bitmap header's size was; such images are not
    // decoded.
    png[22] = 0x89, png[23] = 'P', png[24] = 'N', png[25] = 'G';
    damaged.push_back(png);
    for (std::size_t i = 0; i < damaged.size(); ++i)
        EXPECT_FALSE(platform::DecodeIcon(damaged[i], 32)) << "case " << i;
    EXPECT_FALSE(platform::ReadIconFile(OMB_FIXTURES_DIR "/no-such.ico", 32));
}

TEST(IconFile, KeptFuzzInputs) {
    // The names come from IconSeeds itself, so a seed added there is expected here as well.
    std::map<std::string, std::string> expected;
    for (const auto& seed : IconSeeds())
        expected[seed.first] = "";
    ExpectKeptFuzzInputs("icon_file", expected, icon_fuzz::ReadInput);
}
