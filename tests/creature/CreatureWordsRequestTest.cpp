// What creatures say when scripts sent through ombtool request ask them to
// speak (SAYN after VOCB), name them (HIST NAME), make the pointer speak to
// them (ORDR WRIT), copy them (TWIN) and save and load their world; a
// recording agent's speech-bubble script (126) writes each sentence with its
// speaker into a game variable.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/CreatureBodyFiles.h"
#include "support/EngineRequestSuite.h"

using engine_game::DemoGame;

namespace cbf = creature_body_files;

namespace {

// The sentence of a creature that needs nothing: its name and special 4.
const char* const kNamelessNeedsNothing = "nameless fine";

class WordsRequests : public engine_game::EngineRequestSuite<WordsRequests> {
protected:
    static void SetUpTestSuite() {
        StartEngine("OmbWordsRequests", [](DemoGame& demo) {
            cbf::WriteBody(demo.Folder("Images"), demo.Folder("Body Data"), demo.Folder("Overlay Data"));
            cbf::WriteFile(demo.Folder("Images") / "blob.s16",
                           sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 1)}));
            cbf::WalkingGenome().WriteTo(demo.Folder("Genetics") / "t_one.gen");
        });
        if (engine)
            Recorder();
    }
    // The game's settings and the agent whose script 126 records what is
    // said, as "text@speaker|"; a loaded world needs them again.
    static void Recorder() {
        Output(
            "setv game \"engine_creature_template_size_in_mb\" 0 setv game \"engine_dumb_rudedevav\" 1 "
            "sets game \"said\" \"\"");
        Install("1 1 9 126",
                "adds game \"said\" _p1_ adds game \"said\" \"@\" targ _p2_ "
                "adds game \"said\" vtos unid adds game \"said\" \"|\"");
        Output("new: simp 1 1 9 \"blob\" 1 0 500");
    }
    // Makes a creature of stage 1 that knows every word, killed after the
    // test; the script prefix that picks it again as TARG.
    std::string MakeCreature() {
        return "targ agnt " +
               std::to_string(Make("new: simp 1 1 1 \"blob\" 1 0 500 seta va00 targ gene load va00 1 \"t_*\" "
                                   "new: crea 4 va00 1 1 1 kill va00 ages 1 vocb")) +
               " ";
    }
    static std::string Id(const std::string& creature) { return Output(creature + "outv unid"); }
    static std::string Moniker(const std::string& creature) { return Output(creature + "outs gtos 0"); }
    // What was said since the last call ("text@speaker|" each), after at
    // most `ticks` ticks: stepping stops at the first sentence.
    static std::string SaidWithin(int ticks) {
        std::string said;
        for (int tick = 0; tick < ticks && said.empty(); ++tick) {
            Step(1);
            said = Output("outs game \"said\"");
        }
        Output("sets game \"said\" \"\"");
        return said;
    }
    // What was said since the last call, after ticks until `sentence` is
    // among it or at most `ticks` of them.
    static std::string SaidUntil(const std::string& sentence, int ticks) {
        std::string said = Output("outs game \"said\"");
        for (int tick = 0; tick < ticks && said.find(sentence) == std::string::npos; ++tick) {
            Step(1);
            said = Output("outs game \"said\"");
        }
        Output("sets game \"said\" \"\"");
        return said;
    }
    // The sentence the creature says on SAYN, with its speaker.
    static std::string Sayn(const std::string& creature) {
        Output("sets game \"said\" \"\"");
        Output(creature + "sayn");
        return SaidWithin(kSpeechTicks);
    }
    static std::string Sentence(const std::string& text, const std::string& speaker) {
        return text + "@" + speaker + "|";
    }
    // The pointer says the text to the creature.
    static void PointerSays(const std::string& creature, const std::string& text) {
        Output("sets game \"said\" \"\" targ pntr ordr writ agnt " + Id(creature) + " \"" + text + "\"");
    }
    // The number of ticks until something is said (0 for nothing within
    // `ticks`), and what.
    static int TicksUntilSaid(int ticks, std::string& said) {
        said.clear();
        for (int tick = 1; tick <= ticks; ++tick) {
            Step(1);
            said = Output("outs game \"said\"");
            if (!said.empty()) {
                Output("sets game \"said\" \"\"");
                return tick;
            }
        }
        return 0;
    }

    // A creature may also say a sentence it thought of by itself (one update
    // in 121 with nothing waiting), which comes before what a test asked for
    // or counts as practice of its name. A scenario answers what differed
    // from the expected (nothing when all was as expected); it is tried
    // again with a fresh creature, and fails only when no try went as
    // expected. The creatures of a failed try are killed first: they would
    // hear and answer too.
    void ExpectInSomeAttempt(const std::function<std::string()>& attempt) {
        std::string differences;
        for (int tried = 0; tried < kAttempts; ++tried) {
            if (tried > 0)
                KillMade();
            const std::string difference = attempt();
            if (difference.empty())
                return;
            differences += difference + "\n";
        }
        ADD_FAILURE() << differences;
    }
    static std::string Differs(const std::string& actual, const std::string& expected) {
        return actual == expected ? std::string() : "said \"" + actual + "\" where \"" + expected + "\" was expected";
    }

    // A countdown of 4 faculty updates, each on one tick in four.
    static constexpr int kSpeechTicks = 40;
    static constexpr int kAttempts = 3;
};

}  // namespace

TEST_F(WordsRequests, AfterVocbSaynSaysTheNameAndSpecialFour) {
    ExpectInSomeAttempt([&] {
        const std::string creature = MakeCreature();
        return Differs(Sayn(creature), Sentence(kNamelessNeedsNothing, Id(creature)));
    });
}

// Named at stage 1, the name is baby talk at first and its mispronounced
// form once said; saying it is practice, and the exact form comes after
// enough of it. The same name again is no new name: the practice stays.
TEST_F(WordsRequests, HistNameTeachesTheNameAfreshOnlyWhenItChanges) {
    ExpectInSomeAttempt([&] {
        const std::string creature = MakeCreature();
        const std::string id = Id(creature), moniker = Moniker(creature);
        Output("hist name \"" + moniker + "\" \"Phoebe\"");
        std::string sentences;
        for (int round = 0; round < 5; ++round)
            sentences += Sayn(creature);
        const std::string mispronounced = Sentence("foebe fine", id), exact = Sentence("phoebe fine", id);
        Output("hist name \"" + moniker + "\" \"Phoebe\"");
        sentences += Sayn(creature);
        Output("hist name \"" + moniker + "\" \"phoebe\"");
        sentences += Sayn(creature);
        return Differs(sentences,
                       mispronounced + mispronounced + mispronounced + mispronounced + exact + exact + mispronounced);
    });
}

// The answer to a learning command waits one of the creature's updates and
// is said on the next, one tick in four; its bubble script runs at the
// start of the tick after. What only looks like one is no command and
// teaches nothing.
TEST_F(WordsRequests, ThePointersLearningCommandIsAnsweredTwoUpdatesLater) {
    std::string creature;
    ExpectInSomeAttempt([&] {
        creature = MakeCreature();
        const std::string id = Id(creature);
        PointerSays(creature, "perfect noun 3 red ball");
        std::string said;
        const int ticks = TicksUntilSaid(12, said);
        if (ticks <= 5 || ticks > 9)
            return "answered after " + std::to_string(ticks) + " ticks: " + said;
        if (said != Sentence("red ball", id))
            return Differs(said, Sentence("red ball", id));
        // The noun said alone is repeated.
        PointerSays(creature, "red ball");
        return Differs(SaidWithin(kSpeechTicks), Sentence("red ball", id));
    });
    for (const char* notACommand : {"learn verb 99 push", "learn colour 2 push", "learn verb 2"}) {
        PointerSays(creature, notACommand);
        for (int tick = 0; tick < 12; ++tick) {
            Step(1);
            EXPECT_EQ(Output("outs game \"said\"").find("push"), std::string::npos) << notACommand;
        }
    }
}

// A drive word from the pointer asks for that need: drive 3, at 0, is said
// as its nice-drive word with the strongest degree, (0.25 - 0) x 4.
TEST_F(WordsRequests, ThePointerSayingADriveWordHearsThatNeed) {
    ExpectInSomeAttempt([&] {
        const std::string creature = MakeCreature();
        PointerSays(creature, "greasy");
        return Differs(SaidWithin(kSpeechTicks), Sentence("nameless hugely lean", Id(creature)));
    });
}

// Asleep, it hears nothing but its own name, which wakes it.
TEST_F(WordsRequests, ASleeperWakesOnlyToItsName) {
    const std::string creature = MakeCreature();
    Output("hist name \"" + Moniker(creature) + "\" \"Pip\"");
    Output(creature + "aslp 1");
    PointerSays(creature, "perfect noun 3 red ball");
    EXPECT_EQ(Output(creature + "outv aslp"), "1");
    PointerSays(creature, "pip");
    EXPECT_EQ(Output(creature + "outv aslp"), "0");
}

// A twin copies the vocabulary with its taught name, but not what waits to
// be said.
TEST_F(WordsRequests, ATwinSaysTheTaughtNameAsItsOriginalDoes) {
    // Only the original's waiting sentence is said. A sentence a creature
    // thinks of by itself may come between and be the same words, so the
    // sentences are looked for among what is said and a try that heard the
    // twin too early is made again.
    ExpectInSomeAttempt([&] {
        const std::string creature = MakeCreature();
        const std::string id = Id(creature);
        Output("hist name \"" + Moniker(creature) + "\" \"Phoebe\"");
        Output(creature + "sayn");
        const std::string twinId = Output(creature + "seta va00 twin targ 0 targ va00 outv unid");
        made.push_back(std::stoi(twinId));
        const std::string twin = "targ agnt " + twinId + " ";
        const std::string fromOriginal = Sentence("foebe fine", id), fromTwin = Sentence("foebe fine", twinId);
        const std::string original = SaidUntil(fromOriginal, kSpeechTicks);
        if (original.find(fromOriginal) == std::string::npos || original.find(fromTwin) != std::string::npos)
            return "the original's waiting sentence: " + original;
        const std::string copied = SaidUntil(fromTwin, kSpeechTicks / 2);
        if (copied.find(fromTwin) != std::string::npos)
            return "the twin said what waited for its original: " + copied;
        Output(twin + "sayn");
        const std::string asked = SaidUntil(fromTwin, kSpeechTicks);
        return asked.find(fromTwin) != std::string::npos ? std::string() : "the twin on SAYN: " + asked;
    });
}

// Runs last: it loads a world of its own in place of the suite's.
TEST_F(WordsRequests, ASavedAndLoadedWorldKeepsTheTaughtName) {
    const auto loaded = [](const std::string& name, const std::string& mark) {
        for (int tick = 0; tick < 50; ++tick) {
            Step(1);
            if (Output("outs wnam outv game \"mark\"") == name + mark)
                return true;
        }
        return false;
    };
    Output("wrld \"w\" load \"w\"");
    ASSERT_TRUE(loaded("w", "0"));
    Recorder();
    const std::string creature = MakeCreature();
    const std::string moniker = Moniker(creature);
    Output("hist name \"" + moniker + "\" \"Phoebe\"");
    // Once (a sentence of its own may come first).
    Output(creature + "sayn");
    const std::string before = Sentence("foebe fine", Id(creature));
    EXPECT_NE(SaidUntil(before, kSpeechTicks).find(before), std::string::npos);
    const auto archive = demo->Folder("Worlds") / "w" / "TheWorldAndEverythingInIt";
    Output("save");
    for (int tick = 0; tick < 50 && !std::filesystem::exists(archive); ++tick)
        Step(1);
    ASSERT_TRUE(std::filesystem::exists(archive));

    // The mark tells the loaded world from the one that saved it.
    Output("setv game \"mark\" 1 load \"w\"");
    ASSERT_TRUE(loaded("w", "0"));
    // The recording agent and its script came back with the world.
    const std::string read = "targ mtoc \"" + moniker + "\" ";
    ASSERT_EQ(Output(read + "outv type targ"), "7");
    Output(read + "sayn");
    const std::string after = Sentence("foebe fine", Id(read));
    EXPECT_NE(SaidUntil(after, kSpeechTicks).find(after), std::string::npos);
}
