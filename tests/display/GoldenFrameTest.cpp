// A whole frame of the main view, drawn headless through the main camera,
// equals what a naive painter makes of the same background and sprites, and
// the kept golden frame; a frame without full redraw repairs exactly the
// background cells under the previous frame's drawables.
//
// OMB_REWRITE_GOLDEN=1 rewrites the golden frame under tests/fixtures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>

#include "display/EntityImage.h"
#include "display/MainCamera.h"
#include "tests/display/DisplayTestSupport.h"
#include "tests/display/GoldenFrames.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kGoldenTile = 128;
constexpr int kColumns = 3;
constexpr int kRows = 2;
constexpr std::uint16_t kPoison = 0xDEAD;

using golden_frames::Differences;
using golden_frames::Frame;
using golden_frames::Read;
using sprite_writer::Image;

// Tile n of the background: a pattern of its own, never 0.
Image Tile(int n) {
    Image tile = sprite_writer::Filled(kGoldenTile, kGoldenTile, 0);
    for (int y = 0; y < kGoldenTile; ++y)
        for (int x = 0; x < kGoldenTile; ++x)
            tile.pixels[static_cast<std::size_t>(y * kGoldenTile + x)] =
                static_cast<std::uint16_t>(0x1000 * (n + 1) + (x ^ y) % 61 + 1);
    return tile;
}

// A plain sprite with holes (pixel 0) in an uneven pattern.
Image Holey(int width, int height, std::uint16_t base) {
    Image image = sprite_writer::Filled(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x * 3 + y * 5) % 7 != 0)
                image.pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint16_t>(base + x + 3 * y);
    return image;
}

// A run-length sprite whose rows are: skip (row mod 5), a colour run of 20
// pixels with a 0 in its middle, skip the rest. Also returned decoded, with
// the run's 0 kept as a drawn pixel (marked by drawnZero).
struct RunLengthSprite {
    int width = 40;
    int height = 30;
    std::vector<std::vector<std::uint16_t>> lines;
    Frame pixels;             // decoded; skipped pixels 0
    std::vector<bool> drawn;  // which pixels a colour run covers
};

RunLengthSprite MakeRunLength(std::uint16_t base) {
    RunLengthSprite s;
    s.pixels.assign(static_cast<std::size_t>(s.width * s.height), 0);
    s.drawn.assign(s.pixels.size(), false);
    for (int row = 0; row < s.height; ++row) {
        std::vector<std::uint16_t> line;
        const int skip = row % 5, run = 20, rest = s.width - skip - run;
        if (skip)
            line.push_back(static_cast<std::uint16_t>(skip << 1));
        line.push_back(static_cast<std::uint16_t>((run << 1) | 1));
        for (int c = 0; c < run; ++c) {
            const std::uint16_t p = c == 10 ? 0 : static_cast<std::uint16_t>(base + row * 7 + c);
            line.push_back(p);
            const std::size_t at = static_cast<std::size_t>(row * s.width + skip + c);
            s.pixels[at] = p;
            s.drawn[at] = true;
        }
        line.push_back(static_cast<std::uint16_t>(rest << 1));
        line.push_back(0);
        s.lines.push_back(line);
    }
    return s;
}

// What a frame should be, painted the slow way.
class Painter {
public:
    Painter() : frame(static_cast<std::size_t>(kWidth * kHeight), 0) {}

    void Tiles() {
        for (int column = 0; column < kColumns; ++column)
            for (int row = 0; row < kRows; ++row) {
                const Image tile = Tile(row + column * kRows);
                for (int y = 0; y < kGoldenTile; ++y)
                    for (int x = 0; x < kGoldenTile; ++x)
                        Put(column * kGoldenTile + x, row * kGoldenTile + y,
                            tile.pixels[static_cast<std::size_t>(y * kGoldenTile + x)]);
            }
    }
    void Plain(const Image& image, int left, int top, bool mirrored) {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const std::uint16_t p = image.pixels[static_cast<std::size_t>(y * image.width + x)];
                if (p)
                    Put(left + (mirrored ? image.width - 1 - x : x), top + y, p);
            }
    }
    void RunLength(const RunLengthSprite& s, int left, int top, bool mirrored) {
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y * s.width + x);
                if (s.drawn[at])
                    Put(left + (mirrored ? s.width - 1 - x : x), top + y, s.pixels[at]);
            }
    }

    Frame frame;

private:
    void Put(int x, int y, std::uint16_t p) {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
            frame[static_cast<std::size_t>(y * kWidth + x)] = p;
    }
};

const std::string kGoldenPath = std::string(OMB_FIXTURES_DIR) + "/display/golden-frame.z";

class GoldenFrame : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<Image> tiles;
        for (int n = 0; n < kColumns * kRows; ++n)
            tiles.push_back(Tile(n));
        fixture.Write("Backgrounds", "Golden.blk", sprite_writer::MakeBlk(1, kColumns, kRows, tiles));
        fixture.Write("Images", "runs.c16", displaytest::RunLengthFile(runs.width, runs.lines));
        fixture.Write("Images", "plain.s16", sprite_writer::MakeS16(1, {first, second}));
        MainCamera& camera = theMainCamera();
        ASSERT_TRUE(camera.Create(0, 0, false, fixture.Window(), "Golden"));
        ASSERT_TRUE(theDisplayEngine().IsRunning());
        // Planes 1, 2, 2, with a mirrored run-length sprite cut by the left
        // edge on plane 1 and a mirrored plain sprite last on plane 2.
        images.push_back(std::make_unique<EntityImage>(FilePath("runs.c16", IMAGES_DIR), 0, 1, 100, 50, 0, 0));
        images.push_back(std::make_unique<EntityImage>(FilePath("runs.c16", IMAGES_DIR), 0, 1, -10, 200, 0, 0));
        images.back()->SetMirrored(true);
        images.push_back(std::make_unique<EntityImage>(FilePath("plain.s16", IMAGES_DIR), 0, 2, 120, 60, 0, 0));
        images.push_back(std::make_unique<EntityImage>(FilePath("plain.s16", IMAGES_DIR), 0, 2, 130, 70, 1, 0));
        images.back()->SetMirrored(true);
        // As at the start of a tick: every drawable's bounds are refreshed.
        theSharedDrawList().SetBoundsUpdated(false);
        camera.EnableRendering();

        painter.Tiles();
        painter.RunLength(runs, 100, 50, false);
        painter.RunLength(runs, -10, 200, true);
        painter.Plain(first, 120, 60, false);
        painter.Plain(second, 130, 70, true);
    }
    void TearDown() override {
        images.clear();
        theMainCamera().ShutDown();
    }

    displaytest::DisplayFixture fixture;
    RunLengthSprite runs = MakeRunLength(0x2000);
    Image first = Holey(50, 40, 0x4000);
    Image second = Holey(30, 50, 0x6000);
    std::vector<std::unique_ptr<EntityImage>> images;
    Painter painter;
};

TEST_F(GoldenFrame, AFullFrameEqualsTheNaivePainterAndTheKeptFrame) {
    DisplayEngine& engine = theDisplayEngine();
    const Frame drawn = Read(*engine.GetDrawBuffer());
    EXPECT_EQ(Differences(drawn, painter.frame), 0u);
    EXPECT_EQ(Differences(Read(*engine.GetPrimarySurface()), drawn), 0u) << "the frame was presented";

    if (std::getenv("OMB_REWRITE_GOLDEN"))
        ASSERT_TRUE(golden_frames::WriteGolden(kGoldenPath, drawn));
    const Frame golden = golden_frames::ReadGolden(kGoldenPath, static_cast<std::size_t>(kWidth * kHeight));
    ASSERT_FALSE(golden.empty()) << kGoldenPath << " is missing; OMB_REWRITE_GOLDEN=1 writes it";
    EXPECT_EQ(Differences(drawn, golden), 0u);
}

TEST_F(GoldenFrame, APartialFrameRepairsExactlyTheCellsUnderThePreviousDrawables) {
    DisplayEngine& engine = theDisplayEngine();
    const std::vector<IntPoint> cells = theMainCamera().GetDrawList().GetPreviousDirtyCells();
    std::set<std::pair<int, int>> under;
    for (const IntPoint& cell : cells)
        under.insert({cell.x, cell.y});
    // The sprites stand over cells (0, 0), (1, 0) and (0, 1) only.
    EXPECT_EQ(under, (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}}));

    engine.GetDrawBuffer()->Fill(kPoison, {0, 0, kWidth, kHeight});
    theMainCamera().Update();
    const Frame drawn = Read(*engine.GetDrawBuffer());
    std::size_t repaired = 0, wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * kWidth + x);
            const bool inCell = under.count({x / kGoldenTile, y / kGoldenTile}) != 0;
            const std::uint16_t expected = inCell ? painter.frame[at] : kPoison;
            wrong += drawn[at] != expected;
            repaired += inCell;
        }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(repaired, 3u * kGoldenTile * kGoldenTile);
}

TEST_F(GoldenFrame, AnUnchangedFrameWithNothingInViewPresentsNothing) {
    images.clear();
    MainCamera& camera = theMainCamera();
    DisplayEngine& engine = theDisplayEngine();
    camera.Update();  // repairs under the images just gone
    camera.Update();
    const std::uint64_t presented = engine.GetDevice().GetPresentCount();
    for (int i = 0; i < 5; ++i)
        camera.Update();
    EXPECT_EQ(engine.GetDevice().GetPresentCount(), presented);
    // The repaired frame is the bare background.
    Painter bare;
    bare.Tiles();
    EXPECT_EQ(Differences(Read(*engine.GetDrawBuffer()), bare.frame), 0u);
}

}  // namespace
