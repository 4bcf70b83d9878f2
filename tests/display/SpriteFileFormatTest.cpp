// Sprite file layouts: pixel format conversion, the kind of a file by its
// name, and the check that refuses files whose counts, sizes and offsets do
// not fit their bytes.
#include <gtest/gtest.h>

#include "display/SpriteFileFormat.h"
#include "support/LyingSprites.h"
#include "support/SpriteWriter.h"

namespace sw = sprite_writer;

namespace {

// The length is taken from the string and not from a terminating zero, so files full of zero bytes
// reach CheckSpriteFile whole.
SpriteFileVerdict Check(SpriteFileKind kind, const std::string& bytes) {
    return CheckSpriteFile(kind, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The 40-byte run-length file: one 3x2 sprite.
const std::string kRunLength40 =
    sw::FromHex("03000000 0100 12000000 0300 0200 1c000000 0200 0500 00f8 e007 0000 0700 1f00 0000 ffff 0000 0000");
// The 30-byte plain file: sprites of 2x1 and 1x2.
const std::string kPlain30 = sw::FromHex("01000000 0200 16000000 0200 0100 1a000000 0100 0200 00f8 e007 1f00 ffff");

}  // namespace

// A pixel of 0 is a transparent one, so a conversion that would lose the last set bit gives the
// darkest grey of the target format instead. 0x4210 is 16, 16, 16 in 555; in 565 green becomes 16
// * 2 plus the top bit of blue, 33, which packs to 0x8430. 0x0020 in 565 is green 1, which halves
// to 0, so the result is 1, 1, 1 in 555: 0x0421.
TEST(PixelConversion, FollowsTheChannelRulesAndNeverMakesAVisiblePixelTransparent) {
    struct Case {
        std::uint16_t from;
        int fromFormat, toFormat;
        std::uint16_t expected;
    };
    const Case cases[] = {
        {0x4210, kPixelFormat555, kPixelFormat565, 0x8430},  // grey: green's low bit from blue's top bit
        {0x7FFF, kPixelFormat555, kPixelFormat565, 0xFFFF},
        {0x8000, kPixelFormat555, kPixelFormat565, 0x0821},  // only the unused bit: darkest grey
        {0x0020, kPixelFormat565, kPixelFormat555, 0x0421},  // lowest green bit dropped
        {0xF800, kPixelFormat565, kPixelFormat555, 0x7C00},
        {0x0000, kPixelFormat555, kPixelFormat565, 0x0000},
        {0x0000, kPixelFormat565, kPixelFormat555, 0x0000},
        {0x1234, kPixelFormat565, kPixelFormat565, 0x1234},  // same format: unchanged
        {0x1234, kPixelFormat555, kPixelFormat555, 0x1234},
        {0x1234, 0, kPixelFormat565, 0x1234},  // unknown pair: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertPixel(c.from, c.fromFormat, c.toFormat), c.expected) << std::hex << c.from;
}

// Going to 565 appends a bit to green and coming back drops that same bit, so the trip is exact.
// The loop stops at 0x7FFF because bit 15 is unused in 555 and would not come back: 0x8000 already
// turns into 0x0821 on the way out.
TEST(PixelConversion, EveryVisible555ValueSurvivesATripThrough565) {
    for (std::uint32_t p = 0; p < 0x8000; ++p) {
        const auto there = ConvertPixel(static_cast<std::uint16_t>(p), kPixelFormat555, kPixelFormat565);
        ASSERT_EQ(ConvertPixel(there, kPixelFormat565, kPixelFormat555), p) << std::hex << p;
    }
}

// The folder part has to be set aside before the last dot is looked for: in /a.s16/b that dot
// belongs to the folder, and its s would make a file without an extension a plain one. One letter
// decides, in either case, so S16x is plain too, and a name that ends at its dot is unknown.
TEST(SpriteFileKind, IsTheLetterAfterTheLastDotOfTheFileName) {
    EXPECT_EQ(SpriteFileKindOf("/a/b.s16"), SpriteFileKind::Plain);
    EXPECT_EQ(SpriteFileKindOf("/a/b.S16x"), SpriteFileKind::Plain);
    EXPECT_EQ(SpriteFileKindOf("/a/b.C16"), SpriteFileKind::RunLength);
    EXPECT_EQ(SpriteFileKindOf("b.c16"), SpriteFileKind::RunLength);
    EXPECT_EQ(SpriteFileKindOf("x.y/b.BLK"), SpriteFileKind::Tiles);
    EXPECT_EQ(SpriteFileKindOf("b.txt"), SpriteFileKind::Unknown);
    EXPECT_EQ(SpriteFileKindOf("b."), SpriteFileKind::Unknown);
    EXPECT_EQ(SpriteFileKindOf("/a.s16/b"), SpriteFileKind::Unknown);  // a folder's "." is not the file's
    EXPECT_EQ(SpriteFileKindOf("a.c16/b"), SpriteFileKind::Unknown);
}

TEST(SpriteFileCheck, AcceptsWellFormedFilesOfEveryKind) {
    EXPECT_TRUE(Check(SpriteFileKind::RunLength, kRunLength40).IsUsable());
    EXPECT_TRUE(Check(SpriteFileKind::Plain, kPlain30).IsUsable());
    EXPECT_TRUE(Check(SpriteFileKind::Plain, sw::MakeS16(1, {})).IsUsable());  // 6 bytes, no sprites
    // An image without lines stands first and one of nothing but transparent pixels last, so the
    // line checks must accept both extremes beside an ordinary one-line sprite.
    sw::Image heights{4, 0, {}};
    sw::Image one = sw::Filled(4, 1, 7);
    EXPECT_TRUE(Check(SpriteFileKind::RunLength, sw::MakeC16(1, {heights, one, sw::Filled(3, 3, 0)})).IsUsable());
    // Two columns times one row must equal the two tiles given, and each tile is 128 x 128.
    EXPECT_TRUE(Check(SpriteFileKind::Tiles, sw::MakeBlk(1, 2, 1, {sw::Filled(128, 128, 5), sw::Filled(128, 128, 6)}))
                    .IsUsable());
}

// The damaged strings start from well-formed files and break one thing, so that a refusal points
// to one rule. Numbers are stored low byte first, so changing a single byte is enough to change a
// count, an offset or a run tag.
TEST(SpriteFileCheck, RefusesFilesWhoseNumbersDoNotFitTheirBytes) {
    std::string countPastEnd = kPlain30;
    // Nine headers of 8 bytes after the first 6 bytes would need 78 bytes, and the file has 30.
    countPastEnd[4] = 9;  // nine headers in a file that holds two
    // The second sprite's two pixels take bytes 26 to 29, so one of them is lost.
    std::string pixelsCut = kPlain30.substr(0, kPlain30.size() - 2);
    std::string lineOffsetPastEnd = kRunLength40;
    lineOffsetPastEnd[14] = 0x40;  // line 1 at 64 of 40 bytes
    std::string oddLineOffset = kRunLength40;
    // 0x1d is 29, inside the 40 bytes, so a range check alone would let it pass; tags and pixels
    // are two-byte words that start at even offsets.
    oddLineOffset[14] = 0x1d;
    std::string noEndTag = kRunLength40.substr(0, 36);  // line 1 stops before its end tag
    std::string noEndWord = kRunLength40.substr(0, 38);
    std::string runTooWide = kRunLength40;
    // A run tag holds twice the run's length, plus 1 for a coloured run: 7 is three coloured
    // pixels, 9 is four.
    runTooWide[28] = 0x09;  // a coloured run of 4 in a sprite 3 wide
    std::string skipTooWide = kRunLength40;
    skipTooWide[18] = 0x08;  // a transparent run of 4, then more
    std::string lineShortOfWidth = kRunLength40;
    lineShortOfWidth[28] = 0x00;  // line 0 ends before its first run
    const std::string tile64 = sw::MakeBlk(1, 1, 1, {sw::Filled(64, 128, 3)});
    const std::string noColumns = sw::MakeBlk(1, 0, 1, {});
    const std::string countNotColumnsTimesRows = sw::MakeBlk(1, 2, 2, {sw::Filled(128, 128, 3)});
    const std::string tileCut = sw::MakeBlk(1, 1, 1, {sw::Filled(128, 128, 3)}).substr(0, 100);

    struct Case {
        const char* name;
        SpriteFileKind kind;
        std::string bytes;
    };
    // The short header is given its length of 5 because a bare literal would end at its first zero
    // byte. The run-length file cut to 12 bytes stops inside its sprite header, just before the
    // height. The last case is a well-formed plain file, so the unknown kind alone must get it
    // refused.
    const Case cases[] = {
        {"empty plain", SpriteFileKind::Plain, ""},
        {"short header", SpriteFileKind::Plain, std::string("\x01\x00\x00\x00\x01", 5)},
        {"count past the end", SpriteFileKind::Plain, countPastEnd},
        {"pixel data cut short", SpriteFileKind::Plain, pixelsCut},
        {"empty run-length", SpriteFileKind::RunLength, ""},
        {"run-length count past the end", SpriteFileKind::RunLength, kRunLength40.substr(0, 12)},
        {"line offset past the end", SpriteFileKind::RunLength, lineOffsetPastEnd},
        {"odd line offset", SpriteFileKind::RunLength, oddLineOffset},
        {"line without end tag", SpriteFileKind::RunLength, noEndTag},
        {"no end word", SpriteFileKind::RunLength, noEndWord},
        {"coloured run wider than the sprite", SpriteFileKind::RunLength, runTooWide},
        {"transparent run wider than the sprite", SpriteFileKind::RunLength, skipTooWide},
        {"line short of the sprite's width", SpriteFileKind::RunLength, lineShortOfWidth},
        {"only end tags in sprites of 1,024 x 4", SpriteFileKind::RunLength, sw::RepeatedLineC16(3, 1024, 4)},
        {"64x128 tile", SpriteFileKind::Tiles, tile64},
        {"no columns", SpriteFileKind::Tiles, noColumns},
        {"count not columns times rows", SpriteFileKind::Tiles, countNotColumnsTimesRows},
        {"tile cut short", SpriteFileKind::Tiles, tileCut},
        {"unknown kind", SpriteFileKind::Unknown, kPlain30},
    };
    for (const Case& c : cases) {
        const SpriteFileVerdict verdict = Check(c.kind, c.bytes);
        EXPECT_EQ(verdict.result, SpriteFileCheck::Damaged) << c.name;
        EXPECT_FALSE(verdict.reason.empty()) << c.name;
    }
}

// The first byte separates these files from merely damaged ones: here a run-length file carries 3
// and a plain one 1. Swapping the two values must give a result of its own, not Damaged.
TEST(SpriteFileCheck, NamesTheOldRunLengthLayoutAndAPlainFileFlaggedRunLength) {
    std::string old = kRunLength40;
    old[0] = 1;
    EXPECT_EQ(Check(SpriteFileKind::RunLength, old).result, SpriteFileCheck::OldRunLengthFormat);
    std::string flagged = kPlain30;
    flagged[0] = 3;
    EXPECT_EQ(Check(SpriteFileKind::Plain, flagged).result, SpriteFileCheck::PlainFlaggedRunLength);
    EXPECT_EQ(OldRunLengthFormatText("/x/a.c16"),
              "/x/a.c16\n\nThis file is using the old compressed file format.\nYou need Tobrin's sprite builder!");
}

// Runs of 32,767 pixels take a word each and lines may follow one another
// in a few bytes: the pixels all the sprites of one file promise are
// bounded together, before any line is read.
TEST(SpriteFileCheck, BoundsThePixelsOfAllTheSpritesOfARunLengthFileTogether) {
    const std::string line4096 = sw::TransparentLine(4096);
    const std::string line65535 = sw::TransparentLine(65535);
    struct Case {
        const char* name;
        std::string bytes;
        bool usable;
    };
    // 4 x 4096 x 4096 is the limit itself.
    static_assert(kMaxRunLengthFilePixels == 4ull * 4096 * 4096);
    // The limit is 67,108,864 pixels. Five sprites of 4096 x 3277 make 67,112,960, one line of
    // 4096 too many, and forty of 65,535 x 256 make 671,078,400, about ten times the limit.
    const Case cases[] = {
        {"four sprites at the limit", sw::RepeatedLineC16(4, 4096, 4096, line4096), true},
        {"five sprites of 4096 x 3277, 4096 pixels more", sw::RepeatedLineC16(5, 4096, 3277, line4096), false},
        {"forty sprites of 65,535 x 256 covered by their runs", sw::RepeatedLineC16(40, 65535, 256, line65535), false},
        {"forty sprites of 65,535 x 256 of end tags only", sw::FortyHugeEmptySprites(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SpriteFileVerdict verdict = Check(SpriteFileKind::RunLength, c.bytes);
        EXPECT_EQ(verdict.IsUsable(), c.usable) << verdict.reason;
        const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        // The headers alone must lead to the same answer as the full check, since the total
        // follows from the widths and heights without reading a line. The reason tested below
        // shows that the total was refused first, even where the lines hold nothing but end tags
        // and would fail on their own.
        EXPECT_EQ(CheckRunLengthHeaders(data, c.bytes.size()).IsUsable(), c.usable);
        if (!c.usable)
            EXPECT_NE(verdict.reason.find("hold more than 67108864 pixels"), std::string::npos) << verdict.reason;
    }
    EXPECT_EQ(sw::FortyHugeEmptySprites().size(), 61686u);
}
