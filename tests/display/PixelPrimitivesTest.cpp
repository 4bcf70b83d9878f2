// The sprite blits and lines draw exactly the pixels they should, clipped
// at the edges of the target, and the line clipper refuses what it must.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "display/CompressedBitmap.h"
#include "display/CompressedGallery.h"
#include "display/DisplayEngine.h"
#include "tests/display/DisplayTestSupport.h"

namespace {

using displaytest::Canvas;
using sprite_writer::Image;

// A 3x2 sprite whose pixels are all different and visible, but for one
// transparent pixel: 1 2 0 / 4 5 6.
Image Numbered() { return Image{3, 2, {1, 2, 0, 4, 5, 6}}; }

// The canvas pixels of row y, columns 0 .. n - 1.
std::vector<std::uint16_t> Row(const Canvas& canvas, int y, int n) {
    std::vector<std::uint16_t> row;
    for (int x = 0; x < n; ++x)
        row.push_back(canvas.At(x, y));
    return row;
}

class PixelPrimitives : public ::testing::Test {
protected:
    void TearDown() override { Canvas::Release(); }
};

TEST_F(PixelPrimitives, SpritesClipAtEveryEdge) {
    // Target 6x4 with a pitch of 8 and a clip right of 5: the right edge is
    // the smaller of the two.
    struct Case {
        int x, y;
        std::vector<std::uint16_t> row0, row1;
    };
    const Case cases[] = {
        {0, 0, {1, 2, 0, 0, 0}, {4, 5, 6, 0, 0}},
        {-3, 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},  // x = -w: nothing
        {-2, 0, {0, 0, 0, 0, 0}, {6, 0, 0, 0, 0}},  // x = -w + 1: the last column at 0
        {-1, 0, {2, 0, 0, 0, 0}, {5, 6, 0, 0, 0}},
        {3, 0, {0, 0, 0, 1, 2}, {0, 0, 0, 4, 5}},  // cut at the clip's right, not the pitch
        {5, 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {0, -1, {4, 5, 6, 0, 0}, {0, 0, 0, 0, 0}},
        {0, -2, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},  // y = -h: nothing
    };
    Bitmap bitmap;
    displaytest::Fill(bitmap, Numbered());
    for (const Case& c : cases) {
        Canvas canvas(5, 4, 8);
        canvas.Bind();
        theDisplayEngine().DrawSprite(IntPoint(c.x, c.y), &bitmap);
        EXPECT_EQ(Row(canvas, 0, 5), c.row0) << c.x << "," << c.y;
        EXPECT_EQ(Row(canvas, 1, 5), c.row1) << c.x << "," << c.y;
        EXPECT_EQ(canvas.At(5, 0), 0) << "nothing past the clip";
    }
    // The bottom of the clip rectangle cuts rows.
    Canvas canvas(5, 2, 8);
    canvas.target.clip.bottom = 1;
    canvas.Bind();
    theDisplayEngine().DrawSprite(IntPoint(0, 0), &bitmap);
    EXPECT_EQ(canvas.At(0, 1), 0);
}

TEST_F(PixelPrimitives, MirroredSpritesCoverTheSamePixelsReversed) {
    Bitmap bitmap;
    displaytest::Fill(bitmap, Numbered());
    for (int x : {0, -1, -2, 3}) {
        Canvas plain(5, 2, 8, 0xFFFF), mirrored(5, 2, 8, 0xFFFF);
        plain.Bind();
        theDisplayEngine().DrawSprite(IntPoint(x, 0), &bitmap);
        mirrored.Bind();
        theDisplayEngine().DrawSpriteMirrored(IntPoint(x, 0), &bitmap);
        // The mirror of 1 2 0 / 4 5 6 is 0 2 1 / 6 5 4, drawn at the same place.
        Canvas expected(5, 2, 8, 0xFFFF);
        for (int row = 0; row < 2; ++row)
            for (int c = 0; c < 3; ++c) {
                const int tx = x + c;
                const std::uint16_t p = Numbered().pixels[row * 3 + (2 - c)];
                if (tx >= 0 && tx < 5 && p)
                    expected.pixels[row * 8 + tx] = p;
            }
        EXPECT_EQ(mirrored.pixels, expected.pixels) << x;
    }
    // An opaque sprite covers exactly the same target pixels either way.
    Bitmap opaque;
    displaytest::Fill(opaque, sprite_writer::Filled(3, 2, 9));
    for (int x : {0, -1, -2, 3}) {
        Canvas plain(5, 2, 8), mirrored(5, 2, 8);
        plain.Bind();
        theDisplayEngine().DrawSprite(IntPoint(x, 0), &opaque);
        mirrored.Bind();
        theDisplayEngine().DrawSpriteMirrored(IntPoint(x, 0), &opaque);
        EXPECT_EQ(plain.pixels, mirrored.pixels) << x;
    }
}

TEST_F(PixelPrimitives, RunLengthSpritesDrawLikeTheirDecodedPixels) {
    // Row 0: skip 1, colour run 7 0 8 (a 0 inside a colour run), skip 1.
    // Row 1: one skip run over the whole row. Row 2: colour 1 2 3 4 5.
    const Image image{5, 3, {0, 7, 0, 8, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5}};
    // Written by hand: the writer would make the 0 a skip run.
    const std::string file = displaytest::RunLengthFile(5, {{2, 7, 7, 0, 8, 2, 0}, {10, 0}, {11, 1, 2, 3, 4, 5, 0}});
    TempDir dir;
    dir.Write("row.c16", file);
    CompressedGallery gallery(FilePath(dir / "row.c16", -1));
    ASSERT_TRUE(gallery.IsValid());
    auto* sprite = static_cast<CompressedBitmap*>(gallery.GetBitmap(0));
    const std::uint16_t B = 0xEEEE;  // the background the blit must leave alone

    struct Case {
        int x;
        bool mirrored;
        std::vector<std::uint16_t> row0, row1, row2;
    };
    const Case cases[] = {
        {0, false, {B, 7, 0, 8, B}, {B, B, B, B, B}, {1, 2, 3, 4, 5}},
        {-2, false, {0, 8, B, B, B}, {B, B, B, B, B}, {3, 4, 5, B, B}},  // a run split on the left
        {2, false, {B, B, B, 7, 0}, {B, B, B, B, B}, {B, B, 1, 2, 3}},   // a run cut on the right
        {0, true, {B, 8, 0, 7, B}, {B, B, B, B, B}, {5, 4, 3, 2, 1}},
        {-2, true, {0, 7, B, B, B}, {B, B, B, B, B}, {3, 2, 1, B, B}},
        {2, true, {B, B, B, 8, 0}, {B, B, B, B, B}, {B, B, 5, 4, 3}},
        {-5, false, {B, B, B, B, B}, {B, B, B, B, B}, {B, B, B, B, B}},
    };
    for (const Case& c : cases) {
        Canvas canvas(5, 3, 8, B);
        canvas.Bind();
        if (c.mirrored)
            theDisplayEngine().DrawCompressedSpriteMirrored(IntPoint(c.x, 0), sprite);
        else
            theDisplayEngine().DrawCompressedSprite(IntPoint(c.x, 0), sprite);
        EXPECT_EQ(Row(canvas, 0, 5), c.row0) << c.x << (c.mirrored ? " mirrored" : "");
        EXPECT_EQ(Row(canvas, 1, 5), c.row1) << c.x << (c.mirrored ? " mirrored" : "");
        EXPECT_EQ(Row(canvas, 2, 5), c.row2) << c.x << (c.mirrored ? " mirrored" : "");
        EXPECT_EQ(canvas.At(5, 0), B) << "nothing past the clip";
    }
}

TEST_F(PixelPrimitives, ColoursPackIntoTheDisplayFormatAndBlackTurnsPale) {
    struct Case {
        std::uint8_t r, g, b;
        std::uint16_t in565, in555;
    };
    const Case cases[] = {
        {0, 0, 0, 0xC7FF, 0x63FF},   {255, 255, 255, 0xFFFF, 0x7FFF}, {255, 0, 0, 0xF800, 0x7C00},
        {0, 255, 0, 0x07E0, 0x03E0}, {0, 0, 255, 0x001F, 0x001F},     {8, 4, 8, 0x0821, 0x0401},
    };
    DisplayEngine& engine = theDisplayEngine();
    int format = 0;
    for (const char* setting : {"565", "555"}) {
        setenv("OMB_DISPLAY_FORMAT", setting, 1);
        ASSERT_TRUE(engine.GetPixelFormat(format));
        for (const Case& c : cases)
            EXPECT_EQ(engine.PackColour(c.r, c.g, c.b), format == 2 ? c.in565 : c.in555)
                << setting << " " << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
    unsetenv("OMB_DISPLAY_FORMAT");
    engine.GetPixelFormat(format);
}

TEST_F(PixelPrimitives, StippledLinesFollowTheirPattern) {
    constexpr std::uint16_t C = 0xFFFF, K = 0, U = 0x1234;  // colour, black, untouched
    struct Case {
        int on, off;
        unsigned phase;
        std::vector<std::uint16_t> pixels;
    };
    const Case cases[] = {
        {2, 1, 0, {C, C, K, U, C, C, K, U, C, C}},
        {2, 1, 2, {K, U, C, C, K, U, C, C, K, U}},  // phase = on starts in the gap
        {2, 1, 5, {K, U, C, C, K, U, C, C, K, U}},  // phase mod (on + off)
        {0, 0, 0, {C, C, C, C, C, C, C, C, C, C}},  // solid
        {1, 0, 0, {C, U, C, U, C, U, C, U, C, U}},
    };
    for (const Case& c : cases) {
        Canvas canvas(10, 1, 12, U);
        canvas.Bind();
        theDisplayEngine().DrawStippledLine(0, 0, 9, 0, 255, 255, 255, static_cast<std::uint8_t>(c.on),
                                            static_cast<std::uint8_t>(c.off), c.phase);
        EXPECT_EQ(Row(canvas, 0, 10), c.pixels) << c.on << " " << c.off << " " << c.phase;
    }
    // Ends outside the target, negative or equal: nothing.
    for (auto [x1, y1, x2, y2] :
         std::vector<std::array<int, 4>>{{0, 0, 10, 0}, {-1, 0, 5, 0}, {3, 0, 3, 0}, {0, 0, 0, 1}}) {
        Canvas canvas(10, 1, 12, U);
        canvas.Bind();
        theDisplayEngine().DrawStippledLine(x1, y1, x2, y2, 255, 255, 255, 0, 0, 0);
        EXPECT_EQ(Row(canvas, 0, 10), std::vector<std::uint16_t>(10, U)) << x1 << "," << x2 << "," << y2;
    }
}

TEST_F(PixelPrimitives, LinesStepLikeBresenhamWithBothEndsDrawn) {
    constexpr std::uint16_t C = 0xFFFF;
    Canvas canvas(6, 4, 8);
    canvas.Bind();
    theDisplayEngine().DrawStippledLine(0, 0, 5, 2, 255, 255, 255, 0, 0, 0);
    // dx 5, dy 2: the error starts at 2, y steps when it passes 5.
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            if (canvas.At(x, y) == C)
                lit.emplace_back(x, y);
    EXPECT_EQ(lit, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}));
}

TEST_F(PixelPrimitives, LinesIntoBitmapsClampTheirEnds) {
    DisplayEngine& engine = theDisplayEngine();
    const std::uint16_t white = engine.PackColour(255, 255, 255);
    // Both ends left of the bitmap clamp onto column 0 and draw along it.
    Bitmap bitmap;
    displaytest::Fill(bitmap, sprite_writer::Filled(4, 3, 0));
    engine.DrawLineToBitmap(&bitmap, -5, 0, -1, 2, 255, 255, 255);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(bitmap.GetPixels()[y * 4], white) << y;
        EXPECT_EQ(bitmap.GetPixels()[y * 4 + 1], 0) << y;
    }
    // Both ends clamped onto one pixel: nothing.
    Bitmap corner;
    displaytest::Fill(corner, sprite_writer::Filled(4, 3, 0));
    engine.DrawLineToBitmap(&corner, 10, 10, 20, 30, 255, 255, 255);
    EXPECT_EQ(std::count(corner.GetPixels(), corner.GetPixels() + 12, 0), 12);
    // A bitmap of no pixels takes no line.
    Bitmap empty;
    empty.CreateOwnedPixels(0, 0);
    engine.DrawLineToBitmap(&empty, 0, 0, 5, 5, 255, 255, 255);
    engine.DrawLineToBitmap(nullptr, 0, 0, 5, 5, 255, 255, 255);
}

TEST(ClipLine, KeepsTheInsideAndRefusesTheRest) {
    const IntRect rect(10, 10, 20, 20);
    struct Case {
        std::array<int, 4> in;
        bool inside;
        std::array<int, 4> out;
    };
    const Case cases[] = {
        {{12, 12, 15, 18}, true, {12, 12, 15, 18}},
        {{0, 15, 30, 15}, true, {10, 15, 19, 15}},  // across: both ends cut
        {{15, 0, 15, 30}, true, {15, 10, 15, 19}},
        {{0, 0, 30, 5}, false, {}},     // wholly above
        {{25, 12, 30, 18}, false, {}},  // wholly right
        {{-1, 15, 30, 15}, false, {}},  // a negative coordinate, though it crosses
        {{15, 15, 15, -3}, false, {}},
    };
    for (const Case& c : cases) {
        auto [x1, y1, x2, y2] = c.in;
        EXPECT_EQ(ClipLine(rect, x1, y1, x2, y2), c.inside)
            << c.in[0] << "," << c.in[1] << " " << c.in[2] << "," << c.in[3];
        if (c.inside)
            EXPECT_EQ((std::array<int, 4>{x1, y1, x2, y2}), c.out);
    }
}

}  // namespace
