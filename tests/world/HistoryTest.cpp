// Life histories: the store's look-ups, statuses, the merge of an imported
// history and the archive form; the HIST commands and OOWW run as scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "agents/AgentTestSupport.h"
#include "agents/EventScriptNumbers.h"
#include "common/Catalogue.h"
#include "common/OmbrelianArchive.h"
#include "world/HistoryStore.h"

using namespace world_test;
using machine_test::RunResult;
using machine_test::RunScript;

namespace {

// The fixture the script and store tests share. Tests reach the store directly through Store() or
// by running script text through Out and Error, and both ways act on the same world, so what one
// writes the other can check.
class Histories : public WorldFixture {
protected:
    HistoryStore& Store() { return world->GetHistoryStore(); }
    // A history with events of the given types, added without scripts.
    CreatureHistory& WithEvents(const std::string& moniker, std::initializer_list<int> types) {
        // The look-up makes the history when the moniker is new, so an empty list of types still
        // leaves a history in the store, one without events. Calling this again with the same
        // moniker adds to the events already there.
        CreatureHistory& history = Store().GetCreatureHistory(moniker);
        for (int type : types)
            history.AddEvent(type, "m" + std::to_string(type), "", false);
        return history;
    }
    static std::string Out(const std::string& source) {
        const RunResult r = RunScript(source);
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so cannot
        // stand in a function that returns a string. A failed script is reported with its source
        // and the test goes on.
        EXPECT_TRUE(r.finished && !r.failed) << source << ": " << r.error;
        return r.output;
    }
    static std::string Error(const std::string& source) {
        const RunResult r = RunScript(source);
        // The script has to fail here: one that runs to its end is reported, and the text returned
        // is then no run error to compare.
        EXPECT_TRUE(r.failed) << source;
        return r.error;
    }
};

TEST_F(Histories, TheEmptyMonikerIsOneSharedHistoryThatRecordsNothing) {
    CreatureHistory& empty = Store().GetCreatureHistory("");
    // Written through the reference on purpose. The second look-up must give the same object, yet
    // with a blank name and no events, so nothing a caller leaves in it reaches the next one.
    empty.name = "scribbled";
    empty.AddEvent(kFirstCustomEvent, "a", "b", true);
    CreatureHistory& again = Store().GetCreatureHistory("");
    EXPECT_EQ(&empty, &again);
    EXPECT_TRUE(again.name.empty());
    EXPECT_EQ(again.GetEventCount(), 0);
    // The shared history stands outside the store's own entries: it is neither counted nor found.
    EXPECT_EQ(Store().GetHistoryCount(), 0u);
    EXPECT_FALSE(Store().HasCreatureHistory(""));
}

TEST_F(Histories, EventsAreStampedWithTheWorldAndNoCreatureGivesMinusOne) {
    // The tick is set before the event is added, because the event takes its stamp at that moment.
    world->SetWorldTick(4321);
    CreatureHistory& history = Store().GetCreatureHistory("m-1");
    history.AddEvent(kLifeEventBorn, "mum", "dad", false);
    const LifeEvent& event = history.events.at(0);
    EXPECT_EQ(event.worldTick, 4321);
    // No creature in this world bears the moniker "m-1", so there is no age or life stage to
    // record.
    EXPECT_EQ(event.ageInTicks, -1);
    EXPECT_EQ(event.lifeStage, -1);
    EXPECT_EQ(event.worldName, world->GetWorldName());
    EXPECT_EQ(event.worldUniqueId, world->GetUniqueIdentifier());
    EXPECT_FALSE(event.worldUniqueId.empty());
    // The clock differs from run to run, so a lower bound is all that can be checked.
    EXPECT_GT(event.realTime, 1700000000);
}

TEST_F(Histories, SearchesForwardAndBackwardFromAnyStart) {
    // Index:                              0  1    2  3    4
    CreatureHistory& history = WithEvents("m", {3, 100, 3, 100, 7});
    // The start itself is left out of the search. Forward from 1 skips the 100 there and finds the
    // one at 3; backward from 3 finds the one at 1. A negative start means the whole list in
    // either direction, and a backward start past the end, such as 6, also begins at the last
    // event. Nothing found gives -1.
    struct Case {
        bool reverse;
        int type, from, found;
    } cases[] = {
        {false, 100, -1, 1}, {false, 100, -7, 1}, {false, 100, 1, 3}, {false, 100, 3, -1},
        {false, 3, 2, -1},   {true, 100, -1, 3},  {true, 100, -5, 3}, {true, 100, 5, 3},
        {true, 100, 6, 3},   {true, 100, 3, 1},   {true, 3, 0, -1},   {true, 3, 1, 0},
    };
    for (const Case& c : cases) {
        const int got =
            c.reverse ? history.FindLifeEventReverse(c.type, c.from) : history.FindLifeEvent(c.type, c.from);
        EXPECT_EQ(got, c.found) << (c.reverse ? "FINR " : "FIND ") << c.type << " from " << c.from;
    }
}

// Type 5 is an export, 6 an import and 7 a death. The later of export and import counts: 0 3 5 6 5
// is exported, 0 3 5 6 is not. A death decides wherever it stands, so in 0 7 6 the import after it
// changes nothing. A history without events has the same status as an unknown moniker.
TEST_F(Histories, StatusComesFromTheLastExportOrImportAndAnyDeath) {
    struct Case {
        std::initializer_list<int> types;
        int status;
    } cases[] = {
        {{}, kMonikerUnknown},
        {{0, 3}, kMonikerUnreferenced},
        {{0, 3, 5, 6, 5}, kMonikerExported},
        {{0, 3, 5, 6}, kMonikerUnreferenced},
        {{0, 7, 6}, kMonikerDeadAndGone},
        {{0, 5, 7}, kMonikerDeadAndGone},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case needs a moniker of its own: the store lasts through the loop, and events added
        // under one name would pile up.
        const std::string moniker = "s" + std::to_string(n++);
        WithEvents(moniker, c.types);
        EXPECT_EQ(Store().GetMonikerStatus(moniker), c.status) << moniker;
    }
    EXPECT_EQ(Store().GetMonikerStatus("never"), kMonikerUnknown);
    // Asking for a status must not make a history, unlike GetCreatureHistory.
    EXPECT_FALSE(Store().HasCreatureHistory("never"));
}

TEST_F(Histories, NextAndPreviousWalkTheMonikersInByteOrder) {
    // Added out of order and in both letter cases: bytes put capitals before small letters, so "B"
    // comes before "a" and "b".
    for (const char* moniker : {"b", "B", "a"})
        Store().GetCreatureHistory(moniker);
    std::string walk;
    // The empty moniker serves at both ends: given as the start it asks for the first moniker, and
    // returned it says that the walk is over.
    for (std::string m = Store().GetNextMoniker(""); !m.empty(); m = Store().GetNextMoniker(m))
        walk += m;
    EXPECT_EQ(walk, "Bab");
    walk.clear();
    // A start the store does not know gives the last moniker, so the backward walk begins at "b".
    for (std::string m = Store().GetPreviousMoniker("unknown"); !m.empty(); m = Store().GetPreviousMoniker(m))
        walk += m;
    EXPECT_EQ(walk, "baB");
}

TEST_F(Histories, AnImportIsTakenWhenUnknownOrWhenItContinuesWhatWasExported) {
    // Built outside the store, as a history arriving with a creature would be. Its export is event
    // 2 and its import event 4, with event 3 happening in between.
    CreatureHistory traveller("m-x");
    traveller.gender = 1;
    traveller.genus = 0;
    traveller.name = "Abroad";
    for (int type : {0, 3, 5, 100, 6})
        traveller.AddEvent(type, "", "", false);

    // Unknown here: taken whole, and only with apply.
    EXPECT_TRUE(Store().ReconcileImportedHistory("m-x", traveller, false));
    // With apply false the call just answers whether the import would be taken, and the store
    // stays as it was.
    EXPECT_FALSE(Store().HasCreatureHistory("m-x"));
    EXPECT_TRUE(Store().ReconcileImportedHistory("m-x", traveller, true));
    EXPECT_EQ(Store().GetCreatureHistory("m-x").GetEventCount(), 5);
    EXPECT_EQ(Store().GetCreatureHistory("m-x").name, "Abroad");

    // Exported from here after events 0-2; the import continues them, and
    // the user text of a shared event may differ.
    CreatureHistory& home = Store().GetCreatureHistory("m-h");
    home.gender = 1;
    home.genus = 0;
    // Copied rather than added anew, so that the shared events carry the very same stamps. The
    // merge compares them, and a tick that differs by one is enough to refuse the import, as a
    // case below shows.
    home.events.assign(traveller.events.begin(), traveller.events.begin() + 3);
    home.events[1].userText = "said at home";
    // Added after the export at index 2, and being neither an export nor an import it leaves the
    // status at exported, which the merge needs.
    home.events.push_back(traveller.events[3]);
    home.events.back().type = 101;  // happened here while the creature was away
    home.events.back().moniker1 = "here";
    CreatureHistory back = traveller;
    back.moniker = "m-h";
    ASSERT_EQ(Store().GetMonikerStatus("m-h"), kMonikerExported);

    // The lambdas capture nothing, so they convert to plain function pointers and each row can
    // hold its own way of spoiling a history.
    struct Refusal {
        const char* why;
        void (*spoil)(CreatureHistory&);
    } refusals[] = {
        {"another gender", [](CreatureHistory& h) { h.gender = 0; }},
        {"another genus", [](CreatureHistory& h) { h.genus = 2; }},
        {"a changed shared event", [](CreatureHistory& h) { h.events[1].worldTick += 1; }},
        {"history ends before the export", [](CreatureHistory& h) { h.events.resize(2); }},
    };
    for (const Refusal& r : refusals) {
        // A fresh copy for each row keeps the faults apart: every refusal then has one cause.
        CreatureHistory spoilt = back;
        r.spoil(spoilt);
        // Called with apply true, so that a refusal is also shown to leave the four stored events
        // alone.
        EXPECT_FALSE(Store().ReconcileImportedHistory("m-h", spoilt, true)) << r.why;
        EXPECT_EQ(Store().GetCreatureHistory("m-h").GetEventCount(), 4) << r.why;
    }
    // The good import first goes through without apply: it is accepted, but still changes nothing.
    EXPECT_TRUE(Store().ReconcileImportedHistory("m-h", back, false));
    EXPECT_EQ(Store().GetCreatureHistory("m-h").GetEventCount(), 4);
    ASSERT_TRUE(Store().ReconcileImportedHistory("m-h", back, true));
    const CreatureHistory& merged = Store().GetCreatureHistory("m-h");
    std::string types;
    for (const LifeEvent& e : merged.events)
        types += std::to_string(e.type) + " ";
    // Stored 0-2, the import's after the export, then what happened here.
    EXPECT_EQ(types, "0 3 5 100 6 101 ");
    // Shared events stay as the store had them, with the text written here, while the name is
    // taken from the import.
    EXPECT_EQ(merged.events[1].userText, "said at home");
    EXPECT_EQ(merged.name, "Abroad");

    // Living, referenced, unexported histories refuse any import.
    WithEvents("m-dead", {0, 7});
    // Neither of these two histories holds an export, so there is no point from which an import
    // could continue them.
    EXPECT_FALSE(Store().ReconcileImportedHistory("m-dead", traveller, false));
    WithEvents("m-never-left", {0, 3});
    EXPECT_FALSE(Store().ReconcileImportedHistory("m-never-left", traveller, false));
}

// Monikers are held in the history itself up to a length and on the heap
// beyond it; walks, look-ups and the archive form must not tell the two
// apart, nor a history whose moniker changed from one kind to the other.
TEST_F(Histories, MonikersOfAnyLengthWalkInByteOrderAndKeepTheirArchiveForm) {
    // Lengths on both sides of kInline, with texts that share a long run of "a". The order is then
    // often decided by the last byte or by length alone, where a comparison that treats the two
    // kinds of storage differently would go wrong.
    const std::size_t edge = MonikerText::kInline;
    const std::vector<std::string> monikers = {
        std::string(edge, 'a'),
        std::string(edge + 1, 'a'),
        std::string(edge - 1, 'a') + "b",
        std::string(edge + 40, 'a') + "c",
        "a",
        "b",
        std::string(edge, 'b'),
    };
    for (const std::string& moniker : monikers)
        Store().GetCreatureHistory(moniker).AddEvent(100, moniker, moniker + "x", false);
    // Sorting std::string compares bytes as unsigned values and puts a prefix before the longer
    // text, which gives the expected order without help from the store.
    std::vector<std::string> sorted = monikers;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> walk;
    for (std::string m = Store().GetNextMoniker(""); !m.empty(); m = Store().GetNextMoniker(m))
        walk.push_back(m);
    EXPECT_EQ(walk, sorted);

    for (const std::string& moniker : monikers) {
        // The length tells the cases apart in a failure message better than a long run of one
        // letter.
        SCOPED_TRACE(moniker.size());
        const CreatureHistory& history = Store().GetCreatureHistory(moniker);
        EXPECT_EQ(history.moniker, moniker);
        EXPECT_EQ(history.events[0].moniker1, moniker);
        EXPECT_EQ(history.events[0].moniker2, moniker + "x");
        // The bytes are those of the texts written as strings.
        std::stringstream written, expected;
        {
            OmbrelianArchive out(written, OmbrelianArchive::Save);
            WriteCreatureHistory(out, history);
            out.Finish();
        }
        {
            OmbrelianArchive out(expected, OmbrelianArchive::Save);
            const LifeEvent& e = history.events[0];
            out.WriteString(moniker);
            out.WriteString(history.name);
            // The 1 is the event count; the five values after it begin the single event, whose six
            // texts follow. This order is the archive form, so moving a field here means that
            // histories already saved no longer read back.
            for (int value : {history.gender, history.genus, history.variant, 1, e.type, e.worldTick, e.ageInTicks,
                              e.realTime, e.lifeStage})
                out.WriteInt32(value);
            for (const std::string& text :
                 {moniker, moniker + "x", e.userText, e.photo, e.worldName.str(), e.worldUniqueId.str()})
                out.WriteString(text);
            // These two counts come after the events, so a reader reaches them just when it has
            // taken every event at its right length.
            out.WriteInt32(history.pointMutationCount);
            out.WriteInt32(history.crossoverCount);
            out.Finish();
        }
        EXPECT_EQ(written.str(), expected.str());
        CreatureHistory read;
        // Taking str() above copied the bytes without moving the stream's read position, so the
        // archive loads from the start.
        OmbrelianArchive in(written, OmbrelianArchive::Load);
        ReadCreatureHistory(in, read);
        EXPECT_EQ(read.moniker, moniker);
        ASSERT_EQ(read.GetEventCount(), 1);
        EXPECT_TRUE(read.events[0] == history.events[0]);
    }

    // A text of one kind replaced by the other, and by the empty text.
    MonikerText text(monikers[3]);
    // The text starts long and then turns short, long, empty, exactly kInline long and empty
    // again, so storage is both given up and taken anew on the way.
    for (const std::string& next : {monikers[4], monikers[1], std::string(), monikers[0], std::string()}) {
        text = next;
        EXPECT_EQ(text, next);
        EXPECT_EQ(text.size(), next.size());
        EXPECT_EQ(text.empty(), next.empty());
    }
}

// The store keeps its histories' events in its own pool: a history copied
// out of it (made from it or assigned it) holds its own events and outlives
// the store.
TEST(HistoryCopies, CopiesOutOfAStoreOutliveIt) {
    // The two monikers differ so that a copy which mixed up moniker1 and moniker2 would be caught.
    const std::string long1 = "001-mumm-aaaaa-bbbbb-ccccc-ddddd", long2 = "001-dadd-eeeee-fffff-ggggg-hhhhh";
    const std::vector<int> types = {kLifeEventConceived, kLifeEventBorn, kLifeEventAged};
    std::vector<CreatureHistory> made;
    CreatureHistory assigned;
    auto store = std::make_unique<HistoryStore>();
    {
        CreatureHistory& history = store->GetCreatureHistory("m-1");
        for (int type : types)
            history.AddEvent(type, long1, long2, false);
        // This copy is made by the copy constructor and the next by assignment. They are separate
        // paths, and both must take the events out of the store's pool.
        made.push_back(history);
        assigned = history;
    }
    // The room the store gave back is taken by others.
    store.reset();
    HistoryStore other;
    // These events have other types and hold long2 in both monikers. A copy that still pointed
    // into the old pool could read them in place of its own.
    for (int i = 0; i < 200; ++i)
        other.GetCreatureHistory("o-" + std::to_string(i)).AddEvent(kFirstCustomEvent + i, long2, long2, false);
    for (const CreatureHistory* copy : {&made[0], &assigned}) {
        ASSERT_EQ(copy->GetEventCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(copy->events[static_cast<std::size_t>(i)].type, types[static_cast<std::size_t>(i)]);
            EXPECT_EQ(copy->events[static_cast<std::size_t>(i)].moniker1, long1);
            EXPECT_EQ(copy->events[static_cast<std::size_t>(i)].moniker2, long2);
        }
    }
}

TEST_F(Histories, TheStoreRoundTripsThroughAnArchiveAndKeepsOtherEntries) {
    // This reference is used again after "alpha" is added and after the archive is read, so adding
    // a history must not move those already in the store.
    CreatureHistory& a = WithEvents("zeta", {0, 3, 100});
    a.name = "Zed";
    a.genus = 2;
    a.pointMutationCount = 4;
    a.crossoverCount = 9;
    a.events[1].userText = "note";
    a.events[2].photo = "pic";
    WithEvents("alpha", {});
    std::stringstream bytes;
    {
        OmbrelianArchive out(bytes, OmbrelianArchive::Save);
        WriteHistoryStore(out, Store());
        out.Finish();
    }
    HistoryStore copy;
    // Put in before the load to show that reading adds to a store and does not empty it first.
    copy.GetCreatureHistory("kept").name = "stays";
    OmbrelianArchive in(bytes, OmbrelianArchive::Load);
    ReadHistoryStore(in, copy);
    // The reader must take exactly what the writer wrote; bytes left over would be read as part of
    // whatever follows the store in a larger archive.
    EXPECT_TRUE(in.AtEnd());
    // "alpha" has no events, and is still written and read back as an entry of its own.
    EXPECT_EQ(copy.GetNextMoniker(""), "alpha");
    EXPECT_EQ(copy.GetCreatureHistory("kept").name, "stays");
    const CreatureHistory& z = copy.GetCreatureHistory("zeta");
    ASSERT_EQ(z.GetEventCount(), 3);
    EXPECT_EQ(z.name, "Zed");
    EXPECT_EQ(z.genus, 2);
    EXPECT_EQ(z.pointMutationCount, 4);
    EXPECT_EQ(z.crossoverCount, 9);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(z.events[i] == a.events[i]) << i;
        // The texts are checked by themselves as well, so the test does not depend on whether ==
        // looks at them.
        EXPECT_EQ(z.events[i].userText, a.events[i].userText);
        EXPECT_EQ(z.events[i].photo, a.events[i].photo);
    }
}

TEST_F(Histories, DamagedStoresAreRefused) {
    // The last two rows follow the form of a store with one history: the count 1, the key "m", the
    // moniker "m", an empty name, three values of -1 and then the event count. The huge count is
    // positive, so a test of the sign alone would let it through; it has to be held against the
    // data that is left.
    struct Case {
        const char* why;
        std::vector<int32_t> ints;
    } cases[] = {
        {"negative store count", {-1}},
        {"count beyond the data", {1000000}},
        {"negative event count", {1, 1, 'm', 1, 'm', 0, -1, -1, -1, -5}},
        {"huge event count", {1, 1, 'm', 1, 'm', 0, -1, -1, -1, 0x7fffffff}},
    };
    for (const Case& c : cases) {
        std::stringstream bytes;
        {
            OmbrelianArchive out(bytes, OmbrelianArchive::Save);
            for (int32_t v : c.ints)
                out.WriteInt32(v);
            // The archive is finished in the normal way, so the counts are what the reader has to
            // object to.
            out.Finish();
        }
        HistoryStore store;
        OmbrelianArchive in(bytes, OmbrelianArchive::Load);
        EXPECT_THROW(ReadHistoryStore(in, store), OmbrelianArchive::Exception) << c.why;
    }
}

TEST_F(Histories, EventCommandsReadBackThroughTheValues) {
    world->SetWorldTick(100);
    Out("hist evnt \"m-1\" 100 \"a\" \"b\"");
    // OUTV and OUTS write nothing between values, hence the spaces put in by hand. The age is -1
    // because no creature bears "m-1".
    EXPECT_EQ(Out("outv hist coun \"m-1\" outs \" \" outv hist type \"m-1\" 0 outs \" \" outs hist mon1 \"m-1\" 0 "
                  "outs \" \" outv hist tage \"m-1\" 0"),
              "1 100 a -1");
    EXPECT_EQ(Out("outv hist wtik \"m-1\" 0 outs \" \" outv hist cage \"m-1\" 0 outs \" \" outs hist mon2 \"m-1\" 0 "
                  "outs \" \" outs hist wnam \"m-1\" 0"),
              "100 -1 b " + world->GetWorldName());
    EXPECT_EQ(Out("outs hist wuid \"m-1\" 0"), world->GetUniqueIdentifier());
    Out("hist utxt \"m-1\" 0 \"hello\" hist name \"m-1\" \"Nora\" hist foto \"m-1\" 0 \"snap1\"");
    EXPECT_EQ(Out("outs hist utxt \"m-1\" 0 outs hist name \"m-1\" outs hist foto \"m-1\" 0"), "helloNorasnap1");
    // Replacing a photo hands the old one to the attic.
    Out("hist foto \"m-1\" 0 \"\"");
    // One file, not two: setting the first photo replaced nothing. The script gave the name as
    // "snap1", and the attic receives it with its extension.
    ASSERT_EQ(world->GetFilesForAttic().size(), 1u);
    EXPECT_EQ(world->GetFilesForAttic()[0].GetFileName(), "snap1.s16");
    // Where nothing was set, the genus reads as 0 and the other four values as -1.
    EXPECT_EQ(Out("outv hist gnus \"m-1\" outs \" \" outv hist gend \"m-1\" outs \" \" outv hist vari \"m-1\" "
                  "outs \" \" outv hist mute \"m-1\" outs \" \" outv hist cros \"m-1\""),
              "0 -1 -1 -1 -1");
}

TEST_F(Histories, ReadingValuesMakesHistoriesButCountingDoesNot) {
    EXPECT_EQ(Out("outv hist coun \"x\""), "0");
    EXPECT_FALSE(Store().HasCreatureHistory("x"));
    EXPECT_EQ(Out("outv ooww \"x\""), "0");
    EXPECT_FALSE(Store().HasCreatureHistory("x"));
    // The answer is the one for an unset gender, but asking has made the history. The next line
    // therefore finds "x" by walking, though its event count is still 0.
    EXPECT_EQ(Out("outv hist gend \"x\""), "-1");
    EXPECT_TRUE(Store().HasCreatureHistory("x"));
    EXPECT_EQ(Out("outv hist coun \"x\" outs hist next \"\""), "0x");
    // An empty moniker reads the shared empty history and makes nothing.
    Out("hist evnt \"\" 100 \"a\" \"b\"");
    EXPECT_EQ(Out("outv hist coun \"\""), "0");
}

TEST_F(Histories, EventIndexesOutsideTheEventsAreRunError96) {
    Out("hist evnt \"m-1\" 100 \"a\" \"b\"");
    // Taken from the catalogue, so the test follows the message if its wording changes.
    const std::string text = theCatalogue().Get("skiv", 96);
    // "m-1" has one event, so 0 is its one good index: one past the end, far past it and -1 all
    // fail, for reading and writing alike. "y" has no events, so even 0 fails.
    for (const char* source : {"outv hist type \"m-1\" 1", "outv hist wtik \"m-1\" -1", "outs hist mon1 \"m-1\" 5",
                               "hist utxt \"m-1\" 1 \"t\"", "hist foto \"m-1\" 2 \"p\"", "outs hist wuid \"y\" 0"})
        EXPECT_NE(Error(source).find(text), std::string::npos) << source;
}

TEST_F(Histories, FindAndWalkCommands) {
    Out("hist evnt \"m\" 3 \"\" \"\" hist evnt \"m\" 100 \"\" \"\" hist evnt \"m\" 3 \"\" \"\" "
        "hist evnt \"n\" 1 \"\" \"\"");
    // The events of "m" are 3, 100, 3. Forward from -5 gives 0 and from 0 gives 2; backward from
    // -5 gives 2, from 2 gives 0 and from 0 gives -1. Written without gaps that is 0220-1.
    EXPECT_EQ(Out("outv hist find \"m\" 3 -5 outv hist find \"m\" 3 0 outv hist finr \"m\" 3 -5 "
                  "outv hist finr \"m\" 3 2 outv hist finr \"m\" 3 0"),
              "0220-1");
    // The brackets make the empty answer after the last moniker visible. An empty start gives HIST
    // PREV the last moniker, "n".
    EXPECT_EQ(Out("outs hist next \"\" outs hist next \"m\" outs \"[\" outs hist next \"n\" outs \"]\" "
                  "outs hist prev \"\" outs hist prev \"n\""),
              "mn[]nm");
}

TEST_F(Histories, WipeIsRefusedForLivingStatusesAndClearsPhotos) {
    Out("hist evnt \"m-1\" 100 \"a\" \"b\" hist evnt \"m-1\" 101 \"\" \"\" hist foto \"m-1\" 1 \"p1\"");
    // 7 is the status while the history has its events; after the wipe it is 0, as for a moniker
    // never heard of.
    EXPECT_EQ(Out("outv ooww \"m-1\""), "7");
    Out("hist wipe \"m-1\"");
    EXPECT_EQ(Out("outv ooww \"m-1\""), "0");
    EXPECT_FALSE(Store().HasCreatureHistory("m-1"));
    // The photo was on the second event, so the wipe has to look through all events and not just
    // the first.
    ASSERT_EQ(world->GetFilesForAttic().size(), 1u);
    EXPECT_EQ(world->GetFilesForAttic()[0].GetFileName(), "p1.s16");
    // WIPE of an unknown moniker makes and erases it.
    Out("hist wipe \"nobody\"");
    EXPECT_FALSE(Store().HasCreatureHistory("nobody"));
}

TEST_F(Histories, CalendarValuesUseTheTickGiven) {
    // The world stays at tick 0, so a command that read the clock in place of its argument would
    // be answering for tick 0 all four times.
    world->SetWorldTick(0);
    const int day = 20 * World::kTicksPerMinute;
    // One tick short of a day gives time 4, one day gives date 1, three days season 1 and twelve
    // days year 1, written together as 4111.
    EXPECT_EQ(Out("outv hist time " + std::to_string(day - 1) + " outv hist date " + std::to_string(day) +
                  " outv hist sean " + std::to_string(3 * day) + " outv hist year " + std::to_string(12 * day)),
              "4111");
}

TEST_F(Histories, EachEventRunsScript127OnAgentsWithTheMonikerAndIndex) {
    // ov00 counts the runs, while ov10 and ov11 keep the moniker and index handed to the latest
    // one.
    Install(2, 3, 4, eventLifeEvent,
            "sets va00 _p1_ setv va01 _p2_ "
            "addv ov00 1 sets ov10 va00 setv ov11 va01");
    AgentHandle agent = agent_test::RegisterKind(2, 3, 4);
    for (const char* type : {"100", "101"}) {
        Out(std::string("hist evnt \"m-1\" ") + type + " \"\" \"\"");
        // Updating after each command lets the agent run its script for that event before the next
        // one arrives.
        theAgentManager().UpdateAllAgents();
    }
    Agent& a = agent.GetAgent();
    // Two events make two runs, and the index left behind is 1, that of the second event.
    EXPECT_EQ(a.objectVariables[0].GetInteger(), 2);
    EXPECT_EQ(a.objectVariables[10].GetString(), "m-1");
    EXPECT_EQ(a.objectVariables[11].GetInteger(), 1);
}

}  // namespace
