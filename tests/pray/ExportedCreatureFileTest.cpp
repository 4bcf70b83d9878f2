// The exported creature file's names, its history list written and read back
// (from lying bytes too), and creature chunks that hold no creature.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "support/ExportedCreatureFiles.h"
#include "support/SpriteWriter.h"

namespace ec = exported_creature;

namespace {

// No lying count or length may make the reader ask for more than this.
constexpr std::size_t kModestAllocation = 1 << 20;

// Each field is derived from the index, so an event read back in the wrong place shows up. With
// three events, event 0 carries moniker1 "mum", event 1 the photo "snap", and event 2 is the
// exported one, at world tick 102. With a single event, index 0 is both first and last: it is
// exported, carries "mum" and has no photo.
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

// The name and the moniker are joined by an underscore, which stays even when the name is empty.
// Hyphens, slashes, backslashes, colons and control characters each become one underscore, while
// dots are kept: "../a/b\c:d" turns into ".._a_b_c_d", which can no longer climb out of its
// folder.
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

// A short tag is repeated from its start until four characters are filled, so "ABC" gives "ABCA".
// A longer one is cut after the fourth, and an empty one, with nothing to repeat, falls back to
// "EXPC".
TEST(ExportedCreatureNames, TheTagChunkTypeIsAlwaysFourCharacters) {
    const std::pair<const char*, const char*> cases[] = {{"", "EXPC"},    {"A", "AAAA"},    {"AB", "ABAB"},
                                                         {"ABC", "ABCA"}, {"ABCD", "ABCD"}, {"ABCDEF", "ABCD"}};
    for (const auto& [given, type] : cases)
        EXPECT_EQ(ec::TagChunkType(given), type) << given;
}

// Unlike FileName, which replaces unwelcome characters, NamesPlainFile only answers yes or no. Two
// dots in a row are refused even in the middle of a name, as in "a..b", and an empty name is
// refused too.
TEST(ExportedCreatureNames, OnlyPlainNamesMayNameFilesHere) {
    const std::pair<const char*, bool> cases[] = {{"001-abcd-ef01", true}, {"snap", true},   {"", false},
                                                  {"../../x", false},      {"a/b", false},   {"a\\b", false},
                                                  {"c:d", false},          {"a..b", false},  {"/abs/p", false},
                                                  {"x\x01y", false},       {"x\x7fy", false}};
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(ec::NamesPlainFile(name), plain) << name;
}

TEST(ExportedCreatureHistoryList, IsWrittenFieldByFieldAndReadOneHistoryAtATime) {
    const std::string mum = ecf::Moniker("mumm", 1), kid = ecf::Moniker("kidd", 2);
    const CreatureHistory mother = SampleHistory(mum, 3), child = SampleHistory(kid, 1);
    // The monikers and the history pointers run in parallel: the first moniker belongs to the
    // first history, and the checks below rely on that order.
    const std::string bytes = ec::WriteHistoryList({mum, kid}, {&mother, &child});

    const ecf::DecodedList decoded = ecf::DecodeHistoryList(bytes);
    // These are ASSERTs because the lines below index into the lists; a short list must end the
    // test instead of being read past its end.
    ASSERT_TRUE(decoded.wholeAndExact);
    ASSERT_EQ(decoded.monikers, (std::vector<std::string>{mum, kid}));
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

    // Constructing the reader already yields the monikers, while the histories wait: the read
    // count is still 0 until ReadNext is called.
    ec::HistoryListReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.GetMonikers(), decoded.monikers);
    EXPECT_EQ(reader.GetReadCount(), 0u);
    const CreatureHistory& read = reader.ReadNext();
    EXPECT_EQ(read.moniker, mum);
    EXPECT_EQ(read.events.size(), 3u);
    EXPECT_TRUE(read.events == mother.events);
    EXPECT_FALSE(reader.AllRead());
    // ReadAll carries on from where ReadNext stopped, so it reads just the child here and leaves
    // the mother at index 0. Once all are read, a further ReadNext must throw.
    reader.ReadAll();
    EXPECT_TRUE(reader.AllRead());
    EXPECT_EQ(reader.GetHistories()[1].moniker, kid);
    EXPECT_THROW(reader.ReadNext(), ec::Exception);
    // Events with an empty photo are left out, so of the mother's three events only event 1
    // contributes a name.
    EXPECT_EQ(ec::PhotographsOf(mother), std::vector<std::string>{"snap"});
}

TEST(ExportedCreatureHistoryList, LyingCountsLengthsAndNamesAreRefusedBeforeStorageIsReserved) {
    const std::string a = ecf::Moniker("aaaa", 1), c = ecf::Moniker("cccc", 2);
    const ecf::History one = ecf::HistoryOf(a, {ecf::Event()});
    // The history still holds one event but claims INT32_MAX of them, so the reader has to notice
    // that the data ends long before the count does.
    ecf::History endless = one;
    endless.eventCount = INT32_MAX;
    // The list names a proper moniker and only the history's own copy is bad, which shows that
    // both places are checked.
    ecf::History misnamed = one;
    misnamed.moniker = "demo_amber";
    struct Case {
        const char* what;
        std::string bytes;
        bool namedByUs;  // our own refusal rather than the archive's
    };
    // The optional third argument of HistoryList is the count to write in place of the true one.
    // The string length case is written by hand: a count of 1, then a moniker claiming 0x7ffffff0
    // bytes with only three behind it.
    const Case cases[] = {
        {"negative count", ecf::HistoryList({a}, {one}, -1), true},
        {"huge count", ecf::HistoryList({a}, {one}, INT32_MAX), true},
        {"count beyond the histories", ecf::HistoryList({a, c}, {one}), false},
        {"huge event count", ecf::HistoryList({a}, {endless}), false},
        {"huge string length", archive_bytes::Saved([](OmbrelianArchive& archive) {
             archive.WriteInt32(std::int32_t{1});
             archive.WriteInt32(std::int32_t{0x7ffffff0});
             archive.WriteBytes("abc", 3);
         }),
         false},
        {"moniker leaving its folder", ecf::HistoryList({"../../x"}, {one}), true},
        {"moniker with a separator", ecf::HistoryList({"001-a/bc-aaaaa-aaaaa-aaaaa-aaaaa"}, {one}), true},
        {"empty moniker", ecf::HistoryList({""}, {one}), true},
        {"a game genome's name", ecf::HistoryList({"demo_amber"}, {one}), true},
        {"a history under a name that is no moniker", ecf::HistoryList({a}, {misnamed}), true},
        {"not an archive", std::string("GLST"), false},
    };
    for (const Case& c : cases) {
        // The case's bytes were built before this point, so resetting here makes the measured peak
        // cover the reading alone.
        largest_allocation::Reset();
        try {
            ec::HistoryListReader reader(c.bytes.data(), c.bytes.size());
            reader.ReadAll();
            // ADD_FAILURE records the failure and goes on, so the allocation check after the try
            // block runs for a wrongly accepted case as well.
            ADD_FAILURE() << c.what << ": read";
        } catch (const ec::Exception&) {
            // The two handlers tell apart who refused: the list's own checks or the archive
            // underneath. An exception of another type is caught by neither and fails the test.
            EXPECT_TRUE(c.namedByUs) << c.what;
        } catch (const OmbrelianArchive::Exception&) {
            EXPECT_FALSE(c.namedByUs) << c.what;
        }
        EXPECT_LT(largest_allocation::Largest(), kModestAllocation) << c.what;
    }
}

// Every count and text a history list brings has a bound: the list is read
// up to it and refused one beyond, before room is made for what is refused,
// however much the compressed archive inflates to.
TEST(ExportedCreatureHistoryList, EachBoundTakesItsLimitAndRefusesOneMore) {
    const auto monikers = [](int count) {
        std::vector<std::string> list;
        for (int i = 0; i < count; ++i)
            list.push_back(ecf::Moniker("many", static_cast<unsigned>(i)));
        return list;
    };
    // Histories of the monikers given, the first with events events, each
    // event's field set by fill.
    const auto list = [](const std::vector<std::string>& names, int events,
                         const std::function<void(ecf::History&, ecf::Event&)>& fill) {
        std::vector<ecf::History> histories;
        for (const std::string& name : names)
            histories.push_back(ecf::HistoryOf(name, {}));
        // Events are added to the first history only, so names must not be empty when events is
        // above 0. With 0 events fill is never called, which is why the moniker cases can pass an
        // empty function.
        for (int i = 0; i < events; ++i) {
            ecf::Event event;
            fill(histories[0], event);
            histories[0].events.push_back(event);
        }
        return ecf::HistoryList(names, histories);
    };
    const std::string one = ecf::Moniker("once", 1);
    const auto text = [](std::size_t size) { return std::string(size, 't'); };
    struct Case {
        const char* what;
        std::string atTheBound;
        std::string beyond;
    };
    const auto events = [&](int count) { return list({one}, count, [](ecf::History&, ecf::Event&) {}); };
    const auto named = [&](std::size_t size) {
        ecf::History history = ecf::HistoryOf(one, {});
        history.name = text(size);
        return ecf::HistoryList({one}, {history});
    };
    // One event whose user text is size bytes, written in pieces: the
    // archive's compression makes it small.
    const auto hugeText = [&](std::size_t size) {
        // This writes the list's layout by hand, so it must follow any change to the format. The
        // same function also builds the case at the bound, which has to be read without an
        // exception, so a layout that has drifted shows there.
        return archive_bytes::Saved([&](OmbrelianArchive& archive) {
            archive.WriteInt32(std::int32_t{1});
            archive.WriteString(one);
            archive.WriteString(one);
            archive.WriteString("");
            for (int value : {0, 0, 0, 1})
                archive.WriteInt32(static_cast<std::int32_t>(value));
            for (int value : {2, 0, -1, 0, -1})
                archive.WriteInt32(static_cast<std::int32_t>(value));
            archive.WriteString("");
            archive.WriteString("");
            // The length and the bytes are written separately, standing in for one WriteString, so
            // the whole text never has to exist in memory here.
            archive.WriteInt32(static_cast<std::int32_t>(size));
            const std::string piece(std::size_t{1} << 20, 't');
            // The last piece is cut to what remains: 64 MiB takes 64 whole pieces, while a size
            // below 1 MiB is written as one short piece.
            for (std::size_t written = 0; written < size; written += piece.size())
                archive.WriteBytes(piece.data(), std::min(piece.size(), size - written));
            for (const char* rest : {"", "", ""})
                archive.WriteString(rest);
            archive.WriteInt32(std::int32_t{0});
            archive.WriteInt32(std::int32_t{0});
        });
    };
    // The member pointer picks which text of the event is filled. The parent's moniker case uses
    // it to try moniker1 at the bound and moniker2 one beyond.
    const auto eventText = [&](std::size_t size, std::string ecf::Event::*field) {
        return list({one}, 1, [&](ecf::History&, ecf::Event& event) { event.*field = text(size); });
    };
    // The world texts are cleared so that the user texts make up nearly the whole sum. If the
    // total bound were eight user texts, the cases would hold seven and nine events.
    const auto longTexts = [&](int count) {
        return list({one}, count, [&](ecf::History&, ecf::Event& event) {
            event.userText = text(ec::kLongestUserText);
            event.worldName.clear();
            event.worldUniqueId.clear();
        });
    };
    const Case cases[] = {
        {"monikers", list(monikers(ec::kMostMonikers), 0, {}), list(monikers(ec::kMostMonikers + 1), 0, {})},
        {"events", events(ec::kMostEvents), events(ec::kMostEvents + 1)},
        {"the creature's name", named(ec::kLongestName), named(ec::kLongestName + 1)},
        {"a user text", eventText(ec::kLongestUserText, &ecf::Event::userText),
         eventText(ec::kLongestUserText + 1, &ecf::Event::userText)},
        {"a photograph's name", eventText(ec::kLongestOtherText, &ecf::Event::photo),
         eventText(ec::kLongestOtherText + 1, &ecf::Event::photo)},
        {"a parent's moniker", eventText(ec::kLongestOtherText, &ecf::Event::moniker1),
         eventText(ec::kLongestOtherText + 1, &ecf::Event::moniker2)},
        {"a world's name", eventText(ec::kLongestOtherText, &ecf::Event::worldName),
         eventText(ec::kLongestOtherText + 1, &ecf::Event::worldName)},
        {"a world's identifier", eventText(ec::kLongestOtherText, &ecf::Event::worldUniqueId),
         eventText(ec::kLongestOtherText + 1, &ecf::Event::worldUniqueId)},
        // Texts each within their bound: one text's worth below the bound
        // of them all, and one beyond it.
        {"all texts together", longTexts(static_cast<int>(ec::kMostTextBytes / ec::kLongestUserText) - 1),
         longTexts(static_cast<int>(ec::kMostTextBytes / ec::kLongestUserText) + 1)},
        {"one text of 64 MiB", hugeText(ec::kLongestUserText), hugeText(std::size_t{64} << 20)},
    };
    for (const Case& c : cases) {
        // The checks inside the loop don't print the case themselves, so the trace is what names
        // it in a failure.
        SCOPED_TRACE(c.what);
        {
            // This read comes before the reset and in its own scope: a list at its bound may
            // rightly need large storage, so its allocations are not measured and its reader is
            // gone before the refusal is tried.
            ec::HistoryListReader reader(c.atTheBound.data(), c.atTheBound.size());
            EXPECT_NO_THROW(reader.ReadAll());
        }
        largest_allocation::Reset();
        try {
            ec::HistoryListReader reader(c.beyond.data(), c.beyond.size());
            reader.ReadAll();
            ADD_FAILURE() << "read";
        } catch (const BasicException& error) {
            // Only the refusal itself matters here, not which layer made it, so one handler for
            // BasicException is enough.
            SUCCEED() << error.what();
        }
        EXPECT_LT(largest_allocation::Largest(), kModestAllocation);
    }
}

namespace {

class ExportedCreatureChunk : public scriptorium_test::WorldTest {
protected:
    // The sprite goes into the folder that IMAGES_DIR is pointed at, so that the test's FilePath
    // for "box.s16" finds it when the agent is created.
    void SetUp() override {
        WorldTest::SetUp();
        std::filesystem::create_directories(temp.Path() / "Images");
        theDirectoryTable().SetDirectory(IMAGES_DIR, temp.Dir("Images"));
        temp.Write("Images/box.s16", sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 0x1111)}));
    }
};

}  // namespace

// Both chunks can be read without an error, one giving an agent and the other a null handle, so it
// falls to CheckCarriedGenomes to refuse them.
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
        // Comparing addresses tells which chunk this round reads: the archived agent must give a
        // valid handle, the null reference must not.
        EXPECT_EQ(made.IsValid(), bytes == &archived);
        EXPECT_NE(made, simple);
        try {
            ec::CheckCarriedGenomes(made, {}, false);
            ADD_FAILURE() << "accepted";
        } catch (const ec::Exception& error) {
            EXPECT_NE(std::string(error.what()).find("holds no creature"), std::string::npos) << error.what();
        }
        // For the archived agent the handle was valid before the check, so this shows that a
        // refusal also clears the caller's handle; for the null reference it was null all along.
        EXPECT_TRUE(made.IsNull());
    }
    // What was read is gone; the original stands.
    EXPECT_TRUE(simple.IsValid());
}
