// ombtool sprite dump, convert and png, run as the separate program they are.
#include <gtest/gtest.h>

#include <zlib.h>

#include <array>
#include <functional>
#include <sstream>

#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "display/BackgroundGallery.h"
#include "display/CompressedBitmap.h"
#include "display/CompressedGallery.h"
#include "display/SpriteFileFormat.h"
#include "support/LyingSprites.h"
#include "support/SpriteWriter.h"
#include "support/OmbtoolRun.h"
#include "support/TempDir.h"
#include "tools/demo_content/BackgroundScene.h"
#include "tools/demo_content/CreatureSprites.h"

namespace sw = sprite_writer;

namespace {

using ToolRun = ombtool_run::Result;

// Ombtool runs the tool with a registry folder inside the test's own directory. File writes a
// sprite file there and returns its path in single quotes, ready to be joined into the arguments;
// code that reads the file back uses the bare name with m_dir instead.
class OmbtoolSprite : public ::testing::Test {
protected:
    ToolRun Ombtool(const std::string& arguments) {
        // The slash binds tighter than the plus, so the path is built first and then appended to
        // the variable's name.
        return ombtool_run::Run(arguments, ombtool_run::Options().With("OMB_REGISTRY_DIR=" + m_dir / "reg"));
    }
    std::string File(const std::string& name, const std::string& bytes) {
        m_dir.Write(name, bytes);
        return "'" + (m_dir / name) + "'";
    }
    TempDir m_dir;
};

// One 3x2 run-length sprite in 40 bytes. Tests below change or compare it at fixed byte offsets,
// so a change to its layout means changing those offsets too.
const std::string kRunLength40 =
    sw::FromHex("03000000 0100 12000000 0300 0200 1c000000 0200 0500 00f8 e007 0000 0700 1f00 0000 ffff 0000 0000");
// Two plain sprites, 2x1 and 1x2, in 30 bytes, the pixels of the second one last.
const std::string kPlain30 = sw::FromHex("01000000 0200 16000000 0200 0100 1a000000 0100 0200 00f8 e007 1f00 ffff");

}  // namespace

TEST_F(OmbtoolSprite, DumpPrintsEveryKindDecoded) {
    ToolRun run = Ombtool("sprite dump " + File("a.c16", kRunLength40));
    EXPECT_EQ(run.status, 0) << run.err;
    // The first line gives the kind, the pixel format and the number of sprites. Each sprite then
    // has a line with its index and size, followed by its rows in hexadecimal; transparent pixels
    // print as 0000.
    EXPECT_EQ(run.out, "c16 565 1\n0 3x2\n0000 f800 07e0\n001f 0000 ffff\n");

    // The upper-case ending is deliberate: the kind must be recognised whatever the case of the
    // letters.
    run = Ombtool("sprite dump " + File("b.S16", kPlain30));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "s16 565 2\n0 2x1\nf800 07e0\n1 1x2\n001f\nffff\n");

    std::vector<sw::Image> tiles{sw::Filled(128, 128, 0x0001), sw::Filled(128, 128, 0x0002)};
    run = Ombtool("sprite dump " + File("c.blk", sw::MakeBlk(0, 1, 2, tiles)));
    EXPECT_EQ(run.status, 0) << run.err;
    // A background also prints its columns and rows after the count, here 1 and 2. The 26
    // characters are 14 for the first line, 10 for the tile's line and the start of its first
    // pixel.
    EXPECT_EQ(run.out.substr(0, 26), "blk 555 2 1 2\n0 128x128\n00");
    // Each pixel takes 5 characters, four digits and a space or line end, so a tile takes 10 +
    // 81,920 and the whole text 163,874.
    EXPECT_EQ(run.out.size(), 14 + 2 * (10 + 128 * 128 * 5));
}

TEST_F(OmbtoolSprite, RefusedFilesPrintOnlyTheReadersText) {
    std::string countPastEnd = kPlain30;
    // Claims nine sprites in a file that has room for the headers of two.
    countPastEnd[4] = 9;
    std::string lineOffsetPastEnd = kRunLength40;
    // Moves the offset of the second line to 64, past the end of the 40 bytes.
    lineOffsetPastEnd[14] = 0x40;
    std::string runTooWide = kRunLength40;
    // A tag holds the run's length above its lowest bit, so 9 means 4 pixels, one more than the
    // sprite's width of 3.
    runTooWide[28] = 0x09;
    struct Case {
        const char* name;
        std::string bytes;
        const char* text;
    };
    const Case cases[] = {
        {"count.s16", countPastEnd, "sprite headers run past the end"},
        {"cut.s16", kPlain30.substr(0, 28), "pixel data of sprite 1 runs past the end"},
        {"offset.c16", lineOffsetPastEnd, "line offset of sprite 0 lies outside"},
        {"noend.c16", kRunLength40.substr(0, 36), "no end tag inside the file"},
        {"wide.c16", runTooWide, "runs that do not cover the sprite's width"},
        {"narrow.blk", sw::MakeBlk(1, 1, 1, {sw::Filled(64, 128, 1)}), "is 64x128, not 128x128"},
        {"notes.txt", "hello", "not a sprite file"},
        {"empty.s16", "", "empty"},
    };
    for (const Case& c : cases) {
        // Both commands must refuse with the same text and print nothing else. Since convert
        // writes in place, the file is also read back to see that a refusal left its bytes alone.
        for (const std::string command : {"dump ", "convert "}) {
            const std::string path = File(c.name, c.bytes);
            const ToolRun run = Ombtool("sprite " + command + path + (command == "convert " ? " 555" : ""));
            EXPECT_EQ(run.status, 1) << c.name;
            EXPECT_EQ(run.out, "") << c.name;
            EXPECT_NE(run.err.find(c.text), std::string::npos) << c.name << ": " << run.err;
            EXPECT_EQ(m_dir.Read(c.name), c.bytes) << c.name;
        }
    }
    std::string old = kRunLength40;
    old[0] = 1;
    const ToolRun run = Ombtool("sprite dump " + File("old.c16", old));
    EXPECT_EQ(run.status, 1);
    // The whole error text is compared here, not a part of it, so nothing may be printed before or
    // after the message.
    EXPECT_EQ(run.err,
              (m_dir / "old.c16") +
                  "\n\nThis file is using the old compressed file format.\nYou need Tobrin's sprite builder!\n");
    // A missing file argument or an unknown pixel format is wrong usage and gives 2, where a
    // refused file gives 1.
    EXPECT_EQ(Ombtool("sprite dump").status, 2);
    EXPECT_EQ(Ombtool("sprite convert " + File("a.s16", kPlain30) + " 666").status, 2);
}

TEST_F(OmbtoolSprite, ConvertRewritesThePixelsInPlace) {
    // Green gains a bit in 565, filled from its own top bit: 16 becomes 33, so 0x4210 turns into
    // 0x8430, and 31 becomes 63, so white stays white. Going back drops that bit, which is why the
    // last check finds the first file again.
    const std::string path = File("a.s16", sw::MakeS16(0, {sw::Image{3, 1, {0x4210, 0x7FFF, 0}}}));
    ToolRun run = Ombtool("sprite convert " + path + " 565");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(m_dir.Read("a.s16"), sw::MakeS16(1, {sw::Image{3, 1, {0x8430, 0xFFFF, 0}}}));
    // The temporary file must not stay behind next to the converted one.
    EXPECT_FALSE(m_dir.Exists("a.s16.tmp.s16"));
    EXPECT_EQ(Ombtool("sprite convert " + path + " 565").status, 0);  // already so
    EXPECT_EQ(Ombtool("sprite convert " + path + " 555").status, 0);
    EXPECT_EQ(m_dir.Read("a.s16"), sw::MakeS16(0, {sw::Image{3, 1, {0x4210, 0x7FFF, 0}}}));

    // A run-length file keeps its tags and end word; only run pixels change.
    std::string runs = kRunLength40;
    runs[0] = 2;  // the same file marked 555
    const std::string runPath = File("r.c16", runs);
    run = Ombtool("sprite convert " + runPath + " 565");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string converted = m_dir.Read("r.c16");
    ASSERT_EQ(converted.size(), runs.size());
    EXPECT_EQ(converted[0], 3);
    EXPECT_EQ(converted.substr(1, 21), runs.substr(1, 21));  // header and line 0's tags
    // Reads a little-endian 16-bit word. The casts to unsigned char keep bytes from 0x80 up from
    // being widened as negative numbers.
    auto word = [](const std::string& bytes, std::size_t at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                          static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    // Byte offsets of the five pixels listed in the runs; the tags between them, checked next,
    // must not be converted as if they were colours.
    for (std::size_t pixelAt : {22u, 24u, 30u, 32u, 34u})
        EXPECT_EQ(word(converted, pixelAt), ConvertPixel(word(runs, pixelAt), 1, 2)) << pixelAt;
    for (std::size_t tagAt : {26u, 28u, 36u, 38u})
        EXPECT_EQ(word(converted, tagAt), word(runs, tagAt)) << tagAt;
    EXPECT_EQ(Ombtool("sprite dump " + runPath).out.substr(0, 16), "c16 565 1\n0 3x2\n");
}

namespace {

// ReadPng returns an empty one, with width 0, when the data does not unpack as expected;
// ExpectSamePixels then fails on the size before it reads a byte.
struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;  // three a pixel, row by row
};

// PNG stores its numbers with the highest byte first, unlike the sprite files.
std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// The tool's PNG: 8-bit RGB rows, each led by filter type 0.
Rgb ReadPng(const std::string& png) {
    Rgb image;
    std::string packed;
    // Starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
    // 4-byte checksum, so the next one lies 12 + length further on. The checksums are not
    // verified.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t length = BigEndian32(png, at);
        const std::string type = png.substr(at + 4, 4);
        if (type == "IHDR") {
            image.width = static_cast<int>(BigEndian32(png, at + 8));
            image.height = static_cast<int>(BigEndian32(png, at + 12));
        } else if (type == "IDAT") {
            // The image data may be split over several chunks that form one zlib stream, so the
            // parts are joined before unpacking.
            packed += png.substr(at + 8, length);
        }
        at += 12 + length;
    }
    // One filter byte and three bytes a pixel: a row of 3 pixels takes 10 bytes.
    const std::size_t stride = static_cast<std::size_t>(image.width) * 3 + 1;
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(image.height));
    // uncompress takes the buffer's room through size and puts the unpacked length there, so the
    // check after it also catches data that is too short for the image.
    uLongf size = static_cast<uLongf>(rows.size());
    if (uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK ||
        size != rows.size())
        return {};
    for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
        // Another filter type would mean the bytes are differences that need undoing, which is not
        // done here.
        if (rows[y * stride] != 0)
            return {};
        image.bytes.insert(image.bytes.end(), rows.begin() + static_cast<std::ptrdiff_t>(y * stride + 1),
                           rows.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
    }
    return image;
}

// A 565 pixel widened to 8-bit channels.
std::array<std::uint8_t, 3> Widened565(std::uint16_t pixel) {
    // Scales each channel so that its highest value becomes 255, dropping the fraction: red 31
    // gives 255, red 16 gives 131. The tool has to round the same way, as the comparison is exact.
    return {static_cast<std::uint8_t>((pixel >> 11) * 255 / 31),
            static_cast<std::uint8_t>(((pixel >> 5) & 63) * 255 / 63),
            static_cast<std::uint8_t>((pixel & 31) * 255 / 31)};
}

// Compares the PNG with 565 pixels supplied by a callback, so that run-length sprites, tiles and
// plain colours can share it. A failed size assertion leaves this function but not the test that
// called it.
void ExpectSamePixels(const Rgb& png, int width, int height, const std::function<std::uint16_t(int, int)>& pixel) {
    ASSERT_EQ(png.width, width);
    ASSERT_EQ(png.height, height);
    // Counting first gives one failure for a wrong picture instead of one for each pixel.
    int mismatches = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto want = Widened565(pixel(x, y));
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
            mismatches += want[0] != png.bytes[at] || want[1] != png.bytes[at + 1] || want[2] != png.bytes[at + 2];
        }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace

// sprite png of the demo's own images: the PNG's pixels are those the
// engine's galleries read from the same file.
TEST_F(OmbtoolSprite, PngOfTheDemosBodyPartAndBackgroundMatchesTheEnginesReading) {
    namespace dc = demo_content;
    m_dir.Write("Images/A00a.c16", dc::creature::MakePart(0, 0, 0).sprite);
    m_dir.Write("Backgrounds/demo.blk", dc::MakeBackground());
    // These directories serve the galleries opened in this process, which look files up by name;
    // the tool is given full paths instead.
    theDirectoryTable().SetDirectory(IMAGES_DIR, m_dir / "Images");
    theDirectoryTable().SetDirectory(BACKGROUNDS_DIR, m_dir / "Backgrounds");

    const int partImage = 1;
    ToolRun run = Ombtool("sprite png '" + (m_dir / "Images/A00a.c16") + "' " + std::to_string(partImage) + " '" +
                          (m_dir / "part.png") + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    CompressedGallery part(FilePath("A00a.c16", IMAGES_DIR, false));
    // The comparison widens pixels as 565, so another format would give wrong expected colours.
    ASSERT_EQ(part.GetPixelFormat(), kPixelFormat565);
    const CompressedBitmap* sprite = part.GetCompressedBitmap(partImage);
    ASSERT_NE(sprite, nullptr);
    // The engine's rows, unpacked: runs of transparent (0) or listed pixels.
    std::vector<std::uint16_t> unpacked(static_cast<std::size_t>(sprite->GetWidth()) * sprite->GetHeight(), 0);
    for (int y = 0; y < sprite->GetHeight(); ++y) {
        const std::uint16_t* at = sprite->GetLine(y);
        int x = 0;
        // A tag of 0 ends the line. Otherwise its lowest bit tells listed pixels from transparent
        // ones and the rest is the length: 5 is two listed pixels, 4 is two transparent ones.
        // Transparent pixels have no words in the data and keep the 0 that unpacked was filled
        // with.
        for (std::uint16_t tag = *at++; tag != 0; tag = *at++) {
            for (int k = 0; k < tag >> 1; ++k, ++x)
                if (tag & 1)
                    unpacked[static_cast<std::size_t>(y) * sprite->GetWidth() + x] = *at++;
        }
    }
    ExpectSamePixels(ReadPng(m_dir.Read("part.png")), sprite->GetWidth(), sprite->GetHeight(),
                     [&](int x, int y) { return unpacked[static_cast<std::size_t>(y) * sprite->GetWidth() + x]; });

    const int tile = 3;
    run = Ombtool("sprite png '" + (m_dir / "Backgrounds/demo.blk") + "' " + std::to_string(tile) + " '" +
                  (m_dir / "tile.png") + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    BackgroundGallery background(FilePath("demo.blk", BACKGROUNDS_DIR, false));
    ASSERT_EQ(background.GetPixelFormat(), kPixelFormat565);
    Bitmap* tileBitmap = background.GetBitmap(tile);
    ASSERT_NE(tileBitmap, nullptr);
    ExpectSamePixels(ReadPng(m_dir.Read("tile.png")), tileBitmap->GetWidth(), tileBitmap->GetHeight(),
                     [&](int x, int y) {
                         // A tile has no runs; its pixels lie row after row and can be indexed
                         // directly.
                         return tileBitmap->GetPixels()[static_cast<std::size_t>(y) * tileBitmap->GetWidth() + x];
                     });
}

// sprite png reads the headers and the one image asked for: another image's
// damaged lines do not stop it (dump, which reads them all, is refused), and
// a small file whose sprites promise gigabytes is refused from its headers.
TEST_F(OmbtoolSprite, PngReadsOnlyTheImageAskedFor) {
    std::string file = sw::MakeC16(1, {sw::Filled(3, 2, 0xF800), sw::Filled(4, 2, 0x001F)});
    // 6 bytes of file header, then 8 for the first sprite's header and 4 for the offset of its
    // second line, so the second sprite's header starts at byte 18. A first sprite of another
    // height would move it.
    const std::size_t secondHeader = 6 + 8 + 4;
    const std::uint32_t secondLine =
        static_cast<std::uint8_t>(file[secondHeader]) | static_cast<std::uint8_t>(file[secondHeader + 1]) << 8;
    file[secondLine] = 0;  // line 0 of sprite 1 ends before its runs
    file[secondLine + 1] = 0;
    const std::string path = File("two.c16", file);

    ToolRun run = Ombtool("sprite png " + path + " 0 '" + (m_dir / "zero.png") + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    // Sprite 0 is one colour throughout, so the expected pixel does not depend on the position.
    ExpectSamePixels(ReadPng(m_dir.Read("zero.png")), 3, 2, [](int, int) { return std::uint16_t{0xF800}; });

    run = Ombtool("sprite png " + path + " 1 '" + (m_dir / "one.png") + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("line 0 of sprite 1 has no end tag inside the file or runs that do not cover"),
              std::string::npos)
        << run.err;
    // A refused image must not leave a PNG behind, not even an unfinished one.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "one.png"));
    EXPECT_EQ(Ombtool("sprite dump " + path).status, 1);

    const std::string huge = File("huge.c16", sw::FortyHugeEmptySprites());
    // The limit of 67,108,864 pixels, or 8192 x 8192, applies to the sprites of the file together,
    // so asking for a single image does not get round it.
    for (const std::string command : {"png " + huge + " 0 '" + (m_dir / "huge.png") + "'", "dump " + huge}) {
        run = Ombtool("sprite " + command);
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_NE(run.err.find("hold more than 67108864 pixels"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir / "huge.png"));
}
