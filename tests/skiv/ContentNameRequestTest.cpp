// Content names that would leave their folder, given to every command that
// takes a sprite, background, sound, music, font, photograph or genome file
// name: each is a run error, the same whether or not a file lies where the
// name points, and such a file keeps its bytes and gets nothing beside it,
// even a sprite in the pixel format the display would convert it from.
// Names that stay inside, in any letter case, still work.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/EngineGame.h"
#include "support/InProcessGame.h"
#include "support/MidiFileWriter.h"
#include "support/MngFileWriter.h"
#include "support/SpriteWriter.h"
#include "support/WaveWriter.h"

using engine_game::DemoGame;
using engine_game::RunRequestTool;
using engine_game::ToolResult;

namespace fs = std::filesystem;

namespace {

// Flags of sprite files in the pixel format the headless display does not
// use (it draws in 565): a file of them it opens is converted.
constexpr std::uint32_t kOther16BitFormat = 0;
constexpr std::uint32_t kDisplayFormat = 1;
// Ticks stepped after the commands: more than the world's music period, so a
// track request would have been looked up.
constexpr int kTicksAfter = 45;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every file a command of the table could reach through base: a sprite of
// each kind, a wave, a MIDI file, a music file and a genome.
std::map<fs::path, std::string> VictimFiles(const fs::path& base) {
    const std::vector<sprite_writer::Image> tiles(1, sprite_writer::Filled(128, 128, 0x1234));
    const std::string name = base.filename().string();
    const fs::path folder = base.parent_path();
    return {
        {folder / (name + ".s16"), sprite_writer::MakeS16(kOther16BitFormat, {sprite_writer::Filled(8, 8, 0x4321)})},
        {folder / (name + ".c16"), sprite_writer::MakeC16(kOther16BitFormat, {sprite_writer::Filled(8, 8, 0x4321)})},
        {folder / (name + ".blk"), sprite_writer::MakeBlk(kOther16BitFormat, 1, 1, tiles)},
        {folder / (name + ".wav"), ConstantWave(100, 2000)},
        {folder / (name + ".mid"), midi_writer::OneNote()},
        {folder / name, mng_writer::MusicFile("Track(Track) { }", {})},
        {folder / (name + ".gen"), std::string("dna3") + std::string(64, '\x01')},
    };
}

// The names in a folder (not below it).
std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

class ContentNames : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demo = new DemoGame("OmbContentNames" + std::to_string(getpid()));
        const auto image = sprite_writer::Filled(10, 10, 0x7bef);
        WriteBytes(demo->Folder("Images") / "good.s16", sprite_writer::MakeS16(kDisplayFormat, {image, image}));
        WriteBytes(demo->Folder("Sounds") / "Bell.WAV", ConstantWave(100, 2000));
        engine = engine_game::StartInProcess(*demo);
        // A metaroom of one room for the map and music commands.
        if (engine)
            metaRoom = Execute(
                           "setv va00 addm 6000 6000 400 400 \"plain\" "
                           "setv va01 addr va00 6000 6399 6000 6000 6399 6399 outv va00")
                           .out;
    }
    static void TearDownTestSuite() { delete demo; }
    void SetUp() override { ASSERT_TRUE(engine) << demo->EngineOutput(); }

    static ToolResult Execute(const std::string& script) { return RunRequestTool(*demo, "execute\n" + script); }

    static DemoGame* demo;
    static bool engine;
    static std::string metaRoom;
};
DemoGame* ContentNames::demo = nullptr;
bool ContentNames::engine = false;
std::string ContentNames::metaRoom;

}  // namespace

TEST_F(ContentNames, ANameLeavingItsFolderIsARunErrorAndNothingThereIsTouched) {
    // The folder a name given from a game directory climbs to with "..", the
    // one above it, and a folder given by an absolute path.
    const fs::path game = demo->root / "demo";
    const fs::path above = demo->root;
    const fs::path elsewhere = demo->root / "elsewhere";
    fs::create_directories(elsewhere);
    const std::vector<std::string> names = {"../victim", "../../victim", (elsewhere / "victim").string(), ".."};
    std::map<fs::path, std::string> victims;
    for (const fs::path& base : {game / "victim", above / "victim", elsewhere / "victim"})
        victims.merge(VictimFiles(base));

    // "@" stands for the name; a command that needs a target or a compound
    // agent makes one first.
    const std::string simp = "new: simp 1 1 1 \"good\" 2 0 1 ";
    const std::string comp = "new: comp 1 1 1 \"good\" 2 0 1 ";
    const std::vector<std::string> commands = {
        "new: simp 1 1 1 \"@\" 1 0 1",
        "new: comp 1 1 1 \"@\" 1 0 1",
        "new: vhcl 1 1 1 \"@\" 1 0 1",
        simp + "gall \"@\" 0",
        comp + "pat: dull 1 \"@\" 0 0 0 0",
        comp + "pat: butt 1 \"@\" 0 1 0 0 0 [] 1000 0",
        comp + "pat: text 1 \"@\" 0 0 0 0 1000 \"good\"",
        comp + "pat: text 1 \"good\" 0 0 0 0 1000 \"@\"",
        comp + "pat: fixd 1 \"@\" 0 0 0 0 \"good\"",
        comp + "pat: fixd 1 \"good\" 0 0 0 0 \"@\"",
        comp + "pat: cmra 1 \"@\" 0 0 0 0 50 50 50 50",
        comp + "pat: grph 1 \"@\" 0 0 0 0 10",
        "setv va00 addm 7000 7000 100 100 \"@\"",
        "addb " + metaRoom + " \"@\"",
        "bkgd " + metaRoom + " \"@\" 0",
        simp + "snde \"@\"",
        simp + "sndq \"@\" 2",
        simp + "sndc \"@\"",
        simp + "sndl \"@\"",
        "midi \"@\"",
        "mmsc 6200 6200 \"@\\\\Track\"",
        "rmsc 6200 6200 \"@\\\\Track\"",
        "strk 1 \"@\\\\Track\"",
        "snap \"@\" 6200 6200 20 20 100",
        "outv snax \"@\"",
        "outv loft \"@\"",
        "hist evnt \"content-names\" 3 \"\" \"\" hist foto \"content-names\" 0 \"@\"",
        simp + "gene load targ 1 \"@\"",
    };
    const auto script = [](const std::string& command, const std::string& name) {
        std::string text = command;
        text.replace(text.find('@'), 1, name);
        return text;
    };
    const auto cleanUp = [] { Execute("enum 1 1 1 kill targ next"); };

    // First with nothing where the names point.
    std::map<std::string, ToolResult> without;
    for (const std::string& command : commands)
        for (const std::string& name : names) {
            without.emplace(script(command, name), Execute(script(command, name)));
            cleanUp();
        }

    for (const auto& [path, bytes] : victims)
        WriteBytes(path, bytes);
    const std::set<std::string> gameBefore = Listing(game), aboveBefore = Listing(above),
                                elsewhereBefore = Listing(elsewhere);

    for (const std::string& command : commands)
        for (const std::string& name : names) {
            const std::string line = script(command, name);
            const ToolResult result = Execute(line);
            cleanUp();
            EXPECT_EQ(result.exitCode, 1) << line << "\n" << result.out;
            EXPECT_NE(result.out.find("The file " + name + " could not be opened."), std::string::npos) << line << "\n"
                                                                                                        << result.out;
            EXPECT_EQ(result.exitCode, without[line].exitCode) << line;
            EXPECT_EQ(result.out, without[line].out) << line;
        }
    ASSERT_TRUE(engine_game::StepTicks(*demo, kTicksAfter));

    for (const auto& [path, bytes] : victims)
        EXPECT_EQ(ReadBytes(path), bytes) << path;
    EXPECT_EQ(Listing(game), gameBefore);
    EXPECT_EQ(Listing(above), aboveBefore);
    EXPECT_EQ(Listing(elsewhere), elsewhereBefore);
}

TEST_F(ContentNames, NamesInsideTheirFolderAreFoundInAnyLetterCase) {
    EXPECT_EQ(Execute("new: simp 1 1 1 \"GOOD\" 2 0 1 snde \"bell\" gall \"Good\" 1 outv pose").out, "0");
    EXPECT_EQ(Execute("outv snax \"good\"").out, "1");
    EXPECT_EQ(Execute("enum 1 1 1 kill targ next").exitCode, 0);
    // A name with a folder of its own stays inside the directory.
    WriteBytes(demo->Folder("Images") / "sub" / "inner.s16",
               sprite_writer::MakeS16(kDisplayFormat, {sprite_writer::Filled(10, 10, 0x7bef)}));
    EXPECT_EQ(Execute("new: simp 1 1 1 \"sub/Inner\" 1 0 1 doif targ ne null outv 1 endi").out, "1");
    EXPECT_EQ(Execute("enum 1 1 1 kill targ next").exitCode, 0);
}
