// A sweep of generated hostile downloads installed into one headless world:
// agent files whose file chunks, dependencies and install scripts name
// places outside the game (climbing names, absolute names, names of the
// folders themselves), lie about their sizes or counts, and creature files
// that carry living creatures' monikers, junk genomes or lying history
// lists. Whatever each one answers, the engine goes on answering, the
// running world keeps its folder and archive, and nothing outside the
// game's folders changes: files placed where the names point keep their
// bytes and get nothing beside them, and a folder beside the game stays
// as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pray/PrayManager.h"
#include "pray/StringIntGroup.h"
#include "support/CreatureBodyFiles.h"
#include "support/EngineRequestSuite.h"
#include "support/ExportedCreatureFiles.h"
#include "support/PrayFileWriter.h"
#include "support/PrayTagBlock.h"
#include "support/SpriteWriter.h"

namespace fs = std::filesystem;
namespace cbf = creature_body_files;
using engine_game::DemoGame;

namespace {

constexpr int kCategories = 14;  // the game directories a file chunk may name
constexpr int kMostDeclared = 0x7fffffff;
constexpr char kVictim[] = "victim";
constexpr char kSibling[] = "neighbour";
constexpr std::uint32_t kOtherFormat = 0;  // 555: the display runs in 565
constexpr int kTile = 128;

std::string ReadSweptFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// One download: a file dropped into a game folder and the scripts that
// installs or imports from it.
struct HostileCase {
    std::string what;
    std::string folder;  // the game folder the file goes to
    std::string fileName;
    std::string bytes;
    // Each runs in a request of its own, so that one stopped by a run error
    // leaves the next to run.
    std::vector<std::string> scripts;
    // Whether an install script of the case must have begun to run: one
    // that does not compile would test nothing.
    bool mustRun = false;
    // What else must hold once the scripts ran, before the file goes.
    std::function<void()> check;
    // Files inside the game's folders that must keep their bytes too.
    std::vector<fs::path> kept{};
};

// The game variable an install script of a case sets first.
constexpr char kRanMark[] = "setv game \"hostile_ran\" 1 ";

// The names a stranger's file may give for something the game writes,
// made from the base name: each would lead out of its folder, or names no
// file at all.
std::vector<std::string> HostileNames(const std::string& base, const fs::path& sibling) {
    return {"../" + base,
            "../../" + base,
            "../../../" + base,
            "a/../../" + base,
            "./../" + base,
            "..\\" + base,
            (sibling / base).string(),
            "/" + base,
            "..",
            ".",
            "",
            std::string(4096, 'n')};
}

}  // namespace

class HostileInstalls : public engine_game::EngineRequestSuite<HostileInstalls> {
protected:
    static void SetUpTestSuite() {
        StartEngine("OmbHostile", [](DemoGame& game) {
            cbf::WriteBody(game.Folder("Images"), game.Folder("Body Data"), game.Folder("Overlay Data"));
            cbf::WriteFile(game.Folder("Images") / "blob.s16",
                           sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 1)}));
            cbf::WalkingGenome().WriteTo(game.Folder("Genetics") / "h_one.gen");
            fs::create_directories(game.Folder("Worlds") / "Home");
        });
        if (!engine)
            return;
        Output("setv game \"engine_creature_template_size_in_mb\" 0 load \"Home\"");
        Step(2);
        PlaceVictims();
    }

    // Files where the names point: beside the game's folders, above them,
    // and in a folder beside the game; put back before every case.
    static void PlaceVictims() {
        // The pictures are in the pixel format the display does not use,
        // which an engine converting them in place would rewrite.
        const std::string picture = sprite_writer::MakeS16(kOtherFormat, {sprite_writer::Filled(4, 4, 0x1234)});
        const std::string background =
            sprite_writer::MakeBlk(kOtherFormat, 1, 1, {sprite_writer::Filled(kTile, kTile, 0x1234)});
        for (const fs::path& folder : {demo->root / "demo", demo->root, demo->root / kSibling}) {
            for (const char* extension : {"", ".txt", ".gen", ".wav", ".catalogue", ".mng"})
                cbf::WriteFile(folder / (std::string(kVictim) + extension), std::string("kept ") + extension);
            cbf::WriteFile(folder / (std::string(kVictim) + ".s16"), picture);
            cbf::WriteFile(folder / (std::string(kVictim) + ".blk"), background);
        }
    }

    // Everything outside the game's folders that a download could reach:
    // the bytes of every file beside the game's folders, above them and in
    // the sibling folder (whole), and the names in those folders.
    static std::map<std::string, std::string> Outside() {
        std::map<std::string, std::string> seen;
        const fs::path sibling = demo->root / kSibling;
        for (const auto& entry : fs::recursive_directory_iterator(sibling))
            seen[entry.path().string()] = entry.is_regular_file() ? ReadSweptFile(entry.path()) : "(folder)";
        for (const fs::path& folder : {demo->root / "demo", demo->root}) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                // What the engine itself writes up there as it runs: its
                // output, the requests and the game's log.
                if (name == "engine.out" || name == "request.txt" || name == "ombrelian_engine_logfile.txt")
                    continue;
                seen[entry.path().string()] = entry.is_regular_file() ? ReadSweptFile(entry.path()) : "(folder)";
            }
        }
        return seen;
    }

    // The paths made, gone or changed between two looks.
    static std::vector<std::string> Changes(const std::map<std::string, std::string>& before,
                                            const std::map<std::string, std::string>& after) {
        std::vector<std::string> changed;
        for (const auto& [path, bytes] : before) {
            const auto now = after.find(path);
            if (now == after.end())
                changed.push_back("gone: " + path);
            else if (now->second != bytes)
                changed.push_back("changed: " + path);
        }
        for (const auto& [path, bytes] : after)
            if (!before.contains(path))
                changed.push_back("made: " + path);
        return changed;
    }

    // Installs each case and checks what must hold after it.
    void Sweep(const std::vector<HostileCase>& cases) {
        const fs::path world = demo->Folder("Worlds") / "Home";
        Output("save");
        Step(2);
        for (const HostileCase& c : cases) {
            SCOPED_TRACE(c.what);
            PlaceVictims();
            const std::map<std::string, std::string> before = Outside();
            std::map<fs::path, std::string> inside;
            for (const fs::path& path : c.kept)
                inside[path] = ReadSweptFile(path);
            const fs::path file = demo->Folder(c.folder) / c.fileName;
            cbf::WriteFile(file, c.bytes);
            Output("pray refr setv game \"hostile_ran\" 0");
            for (const std::string& script : c.scripts) {
                const engine_game::ToolResult result = Execute(script);
                EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 1) << script << "\n" << result.out;
            }
            Step(1);
            if (c.mustRun)
                EXPECT_EQ(Output("outv game \"hostile_ran\""), "1") << "no install script of the case ran";
            if (c.check)
                c.check();
            EXPECT_EQ(Output("outv 7"), "7");
            EXPECT_EQ(Output("outs wnam"), "Home");
            EXPECT_TRUE(fs::exists(world / "TheWorldAndEverythingInIt"));
            EXPECT_EQ(Changes(before, Outside()), std::vector<std::string>());
            for (const auto& [path, bytes] : inside)
                EXPECT_EQ(ReadSweptFile(path), bytes) << path;
            fs::remove(file);
            Output("pray refr");
            KillMade();
        }
        Output("enum 4 0 0 kill targ next");
    }

    static std::string LivingMoniker() {
        return Output(
            "new: simp 1 1 1 \"blob\" 1 0 500 seta va00 targ gene load va00 1 \"h_*\" "
            "new: crea 4 va00 1 1 1 kill va00 outs gtos 0");
    }

    // Agent files whose file chunks, dependencies and scripts name places
    // outside, and whose numbers lie.
    static std::vector<HostileCase> AgentCases() {
        std::vector<HostileCase> cases;
        const fs::path sibling = demo->root / kSibling;
        int n = 0;
        for (const std::string& name : HostileNames(std::string(kVictim) + ".txt", sibling)) {
            const std::string id = std::to_string(n++);
            PrayFileWriter file;
            file.Chunk("FILE", name, "hostile", n % 2 == 0)
                .Chunk("AGNT", "agent",
                       TagBlock({{"Agent Type", 0},
                                 {"Dependency Count", 1},
                                 {"Dependency Category 1", n % kCategories},
                                 {"Script Count", 1}},
                                {{"Dependency 1", name}, {"Script 1", "outs \"installed\""}}));
            std::vector<std::string> install;
            for (int category = 0; category < kCategories; ++category)
                install.push_back("outv pray file " + Quoted(name) + " " + std::to_string(category) + " 1");
            cases.push_back({"file chunk " + id, "Resource Files", "hostile" + id + ".agents", file.bytes(), install});
            cases.push_back({"dependency " + id,
                             "Resource Files",
                             "hostile" + id + ".agents",
                             file.bytes(),
                             {"outv pray deps \"agent\" 1", "outv pray injt \"agent\" 1 va00"}});
        }
        // Sizes and counts that lie.
        PrayFileWriter lying;
        lying.Raw("FILE", "short.txt", 4, kMostDeclared, 0, "four")
            .Raw("FILE", "packed.txt", 4, kMostDeclared, PrayFileWriter::kCompressed, "junk")
            .Chunk("FILE", "zeros.txt", std::string(4 << 20, '\0'), true)
            .Chunk("AGNT", "counts",
                   TagBlock({{"Agent Type", 0}, {"Dependency Count", kMostDeclared}, {"Script Count", kMostDeclared}},
                            {}));
        cases.push_back(
            {"lying sizes and counts",
             "Resource Files",
             "lying.agents",
             lying.bytes(),
             {"outv pray file \"short.txt\" 0 1", "outv pray file \"packed.txt\" 0 1",
              "outv pray file \"zeros.txt\" 0 1", "outv pray deps \"counts\" 1", "outv pray injt \"counts\" 1 va00"}});
        // An install script that would delete the running world.
        PrayFileWriter deleting;
        deleting.Chunk(
            "AGNT", "deleter",
            TagBlock({{"Agent Type", 0}, {"Dependency Count", 0}, {"Script Count", 1}}, {{"Script 1", "delw wnam"}}));
        cases.push_back({"install script deleting the world",
                         "Resource Files",
                         "deleter.agents",
                         deleting.bytes(),
                         {"outv pray injt \"deleter\" 1 va00"}});
        return cases;
    }

    // Creature files: monikers and photographs that name places outside or
    // that this world holds, junk genomes, lying history lists.
    static std::vector<HostileCase> CreatureCases() {
        std::vector<HostileCase> cases;
        const fs::path sibling = demo->root / kSibling;
        const std::string genome = cbf::WalkingGenome().File();
        const std::string living = LivingMoniker();
        Output("save");
        Step(2);
        // A real creature to carry, from a file of the world's own.
        const std::string leaving = LivingMoniker();
        const std::string targeting = "enum 4 0 0 doif gtos 0 eq " + Quoted(leaving) + " outv pray expo \"\" endi next";
        EXPECT_EQ(Output(targeting), "0");
        std::string archived;
        {
            PrayManager manager("en");
            manager.AddDir(demo->Folder("Exported Rudedevav").string() + "/");
            manager.GetExtensions() = {"creature"};
            manager.RescanFolders();
            const PrayChunkPtr chunk = manager.GetChunk(leaving + ".creature");
            archived.assign(reinterpret_cast<const char*>(chunk->GetData()),
                            static_cast<std::size_t>(chunk->GetSize()));
            fs::remove(manager.GetChunkParentFile(leaving + ".creature"));
        }
        Output("pray refr");

        const auto creatureFile = [&](const std::string& moniker, const std::string& photo, const std::string& gene,
                                      std::optional<std::int32_t> count) {
            std::vector<ecf::Event> events = {ecf::EventOf(2)};
            if (!photo.empty())
                events.push_back(ecf::EventOf(13, photo));
            PrayFileWriter file;
            file.Chunk("GLST", moniker + ".glist.creature",
                       ecf::HistoryList({moniker}, {ecf::HistoryOf(moniker, events)}, count), true)
                .Chunk("CREA", moniker + ".creature", archived, true)
                .Chunk("GENE", moniker + ".genetics", gene, true)
                .Chunk("PHOT", photo + ".photo", ReadSweptFile(demo->Folder("Images") / "blob.s16"), true)
                .Chunk("EXPC", moniker, "", true);
            return file.bytes();
        };
        int n = 0;
        const auto add = [&](const std::string& what, const std::string& moniker, const std::string& bytes,
                             std::vector<fs::path> kept = {}) {
            HostileCase c{what,
                          "Exported Rudedevav",
                          "hostile" + std::to_string(n++) + ".creature",
                          bytes,
                          {"outv pray impo " + Quoted(moniker) + " 0 1", "outv pray impo " + Quoted(moniker) + " 1 1",
                           "outv pray impo " + Quoted(moniker) + " 1 0"}};
            c.kept = std::move(kept);
            cases.push_back(std::move(c));
        };
        // Valid monikers of their own for the cases about other things.
        const auto fresh = [&n](const char* word) { return ecf::Moniker(word, static_cast<unsigned>(n)); };
        for (const std::string& name : HostileNames(kVictim, sibling)) {
            add("moniker " + name.substr(0, 40), name, creatureFile(name, "", genome, std::nullopt));
            const std::string pictured = fresh("phot");
            add("photograph " + name.substr(0, 40), pictured, creatureFile(pictured, name, genome, std::nullopt));
        }
        // The genome files of the monikers this world holds (the creature
        // chunk carries the one that left), in the world's copy of the
        // genetics folder, keep their bytes whatever the file carries.
        const fs::path genetics = demo->Folder("Worlds") / "Home" / "Genetics";
        const std::vector<fs::path> held = {genetics / (living + ".gen"), genetics / (leaving + ".gen")};
        for (const fs::path& path : held)
            EXPECT_TRUE(fs::exists(path)) << path;
        for (const std::string& moniker : {living, leaving}) {
            add("a moniker this world holds", moniker, creatureFile(moniker, "", genome + "x", std::nullopt), held);
            add("a moniker this world holds, junk genome", moniker,
                creatureFile(moniker, "", "dna3" + std::string(64, '\xff'), std::nullopt), held);
        }
        const std::string junk = fresh("junk");
        add("a genome that is no genome", junk, creatureFile(junk, "", "not a genome", std::nullopt));
        const std::string lies = fresh("lies");
        add("a history list that lies", lies, creatureFile(lies, "", genome, kMostDeclared));
        return cases;
    }
};

TEST_F(HostileInstalls, NothingOutsideTheGameChanges) {
    std::vector<HostileCase> cases = AgentCases();
    const std::vector<HostileCase> creatures = CreatureCases();
    cases.insert(cases.end(), creatures.begin(), creatures.end());
    Sweep(cases);
}

// Install scripts that name sprites, backgrounds, sounds and music out of
// their folders, and a catalogue that does not parse.
TEST_F(HostileInstalls, ContentNamesAndCatalogues) {
    const fs::path sibling = demo->root / kSibling;
    std::vector<HostileCase> cases;
    const auto scripted = [&](const std::string& what, const std::string& script) {
        PrayFileWriter file;
        file.Chunk("AGNT", "open",
                   TagBlock({{"Agent Type", 0}, {"Dependency Count", 0}, {"Script Count", 1}},
                            {{"Script 1", kRanMark + script}}));
        cases.push_back(
            {what, "Resource Files", "open.agents", file.bytes(), {"outv pray injt \"open\" 1 va00"}, true});
    };
    // Each of the four commands that play a sound file by name, in turn; an
    // agent of the creatures' family plays it, killed after the sweep.
    const std::vector<std::string> playing = {"snde %", "sndq % 0", "sndc %", "sndl %"};
    std::size_t n = 0;
    for (const std::string& name : HostileNames(kVictim, sibling)) {
        const std::string q = Quoted(name);
        std::string play = playing[n++ % playing.size()];
        play.replace(play.find('%'), 1, q);
        scripted("sprite " + name.substr(0, 40), "new: simp 1 1 1 " + q + " 1 0 1 kill targ");
        scripted("background " + name.substr(0, 40), "addb 0 " + q);
        scripted("sound " + name.substr(0, 40), "new: simp 4 1 1 \"blob\" 1 0 1 " + play);
        scripted("music " + name.substr(0, 40), "mmsc 400 300 " + Quoted(name + ".mng\\Track"));
    }
    cases.push_back(
        {"a catalogue that does not parse",
         "Resource Files",
         "broken.agents",
         PrayFileWriter().Chunk("FILE", "Broken-en.catalogue", "TAG \"Broken\n\"unterminated\n\xff").bytes(),
         {"outv pray file \"Broken-en.catalogue\" 7 1", "outs read \"Pray System\" 0"}});
    Sweep(cases);
}

// An agent file whose chunks together inflate beyond what one file may,
// though each alone, and each install, stays within its own bound: no chunk
// of it is inflated, whether asked for as a dependency or one by one.
TEST_F(HostileInstalls, InflatingBeyondTheBound) {
    constexpr int kBombs = 4;
    // Four chunks of 40 MB of zeros each, packed once.
    std::string bomb;
    std::vector<std::string> scripts = {"outv pray deps \"bomb\" 1"};
    {
        const std::string zeros(std::size_t{40} << 20, '\0');
        const std::string packed = PrayFileWriter::Deflate(zeros);
        PrayFileWriter file;
        std::vector<std::pair<std::string, int>> integers = {{"Agent Type", 0}, {"Dependency Count", kBombs}};
        std::vector<std::pair<std::string, std::string>> texts;
        for (int i = 1; i <= kBombs; ++i) {
            const std::string name = "bomb" + std::to_string(i) + ".txt";
            file.Raw("FILE", name, static_cast<std::int32_t>(packed.size()), static_cast<std::int32_t>(zeros.size()),
                     PrayFileWriter::kCompressed, packed);
            integers.push_back({"Dependency Category " + std::to_string(i), 0});
            texts.push_back({"Dependency " + std::to_string(i), name});
            scripts.push_back("outv pray file " + Quoted(name) + " 0 1");
        }
        file.Chunk("AGNT", "bomb", TagBlock(integers, texts));
        bomb = file.bytes();
    }
    const auto nothingInflated = [] {
        for (int i = 1; i <= kBombs; ++i) {
            const fs::path written = demo->Folder("Main") / ("bomb" + std::to_string(i) + ".txt");
            EXPECT_FALSE(fs::exists(written)) << written;
            fs::remove(written);
        }
    };
    Sweep({{"inflating beyond the bound", "Resource Files", "bomb.agents", bomb, scripts, false, nothingInflated}});
}
