// A sweep of small downloads whose files claim huge widths, heights, counts,
// lengths and sizes, one table per reader of what a download carries: sprite
// files of each kind, the archive streams of a creature file's creature,
// history, genome and photograph chunks, waves, music files, catalogues,
// resource-file tag blocks and genomes. Each is taken in as a player gets
// it, through an agent file installed with PRAY INJT or a creature file
// imported with PRAY IMPO, into one headless world in this process, and
// used: drawn, tinted, played, read back. Then the world is saved and the
// engine started again on it with the download's files still in place.
//
// What each case may cost is measured, not timed: this program's operator
// new counts the bytes held, and the most held while the case ran, and
// while the engine started again, may exceed what the engine held before
// (or what a clean start holds at its peak) by kMostGrowth at most. Work
// that decodes or allocates as the file claims is caught there whatever the
// machine's speed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "LargestAllocation.h"
#include "pray/PrayManager.h"
#include "support/CreatureBodyFiles.h"
#include "support/EngineRequestSuite.h"
#include "support/ExportedCreatureFiles.h"
#include "support/GeneWriter.h"
#include "support/MngFileWriter.h"
#include "support/PrayFileWriter.h"
#include "support/PrayTagBlock.h"
#include "support/SpriteWriter.h"
#include "support/WaveWriter.h"

namespace fs = std::filesystem;
namespace cbf = creature_body_files;
namespace sw = sprite_writer;
using engine_game::DemoGame;

namespace {

// What one case may add, at its peak, to what the engine held before it, or
// to what a clean start of the engine holds at its peak: a few times what
// any real download needs, and far below what the claims would cost if
// believed.
constexpr std::size_t kMostGrowth = std::size_t{64} << 20;
constexpr int kUseTicks = 3;
constexpr int kMusicTicks = 60;
constexpr char kWorld[] = "Sweep";
// The classifier of the agents the cases make: killed after each case.
constexpr char kAgent[] = "1 1 7001";
constexpr std::uint32_t k565 = 1;
constexpr std::int32_t kMostInt = 0x7fffffff;

// The PRAY categories of the folders the cases install into.
constexpr int kSoundsCategory = 1;
constexpr int kImagesCategory = 2;
constexpr int kGeneticsCategory = 3;
constexpr int kBackgroundsCategory = 6;
constexpr int kCatalogueCategory = 7;

std::string ReadLyingFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string QuotedLying(const std::string& text) { return "\"" + text + "\""; }

void Put16(std::string& out, std::uint32_t value) { sw::Put16(out, static_cast<std::uint16_t>(value)); }
void Put32(std::string& out, std::uint32_t value) { sw::Put32(out, value); }

// A compressed sprite file of count images of width x height whose every
// line is only the end tag: the runs cover nothing of the width.
std::string EmptyLinesC16(int count, int width, int height) {
    std::string out;
    Put32(out, k565 | 2);
    Put16(out, count);
    const std::size_t headerSize = 6 + static_cast<std::size_t>(count) * (8 + 4 * (height - 1));
    std::size_t at = headerSize;
    for (int image = 0; image < count; ++image) {
        Put32(out, static_cast<std::uint32_t>(at));
        Put16(out, width);
        Put16(out, height);
        for (int line = 1; line < height; ++line)
            Put32(out, static_cast<std::uint32_t>(at + 2 * line));
        at += 2 * static_cast<std::size_t>(height) + 2;
    }
    for (int image = 0; image < count; ++image)
        out += std::string(2 * static_cast<std::size_t>(height) + 2, '\0');
    return out;
}

// A plain sprite file of count images of width x height, every one of them
// the same pixels: the file holds one image's worth.
std::string OverlappingS16(int count, int width, int height) {
    std::string out;
    Put32(out, k565);
    Put16(out, count);
    const auto pixels = static_cast<std::uint32_t>(6 + 8 * count);
    for (int image = 0; image < count; ++image) {
        Put32(out, pixels);
        Put16(out, width);
        Put16(out, height);
    }
    return out + std::string(2 * static_cast<std::size_t>(width) * height, '\x21');
}

// A plain sprite file of one image claiming width x height over a few bytes.
std::string ShortS16(int width, int height) {
    std::string out;
    Put32(out, k565);
    Put16(out, 1);
    Put32(out, 14);
    Put16(out, width);
    Put16(out, height);
    return out + std::string(64, '\x21');
}

// A compressed sprite file of one image claiming width x height whose line
// table is cut short.
std::string ShortC16(int width, int height) {
    std::string out;
    Put32(out, k565 | 2);
    Put16(out, 1);
    Put32(out, 18);
    Put16(out, width);
    Put16(out, height);
    Put32(out, 20);
    return out + std::string(16, '\0');
}

// A background file of columns x rows tiles of 128 x 128, every one the
// same pixels.
std::string OverlappingBlk(int columns, int rows) {
    constexpr int kTile = 128;
    const int count = columns * rows;
    std::string out;
    Put32(out, k565);
    Put16(out, columns);
    Put16(out, rows);
    Put16(out, count);
    const auto pixels = static_cast<std::uint32_t>(10 + 8 * count);
    for (int tile = 0; tile < count; ++tile) {
        Put32(out, pixels);
        Put16(out, kTile);
        Put16(out, kTile);
    }
    return out + std::string(2 * kTile * kTile, '\x21');
}

// A background file claiming columns x rows tiles over none.
std::string EmptyBlk(int columns, int rows) {
    std::string out;
    Put32(out, k565);
    Put16(out, columns);
    Put16(out, rows);
    Put16(out, 0);
    return out;
}

// One file an agent installs: its name and its category's folder.
struct Installed {
    std::string name;
    int category;
    std::string bytes;
};

// An agent file named "sweep" whose dependencies are the files given,
// packed, and whose install script is script.
std::string AgentFile(const std::vector<Installed>& files, const std::string& script) {
    PrayFileWriter file;
    std::vector<std::pair<std::string, int>> integers = {
        {"Agent Type", 0}, {"Dependency Count", static_cast<int>(files.size())}, {"Script Count", 1}};
    std::vector<std::pair<std::string, std::string>> texts = {{"Script 1", script}};
    int n = 0;
    for (const Installed& installed : files) {
        ++n;
        file.Chunk("FILE", installed.name, installed.bytes, true);
        integers.push_back({"Dependency Category " + std::to_string(n), installed.category});
        texts.push_back({"Dependency " + std::to_string(n), installed.name});
    }
    file.Chunk("AGNT", "sweep", TagBlock(integers, texts));
    return file.bytes();
}

// The folder of a category's files.
std::string CategoryFolder(int category) {
    switch (category) {
    case kSoundsCategory: return "Sounds";
    case kImagesCategory: return "Images";
    case kGeneticsCategory: return "Genetics";
    case kBackgroundsCategory: return "Backgrounds";
    case kCatalogueCategory: return "Catalogue";
    default: return "Main";
    }
}

// One download and what the player does with it.
struct LyingCase {
    std::string what;
    std::string folder;  // the game folder the download goes to
    std::string fileName;
    std::string bytes;
    // Install and use, each a request of its own.
    std::vector<std::string> scripts;
    // The files of game folders the case may leave ("Images/tbig.c16"),
    // removed after it.
    std::vector<std::string> leftovers;
    // Uses it again once the engine started again on the saved world.
    std::string afterStart;
    // Ticks run after the scripts, and after the start: enough for what is
    // used to be drawn or played.
    int ticks = kUseTicks;
    // Forgets what the world keeps of it once its agents are killed.
    std::string cleanup;
};

// An agent file's case: installed with PRAY INJT, whose install script uses
// what it installed, then used by the scripts given.
LyingCase AgentCase(const std::string& what, const std::vector<Installed>& files, const std::string& install,
                    const std::vector<std::string>& use = {}, const std::string& afterStart = "") {
    LyingCase c{what, "Resource Files", "sweep.agents", AgentFile(files, install), {"outv pray injt \"sweep\" 1 va00"},
                {},   afterStart};
    c.scripts.insert(c.scripts.end(), use.begin(), use.end());
    for (const Installed& file : files)
        c.leftovers.push_back(CategoryFolder(file.category) + "/" + file.name);
    return c;
}

// A metaroom of the world's own background, the camera on it; va00 is its
// number.
const std::string kRoom =
    "mapk mapd 1000 700 setv va00 addm 0 0 800 600 \"sweep\" setv va01 addr va00 0 800 0 0 500 500 "
    "meta va00 0 0 0 ";

// Makes an agent of the cases' classifier showing the sprite file where the
// camera sees it, tints it and shows its last image.
std::string ShowSprite(const std::string& name, int images) {
    return kRoom + "new: simp " + std::string(kAgent) + " " + QuotedLying(name) + " " + std::to_string(images) +
           " 0 500 mvto 100 100 tint 128 64 200 128 0 pose " + std::to_string(images - 1);
}

}  // namespace

class LyingSizes : public engine_game::EngineRequestSuite<LyingSizes> {
protected:
    static void SetUpTestSuite() {
        StartEngine("OmbLying", [](DemoGame& game) {
            cbf::WriteBody(game.Folder("Images"), game.Folder("Body Data"), game.Folder("Overlay Data"));
            cbf::WriteFile(game.Folder("Images") / "blob.s16", sw::MakeS16(k565, {sw::Filled(10, 10, 1)}));
            cbf::WriteFile(game.Folder("Backgrounds") / "sweep.blk",
                           sw::MakeBlk(k565, 1, 1, {sw::Filled(128, 128, 0x4210)}));
            cbf::WalkingGenome().WriteTo(game.Folder("Genetics") / "h_one.gen");
            // The music the engine starts with, without which it plays none.
            cbf::WriteFile(
                game.Folder("Sounds") / "music.mng",
                mng_writer::MusicFile("Track(Calm) { LoopLayer(L) { Wave(calm) } }", {ConstantWave(100, 2205)}));
            fs::create_directories(game.Folder("Worlds") / kWorld);
        });
        if (!engine)
            return;
        LoadWorld();
        Output("save");
        Step(2);
        // What a clean start holds at its peak.
        cleanStart = Restart();
    }

    static void LoadWorld() {
        Output("setv game \"engine_creature_template_size_in_mb\" 0 load " + QuotedLying(kWorld));
        for (int tick = 0; tick < 50 && Output("outs wnam") != kWorld; ++tick)
            Step(1);
        ASSERT_EQ(Output("outs wnam"), kWorld);
    }

    // Stops the engine and starts it again on the saved world; the most
    // bytes held while it started and loaded the world.
    static std::size_t Restart() {
        demo->inProcess.reset();
        const std::size_t before = largest_allocation::HeldBytes();
        largest_allocation::ResetHighest();
        engine = engine_game::StartInProcess(*demo);
        if (engine)
            LoadWorld();
        if (engine)
            Step(kUseTicks);
        return largest_allocation::HighestHeldBytes() - before;
    }

    // Runs each case and checks what must hold after it.
    void Sweep(const std::vector<LyingCase>& cases) {
        for (const LyingCase& c : cases) {
            SCOPED_TRACE(c.what);
            const fs::path file = demo->Folder(c.folder) / c.fileName;
            cbf::WriteFile(file, c.bytes);

            const std::size_t before = largest_allocation::HeldBytes();
            largest_allocation::ResetHighest();
            Output("pray refr");
            for (const std::string& script : c.scripts) {
                const engine_game::ToolResult result = Execute(script);
                EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 1) << script << "\n" << result.out;
            }
            Step(c.ticks);
            const std::size_t growth = largest_allocation::HighestHeldBytes() - before;
            EXPECT_LE(growth, kMostGrowth) << "held while it was taken in and used";
            EXPECT_EQ(Output("outv 7"), "7");

            // Saved with the world, and the engine started again with the
            // download's files in their folders.
            Output("save");
            Step(2);
            const std::size_t start = Restart();
            ASSERT_TRUE(engine) << "the game did not start again\n" << demo->EngineOutput();
            EXPECT_LE(start, cleanStart + kMostGrowth) << "held while the game started again";
            if (!c.afterStart.empty()) {
                const std::size_t held = largest_allocation::HeldBytes();
                largest_allocation::ResetHighest();
                Execute(c.afterStart);
                Step(c.ticks);
                EXPECT_LE(largest_allocation::HighestHeldBytes() - held, kMostGrowth) << "used after the start";
            }
            EXPECT_EQ(Output("outv 7"), "7");

            fs::remove(file);
            for (const std::string& leftover : c.leftovers)
                fs::remove(demo->Folder(fs::path(leftover).parent_path().string()) / fs::path(leftover).filename());
            Output("enum " + std::string(kAgent) + " kill targ next enum 4 0 0 kill targ next pray refr");
            if (!c.cleanup.empty())
                Execute(c.cleanup);
            Output("save");
            Step(2);
        }
    }

    static inline std::size_t cleanStart = 0;
};

// Sprite files of each kind, drawn, tinted and posed; the last is the
// pointer's own, decoded at every start.
TEST_F(LyingSizes, SpriteFiles) {
    const std::string wide = EmptyLinesC16(40, 65535, 256);
    Sweep({
        AgentCase("compressed sprites whose lines cover nothing of their width", {{"tbig.c16", kImagesCategory, wide}},
                  ShowSprite("tbig", 40), {}, ShowSprite("tbig", 40)),
        AgentCase("plain sprites sharing one image's pixels",
                  {{"tmany.s16", kImagesCategory, OverlappingS16(65535, 64, 64)}}, ShowSprite("tmany", 1)),
        AgentCase("a plain sprite claiming 65535 x 65535", {{"tshort.s16", kImagesCategory, ShortS16(65535, 65535)}},
                  ShowSprite("tshort", 1)),
        AgentCase("a compressed sprite whose line table is cut short",
                  {{"tcut.c16", kImagesCategory, ShortC16(65535, 65535)}}, ShowSprite("tcut", 1)),
        AgentCase("a background of 255 x 255 tiles sharing one tile's pixels",
                  {{"tback.blk", kBackgroundsCategory, OverlappingBlk(255, 255)}},
                  kRoom + "addb va00 \"tback\" bkgd va00 \"tback\" 0"),
        AgentCase("a background claiming 65535 x 65535 tiles of none",
                  {{"tnone.blk", kBackgroundsCategory, EmptyBlk(65535, 65535)}},
                  kRoom + "addb va00 \"tnone\" bkgd va00 \"tnone\" 0"),
        AgentCase("a new pointer whose lines cover nothing of their width", {{"hand.c16", kImagesCategory, wide}},
                  "outv 0", {}, "outv 0"),
    });
}

// Waves, played as effects, queued and controlled.
TEST_F(LyingSizes, Waves) {
    const std::string samples = Samples16(100, 64);
    WaveSpec longData;
    longData.dataLengthField = 0xffffffffu;
    WaveSpec longFormat;
    longFormat.extraFormatBytes = std::string(4, '\0');
    std::string format = MakeWave(longFormat, samples);
    // The format chunk's length field, after "RIFF", its length, "WAVE" and "fmt ".
    format.replace(16, 4, std::string("\xfc\xff\xff\xff", 4));
    WaveSpec wide;
    wide.channels = 65535;
    wide.bits = 65535;
    wide.blockAlignment = 65535;
    WaveSpec slow;
    slow.rate = 1;
    WaveSpec fast;
    fast.rate = 0xffffffffu;
    std::vector<LyingCase> cases;
    const auto played = [&](const std::string& what, const std::string& bytes) {
        cases.push_back(AgentCase(what, {{"swp1.wav", kSoundsCategory, bytes}},
                                  kRoom + "new: simp " + std::string(kAgent) +
                                      " \"blob\" 1 0 500 mvto 100 100 snde \"swp1\" sndq \"swp1\" 1 sndl \"swp1\"",
                                  {}, "enum " + std::string(kAgent) + " sndc \"swp1\" next"));
    };
    played("a data chunk claiming 4 GB", MakeWave(longData, samples));
    played("a format chunk claiming 4 GB", format);
    played("65535 channels of 65535 bits", MakeWave(wide, samples));
    played("one sample a second", MakeWave(slow, Samples16(100, 1 << 16)));
    played("four billion samples a second", MakeWave(fast, samples));
    Sweep(cases);
}

// Music files, played by the metaroom the agent's install script makes.
TEST_F(LyingSizes, MusicFiles) {
    const std::string wave = ConstantWave(100, 2205);
    const std::string track = "Track(T) { AleotoricLayer(L) { Interval(0) Voice { Wave(w) } } }";
    std::vector<LyingCase> cases;
    const auto played = [&](const std::string& what, const std::string& bytes) {
        cases.push_back(AgentCase(what, {{"sweep.mng", kSoundsCategory, bytes}},
                                  kRoom + "mmsc 400 300 \"sweep.mng\\\\T\"", {"outs mmsc 400 300"}));
        // Two choices of the music manager: the track plays by then.
        cases.back().ticks = kMusicTicks;
    };
    const auto patched = [&](std::uint32_t at, std::uint32_t value) {
        std::string bytes = mng_writer::MusicFile(track, {wave});
        std::string field;
        mng_writer::PutUint32(field, value);
        bytes.replace(at, 4, field);
        return bytes;
    };
    played("a script block claiming 4 GB", patched(8, 0xffffffffu));
    played("a script block past the end", patched(4, 0xfffffff0u));
    played("a wave claiming 4 GB", patched(16, 0xffffffffu));
    played("a wave past the end", patched(12, 0xfffffff0u));
    played("four billion waves in the table", patched(0, 0xffffffffu));
    played("a wave the table does not have",
           mng_writer::MusicFile("Track(T) { AleotoricLayer(L) { Interval(0) Voice { Wave(w) } Voice { Wave(x) } } }",
                                 {wave}));
    played("beats and bars of absurd lengths",
           mng_writer::MusicFile("Track(T) { BeatLength(0) BarLength(4294967295) FadeIn(1e30) FadeOut(1e30) "
                                 "LoopLayer(L) { Rate(1e-30) Wave(w) } }",
                                 {wave}));
    Sweep(cases);
}

// Catalogues, read back at once, and again at every start.
TEST_F(LyingSizes, Catalogues) {
    std::string emptyStrings = "TAG \"Sweep\"\n";
    for (int i = 0; i < (1 << 20); ++i)
        emptyStrings += "\"\"\n";
    std::vector<LyingCase> cases;
    const auto read = [&](const std::string& what, const std::string& bytes) {
        cases.push_back(AgentCase(
            what, {{"Sweep.catalogue", kCatalogueCategory, bytes}}, "outv 0",
            {"outs read \"Sweep\" 0", "outs read \"Sweep\" 2147483647", "outv reaq \"Sweep\" outv rean \"Sweep\""},
            "outs read \"Sweep\" 0"));
    };
    read("an array claiming 2147483647 strings", "ARRAY \"Sweep\" 2147483647\n\"one\"\n");
    read("an array claiming more digits than any count", "ARRAY \"Sweep\" 99999999999999999999\n\"one\"\n");
    read("a million empty strings", emptyStrings);
    Sweep(cases);
}

// The tag blocks of agent chunks, whose counts and lengths lie, read with
// the commands that read them.
TEST_F(LyingSizes, TagBlocks) {
    std::vector<LyingCase> cases;
    const auto read = [&](const std::string& what, const std::string& block) {
        cases.push_back({what,
                         "Resource Files",
                         "sweep.agents",
                         PrayFileWriter().Chunk("AGNT", "sweep", block, true).bytes(),
                         {"outv pray deps \"sweep\" 1", "outv pray injt \"sweep\" 1 va00",
                          "outv pray agti \"sweep\" \"Script Count\" 0", "outs pray agts \"sweep\" \"Script 1\" \"\""},
                         {},
                         {}});
    };
    const auto Int = PrayFileWriter::Int32;
    read("integers claiming 2147483647 records", Int(kMostInt) + Int(4) + "Agen" + Int(0));
    read("texts claiming 2147483647 records", Int(0) + Int(kMostInt) + Int(1) + "k" + Int(1) + "v");
    read("a key claiming 2147483647 bytes", Int(1) + Int(kMostInt) + "Agent Type" + Int(0));
    read("a text claiming 2147483647 bytes", Int(0) + Int(1) + Int(8) + "Script 1" + Int(kMostInt) + "outv 0");
    read("counts claiming 2147483647 dependencies and scripts",
         TagBlock({{"Agent Type", 0}, {"Dependency Count", kMostInt}, {"Script Count", kMostInt}}));
    // Real records, a million of them, each of a few bytes.
    std::string many = Int(1 << 20);
    for (int i = 0; i < (1 << 20); ++i)
        many += Int(4) + PrayFileWriter::Int32(i) + Int(i);
    read("a million integers", many + Int(0));
    Sweep(cases);
}

// Genomes installed by an agent and hatched.
TEST_F(LyingSizes, Genomes) {
    std::vector<LyingCase> cases;
    const auto hatched = [&](const std::string& what, const std::string& genome) {
        cases.push_back(AgentCase(what, {{"sweep.gen", kGeneticsCategory, genome}},
                                  "new: simp " + std::string(kAgent) +
                                      " \"blob\" 1 0 500 seta va00 targ gene load va00 1 \"sweep\" "
                                      "new: crea 4 va00 1 1 1 born",
                                  {}));
    };
    // Lobes asking for 255 x 255 neurons each, more of them than a brain
    // may hold.
    GeneWriter lobes = cbf::WalkingGenome();
    for (int i = 0; i < 1000; ++i) {
        std::vector<std::uint8_t> body(121, 0);
        body[0] = 'l';
        body[1] = 'o';
        body[2] = 'b';
        body[3] = static_cast<std::uint8_t>('a' + i % 26);
        body[9] = 255;
        body[10] = 255;
        lobes.Gene({.type = 0, .subtype = 0, .id = static_cast<std::uint8_t>(i)}, body);
    }
    hatched("a thousand lobes of 255 x 255 neurons", lobes.File());
    // A genome of 32 MB of genes that hold nothing.
    GeneWriter empty = cbf::WalkingGenome();
    empty.Raw(std::string(std::size_t{32} << 20, 'x'));
    hatched("32 MB of nothing after the genes", empty.File());
    hatched("a genome that ends in its magic", "dna3");
    Sweep(cases);
}

// Creature files of a stranger's creature, imported: their history,
// creature, genome and photograph chunks lie; the history and the
// photograph are read back and the photograph drawn.
TEST_F(LyingSizes, CreatureFiles) {
    // Real creatures to carry, one for each case, exported from another
    // world, so that this one never saw their monikers: the moniker and the
    // creature chunk of each.
    constexpr int kCases = 9;
    std::vector<std::pair<std::string, std::string>> strangers;
    const auto exported = [](std::string& moniker, std::string& creature) {
        moniker = Output(
            "new: simp 1 1 1 \"blob\" 1 0 500 seta va00 targ gene load va00 1 \"h_*\" "
            "new: crea 4 va00 1 1 1 kill va00 outs gtos 0");
        ASSERT_FALSE(moniker.empty());
        ASSERT_EQ(Output("enum 4 0 0 doif gtos 0 eq " + QuotedLying(moniker) + " outv pray expo \"\" endi next"), "0");
        PrayManager manager("en");
        manager.AddDir(demo->Folder("Exported Rudedevav").string() + "/");
        manager.GetExtensions() = {"creature"};
        manager.RescanFolders();
        const PrayChunkPtr chunk = manager.GetChunk(moniker + ".creature");
        creature.assign(reinterpret_cast<const char*>(chunk->GetData()), static_cast<std::size_t>(chunk->GetSize()));
        fs::remove(manager.GetChunkParentFile(moniker + ".creature"));
    };
    const std::string genome = cbf::WalkingGenome().File();
    const std::string photo = ReadLyingFile(demo->Folder("Images") / "blob.s16");

    struct Chunks {
        std::string history;
        std::string creature;
        std::string genome;
        std::string photo;
    };
    fs::create_directories(demo->Folder("Worlds") / "Elsewhere");
    Output("load \"Elsewhere\"");
    for (int tick = 0; tick < 50 && Output("outs wnam") != "Elsewhere"; ++tick)
        Step(1);
    ASSERT_EQ(Output("outs wnam"), "Elsewhere");
    for (int i = 0; i < kCases; ++i) {
        std::pair<std::string, std::string> stranger;
        exported(stranger.first, stranger.second);
        strangers.push_back(stranger);
    }
    LoadWorld();

    std::vector<LyingCase> cases;
    int n = 0;
    std::string creature;
    // The moniker of the next case's creature, whose chunk is then in creature.
    const auto moniker = [&] {
        creature = strangers.at(static_cast<std::size_t>(n)).second;
        return strangers.at(static_cast<std::size_t>(n)).first;
    };
    const auto imported = [&](const std::string& what, const std::string& m, const Chunks& chunks) {
        PrayFileWriter file;
        file.Chunk("GLST", m + ".glist.creature", chunks.history, true)
            .Chunk("CREA", m + ".creature", chunks.creature, true)
            .Chunk("GENE", m + ".genetics", chunks.genome, true)
            .Chunk("PHOT", m + "_photo.photo", chunks.photo, true)
            .Chunk("EXPC", m, "", true);
        const std::string q = QuotedLying(m);
        Output("pray refr");
        cases.push_back({what,
                         "Exported Rudedevav",
                         "sweep" + std::to_string(n++) + ".creature",
                         file.bytes(),
                         {"outv pray impo " + q + " 1 0",
                          "outv hist coun " + q + " outs hist utxt " + q + " 0 outs hist foto " + q + " 1",
                          kRoom + "new: simp " + kAgent + " hist foto " + q + " 1 1 0 500 mvto 100 100 tint 1 2 3 4 5"},
                         {},
                         "outv hist coun " + q + " outs hist utxt " + q + " 0"});
        cases.back().cleanup = "hist wipe " + q;
    };
    const auto history = [](const std::string& m, std::vector<ecf::Event> events) {
        return ecf::HistoryList({m}, {ecf::HistoryOf(m, std::move(events))});
    };
    const auto photographed = [](const std::string& m) {
        return std::vector<ecf::Event>{ecf::EventOf(2), ecf::EventOf(13, m + "_photo")};
    };
    // The fields of a history up to its first event's user text, whose
    // length is then written by text.
    const auto historyToText = [](const std::string& m, const std::function<void(OmbrelianArchive&)>& text) {
        return archive_bytes::Saved([&](OmbrelianArchive& a) {
            a.WriteInt32(std::int32_t{1});
            a.WriteString(m);
            a.WriteString(m);
            a.WriteString("");
            for (int value : {1, 0, 1, 1, 2, 0, -1, 0, -1})  // gender genus variant, 1 event: type tick age time stage
                a.WriteInt32(static_cast<std::int32_t>(value));
            a.WriteString("");
            a.WriteString("");
            text(a);
            for (const char* rest : {"", "Elsewhere", "elsewhere-uid"})
                a.WriteString(rest);
            a.WriteInt32(std::int32_t{0});
            a.WriteInt32(std::int32_t{0});
        });
    };

    std::string m = moniker();
    imported("a history list claiming 2147483647 monikers", m,
             {ecf::HistoryList({m}, {ecf::HistoryOf(m, {ecf::EventOf(2)})}, kMostInt), creature, genome, photo});
    m = moniker();
    ecf::History endless = ecf::HistoryOf(m, {ecf::EventOf(2)});
    endless.eventCount = kMostInt;
    imported("a history claiming 2147483647 events", m, {ecf::HistoryList({m}, {endless}), creature, genome, photo});
    m = moniker();
    imported("a history text claiming 2147483647 bytes", m,
             {historyToText(m,
                            [](OmbrelianArchive& a) {
                                a.WriteInt32(kMostInt);
                                a.WriteBytes("text", 4);
                            }),
              creature, genome, photo});
    m = moniker();
    imported("a creature chunk of lying numbers", m,
             {history(m, {ecf::EventOf(2)}), archive_bytes::Saved([](OmbrelianArchive& a) {
                  for (int i = 0; i < 8; ++i)
                      a.WriteInt32(kMostInt);
              }),
              genome, photo});
    m = moniker();
    imported("a genome chunk of 32 MB of nothing", m,
             {history(m, {ecf::EventOf(2)}), creature, genome + std::string(std::size_t{32} << 20, 'x'), photo});
    m = moniker();
    imported("a photograph claiming 65535 x 65535", m,
             {history(m, photographed(m)), creature, genome, ShortS16(65535, 65535)});
    m = moniker();
    imported("a photograph of 65535 images sharing one image's pixels", m,
             {history(m, photographed(m)), creature, genome, OverlappingS16(65535, 64, 64)});
    m = moniker();
    imported("a photograph whose lines cover nothing", m,
             {history(m, photographed(m)), creature, genome, EmptyLinesC16(40, 65535, 256)});
    m = moniker();
    imported("a history text of 512 MiB, packed by the archive and again by the file", m,
             {historyToText(m,
                            [](OmbrelianArchive& a) {
                                constexpr std::int32_t kPiece = 1 << 20;
                                constexpr std::int32_t kPieces = 512;
                                const std::string piece(kPiece, 'a');
                                a.WriteInt32(kPiece * kPieces);
                                for (int i = 0; i < kPieces; ++i)
                                    a.WriteBytes(piece.data(), piece.size());
                            }),
              creature, genome, photo});
    Sweep(cases);
}
