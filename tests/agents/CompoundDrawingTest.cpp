// What the user-interface parts draw, through the main camera onto a plain
// background, against kept golden frames: fixed text left, centred and
// bottom-justified and on its second page, a graph of two scrolling lines
// (one of them flat, so not drawn), and buttons in two poses, one mirrored;
// and the circular view the phrase responder switches.
//
// OMB_REWRITE_GOLDEN=1 rewrites the golden frames under tests/fixtures.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "agents/UIParts.h"
#include "agents/UITextParts.h"
#include "display/CircularSqueeze.h"
#include "display/ClonedSpriteDrawable.h"
#include "display/DisplayEngine.h"
#include "display/EntityImage.h"
#include "display/MainCamera.h"
#include "support/CompoundSprites.h"
#include "tests/display/DisplayTestSupport.h"

namespace {

constexpr int kTile = 128;
constexpr int kColumns = 7;
constexpr int kRows = 5;
constexpr std::uint16_t kBackground = 0x1082;
// The part of the frame the parts stand in.
constexpr int kCropWidth = 360;
constexpr int kCropHeight = 140;

using Frame = std::vector<std::uint16_t>;

FilePath DrawingImages(const std::string& name) { return FilePath(name + ".s16", IMAGES_DIR); }

std::string GoldenPath(const std::string& name) { return std::string(OMB_FIXTURES_DIR) + "/display/" + name + ".z"; }

// Kept deflated: the frames are mostly flat colour.
void WriteGolden(const std::string& name, const Frame& frame) {
    uLongf size = compressBound(static_cast<uLong>(frame.size() * 2));
    std::string packed(size, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(frame.data()),
                        static_cast<uLong>(frame.size() * 2), 9),
              Z_OK);
    packed.resize(size);
    std::ofstream(GoldenPath(name), std::ios::binary) << packed;
}

Frame ReadGolden(const std::string& name, std::size_t pixels) {
    std::ifstream in(GoldenPath(name), std::ios::binary);
    const std::string packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Frame frame(pixels);
    uLongf size = static_cast<uLongf>(frame.size() * 2);
    if (packed.empty() ||
        uncompress(reinterpret_cast<Bytef*>(frame.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                   static_cast<uLong>(packed.size())) != Z_OK ||
        size != frame.size() * 2)
        return {};
    return frame;
}

class CompoundDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ClonedSpriteDrawable::ClearFonts();
        compound_sprites::WriteAll(std::filesystem::path(fixture.Dir().dir()) / "Images");
        const std::vector<sprite_writer::Image> tiles(kColumns * kRows,
                                                      sprite_writer::Filled(kTile, kTile, kBackground));
        fixture.Write("Backgrounds", "Plain.blk", sprite_writer::MakeBlk(1, kColumns, kRows, tiles));
        ASSERT_TRUE(theMainCamera().Create(0, 0, false, fixture.Window(), "Plain"));
        theMainCamera().EnableRendering();
    }
    void TearDown() override {
        parts.clear();
        ClonedSpriteDrawable::ClearFonts();
        theMainCamera().ShutDown();
    }

    // A part placed as if its agent stood at the origin.
    template <class Part>
    Part& Place(std::unique_ptr<Part> part) {
        part->SetBasePosition(Vector2D(0, 0));
        part->ChangeBasePlane(100);
        Part& placed = *part;
        parts.push_back(std::move(part));
        return placed;
    }

    // A whole frame drawn and presented, as at the start of a tick.
    static void Present() {
        theSharedDrawList().SetBoundsUpdated(false);
        theMainCamera().Refresh();
    }

    // The crop of the frame drawn now, compared with the golden frame.
    void ExpectGolden(const std::string& name) {
        Present();
        const platform::Surface& surface = *theDisplayEngine().GetDrawBuffer();
        Frame drawn;
        for (int y = 0; y < kCropHeight; ++y)
            for (int x = 0; x < kCropWidth; ++x)
                drawn.push_back(surface.GetPixel(x, y));
        if (std::getenv("OMB_REWRITE_GOLDEN"))
            WriteGolden(name, drawn);
        const Frame golden = ReadGolden(name, drawn.size());
        ASSERT_FALSE(golden.empty()) << GoldenPath(name) << " is missing; OMB_REWRITE_GOLDEN=1 writes it";
        std::size_t differences = 0;
        for (std::size_t i = 0; i < drawn.size(); ++i)
            differences += drawn[i] != golden[i];
        EXPECT_EQ(differences, 0u) << name;
    }

    displaytest::DisplayFixture fixture;
    std::vector<std::unique_ptr<CompoundPart>> parts;
};

TEST_F(CompoundDrawing, TextGraphsAndButtonsMatchTheirGoldenFrames) {
    // Three fixed texts on the 100 x 50 panel: left and wrapped; centred on
    // its second page; bottom-justified and right-justified.
    UIFixedText& wrapped =
        Place(std::make_unique<UIFixedText>(DrawingImages("panel50"), 0, 0, Vector2D(10, 10), 1, "font"));
    wrapped.SetText("Hello there, compound world!");
    UIFixedText& paged =
        Place(std::make_unique<UIFixedText>(DrawingImages("panel50"), 0, 0, Vector2D(120, 10), 1, "font"));
    TextPartFormat centred;
    centred.justification = TextPartFormat::kCentre;
    paged.SetFormat(centred);
    paged.SetText("one\ntwo\nthree\nfour\nfive");
    paged.SetPage(1);
    UIFixedText& corner =
        Place(std::make_unique<UIFixedText>(DrawingImages("panel50"), 0, 0, Vector2D(230, 10), 1, "font"));
    TextPartFormat bottomRight;
    bottomRight.justification = TextPartFormat::kBottom | TextPartFormat::kRight;
    corner.SetFormat(bottomRight);
    corner.SetText("end");

    // A graph of ten values per line: a rising line that wrapped, and a
    // flat one (kept, never drawn).
    UIGraph& graph = Place(std::make_unique<UIGraph>(DrawingImages("panel50"), 0, 0, Vector2D(10, 80), 1, 10));
    graph.AddLine(255, 255, 0, 5.0f, 5.0f);
    graph.AddLine(0, 255, 255, 0.0f, 12.0f);
    for (int i = 0; i < 13; ++i) {
        graph.AddValue(0, 5.0f);
        graph.AddValue(1, static_cast<float>(i));
    }

    // Buttons on poses 1 and 2 of the panel, the second mirrored.
    UIButton& first = Place(
        std::make_unique<UIButton>(DrawingImages("panel"), 0, 3, Vector2D(130, 80), 1, std::vector<uint8_t>{}, 400, 0));
    const uint8_t poseOne[] = {1};
    ASSERT_TRUE(first.SetAnimation(poseOne, 1));
    first.Tick();
    UIButton& second = Place(
        std::make_unique<UIButton>(DrawingImages("panel"), 0, 3, Vector2D(180, 80), 1, std::vector<uint8_t>{}, 401, 1));
    const uint8_t poseTwo[] = {2};
    ASSERT_TRUE(second.SetAnimation(poseTwo, 1));
    second.Tick();
    second.SetMirrored(true);

    ExpectGolden("compound-parts");

    // The graph scrolls one step; the texts change page and text.
    graph.AddValue(0, 5.0f);
    graph.AddValue(1, 0.0f);
    paged.SetPage(0);
    wrapped.SetText("");
    ExpectGolden("compound-parts-next");
}

TEST(CircularSqueeze, RowsArePressedTowardsTheCircleByNearestPixel) {
    // 8 x 4 pixels: the circle's diameter is 4, centred at (4, 2).
    const std::vector<std::uint16_t> frame = {
        1,  2,  3,  4,  5,  6,  7,  8,   //
        11, 12, 13, 14, 15, 16, 17, 18,  //
        21, 22, 23, 24, 25, 26, 27, 28,  //
        31, 32, 33, 34, 35, 36, 37, 38,
    };
    struct Case {
        int percent;
        std::vector<std::uint16_t> rows;
    };
    const Case cases[] = {
        {0, frame},
        {-5, frame},
        // Full: chords of 2.6 (rows 0 and 3) and 3.9 pixels (rows 1 and 2).
        {100, {0, 0, 1,  3,  6,  0,  0, 0,  //
               0, 0, 11, 13, 15, 17, 0, 0,  //
               0, 0, 21, 23, 25, 27, 0, 0,  //
               0, 0, 31, 33, 36, 0,  0, 0}},
        {250, {0, 0, 1,  3,  6,  0,  0, 0,  //
               0, 0, 11, 13, 15, 17, 0, 0,  //
               0, 0, 21, 23, 25, 27, 0, 0,  //
               0, 0, 31, 33, 36, 0,  0, 0}},
        // Half way: rows of 5 and 6 pixels.
        {50, {0, 1,  2,  4,  5,  7,  0,  0,  //
              0, 11, 12, 13, 15, 16, 17, 0,  //
              0, 21, 22, 23, 25, 26, 27, 0,  //
              0, 31, 32, 34, 35, 37, 0,  0}},
    };
    std::vector<std::uint16_t> scratch;
    for (const Case& c : cases) {
        std::vector<std::uint16_t> pixels = frame;
        display::SqueezeTowardsCircle(pixels.data(), 8, 4, 8, c.percent, scratch);
        EXPECT_EQ(pixels, c.rows) << c.percent;
    }
    // Rows pitch apart: the pixels past the width stay as they were.
    std::vector<std::uint16_t> padded = {1, 2, 3, 4, 99, 5, 6, 7, 8, 99};
    display::SqueezeTowardsCircle(padded.data(), 4, 2, 5, 100, scratch);
    EXPECT_EQ(padded[4], 99);
    EXPECT_EQ(padded[9], 99);
}

TEST_F(CompoundDrawing, AQuotedRoundTurnsTheCircularViewOnFrameByFrame) {
    DisplayEngine& engine = theDisplayEngine();
    UIFixedText& text =
        Place(std::make_unique<UIFixedText>(DrawingImages("panel50"), 0, 0, Vector2D(10, 10), 1, "font"));
    const auto corner = [&] { return engine.GetPrimarySurface()->GetPixel(0, 0); };
    Present();
    ASSERT_EQ(corner(), kBackground);

    text.SetText("\"round\"");
    EXPECT_EQ(text.GetText(), "It isn't!");
    ASSERT_TRUE(engine.IsCircularView());
    for (int frame = 1; frame <= 21; ++frame) {
        Present();
        EXPECT_EQ(engine.GetCircularSqueeze(), std::min(5 * frame, 100)) << frame;
    }
    EXPECT_EQ(corner(), 0) << "outside the circle";
    EXPECT_EQ(engine.GetDrawBuffer()->GetPixel(0, 0), kBackground) << "the draw buffer keeps the plain frame";

    text.SetText("\"flat\"");
    EXPECT_FALSE(engine.IsCircularView());
    Present();
    EXPECT_EQ(engine.GetCircularSqueeze(), 95);
    for (int frame = 0; frame < 19; ++frame)
        Present();
    EXPECT_EQ(engine.GetCircularSqueeze(), 0);
    EXPECT_EQ(corner(), kBackground);
}

}  // namespace
