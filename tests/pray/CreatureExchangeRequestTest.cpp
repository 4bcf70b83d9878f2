// Creatures exported into exported creature files and imported again, by
// scripts sent through ombtool request to the headless engine: the file's
// name, chunks, tags and history list, the creature leaving, imports that
// keep the monikers or make a clone, the Porch, only asking, and files that
// lie about what they hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pray/PrayManager.h"
#include "pray/StringIntGroup.h"
#include "support/CreatureBodyFiles.h"
#include "support/EngineRequestSuite.h"
#include "support/ExportedCreatureFiles.h"
#include "support/OmbtoolRun.h"
#include "support/SpriteWriter.h"

namespace fs = std::filesystem;
namespace cbf = creature_body_files;
using engine_game::DemoGame;

namespace {

struct ChunkLine {
    std::string type;
    std::string name;
    int flags;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Underscored(std::string text) {
    for (char& c : text)
        if (c == '-')
            c = '_';
    return text;
}

class CreatureExchange : public engine_game::EngineRequestSuite<CreatureExchange> {
protected:
    static void SetUpTestSuite() {
        StartEngine("OmbExchange", [](DemoGame& demo) {
            cbf::WriteBody(demo.Folder("Images"), demo.Folder("Body Data"), demo.Folder("Overlay Data"));
            cbf::WriteFile(demo.Folder("Images") / "blob.s16",
                           sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 1)}));
            cbf::WriteFile(demo.Folder("Images") / "snap.s16",
                           sprite_writer::MakeS16(1, {sprite_writer::Filled(6, 4, 0x1234)}));
            cbf::WalkingGenome().WriteTo(demo.Folder("Genetics") / "t_one.gen");
            for (const char* world : {"A", "B"})
                fs::create_directories(demo.Folder("Worlds") / world);
        });
        if (engine)
            Output("setv game \"engine_creature_template_size_in_mb\" 0");
    }

    // A new creature of the genome file; the script prefix that targets it.
    std::string NewCreature() {
        const int id = Make(
            "new: simp 1 1 1 \"blob\" 1 0 500 seta va00 targ gene load va00 1 \"t_*\" "
            "new: crea 4 va00 1 1 1 kill va00");
        return Targeting(id);
    }
    static std::string Targeting(int id) { return "targ agnt " + std::to_string(id) + " "; }
    static std::string Moniker(const std::string& creature, int slot = 0) {
        return Output(creature + "outs gtos " + std::to_string(slot));
    }
    static int Number(const std::string& script) { return std::atoi(Output(script).c_str()); }
    static int Status(const std::string& moniker) { return Number("outv ooww \"" + moniker + "\""); }
    // The moniker's event types, each followed by a blank.
    static std::string Events(const std::string& moniker) {
        return Output("setv va00 0 reps hist coun \"" + moniker + "\" outv hist type \"" + moniker +
                      "\" va00 outs \" \" addv va00 1 repe");
    }
    static int Creatures() { return Number("outv totl 4 0 0"); }
    static std::string Import(const std::string& moniker, int doIt, int keep) {
        return Output("outv pray impo \"" + moniker + "\" " + std::to_string(doIt) + " " + std::to_string(keep));
    }
    // Imports for good; the answer, and the new creature's id kept for
    // killing after the test.
    std::string ImportKeeping(const std::string& moniker, int keep, int& id) {
        std::istringstream words(
            Output("outv pray impo \"" + moniker + "\" 1 " + std::to_string(keep) + " outs \" \" outv unid"));
        std::string answer;
        words >> answer >> id;
        made.push_back(id);
        return answer;
    }
    static std::string WorldName() { return Output("outs wnam"); }
    static void SwitchTo(const std::string& world) {
        Output("load \"" + world + "\"");
        Step(2);
        ASSERT_EQ(WorldName(), world);
    }

    static fs::path Exported() { return demo->Folder("Exported Rudedevav"); }
    static fs::path WorldFolder() { return demo->Folder("Worlds") / WorldName(); }
    static fs::path FileOf(const std::string& name, const std::string& moniker) {
        return Exported() / (Underscored(name + "_" + moniker) + ".creature");
    }
    // The chunk headers of a resource file, as ombtool pray dump lists them.
    static std::vector<ChunkLine> Chunks(const fs::path& file) {
        const ombtool_run::Result dump = ombtool_run::Run("pray dump '" + file.string() + "'");
        EXPECT_EQ(dump.status, 0) << dump.err;
        std::vector<ChunkLine> lines;
        std::istringstream text(dump.out);
        std::string line;
        while (std::getline(text, line)) {
            std::vector<std::string> fields;
            std::istringstream cells(line);
            std::string cell;
            while (std::getline(cells, cell, '\t'))
                fields.push_back(cell);
            if (fields.size() == 6)
                lines.push_back({fields[1], fields[2], std::atoi(fields[5].c_str())});
        }
        return lines;
    }
    // A chunk's data, read by a resource manager of the test's own over the
    // Exported Rudedevav folder.
    static std::string ChunkData(const std::string& name) {
        PrayManager manager("en");
        manager.AddDir(Exported().string() + "/");
        manager.GetExtensions() = {"creature"};
        manager.RescanFolders();
        const PrayChunkPtr chunk = manager.GetChunk(name);
        return std::string(reinterpret_cast<const char*>(chunk->GetData()), static_cast<std::size_t>(chunk->GetSize()));
    }
    static StringIntGroup Tags(const std::string& moniker) {
        const std::string block = ChunkData(moniker);
        std::istringstream in(block);
        return StringIntGroup(in);
    }
    static int IntTag(const StringIntGroup& tags, const std::string& key) {
        std::int32_t value = -99;
        EXPECT_TRUE(tags.GetInt(key, value)) << key;
        return value;
    }
    static std::string TextTag(const StringIntGroup& tags, const std::string& key) {
        std::string value = "(none)";
        EXPECT_TRUE(tags.GetString(key, value)) << key;
        return value;
    }
    // Writes a resource file into Exported Rudedevav and has the engine
    // index it.
    static void Offer(const std::string& fileName, const PrayFileWriter& file) {
        cbf::WriteFile(Exported() / fileName, file.bytes());
        Output("pray refr");
    }
    static std::string GenomeBytes() { return cbf::WalkingGenome().File(); }
    // The file names in a folder, sorted.
    static std::vector<std::string> FilesIn(const fs::path& folder) {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static void ExpectRunError(const std::string& script, const std::string& text) { ExpectFailure(script, text); }

    // The chunks of a creature that left this world, kept after its file
    // went, to be offered elsewhere in a file of the test's making.
    struct Carried {
        std::string moniker, list, creature, genome;
    };
    // A new creature whose history names photo (when given), exported; its
    // file is taken away again, so that the next one may carry a
    // photograph of the same name.
    Carried Travelling(const std::string& photo) {
        const std::string creature = NewCreature();
        Carried carried;
        carried.moniker = Moniker(creature);
        if (!photo.empty())
            Output("hist foto \"" + carried.moniker + "\" 0 \"" + photo + "\"");
        EXPECT_EQ(Output(creature + "outv pray expo \"\""), "0");
        carried.list = ChunkData(carried.moniker + ".glist.creature");
        carried.creature = ChunkData(carried.moniker + ".creature");
        carried.genome = ChunkData(carried.moniker + ".genetics");
        fs::remove(FileOf("", carried.moniker));
        Output("pray refr");
        return carried;
    }
    // The file of a carried creature, with the photograph's chunk given.
    static PrayFileWriter CarriedFile(const Carried& carried, const std::string& photo, const std::string& bytes) {
        PrayFileWriter file;
        file.Chunk("GLST", carried.moniker + ".glist.creature", carried.list, true)
            .Chunk("CREA", carried.moniker + ".creature", carried.creature, true)
            .Chunk("GENE", carried.moniker + ".genetics", carried.genome, true);
        if (!photo.empty())
            file.Chunk("PHOT", photo + ".photo", bytes, true);
        file.Chunk("EXPC", carried.moniker, "", true);
        return file;
    }
    static std::string Photo(const std::string& moniker, int event) {
        return Output("outs hist foto \"" + moniker + "\" " + std::to_string(event));
    }
    // The bytes of every file under a folder, together.
    static std::uintmax_t BytesUnder(const fs::path& folder) {
        std::uintmax_t bytes = 0;
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(folder, error))
            if (entry.is_regular_file())
                bytes += entry.file_size();
        return bytes;
    }
};

const char* const kTagOrder[] = {
    "Creature Age In Ticks",
    "Creature Life Stage",
    "Exported At Real Time",
    "Exported At World Time",
    "Gender",
    "Genus",
    "Pregnancy Status",
    "Variant",
    "Creature Name",
    "Exported From World Name",
    "Exported From World UID",
    "Head Gallery",
};

}  // namespace

TEST_F(CreatureExchange, ACreatureLeavesInAFileOfFourCompressedChunksInOrder) {
    SwitchTo("A");
    const std::string creature = NewCreature();
    const std::string moniker = Moniker(creature);
    Output("hist name \"" + moniker + "\" \"Ann-Lee\"");
    const std::string head = Output(creature + "outs face");
    ASSERT_NE(head, "");
    const int before = Creatures();
    const int offered = Number("pray refr outv pray coun \"EXPC\"");
    const std::string genome = ReadFile(WorldFolder() / "Genetics" / (moniker + ".gen"));
    ASSERT_EQ(genome.substr(0, 4), "dna3");
    EXPECT_EQ(Output(creature + "outv pray expo \"\""), "0");

    const fs::path file = FileOf("Ann-Lee", moniker);
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(file.filename().string().substr(0, 8), "Ann_Lee_");
    const std::vector<ChunkLine> chunks = Chunks(file);
    ASSERT_EQ(chunks.size(), 4u);
    const std::pair<std::string, std::string> expected[] = {{"GLST", moniker + ".glist.creature"},
                                                            {"CREA", moniker + ".creature"},
                                                            {"GENE", moniker + ".genetics"},
                                                            {"EXPC", moniker}};
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].type, expected[i].first) << i;
        EXPECT_EQ(chunks[i].name, expected[i].second) << i;
        EXPECT_EQ(chunks[i].flags, 1) << i;
    }

    // The creature is gone and its moniker is out of the world.
    EXPECT_EQ(Creatures(), before - 1);
    EXPECT_EQ(Output(creature + "doif targ eq null outs \"gone\" endi"), "gone");
    EXPECT_EQ(Status(moniker), 4);

    // The history list: the one moniker, its history ending with Exported.
    const ecf::DecodedList list = ecf::DecodeHistoryList(ChunkData(moniker + ".glist.creature"));
    ASSERT_TRUE(list.wholeAndExact);
    ASSERT_EQ(list.monikers, std::vector<std::string>{moniker});
    const ecf::History& history = list.histories.at(0);
    EXPECT_EQ(history.moniker, moniker);
    EXPECT_EQ(history.name, "Ann-Lee");
    ASSERT_FALSE(history.events.empty());
    const ecf::Event& exported = history.events.back();
    EXPECT_EQ(exported.type, 5);
    EXPECT_EQ(exported.moniker1, "");
    EXPECT_EQ(exported.moniker2, "");
    EXPECT_EQ(exported.worldName, "A");
    EXPECT_EQ(exported.lifeStage, 0);
    EXPECT_EQ(Events(moniker), "2 5 ");
    EXPECT_EQ(ChunkData(moniker + ".genetics"), genome);

    // The tags, in stored order, from the Exported event and the history.
    const std::string block = ChunkData(moniker);
    EXPECT_EQ(ecf::TagKeys(block), std::vector<std::string>(std::begin(kTagOrder), std::end(kTagOrder)));
    const StringIntGroup tags = Tags(moniker);
    EXPECT_EQ(IntTag(tags, "Genus"), history.genus + 1);
    EXPECT_EQ(IntTag(tags, "Gender"), history.gender);
    EXPECT_EQ(IntTag(tags, "Variant"), history.variant);
    EXPECT_EQ(IntTag(tags, "Pregnancy Status"), 0);
    EXPECT_EQ(IntTag(tags, "Exported At World Time"), exported.worldTick);
    EXPECT_EQ(IntTag(tags, "Exported At Real Time"), exported.realTime);
    EXPECT_EQ(IntTag(tags, "Creature Age In Ticks"), exported.ageInTicks);
    EXPECT_EQ(IntTag(tags, "Creature Life Stage"), 0);
    EXPECT_EQ(TextTag(tags, "Creature Name"), "Ann-Lee");
    EXPECT_EQ(TextTag(tags, "Exported From World Name"), "A");
    EXPECT_EQ(TextTag(tags, "Exported From World UID"), Output("outs wuid"));
    EXPECT_EQ(TextTag(tags, "Head Gallery"), head);
    // Scripts find the creature by the tag chunk's type.
    EXPECT_EQ(Number("outv pray coun \"EXPC\""), offered + 1);
    EXPECT_EQ(Output("outs pray agts \"" + moniker + "\" \"Creature Name\" \"\""), "Ann-Lee");
}

TEST_F(CreatureExchange, APregnantCreatureCarriesItsOffspringsGenomeAndHistory) {
    // One instruction: a later queued script takes the agent's machine over.
    Install("1 2 3 127", "adds game \"lives\" _p1_");
    Make("new: simp 1 2 3 \"blob\" 1 0 500");
    const std::string creature = NewCreature();
    Output(creature + "gene load targ 1 \"t_*\"");
    const std::string mother = Moniker(creature), child = Moniker(creature, 1);
    ASSERT_NE(child, "");
    // The scripts that making the creature queued run first.
    Step(1);
    Output("sets game \"lives\" \"\"");
    EXPECT_EQ(Output(creature + "outv pray expo \"A\""), "0");

    const std::vector<ChunkLine> chunks = Chunks(FileOf("", mother));
    ASSERT_EQ(chunks.size(), 5u);
    EXPECT_EQ(chunks[2].type + chunks[2].name, "GENE" + mother + ".genetics");
    EXPECT_EQ(chunks[3].type + chunks[3].name, "GENE" + child + ".genetics");
    EXPECT_EQ(chunks[4].type + chunks[4].name, "AAAA" + mother);
    EXPECT_EQ(FileOf("", mother).filename().string().front(), '_');

    const ecf::DecodedList list = ecf::DecodeHistoryList(ChunkData(mother + ".glist.creature"));
    ASSERT_TRUE(list.wholeAndExact);
    ASSERT_EQ(list.monikers, (std::vector<std::string>{mother, child}));
    ASSERT_EQ(list.histories.size(), 2u);
    EXPECT_EQ(list.histories[1].moniker, child);
    const ecf::Event& childLeft = list.histories[1].events.back();
    EXPECT_EQ(childLeft.type, 5);
    EXPECT_EQ(childLeft.ageInTicks, -1);
    EXPECT_EQ(childLeft.lifeStage, -1);
    EXPECT_EQ(IntTag(Tags(mother), "Pregnancy Status"), 1);
    EXPECT_EQ(Status(child), 4);

    // The Life Event script runs once the creature has left, for its own
    // moniker first.
    Step(1);
    EXPECT_EQ(Output("outs game \"lives\""), mother + child);
}

TEST_F(CreatureExchange, TheTagChunkTypeIsFourCharactersAndPhotographsTravel) {
    const std::string creature = NewCreature();
    const std::string moniker = Moniker(creature);
    Output("hist foto \"" + moniker + "\" 0 \"snap\"");
    EXPECT_EQ(Output(creature + "outv pray expo \"ABCDEF\""), "0");
    const std::vector<ChunkLine> chunks = Chunks(FileOf("", moniker));
    ASSERT_EQ(chunks.size(), 5u);
    EXPECT_EQ(chunks[3].type + " " + chunks[3].name, "PHOT snap.photo");
    EXPECT_EQ(chunks[4].type, "ABCD");
    EXPECT_EQ(ChunkData("snap.photo"), ReadFile(demo->Folder("Images") / "snap.s16"));
}

TEST_F(CreatureExchange, ACreatureTravelsToAWorldThatNeverKnewItAndBack) {
    SwitchTo("A");
    const std::string creature = NewCreature();
    const std::string moniker = Moniker(creature);
    EXPECT_EQ(Output(creature + "outv pray expo \"\""), "0");
    Output("save");
    Step(2);

    SwitchTo("B");
    EXPECT_EQ(Status(moniker), 0);
    int travelled = 0;
    EXPECT_EQ(ImportKeeping(moniker, 0, travelled), "0");
    EXPECT_EQ(Moniker(Targeting(travelled)), moniker);
    EXPECT_EQ(Events(moniker), "2 5 6 ");
    EXPECT_EQ(Output("outs hist wnam \"" + moniker + "\" 0 outs hist wnam \"" + moniker + "\" 2"), "AB");
    // The file waits in the world's Porch; the moniker is no longer offered.
    const std::string fileName = FileOf("", moniker).filename().string();
    EXPECT_FALSE(fs::exists(Exported() / fileName));
    EXPECT_TRUE(fs::exists(WorldFolder() / "Porch" / fileName));
    EXPECT_EQ(Import(moniker, 0, 0), "2");

    // Back to A, which was saved after the creature left.
    EXPECT_EQ(Output(Targeting(travelled) + "outv pray expo \"\""), "0");
    SwitchTo("A");
    EXPECT_EQ(Status(moniker), 4);
    int back = 0;
    EXPECT_EQ(ImportKeeping(moniker, 0, back), "0");
    EXPECT_EQ(Events(moniker), "2 5 6 5 6 ");
    EXPECT_EQ(Output("outs hist wnam \"" + moniker + "\" 2 outs hist wnam \"" + moniker + "\" 4"), "BA");
}

TEST_F(CreatureExchange, ThePorchHandsBackWhatAnUnsavedWorldTookIn) {
    SwitchTo("B");
    const std::string creature = NewCreature();
    const std::string moniker = Moniker(creature);
    EXPECT_EQ(Output(creature + "outv pray expo \"\""), "0");
    const std::string fileName = FileOf("", moniker).filename().string();
    int id = 0;
    EXPECT_EQ(ImportKeeping(moniker, 0, id), "0");
    EXPECT_TRUE(fs::exists(WorldFolder() / "Porch" / fileName));

    // Not saved: the next load hands the file back.
    SwitchTo("A");
    SwitchTo("B");
    EXPECT_FALSE(fs::exists(WorldFolder() / "Porch" / fileName));
    EXPECT_TRUE(fs::exists(Exported() / fileName));

    // Saved after the import: the next load lets the file go.
    Output("pray refr");
    EXPECT_EQ(ImportKeeping(moniker, 0, id), "0");
    Output("save");
    Step(2);
    SwitchTo("A");
    SwitchTo("B");
    EXPECT_FALSE(fs::exists(WorldFolder() / "Porch" / fileName));
    EXPECT_FALSE(fs::exists(Exported() / fileName));
    EXPECT_EQ(Status(moniker), 2);  // the saved world holds the creature, not yet born
}

TEST_F(CreatureExchange, TheSameFileTwiceGivesAClone) {
    const std::string creature = NewCreature();
    Output(creature + "gene load targ 1 \"t_*\"");
    const std::string mother = Moniker(creature), child = Moniker(creature, 1);
    const auto genderAndVariant = [](const std::string& m) {
        return Output("outv hist gend \"" + m + "\" outv hist vari \"" + m + "\"");
    };
    const std::string motherKind = genderAndVariant(mother), childKind = genderAndVariant(child);
    EXPECT_EQ(motherKind, "11");
    EXPECT_EQ(Output(creature + "outv pray expo \"\""), "0");
    const fs::path file = FileOf("", mother);

    int first = 0, copy = 0;
    EXPECT_EQ(ImportKeeping(mother, 1, first), "0");
    EXPECT_EQ(ImportKeeping(mother, 1, copy), "1");
    const std::string second = Targeting(copy);
    const std::string cloneMother = Moniker(second), cloneChild = Moniker(second, 1);
    EXPECT_NE(cloneMother, mother);
    EXPECT_NE(cloneChild, child);
    EXPECT_NE(cloneChild, "");
    EXPECT_EQ(genderAndVariant(cloneMother), motherKind);
    EXPECT_EQ(genderAndVariant(cloneChild), childKind);
    EXPECT_EQ(Events(cloneMother).substr(0, 3), "14 ");
    EXPECT_EQ(Status(mother), 2);
    // Both bodies are built, each under its own moniker, and no part looked
    // for a gallery before its body was built.
    for (const std::string& m : {mother, cloneMother}) {
        EXPECT_TRUE(fs::exists(demo->Folder("Creature Database") / (m + "0.creaturegallery"))) << m;
        EXPECT_EQ(demo->EngineOutput().find(m + "0.C16"), std::string::npos) << m;
    }
    EXPECT_TRUE(fs::exists(file));

    // The first one's genomes are still offered by the kept file: it cannot
    // leave, and nothing changes.
    const std::string bytes = ReadFile(file);
    const std::string events = Events(mother);
    EXPECT_EQ(Output(Targeting(first) + "outv pray expo \"\""), "1");
    EXPECT_EQ(ReadFile(file), bytes);
    EXPECT_EQ(Events(mother), events);
    EXPECT_EQ(Output(Targeting(first) + "doif targ ne null outs \"here\" endi"), "here");
}

TEST_F(CreatureExchange, AskingChangesNothing) {
    const std::string creature = NewCreature();
    const std::string moniker = Moniker(creature);
    EXPECT_EQ(Output(creature + "outv pray expo \"\""), "0");
    const fs::path file = FileOf("", moniker);
    const std::string events = Events(moniker);
    const int creatures = Creatures();
    const fs::path genome = WorldFolder() / "Genetics" / (moniker + ".gen");
    fs::remove(genome);
    for (int ask : {0, 2})
        EXPECT_EQ(Import(moniker, ask, 0), "0") << ask;
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(genome));
    EXPECT_EQ(Events(moniker), events);
    EXPECT_EQ(Creatures(), creatures);
    EXPECT_EQ(Status(moniker), 4);
    EXPECT_EQ(Import("no-such-moniker", 1, 0), "2");
}

TEST_F(CreatureExchange, AFileWithoutItsOffspringsGenomeGivesThreeEvenWhenAsking) {
    const std::string mum = ecf::Moniker("miss", 1), kid = ecf::Moniker("miss", 2);
    const ecf::History mother = ecf::HistoryOf(mum, {ecf::EventOf(2)});
    const ecf::History child = ecf::HistoryOf(kid, {ecf::EventOf(0)});
    PrayFileWriter file;
    file.Chunk("GLST", mum + ".glist.creature", ecf::HistoryList({mum, kid}, {mother, child}), true)
        .Chunk("CREA", mum + ".creature", ecf::NullCreature(), true)
        .Chunk("GENE", mum + ".genetics", GenomeBytes(), true)
        .Chunk("EXPC", mum, "", true);
    Offer("miss.creature", file);
    for (int doIt : {0, 1})
        EXPECT_EQ(Import(mum, doIt, 0), "3") << doIt;
    EXPECT_FALSE(fs::exists(WorldFolder() / "Genetics" / (mum + ".gen")));
    EXPECT_EQ(Status(mum), 0);
    EXPECT_TRUE(fs::exists(Exported() / "miss.creature"));
}

TEST_F(CreatureExchange, AnExistingLongerGenomeFileIsReplacedExactly) {
    const std::string creature = NewCreature();
    const std::string moniker = Moniker(creature);
    EXPECT_EQ(Output(creature + "outv pray expo \"\""), "0");
    const std::string carried = ChunkData(moniker + ".genetics");
    const fs::path genome = WorldFolder() / "Genetics" / (moniker + ".gen");
    cbf::WriteFile(genome, carried + std::string(4096, 'x'));
    int id = 0;
    EXPECT_EQ(ImportKeeping(moniker, 0, id), "0");
    EXPECT_EQ(ReadFile(genome), carried);
}

TEST_F(CreatureExchange, NamesThatWouldLeaveTheirFolderStopTheScriptBeforeAnythingIsWritten) {
    const std::string one = ecf::Moniker("lie1", 1), two = ecf::Moniker("lie2", 2);
    const ecf::History outside = ecf::HistoryOf("../../x", {ecf::EventOf(2)});
    PrayFileWriter lyingMoniker;
    lyingMoniker.Chunk("GLST", one + ".glist.creature", ecf::HistoryList({"../../x"}, {outside}), true)
        .Chunk("CREA", one + ".creature", ecf::NullCreature(), true)
        .Chunk("GENE", "../../x.genetics", GenomeBytes(), true);
    Offer("lie1.creature", lyingMoniker);

    const ecf::History pictured = ecf::HistoryOf(two, {ecf::EventOf(2), ecf::EventOf(13, "/abs/p")});
    PrayFileWriter lyingPhoto;
    lyingPhoto.Chunk("GLST", two + ".glist.creature", ecf::HistoryList({two}, {pictured}), true)
        .Chunk("CREA", two + ".creature", ecf::NullCreature(), true)
        .Chunk("GENE", two + ".genetics", GenomeBytes(), true)
        .Chunk("PHOT", "/abs/p.photo", ReadFile(demo->Folder("Images") / "snap.s16"), true);
    Offer("lie2.creature", lyingPhoto);

    const std::vector<std::string> genetics = FilesIn(WorldFolder() / "Genetics");
    const std::vector<std::string> images = FilesIn(WorldFolder() / "Images");
    const std::vector<std::string> worlds = FilesIn(demo->Folder("Worlds"));
    ExpectRunError("outv pray impo \"" + one + "\" 1 0", "\"../../x\"");
    ExpectRunError("outv pray impo \"" + two + "\" 1 0", "\"/abs/p\"");
    ExpectRunError("outv pray impo \"" + two + "\" 0 0", "\"/abs/p\"");
    EXPECT_EQ(FilesIn(WorldFolder() / "Genetics"), genetics);
    EXPECT_EQ(FilesIn(WorldFolder() / "Images"), images);
    EXPECT_EQ(FilesIn(demo->Folder("Worlds")), worlds);
    EXPECT_FALSE(fs::exists("/abs/p.s16"));
    EXPECT_EQ(Status(two), 0);
    EXPECT_TRUE(fs::exists(Exported() / "lie1.creature"));
}

TEST_F(CreatureExchange, APhotographTheFileLacksIsFoundBeforeAnythingIsWritten) {
    const std::string three = ecf::Moniker("lie3", 3);
    const ecf::History pictured = ecf::HistoryOf(three, {ecf::EventOf(13, "missing")});
    PrayFileWriter file;
    file.Chunk("GLST", three + ".glist.creature", ecf::HistoryList({three}, {pictured}), true)
        .Chunk("CREA", three + ".creature", ecf::NullCreature(), true)
        .Chunk("GENE", three + ".genetics", GenomeBytes(), true);
    Offer("lie3.creature", file);
    ExpectRunError("outv pray impo \"" + three + "\" 1 0", "Exception in Pray System - eid = 0");
    EXPECT_FALSE(fs::exists(WorldFolder() / "Genetics" / (three + ".gen")));
    EXPECT_EQ(Status(three), 0);
}

TEST_F(CreatureExchange, ACreatureChunkWithoutItsCreatureIsRefusedBeforeItIsRegistered) {
    // A null reference, and a real creature beside a history list that
    // lists fewer genomes than it carries.
    const std::string four = ecf::Moniker("lie4", 4);
    const ecf::History alone = ecf::HistoryOf(four, {ecf::EventOf(2)});
    PrayFileWriter nullFile;
    nullFile.Chunk("GLST", four + ".glist.creature", ecf::HistoryList({four}, {alone}), true)
        .Chunk("CREA", four + ".creature", ecf::NullCreature(), true)
        .Chunk("GENE", four + ".genetics", GenomeBytes(), true);
    Offer("lie4.creature", nullFile);
    const int creatures = Creatures();
    ExpectRunError("outv pray impo \"" + four + "\" 1 1", "holds no creature");
    EXPECT_EQ(Creatures(), creatures);

    const std::string creature = NewCreature();
    Output(creature + "gene load targ 1 \"t_*\"");
    const std::string mother = Moniker(creature);
    EXPECT_EQ(Output(creature + "outv pray expo \"\""), "0");
    const std::string archived = ChunkData(mother + ".creature");
    fs::remove(FileOf("", mother));
    const ecf::History only = ecf::HistoryOf(mother, {ecf::EventOf(2)});
    PrayFileWriter fewer;
    fewer.Chunk("GLST", mother + ".glist.creature", ecf::HistoryList({mother}, {only}), true)
        .Chunk("CREA", mother + ".creature", archived, true)
        .Chunk("GENE", mother + ".genetics", GenomeBytes(), true);
    Offer("lie5.creature", fewer);
    const int before = Creatures();
    ExpectRunError("outv pray impo \"" + mother + "\" 1 1", "another number of genomes");
    EXPECT_EQ(Creatures(), before);
}

TEST_F(CreatureExchange, ExportChecksComeFirstAndChangeNothing) {
    // A genome file that does not open.
    const std::string creature = NewCreature();
    const std::string moniker = Moniker(creature);
    fs::remove(WorldFolder() / "Genetics" / (moniker + ".gen"));
    const std::string events = Events(moniker);
    ExpectRunError(creature + "outv pray expo \"\"", "");
    EXPECT_EQ(Events(moniker), events);
    EXPECT_FALSE(fs::exists(FileOf("", moniker)));
    EXPECT_EQ(Output(creature + "doif targ ne null outs \"here\" endi"), "here");

    // A photograph file that does not open; one named outside Images is
    // not even taken.
    const std::string second = NewCreature();
    const std::string other = Moniker(second);
    ExpectRunError("hist foto \"" + other + "\" 0 \"../Genetics/t_one\"", "../Genetics/t_one");
    EXPECT_EQ(Output("outs hist foto \"" + other + "\" 0"), "");
    Output("hist foto \"" + other + "\" 0 \"nowhere\"");
    ExpectRunError(second + "outv pray expo \"\"", "");
    EXPECT_EQ(Events(other), "2 ");
    EXPECT_FALSE(fs::exists(FileOf("", other)));

    // A chunk name already offered by another file: the tag chunk's.
    Output("hist foto \"" + other + "\" 0 \"\"");
    Offer("taken.creature", PrayFileWriter().Chunk("EXPC", other, "", false));
    EXPECT_EQ(Output(second + "outv pray expo \"\""), "1");
    EXPECT_EQ(Events(other), "2 ");
    fs::remove(Exported() / "taken.creature");
    Output("pray refr");
    EXPECT_EQ(Output(second + "outv pray expo \"\""), "0");
}

TEST_F(CreatureExchange, ACreatureExportingItselfGoesAtItsTurnAndItsScriptGoesOn) {
    const std::string creature = NewCreature();
    const std::string moniker = Moniker(creature);
    // The creature's own timer script exports it and carries on.
    Install("4 0 0 9", "tick 0 setv game \"self\" pray expo \"\" setv game \"after\" 7");
    Output("setv game \"self\" -1 setv game \"after\" 0");
    Output(creature + "tick 1");
    Step(1);
    Output("scrx 4 0 0 9");
    EXPECT_EQ(Output("outv game \"self\" outv game \"after\""), "07");
    EXPECT_EQ(Status(moniker), 4);
    EXPECT_EQ(Output(creature + "doif targ eq null outs \"gone\" endi"), "gone");
    EXPECT_TRUE(fs::exists(FileOf("", moniker)));
}

// An export whose file cannot be made (the creature's name makes the file's
// name too long) stops the script and leaves nothing of the try: no
// Exported event in either history, however often it is tried, and no file.
TEST_F(CreatureExchange, AnExportWhoseFileCannotBeWrittenLeavesNoEvent) {
    const std::string creature = NewCreature();
    Output(creature + "gene load targ 1 \"t_*\"");
    const std::string mother = Moniker(creature), child = Moniker(creature, 1);
    const std::string motherEvents = Events(mother), childEvents = Events(child);
    const std::vector<std::string> exported = FilesIn(Exported());
    Output("hist name \"" + mother + "\" \"" + std::string(300, 'n') + "\"");
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ExpectRunError(creature + "outv pray expo \"\"", "Exception in Pray System - eid = 11");
        EXPECT_EQ(Events(mother), motherEvents);
        EXPECT_EQ(Events(child), childEvents);
        EXPECT_EQ(FilesIn(Exported()), exported);
        EXPECT_EQ(Output(creature + "doif targ ne null outs \"here\" endi"), "here");
    }
    // Under a name that fits it leaves, each history taking one event.
    Output("hist name \"" + mother + "\" \"Fits\"");
    EXPECT_EQ(Output(creature + "outv pray expo \"\""), "0");
    EXPECT_EQ(Events(mother), motherEvents + "5 ");
    EXPECT_EQ(Events(child), childEvents + "5 ");
}

// A creature chunk that cannot be read (its size fields do not match its
// data) fails the import before anything is written: neither moniker gets a
// genome file or a history, and the file stays where it was.
TEST_F(CreatureExchange, ACreatureChunkThatDoesNotReadLeavesNoGenomeOrHistory) {
    const std::string packed = PrayFileWriter::Deflate(ecf::NullCreature());
    const auto size = static_cast<std::int32_t>(ecf::NullCreature().size());
    const std::int32_t sizes[] = {size + 100, size - 1};
    const std::string mum = ecf::Moniker("torn", 1), kid = ecf::Moniker("torn", 2);
    const ecf::History mother = ecf::HistoryOf(mum, {ecf::EventOf(2)});
    const ecf::History child = ecf::HistoryOf(kid, {ecf::EventOf(0)});
    for (std::int32_t declared : sizes) {
        SCOPED_TRACE(declared);
        PrayFileWriter file;
        file.Chunk("GLST", mum + ".glist.creature", ecf::HistoryList({mum, kid}, {mother, child}), true)
            .Raw("CREA", mum + ".creature", static_cast<std::int32_t>(packed.size()), declared,
                 PrayFileWriter::kCompressed, packed)
            .Chunk("GENE", mum + ".genetics", GenomeBytes(), true)
            .Chunk("GENE", kid + ".genetics", GenomeBytes(), true)
            .Chunk("EXPC", mum, "", true);
        Offer("torn.creature", file);
        const std::vector<std::string> genetics = FilesIn(WorldFolder() / "Genetics");
        const int creatures = Creatures();
        ExpectRunError("outv pray impo \"" + mum + "\" 1 0", "Exception in Pray System");
        EXPECT_EQ(FilesIn(WorldFolder() / "Genetics"), genetics);
        for (const std::string& m : {mum, kid}) {
            EXPECT_EQ(Status(m), 0) << m;
            EXPECT_EQ(Number("outv hist coun \"" + m + "\""), 0) << m;
        }
        EXPECT_EQ(Creatures(), creatures);
        EXPECT_TRUE(fs::exists(Exported() / "torn.creature"));
    }
    fs::remove(Exported() / "torn.creature");
    Output("pray refr");
}

// An import that fails once it has written (a clone whose genome does not
// read) takes back what it wrote: the genome file it wrote over gets its
// bytes back, and the histories and creatures are as they were.
TEST_F(CreatureExchange, AFailedCloneImportPutsBackTheGenomeFileItWroteOver) {
    const std::string creature = NewCreature();
    const std::string moniker = Moniker(creature);
    EXPECT_EQ(Output(creature + "outv pray expo \"\""), "0");
    int back = 0;
    EXPECT_EQ(ImportKeeping(moniker, 1, back), "0");
    // The same creature again, from a file whose genome is no genome: the
    // moniker lives here now, so it would come in as a clone.
    const fs::path file = FileOf("", moniker);
    const std::string list = ChunkData(moniker + ".glist.creature");
    const std::string archived = ChunkData(moniker + ".creature");
    fs::remove(file);
    PrayFileWriter damaged;
    damaged.Chunk("GLST", moniker + ".glist.creature", list, true)
        .Chunk("CREA", moniker + ".creature", archived, true)
        .Chunk("GENE", moniker + ".genetics", "no genome", true)
        .Chunk("EXPC", moniker, "", true);
    Offer("damaged.creature", damaged);
    ASSERT_EQ(Import(moniker, 0, 0), "1");

    const fs::path genome = WorldFolder() / "Genetics" / (moniker + ".gen");
    const std::string bytes = ReadFile(genome);
    const std::vector<std::string> genetics = FilesIn(WorldFolder() / "Genetics");
    const std::string events = Events(moniker);
    const int creatures = Creatures();
    ExpectRunError("outv pray impo \"" + moniker + "\" 1 0", "");
    EXPECT_EQ(ReadFile(genome), bytes);
    EXPECT_EQ(FilesIn(WorldFolder() / "Genetics"), genetics);
    EXPECT_EQ(Events(moniker), events);
    EXPECT_EQ(Creatures(), creatures);
    EXPECT_TRUE(fs::exists(Exported() / "damaged.creature"));
    fs::remove(Exported() / "damaged.creature");
    Output("pray refr");
}

// A file that names a moniker this world holds (a living creature's, or one
// in a slot of another agent) comes in as a clone: it writes only the
// monikers it makes. The holder's genome file keeps its bytes and its place,
// also across the next load of the state saved before the import, whether
// the file's genome is a genome or junk; the photograph its history names
// keeps its bytes too.
TEST_F(CreatureExchange, AFileCarryingAMonikerThisWorldHoldsLeavesItsGenomeFileAlone) {
    // A genome file's bytes after its first gene, which names the parents.
    constexpr std::size_t kPastParents = 4 + 13 + 2 * 32;
    SwitchTo("A");
    // The archived creature the forged files carry: any creature's will do.
    const std::string stranger = NewCreature();
    const std::string strangerMoniker = Moniker(stranger);
    EXPECT_EQ(Output(stranger + "outv pray expo \"\""), "0");
    const std::string archived = ChunkData(strangerMoniker + ".creature");
    fs::remove(FileOf("", strangerMoniker));

    const std::string living = Moniker(NewCreature());
    const fs::path photo = WorldFolder() / "Images" / "ph_living.s16";
    const std::string photoBytes = sprite_writer::MakeS16(1, {sprite_writer::Filled(6, 4, 0x3333)});
    cbf::WriteFile(photo, photoBytes);
    Output("hist foto \"" + living + "\" 0 \"ph_living\"");
    const int egg = Make("new: simp 1 1 1 \"blob\" 1 0 500 seta va00 targ gene load va00 3 \"t_*\"");
    const std::string slotted = Moniker(Targeting(egg), 3);
    ASSERT_NE(slotted, "");
    std::string otherGenome = GenomeBytes();
    otherGenome.back() ^= 1;
    // A file of junk genes cannot be cloned: that import fails, and the
    // others make a clone.
    const struct {
        const char* what;
        std::string moniker;
        std::string genome;
        bool clones;
    } cases[] = {
        {"a living creature's, another genome", living, otherGenome, true},
        {"a living creature's, junk", living, "dna3" + std::string(40, '\x7f'), false},
        {"a slot's, another genome", slotted, otherGenome, true},
    };
    Output("save");
    Step(2);
    // The creature the forged files carry left this world: its genome file
    // stays, and a failed import leaves its history as it was (a clone
    // records that it was the source).
    const fs::path strangerGenome = WorldFolder() / "Genetics" / (strangerMoniker + ".gen");
    const std::string strangerBytes = ReadFile(strangerGenome);
    ASSERT_FALSE(strangerBytes.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string strangerEvents = Events(strangerMoniker);
        const fs::path genome = WorldFolder() / "Genetics" / (c.moniker + ".gen");
        const std::string bytes = ReadFile(genome);
        ASSERT_EQ(bytes.substr(0, 4), "dna3");
        const ecf::History forged = ecf::HistoryOf(c.moniker, {ecf::EventOf(2)});
        PrayFileWriter file;
        file.Chunk("GLST", c.moniker + ".glist.creature", ecf::HistoryList({c.moniker}, {forged}), true)
            .Chunk("CREA", c.moniker + ".creature", archived, true)
            .Chunk("GENE", c.moniker + ".genetics", c.genome, true)
            .Chunk("PHOT", "ph_living.photo", sprite_writer::MakeS16(1, {sprite_writer::Filled(6, 4, 0x4444)}), true)
            .Chunk("EXPC", c.moniker, "", true);
        Offer("holder.creature", file);
        const auto result = Execute("outv pray impo \"" + c.moniker + "\" 1 1 outs \" \" outs gtos 0");
        EXPECT_EQ(result.exitCode == 0, c.clones) << result.out;
        if (c.clones && result.exitCode == 0) {
            std::istringstream words(result.out);
            std::string answer, clone;
            words >> answer >> clone;
            EXPECT_EQ(answer, "1");
            EXPECT_NE(clone, c.moniker);
            // The file's genes under the clone's moniker, its parents cleared.
            const std::string cloned = ReadFile(WorldFolder() / "Genetics" / (clone + ".gen"));
            ASSERT_EQ(cloned.size(), c.genome.size());
            EXPECT_EQ(cloned.substr(kPastParents), c.genome.substr(kPastParents));
        }
        EXPECT_EQ(ReadFile(genome), bytes);
        EXPECT_EQ(ReadFile(photo), photoBytes);
        EXPECT_EQ(ReadFile(strangerGenome), strangerBytes);
        if (!c.clones)
            EXPECT_EQ(Events(strangerMoniker), strangerEvents);
        fs::remove(Exported() / "holder.creature");
        Output("pray refr");
        // The state saved before the import, loaded again: the Basement
        // takes what the import made and nothing of the holder's.
        SwitchTo("A");
        EXPECT_EQ(ReadFile(genome), bytes);
        EXPECT_FALSE(fs::exists(WorldFolder() / "Basement" / genome.filename()));
    }
    made.clear();
}

// A creature exported and imported straight back into the world it left,
// which is then loaded again unsaved: its photograph and genome file stay
// where the saved world names them, with their bytes.
TEST_F(CreatureExchange, ACreatureImportedBackKeepsItsPhotographAndGenomeInPlace) {
    SwitchTo("A");
    const std::string creature = NewCreature();
    const std::string moniker = Moniker(creature);
    Output("snap \"ph_1\" 448 340 200 150 100");
    Output("hist foto \"" + moniker + "\" 0 \"ph_1\"");
    const fs::path photo = WorldFolder() / "Images" / "ph_1.s16";
    const fs::path genome = WorldFolder() / "Genetics" / (moniker + ".gen");
    ASSERT_TRUE(fs::exists(photo));
    Output("save");
    Step(2);
    SwitchTo("A");
    Output("save");
    Step(2);
    const std::string photoBytes = ReadFile(photo), genomeBytes = ReadFile(genome);
    const std::string found = "enum 4 0 0 doif gtos 0 eq \"" + moniker + "\" outs \"here\" endi next";
    ASSERT_EQ(Output(found), "here");
    ASSERT_EQ(Output("enum 4 0 0 doif gtos 0 eq \"" + moniker + "\" outv pray expo \"\" endi next"), "0");
    Output("pray refr");
    ASSERT_EQ(Import(moniker, 1, 1), "0");

    SwitchTo("A");
    EXPECT_EQ(Output(found), "here");
    EXPECT_EQ(ReadFile(photo), photoBytes);
    EXPECT_EQ(ReadFile(genome), genomeBytes);
    EXPECT_FALSE(fs::exists(WorldFolder() / "Basement" / "ph_1.s16"));
    EXPECT_FALSE(fs::exists(WorldFolder() / "Basement" / genome.filename()));
    fs::remove(FileOf("", moniker));
    Output("pray refr");
    Output("enum 4 0 0 doif gtos 0 eq \"" + moniker + "\" kill targ endi next");
}

// A photograph the import writes over with other bytes gets its bytes back
// at a load of the state saved before the import; after a save it keeps the
// new ones. Either way the kept copy goes.
TEST_F(CreatureExchange, APhotographWrittenOverGetsItsBytesBackWhenTheWorldRollsBack) {
    SwitchTo("A");
    const std::string creature = NewCreature();
    const std::string moniker = Moniker(creature);
    const fs::path photo = WorldFolder() / "Images" / "ph_2.s16";
    const std::string first = sprite_writer::MakeS16(1, {sprite_writer::Filled(6, 4, 0x1111)});
    const std::string second = sprite_writer::MakeS16(1, {sprite_writer::Filled(6, 4, 0x2222)});
    cbf::WriteFile(photo, first);
    Output("hist foto \"" + moniker + "\" 0 \"ph_2\"");
    EXPECT_EQ(Output(creature + "outv pray expo \"\""), "0");
    const fs::path file = FileOf("", moniker);
    PrayFileWriter other;
    other.Chunk("GLST", moniker + ".glist.creature", ChunkData(moniker + ".glist.creature"), true)
        .Chunk("CREA", moniker + ".creature", ChunkData(moniker + ".creature"), true)
        .Chunk("GENE", moniker + ".genetics", ChunkData(moniker + ".genetics"), true)
        .Chunk("PHOT", "ph_2.photo", second, true)
        .Chunk("EXPC", moniker, "", true);
    fs::remove(file);
    Offer("other.creature", other);
    Output("save");
    Step(2);

    for (bool saved : {false, true}) {
        SCOPED_TRACE(saved);
        int id = 0;
        ASSERT_EQ(ImportKeeping(moniker, 1, id), "0");
        EXPECT_EQ(ReadFile(photo), second);
        if (saved) {
            Output(Targeting(id) + "kill targ save");
            Step(2);
        }
        SwitchTo("A");
        EXPECT_EQ(ReadFile(photo), saved ? second : first);
        EXPECT_FALSE(fs::exists(WorldFolder() / "Basement" / "ph_2.s16"));
        for (const auto& entry : fs::directory_iterator(WorldFolder() / "Basement"))
            EXPECT_EQ(entry.path().filename().string().find(".earlier"), std::string::npos) << entry.path();
        made.clear();
    }
    fs::remove(Exported() / "other.creature");
    Output("pray refr");
}

// DELW of the world running now is refused and its folder stays whole;
// another world is deleted as before.
TEST_F(CreatureExchange, DeletingTheRunningWorldIsRefused) {
    SwitchTo("A");
    const std::string moniker = Moniker(NewCreature());
    Output("save");
    Step(2);
    const std::vector<std::string> files = FilesIn(WorldFolder());
    const std::vector<std::string> genetics = FilesIn(WorldFolder() / "Genetics");
    ASSERT_NE(std::find(genetics.begin(), genetics.end(), moniker + ".gen"), genetics.end());
    ExpectRunError("delw wnam", "cannot be deleted");
    ExpectRunError("delw \"A\"", "cannot be deleted");
    EXPECT_EQ(FilesIn(WorldFolder()), files);
    EXPECT_EQ(FilesIn(WorldFolder() / "Genetics"), genetics);
    fs::create_directories(demo->Folder("Worlds") / "Gone");
    Output("delw \"Gone\"");
    EXPECT_FALSE(fs::exists(demo->Folder("Worlds") / "Gone"));
}

// A creature that left in the middle of its own script comes back with its
// machine stopped: the rest of that script is the other world's code, and
// nothing here owns it. (Under the leak checker, the script read with the
// creature is freed.)
TEST_F(CreatureExchange, ACreatureThatLeftMidScriptComesInWithItsScriptStopped) {
    const std::string creature = NewCreature();
    const std::string moniker = Moniker(creature);
    Install("4 0 0 9", "tick 0 setv va00 pray expo \"\" addv game \"after\" 1");
    Output("setv game \"after\" 0");
    Output(creature + "tick 1");
    Step(1);
    Output("scrx 4 0 0 9");
    ASSERT_EQ(Output("outv game \"after\""), "1");
    ASSERT_EQ(Status(moniker), 4);

    int back = 0;
    EXPECT_EQ(ImportKeeping(moniker, 0, back), "0");
    Step(2);
    EXPECT_EQ(Output("outv game \"after\""), "1");
    EXPECT_EQ(Output(Targeting(back) + "outs gtos 0"), moniker);
}

// A stranger (a creature this world never knew) whose history names its
// photograph after a picture this world or the game has: the player's own
// photograph, a sprite of the game's, the pointer's. The stranger's picture
// comes in under a fresh name that its history names; the file of the name
// it gave keeps its bytes, the world's Images holds nothing under the game's
// names, and so it stays across a save and a load.
TEST_F(CreatureExchange, AStrangersPhotographTakesNoNameThisWorldOrTheGameHas) {
    SwitchTo("A");
    Output("snap \"photo_pet\" 448 340 200 150 100");
    const std::string names[] = {"photo_pet", "blob", "hand"};
    std::vector<Carried> strangers;
    for (const std::string& name : names)
        strangers.push_back(Travelling(name));

    SwitchTo("B");
    const std::string pet = Moniker(NewCreature());
    Output("snap \"photo_pet\" 300 300 64 48 100");
    Output("hist foto \"" + pet + "\" 0 \"photo_pet\"");
    Output("save");
    Step(2);
    const fs::path images = WorldFolder() / "Images";
    const std::map<std::string, fs::path> taken = {{"photo_pet", images / "photo_pet.s16"},
                                                   {"blob", demo->Folder("Images") / "blob.s16"},
                                                   {"hand", demo->Folder("Images") / "hand.s16"}};
    std::map<std::string, std::string> kept;
    for (const auto& [name, file] : taken)
        kept[name] = ReadFile(file);
    ASSERT_FALSE(kept["photo_pet"].empty());
    const std::uintmax_t basement = BytesUnder(WorldFolder() / "Basement");

    std::map<std::string, std::string> brought;  // moniker: the picture it brought
    for (std::size_t i = 0; i < strangers.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const std::string bytes = sprite_writer::MakeS16(
            1, {sprite_writer::Filled(6 + static_cast<int>(i), 4, 0x5100 + static_cast<int>(i))});
        Offer("stranger.creature", CarriedFile(strangers[i], names[i], bytes));
        EXPECT_EQ(Import(strangers[i].moniker, 1, 0), "0");
        brought[strangers[i].moniker] = bytes;
    }
    const auto expectNothingTaken = [&] {
        for (const auto& [name, file] : taken)
            EXPECT_EQ(ReadFile(file), kept[name]) << name;
        for (const char* shadowing : {"blob.s16", "blob.c16", "hand.s16", "hand.c16"})
            EXPECT_FALSE(fs::exists(images / shadowing)) << shadowing;
        EXPECT_EQ(Photo(pet, 0), "photo_pet");
        for (std::size_t i = 0; i < strangers.size(); ++i) {
            const std::string& moniker = strangers[i].moniker;
            std::string photo = Photo(moniker, 0);
            std::transform(photo.begin(), photo.end(), photo.begin(), [](unsigned char c) { return std::tolower(c); });
            EXPECT_NE(photo, names[i]);
            EXPECT_EQ(ReadFile(images / (Photo(moniker, 0) + ".s16")), brought[moniker]) << names[i];
        }
    };
    expectNothingTaken();
    EXPECT_EQ(BytesUnder(WorldFolder() / "Basement"), basement);
    Output("save");
    Step(2);
    SwitchTo("B");
    expectNothingTaken();
    EXPECT_EQ(Output("new: simp 1 1 1 \"blob\" 1 0 500 outv totl 1 1 1 kill targ"), "1");
}

// Ten strangers whose photographs of 1 MB share one name: each comes in
// under a name of its own with its own bytes, the player's photograph of
// that name keeps its bytes, and the Basement keeps no copies of anything.
TEST_F(CreatureExchange, TenPhotographsOfOneNameTakeTenNamesAndNoRoomInTheBasement) {
    constexpr int kStrangers = 10;
    SwitchTo("A");
    Output("snap \"photo_big\" 448 340 200 150 100");
    std::vector<Carried> strangers;
    for (int i = 0; i < kStrangers; ++i)
        strangers.push_back(Travelling("photo_big"));
    SwitchTo("B");
    Output("snap \"photo_big\" 300 300 64 48 100");
    const fs::path images = WorldFolder() / "Images";
    const std::string player = ReadFile(images / "photo_big.s16");
    ASSERT_FALSE(player.empty());
    const std::uintmax_t basement = BytesUnder(WorldFolder() / "Basement");
    std::vector<std::string> written;
    for (int i = 0; i < kStrangers; ++i) {
        // 512 x 1024 pixels of two bytes: 1 MB.
        const std::string bytes = sprite_writer::MakeS16(1, {sprite_writer::Filled(512, 1024, 0x6000 + i)});
        Offer("big.creature", CarriedFile(strangers[static_cast<std::size_t>(i)], "photo_big", bytes));
        ASSERT_EQ(Import(strangers[static_cast<std::size_t>(i)].moniker, 1, 0), "0") << i;
        const std::string photo = Photo(strangers[static_cast<std::size_t>(i)].moniker, 0);
        EXPECT_EQ(ReadFile(images / (photo + ".s16")), bytes) << i;
        written.push_back(photo);
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(std::unique(written.begin(), written.end()), written.end());
    EXPECT_EQ(ReadFile(images / "photo_big.s16"), player);
    EXPECT_LT(BytesUnder(WorldFolder() / "Basement") - basement, std::uintmax_t{4096});
}

// Files whose monikers are not monikers (a game genome's name, a near
// miss) are refused whole: no genome file is written under any name, no
// history made, and the file stays where it was.
TEST_F(CreatureExchange, AFileWhoseMonikersAreNotMonikersImportsNothing) {
    const fs::path gameGenome = demo->Folder("Genetics") / "demo_amber.gen";
    cbf::WriteFile(gameGenome, GenomeBytes());
    const std::string gameBytes = ReadFile(gameGenome);
    const std::string good = ecf::Moniker("good", 7);
    ecf::History misnamed = ecf::HistoryOf(good, {ecf::EventOf(2)});
    misnamed.moniker = "demo_amber";
    const struct {
        const char* what;
        std::string requested;
        std::vector<std::string> monikers;
        std::vector<ecf::History> histories;
    } cases[] = {
        {"the creature's own", "demo_amber", {"demo_amber"}, {ecf::HistoryOf("demo_amber", {ecf::EventOf(2)})}},
        {"its offspring's", good, {good, "demo_amber"}, {ecf::HistoryOf(good, {}), ecf::HistoryOf("demo_amber", {})}},
        {"its history's", good, {good}, {misnamed}},
        {"an identifier out of the alphabet",
         "001-good-aaaaa-aaaaa-aaaaa-aaaa1",
         {"001-good-aaaaa-aaaaa-aaaaa-aaaa1"},
         {ecf::HistoryOf("001-good-aaaaa-aaaaa-aaaaa-aaaa1", {ecf::EventOf(2)})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrayFileWriter file;
        file.Chunk("GLST", c.requested + ".glist.creature", ecf::HistoryList(c.monikers, c.histories), true)
            .Chunk("CREA", c.requested + ".creature", ecf::NullCreature(), true);
        for (const std::string& m : c.monikers)
            file.Chunk("GENE", m + ".genetics", GenomeBytes(), true);
        file.Chunk("EXPC", c.requested, "", true);
        Offer("named.creature", file);
        const std::vector<std::string> genetics = FilesIn(WorldFolder() / "Genetics");
        const int creatures = Creatures();
        for (const char* doIt : {"0", "1"})
            ExpectRunError("outv pray impo \"" + c.requested + "\" " + doIt + " 0", "no moniker");
        EXPECT_EQ(FilesIn(WorldFolder() / "Genetics"), genetics);
        for (const std::string& m : c.monikers)
            EXPECT_EQ(Number("outv hist coun \"" + m + "\""), 0) << m;
        EXPECT_EQ(Creatures(), creatures);
        EXPECT_TRUE(fs::exists(Exported() / "named.creature"));
        EXPECT_EQ(ReadFile(gameGenome), gameBytes);
        fs::remove(Exported() / "named.creature");
        Output("pray refr");
    }
    fs::remove(gameGenome);
}

// A file that carries more than a creature could (a text of 32 MiB packed
// small, a genome or photograph chunk beyond its bound, more photographs
// than a life takes) is refused before anything is written.
TEST_F(CreatureExchange, AFileCarryingMoreThanItsBoundsImportsNothing) {
    const std::string m = ecf::Moniker("huge", 1);
    const std::string sprite = sprite_writer::MakeS16(1, {sprite_writer::Filled(4, 4, 0x1234)});
    const auto file = [&](const ecf::History& history, const std::string& genome,
                          const std::vector<std::pair<std::string, std::string>>& photos) {
        PrayFileWriter made;
        made.Chunk("GLST", m + ".glist.creature", ecf::HistoryList({m}, {history}), true)
            .Chunk("CREA", m + ".creature", ecf::NullCreature(), true)
            .Chunk("GENE", m + ".genetics", genome, true);
        for (const auto& [name, bytes] : photos)
            made.Chunk("PHOT", name + ".photo", bytes, true);
        made.Chunk("EXPC", m, "", true);
        return made;
    };
    ecf::History talkative = ecf::HistoryOf(m, {ecf::EventOf(2)});
    talkative.events[0].userText = std::string(std::size_t{32} << 20, 'w');
    ecf::History pictured = ecf::HistoryOf(m, {});
    std::vector<std::pair<std::string, std::string>> album;
    for (std::size_t i = 0; i <= 256; ++i) {
        album.push_back({"p" + std::to_string(i), sprite});
        pictured.events.push_back(ecf::EventOf(13, album.back().first));
    }
    const ecf::History plain = ecf::HistoryOf(m, {ecf::EventOf(2), ecf::EventOf(13, "big_photo")});
    const std::string longName(241, 'p');
    const ecf::History longNamed = ecf::HistoryOf(m, {ecf::EventOf(13, longName)});
    const struct {
        const char* what;
        PrayFileWriter file;
        const char* refusal;
    } cases[] = {
        {"a user text of 32 MiB", file(talkative, GenomeBytes(), {}), "longer than"},
        {"a genome beyond its bound", file(ecf::HistoryOf(m, {}), GenomeBytes() + std::string(9 << 20, '\0'), {}),
         "larger than"},
        {"a photograph beyond its bound",
         file(plain, GenomeBytes(), {{"big_photo", sprite + std::string(17 << 20, '\0')}}), "larger than"},
        {"257 photographs", file(pictured, GenomeBytes(), album), "more than 256 photographs"},
        {"a photograph's name of 241 bytes", file(longNamed, GenomeBytes(), {{longName, sprite}}), "longer than 240"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Offer("huge.creature", c.file);
        const std::vector<std::string> genetics = FilesIn(WorldFolder() / "Genetics");
        const std::vector<std::string> images = FilesIn(WorldFolder() / "Images");
        const int creatures = Creatures();
        ExpectRunError("outv pray impo \"" + m + "\" 1 0", c.refusal);
        EXPECT_EQ(FilesIn(WorldFolder() / "Genetics"), genetics);
        EXPECT_EQ(FilesIn(WorldFolder() / "Images"), images);
        EXPECT_EQ(Status(m), 0);
        EXPECT_EQ(Creatures(), creatures);
        EXPECT_TRUE(fs::exists(Exported() / "huge.creature"));
        fs::remove(Exported() / "huge.creature");
        Output("pray refr");
    }
}

// A creature taken back into a world it left, that world loaded again
// without a save: export from A; import into B; export from B and save; the
// same creature imported into B again (its file goes to B's Porch, where
// the first import's file of that name lay); B loaded unsaved. The file of
// the second import is handed back, and the creature can come in again.
TEST_F(CreatureExchange, ACreatureTakenBackIntoAWorldItLeftIsHandedBackWhenThatWorldWasNotSaved) {
    SwitchTo("A");
    const std::string creature = NewCreature();
    const std::string moniker = Moniker(creature);
    ASSERT_EQ(Output(creature + "outv pray expo \"\""), "0");
    Output("save");
    Step(2);

    SwitchTo("B");
    ASSERT_EQ(Import(moniker, 1, 0), "0");
    const std::string exporting = "enum 4 0 0 doif gtos 0 eq \"" + moniker + "\" outv pray expo \"\" endi next";
    ASSERT_EQ(Output(exporting), "0");
    Output("save");
    Step(2);
    ASSERT_EQ(Import(moniker, 1, 0), "0");
    SwitchTo("B");

    const fs::path file = FileOf("", moniker);
    EXPECT_TRUE(fs::exists(file));
    const std::string stem = file.stem().string();
    for (const std::string& waiting : FilesIn(WorldFolder() / "Porch"))
        EXPECT_NE(waiting.substr(0, stem.size()), stem) << waiting;
    EXPECT_EQ(Status(moniker), 4);
    Output("pray refr");
    EXPECT_EQ(Import(moniker, 0, 0), "0");
    EXPECT_EQ(Output("outv pray impo \"" + moniker + "\" 1 0 outs \" \" outs gtos 0 kill targ"), "0 " + moniker);
}

// The names an import writes (a genome file, a photograph) may hold a link
// that leads out of the game: the import is refused before anything is
// written, and nothing is written where the link leads.
TEST_F(CreatureExchange, AnImportWritesThroughNoLink) {
    SwitchTo("A");
    cbf::WriteFile(WorldFolder() / "Images" / "ph_link.s16",
                   sprite_writer::MakeS16(1, {sprite_writer::Filled(6, 4, 0x2468)}));
    const Carried genome = Travelling("");
    const Carried photo = Travelling("ph_link");
    SwitchTo("B");
    const fs::path victim = demo->root / "victim.gen";
    const fs::path nowhere = demo->root / "made-through-a-link.s16";
    cbf::WriteFile(victim, "kept");
    fs::create_directories(WorldFolder() / "Genetics");
    fs::create_directories(WorldFolder() / "Images");
    const fs::path genomeLink = WorldFolder() / "Genetics" / (genome.moniker + ".gen");
    const fs::path photoLink = WorldFolder() / "Images" / "ph_link.s16";
    fs::create_symlink(victim, genomeLink);
    fs::create_symlink(nowhere, photoLink);
    const struct {
        const char* what;
        const Carried& carried;
        std::string photo;
    } cases[] = {{"a genome file's name", genome, ""}, {"a photograph's name", photo, "ph_link"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Offer("linked.creature",
              CarriedFile(c.carried, c.photo, sprite_writer::MakeS16(1, {sprite_writer::Filled(6, 4, 7)})));
        const int creatures = Creatures();
        ExpectRunError("outv pray impo \"" + c.carried.moniker + "\" 1 0", "no regular file");
        EXPECT_EQ(ReadFile(victim), "kept");
        EXPECT_FALSE(fs::exists(nowhere));
        EXPECT_EQ(Status(c.carried.moniker), 0);
        EXPECT_EQ(Creatures(), creatures);
        EXPECT_TRUE(fs::is_symlink(genomeLink));
        EXPECT_TRUE(fs::is_symlink(photoLink));
        fs::remove(Exported() / "linked.creature");
        Output("pray refr");
    }
    fs::remove(genomeLink);
    fs::remove(photoLink);
    fs::remove(victim);
}
