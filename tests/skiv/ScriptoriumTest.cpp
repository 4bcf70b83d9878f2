// The scriptorium: installing over free and locked scripts, removal, the
// fall-back look-ups, folded keys, the collections and the archive form.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "common/OmbrelianArchive.h"
#include "skiv/DebugInfo.h"
#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "skiv/Scriptorium.h"
#include "MachineTestSupport.h"
#include "support/ArchiveBytes.h"

namespace {

// Works on a scriptorium directly, without a world or a running script. Tests compile scripts with
// Make(), hand them over by InstallScript() and look them up by classifier; a successful
// installation passes ownership to the scriptorium, a refused one leaves it with the caller.
// Within one scriptorium scripts are compared by pointer, but after a save and a load the objects
// are new, so their sources are compared instead.
class ScriptoriumTest : public machine_test::ScriptTest {
protected:
    // A compiled script filed under the classifier; its source names it so
    // tests can tell scripts apart after a round trip.
    static MacroScript* Make(int f, int g, int s, int e) {
        const std::string source = "outs \"" + std::to_string(f) + " " + std::to_string(g) + " " + std::to_string(s) +
                                   " " + std::to_string(e) + "\"";
        Orderiser orderiser;
        MacroScript* script = orderiser.Compile(source.c_str()).release();
        EXPECT_TRUE(script) << orderiser.GetErrorText();
        script->SetClassifier(Classifier(f, g, s, e));
        return script;
    }

    static std::string SourceOf(const MacroScript* script) {
        // A missing script or missing debug information gives "none", so a failed look-up shows as
        // a text that differs and not as a crash.
        return script && script->GetDebugInfo() ? script->GetDebugInfo()->GetSource() : std::string("none");
    }

    static std::string Save(const Scriptorium& scriptorium) { return archive_bytes::SavedObject(scriptorium); }
    static std::unique_ptr<Scriptorium> Load(const std::string& bytes) {
        return archive_bytes::LoadedObject<Scriptorium>(bytes);
    }
};

TEST_F(ScriptoriumTest, FindFallsBackFromSpeciesToGenusToFamilyKeepingTheEvent) {
    Scriptorium scriptorium;
    MacroScript* genus = Make(2, 10, 0, 1);
    MacroScript* family = Make(2, 0, 0, 1);
    ASSERT_TRUE(scriptorium.InstallScript(genus));
    ASSERT_TRUE(scriptorium.InstallScript(family));

    // 2 10 7 1 is found as 2 10 0 1. For 2 11 7 1 there is no genus script either, so the search
    // goes on to 2 0 0 1.
    EXPECT_EQ(scriptorium.FindScript(Classifier(2, 10, 7, 1)), genus);
    EXPECT_EQ(scriptorium.FindScript(Classifier(2, 11, 7, 1)), family);
    EXPECT_EQ(scriptorium.FindScript(Classifier(3, 1, 1, 1)), nullptr);
    // The event is never replaced.
    EXPECT_EQ(scriptorium.FindScript(Classifier(2, 10, 7, 2)), nullptr);
    // The exact look-up has no fall-back.
    EXPECT_EQ(scriptorium.FindScriptExact(Classifier(2, 10, 7, 1)), nullptr);

    // The last fall-back is 0 0 0 with the event, which now catches family 3, for which nothing
    // was found above.
    MacroScript* any = Make(0, 0, 0, 1);
    ASSERT_TRUE(scriptorium.InstallScript(any));
    EXPECT_EQ(scriptorium.FindScript(Classifier(3, 1, 1, 1)), any);
    // A species script wins over every fall-back.
    MacroScript* species = Make(2, 10, 7, 1);
    ASSERT_TRUE(scriptorium.InstallScript(species));
    EXPECT_EQ(scriptorium.FindScript(Classifier(2, 10, 7, 1)), species);
}

TEST_F(ScriptoriumTest, InstallReplacesAFreeScriptButNotALockedOne) {
    Scriptorium scriptorium;
    MacroScript* first = Make(1, 2, 3, 4);
    ASSERT_TRUE(scriptorium.InstallScript(first));
    MacroScript* second = Make(1, 2, 3, 4);
    ASSERT_TRUE(scriptorium.InstallScript(second));  // first is deleted (ASan sees a leak otherwise)
    EXPECT_EQ(scriptorium.FindScriptExact(Classifier(1, 2, 3, 4)), second);
    // The replacement takes over the old script's entry and adds none.
    EXPECT_EQ(scriptorium.GetEntryCount(), 1);

    // Locking by hand does what a machine running the script would do. The third script stays in a
    // unique_ptr because the refused installation does not take it.
    second->Lock();
    std::unique_ptr<MacroScript> third(Make(1, 2, 3, 4));
    EXPECT_FALSE(scriptorium.InstallScript(third.get()));
    EXPECT_EQ(scriptorium.FindScriptExact(Classifier(1, 2, 3, 4)), second);
    EXPECT_FALSE(scriptorium.ZapScript(Classifier(1, 2, 3, 4)));
    EXPECT_EQ(scriptorium.FindScriptExact(Classifier(1, 2, 3, 4)), second);

    second->Unlock();
    EXPECT_TRUE(scriptorium.ZapScript(Classifier(1, 2, 3, 4)));
    EXPECT_EQ(scriptorium.FindScriptExact(Classifier(1, 2, 3, 4)), nullptr);
    // With the script gone there is nothing to remove, which gives false just as a locked script
    // does.
    EXPECT_FALSE(scriptorium.ZapScript(Classifier(1, 2, 3, 4)));
    // Installing the same script twice keeps it (and does not free it).
    MacroScript* again = Make(5, 5, 5, 5);
    ASSERT_TRUE(scriptorium.InstallScript(again));
    EXPECT_TRUE(scriptorium.InstallScript(again));
    EXPECT_EQ(SourceOf(scriptorium.FindScriptExact(Classifier(5, 5, 5, 5))), "outs \"5 5 5 5\"");
}

TEST_F(ScriptoriumTest, KeysFoldAndLargeNumbersCostNoMemory) {
    Scriptorium scriptorium;
    // The family is looked up by its low 8 bits, and 258 - 256 = 2. The fall-back works on the
    // folded key too: species 77 gives way to 0.
    MacroScript* folded = Make(258, 3, 0, 9);
    ASSERT_TRUE(scriptorium.InstallScript(folded));
    EXPECT_EQ(scriptorium.FindScriptExact(Classifier(2, 3, 0, 9)), folded);
    EXPECT_EQ(scriptorium.FindScript(Classifier(2, 3, 77, 9)), folded);

    // The largest and negative numbers: they fold, and nothing is sized by them.
    MacroScript* huge = Make(-1, -1, 0x7FFFFFFF, 0x7FFFFFFF);
    ASSERT_TRUE(scriptorium.InstallScript(huge));
    // Family and genus keep 8 bits, so -1 becomes 255; species and event keep 16, so 0x7FFFFFFF
    // becomes 65535.
    EXPECT_EQ(scriptorium.FindScriptExact(Classifier(255, 255, 65535, 65535)), huge);
    EXPECT_EQ(scriptorium.GetScriptCount(), 2);
}

TEST_F(ScriptoriumTest, CollectionsGatherDistinctNumbersOfOnePrefix) {
    Scriptorium scriptorium;
    for (const auto& c :
         {Classifier(4, 1, 1, 1), Classifier(1, 2, 3, 9), Classifier(1, 2, 3, 7), Classifier(1, 2, 5, 9),
          Classifier(1, 6, 3, 9), Classifier(2, 1, 1, 1), Classifier(257, 2, 8, 1)})
        ASSERT_TRUE(scriptorium.InstallScript(Make(c.Family(), c.Genus(), c.Species(), c.Event())));
    ASSERT_TRUE(scriptorium.ZapScript(Classifier(2, 1, 1, 1)));

    // The set with 42 in it shows that collecting adds to a set without clearing it, even when no
    // script matches.
    std::set<int> families, genera, species, events, none = {42};
    scriptorium.CollectFamilies(families);
    scriptorium.CollectGenera(genera, 1);
    scriptorium.CollectSpecies(species, 1, 2);
    scriptorium.CollectEvents(events, 1, 2, 3);
    scriptorium.CollectGenera(none, 9);
    // Families are listed with the numbers the scripts were given, so 257 appears as itself here,
    // although it counts as family 1 when genera and species are collected.
    EXPECT_EQ(families, (std::set<int>{1, 4, 257}));  // the removed family 2 is gone
    EXPECT_EQ(genera, (std::set<int>{2, 6}));
    EXPECT_EQ(species, (std::set<int>{3, 5, 8}));  // 257 matches family 1 on its low 8 bits
    EXPECT_EQ(events, (std::set<int>{7, 9}));
    EXPECT_EQ(none, (std::set<int>{42}));
}

TEST_F(ScriptoriumTest, ArchiveDropsRemovedEntriesAndRebuildsTheIndex) {
    Scriptorium scriptorium;
    ASSERT_TRUE(scriptorium.InstallScript(Make(1, 1, 1, 1)));
    ASSERT_TRUE(scriptorium.InstallScript(Make(2, 2, 2, 2)));
    ASSERT_TRUE(scriptorium.InstallScript(Make(3, 3, 3, 3)));
    ASSERT_TRUE(scriptorium.ZapScript(Classifier(1, 1, 1, 1)));
    ASSERT_TRUE(scriptorium.InstallScript(Make(4, 4, 4, 4)));
    // Entries count removed scripts too: three were installed, one was emptied, and the new script
    // took an entry of its own and not the empty one. Saving drops the empty entry, which leaves
    // three after loading.
    EXPECT_EQ(scriptorium.GetEntryCount(), 4);  // the null entry stays until saved

    std::unique_ptr<Scriptorium> loaded = Load(Save(scriptorium));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetEntryCount(), 3);
    EXPECT_EQ(loaded->FindScriptExact(Classifier(1, 1, 1, 1)), nullptr);
    for (int n : {2, 3, 4})
        EXPECT_EQ(SourceOf(loaded->FindScriptExact(Classifier(n, n, n, n))),
                  "outs \"" + std::to_string(n) + " " + std::to_string(n) + " " + std::to_string(n) + " " +
                      std::to_string(n) + "\"");
}

TEST_F(ScriptoriumTest, ArchiveOfTenThousandScriptsSavesAndLoads) {
    Scriptorium scriptorium;
    // Family and genus alone make each key different: i % 200 gives families 1 to 200 and i / 200
    // gives genera 0 to 49. All of them stay below 256, so folding merges none, and a count of
    // 10000 proves that no script replaced another.
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(scriptorium.InstallScript(Make(1 + i % 200, i / 200, i % 7, 1 + i % 50)));
    std::unique_ptr<Scriptorium> loaded = Load(Save(scriptorium));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetScriptCount(), 10000);
    // The last script of the loop: i = 9999 gives family 200, genus 49, species 3 and event 50.
    EXPECT_EQ(SourceOf(loaded->FindScriptExact(Classifier(1 + 9999 % 200, 9999 / 200, 9999 % 7, 1 + 9999 % 50))),
              SourceOf(scriptorium.FindScriptExact(Classifier(1 + 9999 % 200, 9999 / 200, 9999 % 7, 1 + 9999 % 50))));
}

}  // namespace
