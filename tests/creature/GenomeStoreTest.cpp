// The genome store's slots, its archive form, moniker paths and the file
// bookkeeping it hands to the world. (Whole operations with their life
// events are shown through ombtool genome store in the tools tests.)
#include "common/DirectoryTable.h"
#include "common/OmbrelianArchive.h"
#include "common/Random.h"
#include "creature/GenomeStore.h"
#include "creature/GenomeTestSupport.h"
#include "support/TestAppHost.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A world named "w" in a fresh Worlds folder, with the game's genetics
// directory beside it.
class GenomeStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        genometest::LoadDemoCatalogue();
        theDirectoryTable().SetDirectory(GENETICS_DIR, m_dir / "Genetics");
        theDirectoryTable().SetDirectory(WORLDS_DIR, m_dir / "Worlds");
        std::filesystem::create_directories(m_dir.path() / "Genetics");
        std::filesystem::create_directories(m_dir.path() / "Worlds" / "w");
        host.world = std::make_unique<World>();
        host.world->Init();
        theDirectoryTable().SetWorldName("w");
    }
    World& TheWorld() { return *host.world; }
    std::string WorldGenetics() { return m_dir / "Worlds/w/Genetics/"; }

    TempDir m_dir;
    // After the folder: the world goes, and the directory table comes back,
    // before the folder does.
    TestAppHost host;
};

TEST_F(GenomeStoreTest, SlotsGrowAndAnswerEmptyOutsideThem) {
    GenomeStore store;
    EXPECT_EQ(store.GetMoniker(-1), "");
    EXPECT_EQ(store.GetMoniker(0), "");
    EXPECT_FALSE(store.SetMoniker(-1, "m"));
    EXPECT_EQ(store.GetSlotCount(), 0);
    ASSERT_TRUE(store.SetMoniker(1, "one"));
    ASSERT_TRUE(store.SetMoniker(7, "seven"));
    EXPECT_EQ(store.GetSlotCount(), 8);
    for (int slot = 2; slot < 7; ++slot)
        EXPECT_EQ(store.GetMoniker(slot), "");
    EXPECT_EQ(store.GetMoniker(7), "seven");
    EXPECT_EQ(store.GetMoniker(8), "");
}

TEST_F(GenomeStoreTest, EmptyingOrRefillingASlotMarksItsFileForTheAttic) {
    GenomeStore store, other;
    store.SetMoniker(0, "a");
    store.SetMoniker(0, "b");  // releases a
    store.ClearSlot(0);        // releases b
    store.ClearSlot(0);        // nothing left
    store.SetMoniker(2, "c");
    // Moving marks nothing; the source slot is emptied.
    ASSERT_TRUE(other.MoveSlotFrom(0, store, 2));
    EXPECT_EQ(other.GetMoniker(0), "c");
    EXPECT_EQ(store.GetMoniker(2), "");
    ASSERT_TRUE(other.MoveSlotFrom(0, other, 0));
    EXPECT_EQ(other.GetMoniker(0), "c");
    // Moving an empty slot empties the target.
    ASSERT_TRUE(other.MoveSlotFrom(0, store, 5));
    EXPECT_EQ(other.GetMoniker(0), "");
    // A refused move leaves the moniker with its source.
    store.SetMoniker(0, "e");
    EXPECT_FALSE(other.MoveSlotFrom(-1, store, 0));
    EXPECT_EQ(store.GetMoniker(0), "e");

    std::vector<std::string> names;
    for (const FilePath& path : TheWorld().GetFilesForAttic()) {
        EXPECT_EQ(path.GetDirectory(), GENETICS_DIR);
        names.push_back(path.GetFileName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a.gen", "b.gen", "c.gen"}));
    // A file marked for the attic is not taken into the basement.
    EXPECT_FALSE(TheWorld().MarkFileForBasement(MakeGenomeFilePath("a")));
    EXPECT_TRUE(TheWorld().MarkFileForBasement(MakeGenomeFilePath("d")));
}

TEST_F(GenomeStoreTest, ArchiveFormReplacesTheWholeStore) {
    GenomeStore written;
    written.SetMoniker(0, "first");
    written.SetMoniker(2, "third");
    std::ostringstream stream;
    {
        OmbrelianArchive out(stream, OmbrelianArchive::Save);
        written.Write(out);
        out.Finish();
    }
    GenomeStore read;
    for (int slot = 0; slot < 6; ++slot)
        read.SetMoniker(slot, "old");
    std::istringstream saved(stream.str());
    OmbrelianArchive in(saved, OmbrelianArchive::Load);
    read.Read(in);
    EXPECT_EQ(read.GetSlotCount(), 3);
    EXPECT_EQ(read.GetMoniker(0), "first");
    EXPECT_EQ(read.GetMoniker(1), "");
    EXPECT_EQ(read.GetMoniker(2), "third");
}

TEST_F(GenomeStoreTest, MonikerFilesStayInTheWorldsGenetics) {
    EXPECT_EQ(GetGenomeFilePath("001-abcd-x"), WorldGenetics() + "001-abcd-x.gen");
    for (const char* bad : {"", "../escape", "a/b", "..\\escape"})
        EXPECT_EQ(GetGenomeFilePath(bad), "") << bad;
    EXPECT_FALSE(GenomeFileExists("../Genetics/x"));
    theDirectoryTable().SetWorldName("");
    EXPECT_EQ(GetGenomeFilePath("001-abcd-x"), "");
}

TEST_F(GenomeStoreTest, GenerationsAndWords) {
    struct Case {
        const char* moniker;
        int generation;
    };
    const Case cases[] = {{"006-reed-x", 6}, {"1234-reed-x", 1234}, {"reed", 0},
                          {"", 0},           {"-5-x", 0},           {"99999999999999999999-x", 2147483646}};
    for (const Case& c : cases)
        EXPECT_EQ(GenomeStore::GetGeneration(c.moniker), c.generation) << c.moniker;

    struct Made {
        const char *mum, *dad;
        const char* prefix;
    };
    const Made made[] = {{"", "", "001-"},
                         {"002-a", "005-b", "006-"},
                         {"006-a", "", "006-"},
                         {"", "003-b", "004-"},
                         {"1200-a", "", "1200-"}};
    for (const Made& m : made) {
        const std::string moniker = GenomeStore::GenerateMoniker(m.mum, m.dad, 1);
        EXPECT_EQ(moniker.substr(0, std::strlen(m.prefix)), m.prefix) << moniker;
        EXPECT_EQ(moniker.size(), std::strlen(m.prefix) + 5 + 23) << moniker;
        const std::string word = moniker.substr(std::strlen(m.prefix), 4);
        EXPECT_TRUE(word == "gale" || word == "hail" || word == "mist" || word == "rime") << moniker;
    }
    theCatalogue().Clear();
    EXPECT_THROW(GenomeStore::GenerateMoniker("", "", 0), Catalogue::Err);
}

// Monikers this engine makes have the form; names of other forms (a game
// genome's, a path, a near miss in any part) do not.
TEST_F(GenomeStoreTest, TheMonikerFormTakesWhatTheStoreMakesAndNothingElse) {
    for (const auto& [mum, dad] : std::vector<std::pair<std::string, std::string>>{{"", ""}, {"1200-a", ""}})
        for (int genus = 0; genus < 4; ++genus) {
            const std::string made = GenomeStore::GenerateMoniker(mum, dad, genus);
            EXPECT_TRUE(GenomeStore::HasMonikerForm(made)) << made;
        }
    const std::string unique = "abcde-fghjk-mnpqr-s2345";
    const std::pair<std::string, bool> cases[] = {
        {"001-reed-" + unique, true},
        {"1234567890-reed-" + unique, true},
        {"001-r.e!-" + unique, true},
        {"demo_amber", false},
        {"", false},
        {"01-reed-" + unique, false},
        {"12345678901-reed-" + unique, false},
        {"0a1-reed-" + unique, false},
        {"001_reed-" + unique, false},
        {"001-ree-" + unique, false},
        {"001-reeds-" + unique, false},
        {"001-re/d-" + unique, false},
        {"001-re d-" + unique, false},
        {std::string("001-re\x01") + "d-" + unique, false},
        {"001-reed_" + unique, false},
        {"001-reed-abcde-fghjk-mnpqr-s234", false},
        {"001-reed-abcde-fghjk-mnpqr-s23456", false},
        {"001-reed-abcde-fghjk-mnpqr_s2345", false},
        {"001-reed-abcde-fghjk-mnpqr-s2341", false},  // 1 is no letter of the alphabet
        {"001-reed-Abcde-fghjk-mnpqr-s2345", false},
        {"001-reed-abcde-fghjk-mnpqr-s2345.gen", false},
    };
    for (const auto& [text, form] : cases)
        EXPECT_EQ(GenomeStore::HasMonikerForm(text), form) << text;
}

TEST_F(GenomeStoreTest, CloneAllRenewsEveryMonikerAndCarriesGenderAndVariant) {
    GeneWriter g;
    g.Genus(1, "mum", "dad").Gene({.type = 1}, {1});
    const std::string old = "003-abcd-aaaaa-bbbbb-ccccc-ddddd";
    g.WriteTo(WorldGenetics() + old + ".gen");
    CreatureHistory& before = TheWorld().GetHistoryStore().GetCreatureHistory(old);
    before.gender = 2;
    before.variant = 5;
    GenomeStore store;
    store.SetMoniker(1, old);
    store.CloneAll();

    const std::string renewed = store.GetMoniker(1);
    EXPECT_EQ(renewed.substr(0, 4), "003-");
    EXPECT_EQ(store.GetMoniker(0), "");
    const CreatureHistory& after = TheWorld().GetHistoryStore().GetCreatureHistory(renewed);
    EXPECT_EQ(after.gender, 2);
    EXPECT_EQ(after.variant, 5);
    EXPECT_EQ(after.genus, 1);
    ASSERT_EQ(after.GetEventCount(), 1);
    EXPECT_EQ(after.events[0].type, GenomeStore::kCloned);
    EXPECT_EQ(after.events[0].moniker1, old);
    // The old file left the slot and was marked for the attic, then kept as
    // the world's own again (the mark is taken off); the new one is the
    // world's (basement).
    EXPECT_TRUE(TheWorld().GetFilesForAttic().empty());
    std::vector<std::string> basement;
    for (const FilePath& path : TheWorld().GetFilesForBasement())
        basement.push_back(path.GetFileName());
    EXPECT_EQ(basement, std::vector<std::string>{renewed + ".gen"});
}

// Each crossover reads its own parents, whatever the ones before it read
// (longer genomes, more genes, the same monikers' files rewritten): its child
// is the cross of freshly read parents from the same draws.
TEST_F(GenomeStoreTest, CrossoversInARowEachCrossTheirOwnParents) {
    auto parent = [](int count, int b) {
        GeneWriter g;
        g.Genus(0);
        for (int i = 0; i < count; ++i)
            g.Gene({.type = 1,
                    .subtype = 4,
                    .id = static_cast<std::uint8_t>(i),
                    .flags = GeneFlagMutable,
                    .mutability = 200},
                   {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>((b + i) % 256)});
        return g;
    };
    const std::pair<GeneWriter, GeneWriter> parents[] = {
        {parent(150, 0), parent(150, 100)}, {parent(20, 7), parent(30, 50)}, {parent(150, 3), parent(5, 9)}};
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    GenomeStore store;
    for (const auto& [mumGenes, dadGenes] : parents) {
        mumGenes.WriteTo(m_dir.path() / "Genetics" / "mum.gen");
        dadGenes.WriteTo(m_dir.path() / "Genetics" / "dad.gen");
        ASSERT_TRUE(store.LoadEngineeredFile(0, "mum"));
        ASSERT_TRUE(store.LoadEngineeredFile(1, "dad"));
        const std::string mum = store.GetMoniker(0), dad = store.GetMoniker(1);
        theRandomSeed() = 77;
        ASSERT_TRUE(store.Crossover(2, store, 0, store, 1, 40, 100, 40, 100, true));

        Genome a(GetGenomeFilePath(mum), 0, 0, 0, mum), b(GetGenomeFilePath(dad), 0, 0, 0, dad);
        theRandomSeed() = 77;
        Genome expected;
        expected.CreateByCrossover("", a, b, 40, 100, 40, 100);
        const std::string child = store.GetMoniker(2);
        EXPECT_EQ(read(GetGenomeFilePath(child)), GenomeFileBytes(expected));
        const CreatureHistory& history = TheWorld().GetHistoryStore().GetCreatureHistory(child);
        EXPECT_EQ(history.pointMutationCount, expected.GetPointMutationCount());
        EXPECT_EQ(history.crossoverCount, expected.GetCrossoverCount());
        ASSERT_EQ(history.GetEventCount(), 1);
        EXPECT_EQ(history.events[0].moniker1, mum);
        EXPECT_EQ(history.events[0].moniker2, dad);
    }
}

TEST_F(GenomeStoreTest, FailuresChangeNothing) {
    GeneWriter g;
    g.Genus(0).Gene({.type = 1}, {1});
    g.WriteTo(m_dir.path() / "Genetics" / "e.gen");
    GenomeStore store;
    EXPECT_FALSE(store.LoadEngineeredFile(0, "missing"));
    EXPECT_FALSE(store.CloneGenome(0, ""));
    EXPECT_FALSE(store.CloneGenome(0, "no-such-moniker"));
    EXPECT_FALSE(store.Crossover(0, store, 0, store, 1, 0, 0, 0, 0, true));
    EXPECT_FALSE(store.IdenticalTwin(0, store, 0, store, 1, "x"));
    EXPECT_EQ(store.GetSlotCount(), 0);
    // A negative slot: the file is made but no slot holds it.
    EXPECT_FALSE(store.LoadEngineeredFile(-1, "e"));
    EXPECT_EQ(store.GetSlotCount(), 0);

    // A damaged engineered file reaches the caller.
    std::ofstream(m_dir.path() / "Genetics" / "bad.gen") << "dna2";
    EXPECT_THROW(store.LoadEngineeredFile(0, "bad"), Genome::GenomeException);
    EXPECT_EQ(store.GetMoniker(0), "");
}

}  // namespace
