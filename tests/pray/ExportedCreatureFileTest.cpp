// The exported creature file's names, its history list written and read back
// (from lying bytes too), and creature chunks that hold no creature.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "LargestAllocation.h"
#include "agents/AgentManager.h"
#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "creature/ExportedCreatureFile.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "support/ArchiveBytes.h"
#include "support/ExportedCreatureFiles.h"
#include "support/SpriteWriter.h"

namespace ec = exported_creature;

namespace {

// No lying count or length may make the reader ask for more than this.
constexpr std::size_t kModestAllocation = 1 << 20;

CreatureHistory SampleHistory(const std::string& moniker, int events) {
    CreatureHistory history(moniker);
    history.name = "Ann-Lee";
    history.gender = 2;
    history.genus = 1;
    history.variant = 5;
    history.pointMutationCount = 3;
    history.crossoverCount = 4;
    for (int i = 0; i < events; ++i) {
        LifeEvent event;
        event.type = i == events - 1 ? kLifeEventExported : kLifeEventAged;
        event.worldTick = 100 + i;
        event.ageInTicks = 10 * i;
        event.realTime = 1700000000 + i;
        event.lifeStage = i;
        event.moniker1 = i == 0 ? "mum" : "";
        event.photo = i == 1 ? "snap" : "";
        event.worldName = "A";
        event.worldUniqueId = "uid-a";
        history.events.push_back(event);
    }
    return history;
}

}  // namespace

TEST(ExportedCreatureNames, FileNamesStayPlainInTheirFolder) {
    struct Case {
        const char* name;
        const char* moniker;
        const char* file;
    };
    for (const Case& c :
         {Case{"Ann-Lee", "001-abcd-ef01", "Ann_Lee_001_abcd_ef01.creature"}, Case{"", "2-x-y", "_2_x_y.creature"},
          Case{"../a/b\\c:d", "m", ".._a_b_c_d_m.creature"}, Case{"tab\there\x7f", "m", "tab_here__m.creature"}})
        EXPECT_EQ(ec::FileName(c.name, c.moniker), c.file) << c.name;
}

TEST(ExportedCreatureNames, TheTagChunkTypeIsAlwaysFourCharacters) {
    const std::pair<const char*, const char*> cases[] = {{"", "EXPC"},    {"A", "AAAA"},    {"AB", "ABAB"},
                                                         {"ABC", "ABCA"}, {"ABCD", "ABCD"}, {"ABCDEF", "ABCD"}};
    for (const auto& [given, type] : cases)
        EXPECT_EQ(ec::TagChunkType(given), type) << given;
}

TEST(ExportedCreatureNames, OnlyPlainNamesMayNameFilesHere) {
    const std::pair<const char*, bool> cases[] = {{"001-abcd-ef01", true}, {"snap", true},   {"", false},
                                                  {"../../x", false},      {"a/b", false},   {"a\\b", false},
                                                  {"c:d", false},          {"a..b", false},  {"/abs/p", false},
                                                  {"x\x01y", false},       {"x\x7fy", false}};
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(ec::NamesPlainFile(name), plain) << name;
}

TEST(ExportedCreatureHistoryList, IsWrittenFieldByFieldAndReadOneHistoryAtATime) {
    const CreatureHistory mother = SampleHistory("1-mum-a", 3), child = SampleHistory("2-kid-b", 1);
    const std::string bytes = ec::WriteHistoryList({"1-mum-a", "2-kid-b"}, {&mother, &child});

    const ecf::DecodedList decoded = ecf::DecodeHistoryList(bytes);
    ASSERT_TRUE(decoded.wholeAndExact);
    ASSERT_EQ(decoded.monikers, (std::vector<std::string>{"1-mum-a", "2-kid-b"}));
    ASSERT_EQ(decoded.histories.size(), 2u);
    const ecf::History& first = decoded.histories[0];
    EXPECT_EQ(first.name, "Ann-Lee");
    EXPECT_EQ(first.gender, 2);
    EXPECT_EQ(first.genus, 1);
    EXPECT_EQ(first.variant, 5);
    EXPECT_EQ(first.pointMutations, 3);
    EXPECT_EQ(first.crossovers, 4);
    ASSERT_EQ(first.events.size(), 3u);
    EXPECT_EQ(first.events[1].photo, "snap");
    EXPECT_EQ(first.events[2].type, kLifeEventExported);
    EXPECT_EQ(first.events[2].realTime, 1700000002);

    ec::HistoryListReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.GetMonikers(), decoded.monikers);
    EXPECT_EQ(reader.GetReadCount(), 0u);
    const CreatureHistory& read = reader.ReadNext();
    EXPECT_EQ(read.moniker, "1-mum-a");
    EXPECT_EQ(read.events.size(), 3u);
    EXPECT_TRUE(read.events == mother.events);
    EXPECT_FALSE(reader.AllRead());
    reader.ReadAll();
    EXPECT_TRUE(reader.AllRead());
    EXPECT_EQ(reader.GetHistories()[1].moniker, "2-kid-b");
    EXPECT_THROW(reader.ReadNext(), ec::Exception);
    EXPECT_EQ(ec::PhotographsOf(mother), std::vector<std::string>{"snap"});
}

TEST(ExportedCreatureHistoryList, LyingCountsLengthsAndNamesAreRefusedBeforeStorageIsReserved) {
    const ecf::History one = ecf::HistoryOf("1-a-b", {ecf::Event()});
    ecf::History endless = one;
    endless.eventCount = INT32_MAX;
    struct Case {
        const char* what;
        std::string bytes;
        bool namedByUs;  // our own refusal rather than the archive running dry
    };
    const Case cases[] = {
        {"negative count", ecf::HistoryList({"1-a-b"}, {one}, -1), true},
        // The history's own moniker and empty name are read as the next
        // monikers: the empty one is refused.
        {"huge count", ecf::HistoryList({"1-a-b"}, {one}, INT32_MAX), true},
        {"huge count of plain monikers", ecf::HistoryList({"1-a-b", "2-c-d"}, {}, INT32_MAX), false},
        {"count beyond the histories", ecf::HistoryList({"1-a-b", "2-c-d"}, {one}), false},
        {"huge event count", ecf::HistoryList({"1-a-b"}, {endless}), false},
        {"huge string length", archive_bytes::Saved([](OmbrelianArchive& a) {
             a.WriteInt32(std::int32_t{1});
             a.WriteInt32(std::int32_t{0x7ffffff0});
             a.WriteBytes("abc", 3);
         }),
         false},
        {"moniker leaving its folder", ecf::HistoryList({"../../x"}, {one}), true},
        {"moniker with a separator", ecf::HistoryList({"a/b"}, {one}), true},
        {"empty moniker", ecf::HistoryList({""}, {one}), true},
        {"not an archive", std::string("GLST"), false},
    };
    for (const Case& c : cases) {
        largest_allocation::Reset();
        try {
            ec::HistoryListReader reader(c.bytes.data(), c.bytes.size());
            reader.ReadAll();
            ADD_FAILURE() << c.what << ": read";
        } catch (const ec::Exception&) {
            EXPECT_TRUE(c.namedByUs) << c.what;
        } catch (const OmbrelianArchive::Exception&) {
            EXPECT_FALSE(c.namedByUs) << c.what;
        }
        EXPECT_LT(largest_allocation::Largest(), kModestAllocation) << c.what;
    }
}

// The archives of a download are read within the download's limits: a
// string longer than a download's longest is refused before any of it is
// read, and data inflating beyond a download's whole once that much has been
// inflated, however little the chunk holds; a creature chunk likewise.
TEST(ExportedCreatureHistoryList, ArchivesBeyondTheDownloadLimitsAreRefused) {
    const OmbrelianArchive::Limits& limits = OmbrelianArchive::kDownloadLimits;
    const std::string longest(limits.mostStringBytes, 'a');
    const int monikers = static_cast<int>(limits.mostPlainBytes / limits.mostStringBytes) + 1;
    struct Case {
        const char* what;
        std::string bytes;
        const char* refusal;
    };
    const Case cases[] = {
        {"a string past the longest", archive_bytes::Saved([&](OmbrelianArchive& a) {
             a.WriteInt32(std::int32_t{1});
             a.WriteString(longest + "a");
         }),
         "OBQ0007:"},
        {"monikers inflating past the whole", archive_bytes::Saved([&](OmbrelianArchive& a) {
             a.WriteInt32(std::int32_t{monikers});
             for (int i = 0; i < monikers; ++i)
                 a.WriteString(longest);
         }),
         "OBQ0018:"},
    };
    for (const Case& c : cases) {
        EXPECT_LT(c.bytes.size(), std::size_t{1} << 20) << c.what;
        std::string error;
        try {
            ec::HistoryListReader reader(c.bytes.data(), c.bytes.size());
            reader.ReadAll();
        } catch (const OmbrelianArchive::Exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error.substr(0, 8), c.refusal) << c.what << ": " << error;
    }

    // The creature chunk's first class name, past the longest string.
    const std::string creature = archive_bytes::Saved([&](OmbrelianArchive& a) {
        a.WriteInt32(std::int32_t{0});
        a.WriteInt32(std::int32_t{0});
        a.WriteString(longest + "a");
    });
    std::string error;
    largest_allocation::Reset();
    try {
        ec::ReadCreatureChunk(creature.data(), creature.size());
    } catch (const OmbrelianArchive::Exception& e) {
        error = e.what();
    }
    EXPECT_EQ(error.substr(0, 8), "OBQ0007:") << error;
    EXPECT_LT(largest_allocation::Largest(), kModestAllocation);
}

namespace {

class ExportedCreatureChunk : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        std::filesystem::create_directories(temp.Path() / "Images");
        theDirectoryTable().SetDirectory(IMAGES_DIR, temp.Dir("Images"));
        temp.Write("Images/box.s16", sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 0x1111)}));
    }
};

}  // namespace

TEST_F(ExportedCreatureChunk, ASimpleAgentOrANullReferenceIsNoCreature) {
    AgentHandle simple = theAgentManager().CreateSimpleAgent(2, 5, 100, FilePath("box.s16", IMAGES_DIR), 1, 0, 500);
    ASSERT_TRUE(simple.IsValid());
    const std::string archived = archive_bytes::Saved([&](OmbrelianArchive& archive) {
        archive.SetCloneMode(1);
        WriteAgentHandle(archive, simple);
    });
    const std::string nothing = ecf::NullCreature();
    for (const std::string* bytes : {&archived, &nothing}) {
        AgentHandle made = ec::ReadCreatureChunk(bytes->data(), bytes->size());
        EXPECT_EQ(made.IsValid(), bytes == &archived);
        EXPECT_NE(made, simple);
        try {
            ec::CheckCarriedGenomes(made, {}, false);
            ADD_FAILURE() << "accepted";
        } catch (const ec::Exception& error) {
            EXPECT_NE(std::string(error.what()).find("holds no creature"), std::string::npos) << error.what();
        }
        EXPECT_TRUE(made.IsNull());
    }
    // What was read is gone; the original stands.
    EXPECT_TRUE(simple.IsValid());
}
