// Bitmaps: transparency, the opaque clipped copy and the tile copy into a
// drawing target, run-length line tables, moving a run-length sprite, the
// archive form and reading sprites from a file stream.
#include <gtest/gtest.h>

#include <sstream>

#include "SpriteTestSupport.h"
#include "common/File.h"
#include "common/OmbrelianArchive.h"
#include "display/CompressedGallery.h"
#include "display/DrawingTarget.h"
#include "support/ArchiveBytes.h"

namespace sw = sprite_writer;

namespace {

class BitmapTest : public SpriteTest {};

// A bitmap whose pixel at (x, y) is y * 100 + x + 1.
struct Numbered : Bitmap {
    Numbered(int width, int height) {
        CreateOwnedPixels(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                GetPixels()[y * width + x] = static_cast<std::uint16_t>(y * 100 + x + 1);
    }
};

struct Target {
    Target(int width, int height) : pixels(static_cast<std::size_t>(width) * height, 0xEEEE) {
        state.pixels = pixels.data();
        state.pitch = width;
        state.tileRowStep = width * 2 - 256;
        state.clip = IntRect(0, 0, width, height);
    }
    std::uint16_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * state.pitch + x]; }
    std::vector<std::uint16_t> pixels;
    DrawingTarget state;
};

}  // namespace

TEST(Bitmap, PixelsOutsideOrZeroAreTransparent) {
    Numbered bitmap(4, 3);
    bitmap.GetPixels()[5] = 0;  // (1, 1)
    EXPECT_TRUE(bitmap.IsPixelTransparent(4, 0));
    EXPECT_TRUE(bitmap.IsPixelTransparent(-1, 0));
    EXPECT_TRUE(bitmap.IsPixelTransparent(0, 3));
    EXPECT_TRUE(bitmap.IsPixelTransparent(1, 1));
    EXPECT_FALSE(bitmap.IsPixelTransparent(3, 2));
}

TEST(Bitmap, DrawCopiesOpaquelyAndClipsToTheTarget) {
    Numbered bitmap(20, 4);
    bitmap.GetPixels()[11] = 0;  // a 0 is copied like any other pixel
    Target target(30, 3);
    bitmap.SetPosition(IntPoint(-10, -1));
    bitmap.Draw(target.state);
    EXPECT_EQ(target.At(0, 0), 111);  // source (10, 1)
    EXPECT_EQ(target.At(9, 0), 120);
    EXPECT_EQ(target.At(10, 0), 0xEEEE);
    EXPECT_EQ(target.At(0, 2), 311);
    EXPECT_EQ(target.pixels.size(), 90u);

    Target zero(30, 3);
    bitmap.SetPosition(IntPoint(-10, 0));
    bitmap.Draw(zero.state);
    EXPECT_EQ(zero.At(1, 0), 0);

    for (IntPoint outside : {IntPoint(30, 0), IntPoint(-20, 0), IntPoint(0, 3), IntPoint(0, -4)}) {
        Target untouched(30, 3);
        bitmap.SetPosition(outside);
        bitmap.Draw(untouched.state);
        EXPECT_EQ(untouched.pixels, std::vector<std::uint16_t>(90, 0xEEEE)) << outside.x << "," << outside.y;
    }
    Target right(30, 3);
    bitmap.SetPosition(IntPoint(25, 2));
    bitmap.Draw(right.state);
    EXPECT_EQ(right.At(29, 2), 5);
    EXPECT_EQ(right.At(24, 2), 0xEEEE);
}

TEST(Bitmap, DrawTileCopies128RowsStepByTheTileRowStep) {
    Numbered tile(128, 128);
    Target target(300, 130);
    tile.SetPosition(IntPoint(100, 1));
    tile.DrawTile(target.state);
    EXPECT_EQ(target.At(100, 1), 1);
    EXPECT_EQ(target.At(227, 128), 127 * 100 + 128);
    EXPECT_EQ(target.At(99, 1), 0xEEEE);
    EXPECT_EQ(target.At(228, 1), 0xEEEE);
    EXPECT_EQ(target.At(100, 129), 0xEEEE);
}

TEST(Bitmap, ArchiveFormKeepsEverythingAndRefusesBadSizes) {
    Numbered bitmap(3, 2);
    bitmap.SetName("a.s16");
    bitmap.SetPosition(IntPoint(7, -8));
    Bitmap read;
    ASSERT_TRUE(archive_bytes::ReadBack(archive_bytes::Saved([&](OmbrelianArchive& archive) { bitmap.Write(archive); }),
                                        [&](OmbrelianArchive& archive) { return read.Read(archive); }));
    EXPECT_EQ(read.GetName(), "a.s16");
    EXPECT_EQ(read.GetPosition(), IntPoint(7, -8));
    EXPECT_TRUE(read.OwnsPixels());
    EXPECT_EQ(std::vector<std::uint16_t>(read.GetPixels(), read.GetPixels() + 6),
              std::vector<std::uint16_t>(bitmap.GetPixels(), bitmap.GetPixels() + 6));

    auto readSized = [](std::int32_t width, std::int32_t height) {
        const std::string bytes = archive_bytes::Saved([&](OmbrelianArchive& archive) {
            archive.WriteString("");
            for (std::int32_t v : {width, height, 1, 0, 0, 0, 0, 0})
                archive.WriteInt32(v);
        });
        Bitmap target;
        return archive_bytes::ReadBack(bytes, [&](OmbrelianArchive& archive) { return target.Read(archive); });
    };
    EXPECT_FALSE(readSized(-1, 5));
    EXPECT_FALSE(readSized(5, -1));
    EXPECT_THROW(readSized(50000, 50000), OmbrelianArchive::Exception);  // more than the stream holds
}

// A sprite past the end of its file has no pixels and no buffer; one given a
// size but no buffer saves its pixels as 0. Both read back as they were.
TEST(Bitmap, ArchiveFormOfABitmapWithoutABuffer) {
    const struct { int width, height; } sizes[] = {{0, 0}, {0, 9}, {300, 20}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Bitmap bitmap;
        bitmap.SetSize(size.width, size.height);
        ASSERT_EQ(bitmap.GetPixels(), nullptr);
        Bitmap read;
        ASSERT_TRUE(
            archive_bytes::ReadBack(archive_bytes::Saved([&](OmbrelianArchive& archive) { bitmap.Write(archive); }),
                                    [&](OmbrelianArchive& archive) { return read.Read(archive); }));
        EXPECT_EQ(read.GetWidth(), size.width);
        EXPECT_EQ(read.GetHeight(), size.height);
        const std::size_t count = read.GetPixelCount();
        ASSERT_EQ(count, static_cast<std::size_t>(size.width) * size.height);
        if (count > 0)
            EXPECT_EQ(std::vector<std::uint16_t>(read.GetPixels(), read.GetPixels() + count),
                      std::vector<std::uint16_t>(count, 0));
    }
}

TEST_F(BitmapTest, RunLengthLinesAreWalkedRunByRun) {
    // Line 0: transparent 3, coloured 2, end. Line 1: one transparent run.
    const sw::Image image{5, 3, {0, 0, 0, 7, 8, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5}};
    Put(IMAGES_DIR, "a.c16", sw::MakeC16(1, {image, sw::Filled(6, 1, 4)}));
    CompressedGallery gallery(FilePath("a.c16", IMAGES_DIR, false));
    CompressedBitmap& sprite = *gallery.GetCompressedBitmap(0);
    const bool expected[] = {true, true, true, false, false, true};
    for (int x = 0; x <= 5; ++x)
        EXPECT_EQ(sprite.IsPixelTransparent(x, 0), expected[x]) << x;
    for (int x = 0; x < 5; ++x)
        EXPECT_TRUE(sprite.IsPixelTransparent(x, 1));
    EXPECT_EQ(sprite.GetLine(1)[0], 10);  // one skip run of 5
    EXPECT_EQ(sprite.GetLine(1)[1], 0);
    EXPECT_EQ(sprite.GetLine(3), nullptr);
    EXPECT_EQ(sprite.GetLine(-1), nullptr);

    CompressedBitmap& flat = *gallery.GetCompressedBitmap(1);
    EXPECT_EQ(flat.GetLineCount(), 1u);
    EXPECT_TRUE(flat.GetLineOffsets().empty());

    // Moved from its offset by 40: every line offset follows.
    const std::vector<std::uint32_t> before = sprite.GetLineOffsets();
    const std::uint32_t offset = sprite.GetOffset();
    sprite.SetOffset(offset + 40);
    ASSERT_EQ(sprite.GetLineOffsets().size(), 2u);
    EXPECT_EQ(sprite.GetLineOffsets()[0], before[0] + 40);
    EXPECT_EQ(sprite.GetLineOffsets()[1], before[1] + 40);
}

TEST_F(BitmapTest, FileReadersZeroFillWhatTheFileLacksAndBoundRunsByTheWidth) {
    // Four pixels, then the file ends: the rest of a 3x2 sprite is 0.
    Put(IMAGES_DIR, "short", sw::FromHex("0100 0200 0300 0400"));
    File file(m_dir / "Images/short", GENERIC_READ, FILE_SHARE_READ);
    Bitmap plain;
    plain.SetSize(3, 2);
    plain.ReadPixelsFromFile(file);
    EXPECT_EQ(std::vector<std::uint16_t>(plain.GetPixels(), plain.GetPixels() + 6),
              (std::vector<std::uint16_t>{1, 2, 3, 4, 0, 0}));

    // A coloured run of 4 in a sprite 3 wide, then a line cut off by the
    // file's end: the run is cut at the width and nothing is written past
    // the buffer.
    Put(IMAGES_DIR, "runs", sw::FromHex("0900 0100 0200 0300 0400 0000 0300 0500"));
    File runs(m_dir / "Images/runs", GENERIC_READ, FILE_SHARE_READ);
    Bitmap decoded;
    decoded.SetSize(3, 2);
    decoded.ReadCompressedFromFile(runs);
    EXPECT_EQ(std::vector<std::uint16_t>(decoded.GetPixels(), decoded.GetPixels() + 6),
              (std::vector<std::uint16_t>{1, 2, 3, 5, 0, 0}));
}
