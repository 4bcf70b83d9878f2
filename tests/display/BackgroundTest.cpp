// Backgrounds draw their tiles where the view puts them, each tile at most
// once a frame, repair only the cells asked for, and keep their size within
// their area and the target.
#include <gtest/gtest.h>

#include <sstream>

#include "common/OmbrelianArchive.h"
#include "display/Background.h"
#include "tests/display/DisplayTestSupport.h"
#include "support/ArchiveBytes.h"

namespace {

using displaytest::Canvas;
constexpr int kTile = 128;

// Tile n is filled with colour n + 1.
std::string Tiles(int columns, int rows) {
    std::vector<sprite_writer::Image> tiles;
    for (int n = 0; n < columns * rows; ++n)
        tiles.push_back(sprite_writer::Filled(kTile, kTile, static_cast<std::uint16_t>(n + 1)));
    return sprite_writer::MakeBlk(1, columns, rows, tiles);
}

class Backgrounds : public ::testing::Test {
protected:
    void SetUp() override { fixture.Write("Backgrounds", "grid.blk", Tiles(3, 2)); }
    void TearDown() override {
        background.Unload();
        Canvas::Release();
    }
    bool Load(int x = 0, int y = 0) { return background.Load(FilePath("grid.blk", BACKGROUNDS_DIR), x, y, nullptr); }

    displaytest::DisplayFixture fixture;
    Background background;
};

TEST_F(Backgrounds, FullRedrawsPlaceTilesByTheViewOffset) {
    ASSERT_TRUE(Load());
    EXPECT_EQ(background.GetTilesAcross(), 3);
    EXPECT_EQ(background.GetTilesDown(), 2);
    EXPECT_EQ(background.GetPixelWidth(), 384);
    struct Case {
        IntPoint view;
        std::vector<std::pair<IntPoint, std::uint16_t>> pixels;  // screen point and colour (0: untouched)
    };
    const Case cases[] = {
        {{0, 0}, {{{0, 0}, 1}, {{127, 0}, 1}, {{128, 0}, 3}, {{0, 128}, 2}, {{383, 255}, 6}, {{384, 0}, 0}}},
        // View offset -1: first column -1 at offset 127, so tile 0 starts at screen x 1.
        {{-1, 0}, {{{0, 0}, 0}, {{1, 0}, 1}, {{129, 0}, 3}}},
        {{130, 0}, {{{0, 0}, 3}, {{125, 0}, 3}, {{126, 0}, 5}, {{254, 0}, 0}}},  // past the right edge: untouched
    };
    for (const Case& c : cases) {
        Canvas canvas(400, 300, 400);
        canvas.Bind();
        background.SetViewPosition(c.view);
        background.Draw(true, {});
        for (const auto& [at, colour] : c.pixels)
            EXPECT_EQ(canvas.At(at.x, at.y), colour) << c.view.x << ": " << at.x << "," << at.y;
    }
}

TEST_F(Backgrounds, RepairsOnlyTheCellsAskedForWrappingColumnsAndDrawingEachTileOnce) {
    ASSERT_TRUE(Load());
    background.SetViewPosition(IntPoint(0, 0));
    Canvas canvas(800, 300, 800, 0xEEEE);
    canvas.Bind();
    // Cell (4, 0) wraps to column 1 (tile 2) and lies at screen x 512; cell
    // (1, 0) is tile 2 too, drawn already: it is not drawn twice, so its
    // screen place stays untouched. Negative columns are no tile.
    background.Draw(false, {{4, 0}, {1, 0}, {-1, 1}, {0, 1}});
    EXPECT_EQ(canvas.At(512, 0), 3);
    EXPECT_EQ(canvas.At(639, 127), 3);
    EXPECT_EQ(canvas.At(128, 0), 0xEEEE);
    EXPECT_EQ(canvas.At(0, 128), 2);
    EXPECT_EQ(canvas.At(0, 0), 0xEEEE);
    EXPECT_EQ(canvas.At(256, 0), 0xEEEE);
}

TEST_F(Backgrounds, AreasAndTheTargetLimitTheDrawSize) {
    ASSERT_TRUE(background.LoadArea(FilePath("grid.blk", BACKGROUNDS_DIR), IntRect(100, 50, 300, 150), nullptr));
    EXPECT_EQ(background.GetPixelWidth(), 200);
    EXPECT_EQ(background.GetPixelHeight(), 100);
    IntPoint origin;
    EXPECT_EQ(background.GetOrigin(origin), IntPoint(100, 50));
    Canvas canvas(150, 80, 160);
    canvas.Bind();
    int width = 0, height = 0;
    background.GetDrawSize(width, height);
    EXPECT_EQ(width, 150);
    EXPECT_EQ(height, 80);
    std::string name;
    EXPECT_EQ(background.GetFileName(name), "grid.blk");

    EXPECT_FALSE(background.Load(FilePath("", BACKGROUNDS_DIR), 0, 0, nullptr));
    EXPECT_FALSE(background.Load(FilePath("none.blk", BACKGROUNDS_DIR), 0, 0, nullptr));
    EXPECT_FALSE(background.HasGallery()) << "a failed load leaves no gallery";
    fixture.shown.clear();
    background.Draw(true, {});
}

TEST_F(Backgrounds, AreWrittenAndReadBackWithTheirGallery) {
    ASSERT_TRUE(Load(10, 20));
    background.SetViewPosition(IntPoint(50, 60));
    const std::string bytes = archive_bytes::Saved([&](OmbrelianArchive& out) {
        background.Write(out);
        Background empty;
        empty.Write(out);
    });
    Background copy, none;
    ASSERT_TRUE(archive_bytes::ReadBack(
        bytes, [&](OmbrelianArchive& archive) { return copy.Read(archive) && none.Read(archive); }));
    EXPECT_TRUE(copy.HasGallery());
    EXPECT_EQ(copy.GetViewOffset(), IntPoint(40, 40));
    IntPoint origin;
    EXPECT_EQ(copy.GetOrigin(origin), IntPoint(10, 20));
    EXPECT_EQ(copy.GetPixelWidth(), 384);
    EXPECT_FALSE(none.HasGallery()) << "an empty name reads as no gallery";
    copy.Unload();
}

}  // namespace
