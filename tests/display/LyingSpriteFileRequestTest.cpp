// Run-length sprite files that promise far more pixels than they hold, used
// by scripts sent to the headless engine and installed as the game's
// pointer: each is refused from its headers or its lines, with the reason,
// and the engine's memory stays where it was. Also the pointer's gallery
// saved and loaded after it was changed to a file shorter than its range.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/EngineRequestSuite.h"
#include "support/InProcessGame.h"
#include "support/LyingSprites.h"
#include "support/SpriteWriter.h"

namespace fs = std::filesystem;
namespace sw = sprite_writer;
using engine_game::DemoGame;
using engine_game::ToolResult;

namespace {

// Far below the 1.25 GiB the largest file here promises, far above what a
// refusal or a small gallery takes (the sanitizers' own bookkeeping
// included).
constexpr long kMostGrowth = 256L << 20;

// The most this process has held resident so far.
long PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The reason of the headers' check for the largest file.
const char* const kTooManyPixels = "hold more than 67108864 pixels";
// The reason of the lines' check for a line of end tags alone.
const char* const kLineShort = "runs that do not cover the sprite's width";

class LyingSpriteFiles : public engine_game::EngineRequestSuite<LyingSpriteFiles> {
protected:
    // What the engine said since mark, once it holds text (its standard
    // error reaches the file a little after the request's reply).
    static std::string SaidSince(std::size_t mark, const std::string& text) {
        for (int tick = 0; tick < 50 && demo->EngineOutput().find(text, mark) == std::string::npos; ++tick)
            Step(1);
        return demo->EngineOutput().substr(mark);
    }

    static void SetUpTestSuite() {
        StartEngine("OmbLyingSprites", [](DemoGame& demo) {
            WriteFile(demo.Folder("Images") / "tbig.c16", sw::FortyHugeEmptySprites());
            // Under the file's limit, but every line is the end tag alone.
            WriteFile(demo.Folder("Images") / "tlines.c16", sw::RepeatedLineC16(40, 4096, 256));
            WriteFile(demo.Folder("Images") / "ball.s16", sw::MakeS16(1, {sw::Filled(12, 12, 0x07E0)}));
            std::string mixed = sw::MakeC16(1, {sw::Filled(4, 4, 0xF800), sw::Filled(5, 4, 0x001F)});
            const std::size_t secondHeader = 6 + 8 + 4 * 3;
            const std::size_t secondLine = static_cast<std::uint8_t>(mixed[secondHeader]) |
                                           static_cast<std::uint8_t>(mixed[secondHeader + 1]) << 8;
            mixed[secondLine] = mixed[secondLine + 1] = 0;  // sprite 1's line 0 ends before its runs
            WriteFile(demo.Folder("Images") / "tmixed.c16", mixed);
            WriteFile(demo.Folder("Backgrounds") / "GreatOutdoors.blk",
                      sw::MakeBlk(1, 1, 1, {sw::Filled(128, 128, 0x4210)}));
        });
    }
};

}  // namespace

TEST_F(LyingSpriteFiles, NewAndTintOfAFilePromisingGigabytesAreRefusedWithTheReason) {
    const long before = PeakResidentBytes();
    struct Case {
        const char* script;
        const char* reason;
    };
    const Case cases[] = {
        {"new: simp 1 1 7001 \"tbig\" 40 0 500", kTooManyPixels},
        {"new: simp 1 1 7001 \"tlines\" 40 0 500", kLineShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::size_t mark = demo->EngineOutput().size();
        // The agent is not made: TARG is null after the command.
        ExpectFailure(std::string(c.script) + " tint 128 128 128 128 128", "TARG");
        const std::string said = SaidSince(mark, c.reason);
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(Output("outv totl 1 1 7001"), "0");
    }
    // The first image is sound, the second's lines are not: the agent shows
    // the first, and its tint, which copies them all, is refused.
    const std::size_t mark = demo->EngineOutput().size();
    Make("new: simp 1 1 7002 \"tmixed\" 2 0 500");
    Execute("enum 1 1 7002 tint 128 128 128 128 128 next");
    const std::string reason = "line 0 of sprite 1 has no end tag inside the file or " + std::string(kLineShort);
    const std::string said = SaidSince(mark, reason);
    EXPECT_NE(said.find(reason), std::string::npos) << said;
    EXPECT_LT(PeakResidentBytes() - before, kMostGrowth);
    EXPECT_EQ(Output("outv 7"), "7");  // the engine still answers
}

// A copy of the pointer's images from image 1 of a one-image file holds
// images of no pixels, which the world's archive writes and reads back.
TEST_F(LyingSpriteFiles, ThePointersGalleryChangedPastAFilesEndIsSavedAndLoaded) {
    Output("wrld \"gall\" load \"gall\"");
    for (int tick = 0; tick < 50 && Output("outs wnam") != "gall"; ++tick)
        Step(1);
    ASSERT_EQ(Output("outs wnam"), "gall");
    Output("targ pntr gall \"ball\" 1");
    const fs::path archive = demo->Folder("Worlds") / "gall" / "TheWorldAndEverythingInIt";
    fs::remove(archive);
    Output("save");
    for (int tick = 0; tick < 50 && !fs::exists(archive); ++tick)
        Step(1);
    ASSERT_TRUE(fs::exists(archive));
    Output("setv game \"mark\" 1 load \"gall\"");
    for (int tick = 0; tick < 50 && Output("outs wnam outv game \"mark\"") != "gall0"; ++tick)
        Step(1);
    ASSERT_EQ(Output("outs wnam outv game \"mark\""), "gall0") << demo->EngineOutput();
    EXPECT_EQ(Output("targ pntr outv fmly outs \" \" outv gnus outs \" \" outv spcs"), "2 1 1");
}

// A game whose pointer is such a file starts at once, says why the pointer
// could not be made, and answers.
TEST(LyingPointerFile, TheGameStartsAndReportsThePointer) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"headers", sw::FortyHugeEmptySprites(), kTooManyPixels},
        {"lines", sw::RepeatedLineC16(40, 4096, 256), kLineShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoGame demo(std::string("OmbLyingHand") + c.name + std::to_string(getpid()));
        WriteFile(demo.Folder("Images") / "hand.c16", c.bytes);
        const long before = PeakResidentBytes();
        ASSERT_TRUE(engine_game::StartInProcess(demo)) << demo.EngineOutput();
        EXPECT_EQ(demo.inProcess->Request("execute\noutv 7").out, "7");
        for (int tick = 0; tick < 50 && demo.EngineOutput().find(c.reason) == std::string::npos; ++tick)
            demo.inProcess->Tick();
        const std::string said = demo.EngineOutput();
        EXPECT_NE(said.find("Pointer Agent"), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_LT(PeakResidentBytes() - before, kMostGrowth);
    }
}
