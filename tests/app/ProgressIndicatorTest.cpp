// The loading and saving indicator of the catalogue's "progress_indicators":
// Bootstrap folders installed into a new world, a save and a load each run
// the display's bar from start to end with one step per file or agent; the
// indicator over its background is the kept golden picture; a broken
// indicator costs only the indicator; the demo game carries one.
//
// OMB_REWRITE_GOLDEN=1 rewrites the golden picture under tests/fixtures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/App.h"
#include "app/AppTestSupport.h"
#include "agents/AgentManager.h"
#include "display/EntityImage.h"
#include "display/MainCamera.h"
#include "skiv/SKIVDescription.h"
#include "skiv/SKIVMachine.h"
#include "tests/display/DisplayTestSupport.h"
#include "tests/display/GoldenFrames.h"
#include "tools/demo_content/ProgressSprite.h"
#include "world/World.h"

namespace {

namespace dc = demo_content;
using golden_frames::Differences;
using golden_frames::Frame;
using golden_frames::Read;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kTile = 128;
// Seven by five tiles of 128 make 896 by 640 pixels, enough to cover the 800 by 600 screen with
// the rest cut off at the right and bottom.
constexpr int kColumns = 7;
constexpr int kRows = 5;
// Where the demo's entries put a centred panel and its bar.
constexpr int kPanelX = (kWidth - dc::kProgressPanelWidth) / 2;
constexpr int kPanelY = (kHeight - dc::kProgressPanelHeight) / 2;
// Image numbers in the sprite file, where image 0 is the panel.
constexpr int kLoadBarImage = 1;
constexpr int kSaveBarImage = 2;

// The tile number sets the high bits and diagonal bands 16 pixels wide set the low ones, so a
// misplaced or shifted tile shows up in a comparison. Pixel (40, 20) of tile 2 is 0x1800 + (2 + 1)
// % 4 + 1 = 0x1804. The final 1 keeps the value from being 0 even where the cast to 16 bits wraps.
std::uint16_t TilePixel(int n, int x, int y) {
    return static_cast<std::uint16_t>(0x0800 * (n + 1) + (x / 16 + y / 16) % 4 + 1);
}

// Tiles are stored in the order of n, which runs down each column before going on to the next; the
// painted picture further down counts them the same way.
std::string Background() {
    std::vector<sprite_writer::Image> tiles;
    for (int n = 0; n < kColumns * kRows; ++n) {
        sprite_writer::Image tile = sprite_writer::Filled(kTile, kTile, 0);
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x)
                tile.pixels[static_cast<std::size_t>(y * kTile + x)] = TilePixel(n, x, y);
        tiles.push_back(tile);
    }
    return sprite_writer::MakeBlk(1, kColumns, kRows, tiles);
}

const std::string kGoldenPath = std::string(OMB_FIXTURES_DIR) + "/app/progress-indicator.z";

// Tells whether a message begins with the given source. The colon is part of the match, so a
// source whose name merely starts with the same letters does not count.
bool ShownFrom(const std::vector<std::string>& shown, const std::string& source) {
    for (const std::string& line : shown)
        if (line.rfind(source + ":", 0) == 0)
            return true;
    return false;
}

// Replaces the shared catalogue instead of adding to it, so a test sees no tags but those in its
// text.
void UseCatalogue(const std::string& text) {
    theCatalogue().Clear();
    std::istringstream stream(text);
    theCatalogue().ReadStream(stream, "test.catalogue");
}

// A headless display showing the game's directories, the demo's catalogue
// and indicator sprite, and the application's indicator made from them.
class ProgressIndicator : public ::testing::Test {
protected:
    void SetUp() override {
        SKIVDescription::RegisterTables();
        // SetUp runs once per test in the same process, while the handler tables last, so they are
        // built only when they are not there yet.
        if (!SKIVMachine::HandlerTablesReady())
            SKIVMachine::InitialiseHandlerTables();
        theDirectoryTable().SetDirectory(CATALOGUE_DIR, apptest::DemoCatalogueDir() + "/");
        theDirectoryTable().SetDirectory(WORLDS_DIR, fixture.Dir() / "Worlds/");
        theDirectoryTable().SetDirectory(BOOTSTRAP_DIR, fixture.Dir() / "Bootstrap/");
        std::filesystem::create_directories(fixture.Dir() / "Worlds");
        std::filesystem::create_directories(fixture.Dir() / "Bootstrap");
        fixture.Write("Images", "progress.s16", dc::MakeProgressSprite());
        fixture.Write("Images", "box.s16", sprite_writer::MakeS16(1, {sprite_writer::Filled(8, 6, 0x1234)}));
        fixture.Write("Backgrounds", "Back.blk", Background());
        ASSERT_TRUE(theMainCamera().Create(0, 0, false, fixture.Window(), "Back"));
        theMainCamera().EnableRendering();
        // Comes last because it needs the catalogue's array and the sprite file in Images.
        ASSERT_TRUE(theApp().CreateProgressBar());
    }
    // Runs before the fixture member is destroyed, so the shared application shuts down while its
    // display still exists.
    void TearDown() override { theApp().ShutDown(); }

    // Where the last indicator put a sprite of the indicator's file.
    IntPoint PlaceOf(int image) {
        // The probe is a new image, yet it has to report where the indicator was drawn. This
        // relies on images of one sprite file sharing their bitmaps, and the position with them.
        EntityImage probe(FilePath("progress.s16", IMAGES_DIR), 0, 1, 0, 0, 0, 0);
        return probe.GetBitmap(image)->GetPosition();
    }
    // The files must be written before the switch to a new world, since that is when the folder is
    // installed.
    void WriteBootstrap(const std::string& file, const std::string& text) {
        fixture.Write("Bootstrap/001 Boxes", file, text);
    }

    displaytest::DisplayFixture fixture;
};

TEST_F(ProgressIndicator, InstallSaveAndLoadEachRunTheBarOneStepPerFileOrAgentToItsEnd) {
    // Three files, one of them no script: each file is a step.
    WriteBootstrap("a.skv",
                   "new: simp 2 3 4 \"box\" 1 0 500\nnew: simp 2 3 4 \"box\" 1 0 500\n"
                   "new: simp 2 3 4 \"box\" 1 0 500\n");
    // Two boxes here and three in a.skv give the five agents expected at least. The later checks
    // use the number counted, not 5.
    WriteBootstrap("b.skv", "new: simp 2 3 5 \"box\" 1 0 500\nnew: simp 2 3 5 \"box\" 1 0 500\n");
    WriteBootstrap("notes.txt", "not a script");
    DisplayEngine& display = theDisplayEngine();

    // No such world is saved yet, so the Bootstrap is installed and the total is its three files,
    // notes.txt among them.
    theApp().SwitchWorld("Boxes");
    const int agents = static_cast<int>(theAgentManager().GetListedCount());
    ASSERT_GE(agents, 5) << "the Bootstrap made its boxes";
    EXPECT_EQ(display.GetProgressTotal(), 3);
    EXPECT_EQ(display.GetProgressStepsDone(), 3);
    EXPECT_EQ(display.GetProgressWidthShown(), dc::kProgressBarWidth);
    EXPECT_FALSE(display.IsProgressBarActive());
    // Indicator 2: the panel centred, the loading bar on its groove.
    EXPECT_EQ(PlaceOf(0), IntPoint(kPanelX, kPanelY));
    EXPECT_EQ(PlaceOf(kLoadBarImage), IntPoint(kPanelX + dc::kProgressBarX, kPanelY + dc::kProgressBarY));
    // Only the loading bar has been placed so far. The save below puts the saving bar on the same
    // groove.
    EXPECT_EQ(PlaceOf(kSaveBarImage), IntPoint(0, 0));

    ASSERT_TRUE(theApp().GetWorld()->Save());
    EXPECT_EQ(display.GetProgressTotal(), agents);
    EXPECT_EQ(display.GetProgressStepsDone(), agents);
    EXPECT_EQ(display.GetProgressWidthShown(), dc::kProgressBarWidth);
    EXPECT_FALSE(display.IsProgressBarActive());
    EXPECT_EQ(PlaceOf(kSaveBarImage), IntPoint(kPanelX + dc::kProgressBarX, kPanelY + dc::kProgressBarY));

    // This time the world exists on disk and is loaded, so the steps are the agents and not the
    // three files.
    theApp().SwitchWorld("Boxes");
    ASSERT_EQ(static_cast<int>(theAgentManager().GetListedCount()), agents) << "the saved world came back";
    EXPECT_EQ(display.GetProgressTotal(), agents);
    EXPECT_EQ(display.GetProgressStepsDone(), agents);
    EXPECT_FALSE(display.IsProgressBarActive());
    EXPECT_FALSE(ShownFrom(fixture.shown, "App::StartProgressBar"));
    EXPECT_FALSE(ShownFrom(fixture.shown, "World::Save") || ShownFrom(fixture.shown, "World::Load"));
}

TEST_F(ProgressIndicator, TheStartupWorldShowsNoBar) {
    WriteBootstrap("a.skv", "new: simp 2 3 4 \"box\" 1 0 500\n");
    // The display keeps the figures of its last bar after that bar ends, so a bar run by the calls
    // below would leave its trace in them.
    const int total = theDisplayEngine().GetProgressTotal(), done = theDisplayEngine().GetProgressStepsDone();
    theApp().SwitchWorld("Startup");
    ASSERT_TRUE(theApp().GetWorld()->Save());
    theApp().SwitchWorld("Startup");
    EXPECT_EQ(theDisplayEngine().GetProgressTotal(), total);
    EXPECT_EQ(theDisplayEngine().GetProgressStepsDone(), done);
}

TEST_F(ProgressIndicator, EntriesOrPosesMissingCostOnlyTheIndicator) {
    WriteBootstrap("a.skv", "new: simp 2 3 4 \"box\" 1 0 500\n");
    // The world is made while the catalogue is still whole; only the saves meet the broken
    // entries.
    theApp().SwitchWorld("Boxes");
    struct Case {
        const char* what;
        const char* entries;  // after the background and the sprite file
    };
    // An indicator takes six entries: bar image, x, y, panel image, and the bar's x and y within
    // the panel. The loading one starts at entry 2 and the saving one at entry 8. The first case
    // ends after the loading one, and the second names image 9 as the saving bar.
    const Case cases[] = {
        {"the saving indicator's entries", "\"1\" \"-1\" \"-1\" \"0\" \"20\" \"14\""},
        {"a pose past the sprite file's",
         "\"1\" \"-1\" \"-1\" \"0\" \"20\" \"14\" \"9\" \"0\" \"0\" \"0\" \"0\" \"0\""},
    };
    for (const Case& c : cases) {
        fixture.shown.clear();
        // The indicator was made in SetUp from good entries. Its places and poses are read again
        // when a bar starts, which is why the report comes from StartProgressBar.
        UseCatalogue(std::string("TAG \"progress_indicators\"\n\"\" \"progress.s16\" ") + c.entries + "\n");
        EXPECT_TRUE(theApp().GetWorld()->Save()) << c.what;
        EXPECT_TRUE(ShownFrom(fixture.shown, "App::StartProgressBar")) << c.what;
        EXPECT_FALSE(theDisplayEngine().IsProgressBarActive()) << c.what;
    }
}

TEST_F(ProgressIndicator, TheIndicatorOverItsBackgroundIsTheKeptPicture) {
    // No Bootstrap is written for this world, so it has no agents that could appear in the
    // picture.
    theApp().SwitchWorld("Shown");
    ASSERT_EQ(theAgentManager().GetListedCount(), 0u);
    // The panel centred across and at y 100; its bar 20 and 14 into it.
    UseCatalogue("TAG \"progress_indicators\"\n\"Back\" \"progress.s16\" \"1\" \"-1\" \"100\" \"0\" \"20\" \"14\"\n");
    DisplayEngine& display = theDisplayEngine();
    // Clears what was drawn before, since every pixel of the frame is compared.
    display.GetPrimarySurface()->Fill(0, {0, 0, kWidth, kHeight});
    // 2 is the catalogue entry where the loading indicator begins. Three of four steps are then
    // done, and the frame is read before the bar is ended.
    theApp().StartProgressBar(2);
    theApp().SetProgressBarSteps(4);
    for (int step = 0; step < 3; ++step)
        theApp().UpdateProgressBar();
    const Frame shown = Read(*display.GetPrimarySurface());
    theApp().EndProgressBar();

    // The background from its top left corner, the panel, three quarters
    // of the bar.
    Frame painted(static_cast<std::size_t>(kWidth * kHeight));
    // Tiles are counted down the columns. Pixel (300, 200) lies in column 2, row 1, so it is pixel
    // (44, 72) of tile 1 + 2 * 5 = 11.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            painted[static_cast<std::size_t>(y * kWidth + x)] =
                TilePixel(y / kTile + x / kTile * kRows, x % kTile, y % kTile);
    const std::vector<dc::Image> images = dc::ProgressImages();
    // Pixels of value 0 are transparent and leave what is below. The width cuts the image off at
    // the right, but rows are still stepped by the image's full width.
    auto paint = [&](const dc::Image& image, int left, int top, int width) {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < width; ++x)
                if (std::uint16_t p = image.pixels[static_cast<std::size_t>(y * image.width + x)])
                    painted[static_cast<std::size_t>((top + y) * kWidth + left + x)] = p;
    };
    // The panel goes first because the bar lies over it, at 100 + 14 = 114 down.
    paint(images[0], kPanelX, 100, images[0].width);
    paint(images[kLoadBarImage], kPanelX + 20, 114, images[kLoadBarImage].width * 3 / 4);
    EXPECT_EQ(Differences(shown, painted), 0u);

    // The EXPECT above does not stop the test, so a rewrite stores the frame shown even when it
    // differs from the painted one.
    if (std::getenv("OMB_REWRITE_GOLDEN"))
        ASSERT_TRUE(golden_frames::WriteGolden(kGoldenPath, shown));
    const Frame golden = golden_frames::ReadGolden(kGoldenPath, static_cast<std::size_t>(kWidth * kHeight));
    ASSERT_FALSE(golden.empty()) << kGoldenPath << " is missing; OMB_REWRITE_GOLDEN=1 writes it";
    EXPECT_EQ(Differences(shown, golden), 0u);
}

TEST(ProgressIndicatorMaking, NeedsTheArrayAndItsSpriteFileAndIsMadeOnce) {
    displaytest::DisplayFixture fixture;
    fixture.Write("Images", "progress.s16", dc::MakeProgressSprite());
    struct Case {
        const char* catalogue;
        bool made;
        bool reported;
    };
    // An absent array is a normal state and is not reported. An array that names no sprite file,
    // or one that does not exist, is reported and makes no indicator.
    const Case cases[] = {
        {"TAG \"other\"\n\"x\"\n", false, false},
        {"TAG \"progress_indicators\"\n\"\" \"missing.s16\"\n", false, true},
        {"TAG \"progress_indicators\"\n\"\"\n", false, true},
        {"TAG \"progress_indicators\"\n\"\" \"progress.s16\"\n", true, false},
    };
    for (const Case& c : cases) {
        fixture.shown.clear();
        UseCatalogue(c.catalogue);
        // A new App for each case, so that an indicator made for one cannot answer for another.
        App app;
        EXPECT_EQ(app.CreateProgressBar(), c.made) << c.catalogue;
        EXPECT_EQ(!fixture.shown.empty(), c.reported) << c.catalogue;
        EXPECT_EQ(ShownFrom(fixture.shown, "App::CreateProgressBar"), c.reported) << c.catalogue;
        // Once made, the catalogue is not asked again.
        UseCatalogue("TAG \"other\"\n\"x\"\n");
        // The tag is gone by now, so true can only come from the indicator already made; the
        // failed cases fail again.
        EXPECT_EQ(app.CreateProgressBar(), c.made) << c.catalogue;
        app.ShutDown();
    }
}

// The demo's catalogue places both indicators inside the screen with the
// kept sprite file, which is the generator's output.
TEST(DemoProgressIndicator, TheCatalogueArrayFitsTheKeptSpriteFile) {
    apptest::LoadDemoCatalogue();
    ASSERT_TRUE(theCatalogue().TagPresent("progress_indicators"));
    const std::string file = theCatalogue().Get("progress_indicators", 1);
    std::ifstream in(std::string(OMB_SOURCE_DIR) + "/content/demo/Images/" + file, std::ios::binary);
    ASSERT_TRUE(in) << file << ": run omb_demo_content on content/demo";
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Byte for byte, so a change to the generator also needs the kept file written anew.
    EXPECT_EQ(kept, dc::MakeProgressSprite());

    const std::vector<dc::Image> images = dc::ProgressImages();
    auto number = [](int entry) { return std::atoi(theCatalogue().Get("progress_indicators", entry)); };
    for (int indicator : {2, 8}) {
        // The panel's number is the fourth of the indicator's six entries, after the bar and the
        // place on the screen.
        const int bar = number(indicator), panel = number(indicator + 3);
        // These must stop the test, because both numbers index the images next.
        ASSERT_TRUE(bar >= 0 && bar < static_cast<int>(images.size())) << indicator;
        ASSERT_TRUE(panel >= 0 && panel < static_cast<int>(images.size())) << indicator;
        const dc::Image& p = images[static_cast<std::size_t>(panel)];
        const dc::Image& b = images[static_cast<std::size_t>(bar)];
        int x = number(indicator + 1), y = number(indicator + 2);
        // -1 stands for centred, separately across and down.
        if (x == -1)
            x = (kWidth - p.width) / 2;
        if (y == -1)
            y = (kHeight - p.height) / 2;
        EXPECT_TRUE(x >= 0 && y >= 0 && x + p.width <= kWidth && y + p.height <= kHeight) << indicator;
        const int barX = number(indicator + 4), barY = number(indicator + 5);
        // The bar's place counts from the panel's corner, so it is held against the panel's size
        // and not the screen's.
        EXPECT_TRUE(barX >= 0 && barY >= 0 && barX + b.width <= p.width && barY + b.height <= p.height) << indicator;
    }
}

}  // namespace
