// Creatures made, born, aged, put to sleep and killed by scripts sent through
// ombtool request to the headless engine, its ticks stepped one at a time;
// their histories and the genome-slot commands seen the same way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/CreatureBodyFiles.h"
#include "support/EngineRequestSuite.h"

using engine_game::DemoGame;
using engine_game::RunRequestTool;

namespace cbf = creature_body_files;

namespace {

// One engine and one game folder serve the whole suite, so genomes, scripts and agents left by one
// test are still there in the next. Tests drive the engine by sending script text through Output
// or Make and read numbers or monikers back as text; Step moves the ticks on between requests. A
// creature is passed around as a script prefix ending in a space, which picks it as TARG again in
// each new request.
class LifeRequests : public engine_game::EngineRequestSuite<LifeRequests> {
protected:
    static void SetUpTestSuite() {
        StartEngine("OmbLifeRequests", [](DemoGame& demo) {
            cbf::WriteBody(demo.Folder("Images"), demo.Folder("Body Data"), demo.Folder("Overlay Data"));
            cbf::WriteFile(demo.Folder("Images") / "blob.s16",
                           sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 1)}));
            // The name has to match the "t_*" pattern that the scripts here give to GENE LOAD.
            cbf::WalkingGenome().WriteTo(demo.Folder("Genetics") / "t_one.gen");
        });
        if (engine)
            Output("setv game \"engine_creature_template_size_in_mb\" 0");
    }
    // Makes a creature from the genome file, killed after the test; the
    // script prefix that picks it again as TARG.
    std::string MakeCreature() {
        // The blob is needed just to hold the genome in slot 1. NEW: CREA leaves the creature as
        // TARG, so va00 keeps the blob for the final kill.
        return "targ agnt " +
               std::to_string(Make("new: simp 1 1 1 \"blob\" 1 0 500 seta va00 targ gene load va00 1 \"t_*\" "
                                   "new: crea 4 va00 1 1 1 kill va00")) +
               " ";
    }
    // Slot 0 is where a creature keeps its own genome; the blobs are loaded from slot 1 up.
    static std::string Moniker(const std::string& creature) { return Output(creature + "outs gtos 0"); }
    // The types of the moniker's events, one digit or number after another.
    static std::string Events(const std::string& moniker) {
        // Each type is followed by a space, so expected strings end in one: types 2 and 3 read "2
        // 3 ".
        return Output("setv va00 0 reps hist coun \"" + moniker + "\" outv hist type \"" + moniker +
                      "\" va00 outs \" \" addv va00 1 repe");
    }
    // Text that is no number becomes 0, a status no test here expects.
    static int Status(const std::string& moniker) { return std::atoi(Output("outv ooww \"" + moniker + "\"").c_str()); }
    // Each life stage has its own file, the stage number standing right after the moniker.
    static bool GalleryExists(const std::string& moniker, int stage = 0) {
        return std::filesystem::exists(demo->Folder("Creature Database") /
                                       (moniker + std::to_string(stage) + ".creaturegallery"));
    }
    // The zeros match any genus and species, so this counts all creatures in the world. Compare it
    // with an earlier count, not with a fixed number.
    static int Creatures() { return std::atoi(Output("outv totl 4 0 0").c_str()); }
};

const char* const kAlreadyBorn = "The creature has already been born.";
const char* const kLifeCannotWait = "A script that must run to its end at once cannot wait.";
const char* const kBadSlot = "The genome slot is empty or invalid.";
const char* const kBadMutation = "Mutation values must be from 0 to 255.";
const char* const kNotLoaded = "The genome could not be loaded.";

}  // namespace

TEST_F(LifeRequests, ACreatureIsMadeAtOnceFromAGenomeSlot) {
    const std::string made = Output(
        "new: simp 1 1 1 \"blob\" 1 0 500 gene load targ 1 \"t_*\" seta va00 targ new: crea 4 va00 1 2 1 "
        "outv cage outv gnus outv spcs outs \" \" outv type targ outs \" \" outv bvar outs \" \" outv unid kill va00");
    // The script prints stage, genus and species with no space between them, so they arrive as one
    // word.
    std::istringstream words(made);
    std::string identity, type, variant, id;
    words >> identity >> type >> variant >> id;
    // Stage 0, genus byte 0 as genus 1, the sex as the species.
    EXPECT_EQ(identity, "012");
    EXPECT_EQ(type, "7");
    EXPECT_EQ(variant, "1");
    // CREA answers 1 for the creature and 0 for null, giving "10".
    EXPECT_EQ(Output("targ agnt " + id + " outv crea targ outv crea null kill targ"), "10");
}

TEST_F(LifeRequests, BornAgedAndDeadAreInTheHistory) {
    const std::string creature = MakeCreature();
    const std::string moniker = Moniker(creature);
    EXPECT_EQ(Status(moniker), 2);
    EXPECT_EQ(Output(creature + "born ages 1 dead outv cage outv dead"), "11");
    // Making the creature records 2, BORN 3, AGES 4 and DEAD 7, in the order of the commands.
    EXPECT_EQ(Events(moniker), "2 3 4 7 ");
    // Death does not make a second birth possible.
    ExpectFailure(creature + "born", kAlreadyBorn);
    // AGES 0 takes no target at all.
    EXPECT_EQ(Output("targ null ages 0 ages -3 outs \"ok\""), "ok");
}

TEST_F(LifeRequests, AgeingWaitsForTheNextBodyAndEndsInDeath) {
    const std::string creature = MakeCreature();
    const std::string moniker = Moniker(creature);
    // Stage 1 at once; the second ageing waits for the child's body, which
    // is made only while the creature rests on a floor.
    EXPECT_EQ(Output(creature + "attr 192 mvft 300 495 ages 2 outv cage"), "1");
    // Steps in blocks of 8 ticks and stops at the first stage that is high enough, so 400 ticks
    // mean at most 50 requests. The stage last read is returned, so a creature that is too slow or
    // ages too far both fail the caller's comparison.
    const auto stageAfter = [&](int most, int wanted) {
        int stage = 0;
        for (int tick = 0; tick < most; tick += 8) {
            Step(8);
            stage = std::atoi(Output(creature + "outv cage").c_str());
            if (stage >= wanted)
                break;
        }
        return stage;
    };
    EXPECT_EQ(stageAfter(400, 2), 2);
    EXPECT_TRUE(GalleryExists(moniker, 2));
    // Four more ageings wait for one body each; past senile comes death.
    Output(creature + "ages 5");
    EXPECT_EQ(stageAfter(2000, 7), 7);
    EXPECT_EQ(Output(creature + "outv dead"), "1");
    // Seven ageings, 2 and then 5, take stage 0 to stage 7, and each records a 4. There is no 3,
    // as BORN was never run.
    EXPECT_EQ(Events(moniker), "2 4 4 4 4 4 4 4 7 ");
}

TEST_F(LifeRequests, TheMonikerStatusFollowsTheCreatureToItsEnd) {
    std::string creature = MakeCreature();
    std::string moniker = Moniker(creature);
    EXPECT_EQ(Status(moniker), 2);
    Output(creature + "born");
    EXPECT_EQ(Status(moniker), 3);
    Output(creature + "dead");
    EXPECT_EQ(Status(moniker), 5);
    // The gallery outlives the death and goes only when the agent is killed.
    EXPECT_TRUE(GalleryExists(moniker));
    Output(creature + "kill targ");
    EXPECT_EQ(Status(moniker), 6);
    EXPECT_FALSE(GalleryExists(moniker));
    // Killed alive: no death is recorded.
    creature = MakeCreature();
    moniker = Moniker(creature);
    Output(creature + "born kill targ");
    // Killed while alive ends in 7, where a creature that died first ends in 6.
    EXPECT_EQ(Status(moniker), 7);
    EXPECT_EQ(Events(moniker), "2 3 ");
}

TEST_F(LifeRequests, GenomeSlotsAreLoadedCrossedClonedAndCleared) {
    // The blob stays alive between requests, so its slots keep their genomes through the whole
    // test.
    const std::string blob = "targ agnt " + std::to_string(Make("new: simp 1 1 1 \"blob\" 1 0 500")) + " ";
    const std::string loaded = Output(blob + "gene load targ 1 \"t_*\" outs gtos 1");
    std::string friendly;
    {
        // The allowed names come from the game's own catalogue: the quoted lines under the tag, up
        // to the next TAG line, are stripped of their quotes and joined with "|" for the regex.
        std::ifstream catalogue(demo->Folder("Catalogue") / "Genome-en.catalogue");
        std::string line;
        bool inTag = false;
        while (std::getline(catalogue, line)) {
            if (line.rfind("TAG ", 0) == 0)
                inTag = line == "TAG \"Moniker Friendly Names 1\"";
            else if (inTag && line.size() > 2 && line[0] == '"')
                friendly += line.substr(1, line.size() - 2) + "|";
        }
    }
    ASSERT_FALSE(friendly.empty());
    // A "|" left at the end would let an empty name match. The check above must come first, since
    // pop_back needs a string that is not empty.
    friendly.pop_back();
    const std::regex shape("001-(" + friendly + ")-([0-9a-z]{5}-){3}[0-9a-z]{5}");
    EXPECT_TRUE(std::regex_match(loaded, shape)) << loaded;
    // Held in a genome store by no creature.
    EXPECT_EQ(Status(loaded), 1);

    // Generations 2 to 5 by crossing each with itself; then 2 with 5.
    for (int slot = 2; slot <= 5; ++slot)
        Output(blob + "gene cros targ " + std::to_string(slot) + " targ " + std::to_string(slot - 1) + " targ " +
               std::to_string(slot - 1) + " 0 0 0 0");
    EXPECT_EQ(Output(blob + "outs gtos 5").substr(0, 4), "005-");
    const std::string two = Output(blob + "outs gtos 2"), five = Output(blob + "outs gtos 5");
    // The child is one generation past the higher parent: 2 with 5 gives 6.
    const std::string child = Output(blob + "gene cros targ 6 targ 2 targ 5 10 10 10 10 outs gtos 6");
    EXPECT_EQ(child.substr(0, 4), "006-");
    // Event 1 names both parents, in the order they were given to GENE CROS.
    EXPECT_EQ(Output("outv hist type \"" + child + "\" 0 outs \" \" outs hist mon1 \"" + child +
                     "\" 0 outs \" \" outs hist mon2 \"" + child + "\" 0"),
              "1 " + two + " " + five);
    // A clone keeps the generation; moving empties the source slot.
    const std::string clone = Output(blob + "gene clon targ 7 targ 5 outs gtos 7");
    EXPECT_EQ(clone.substr(0, 4), "005-");
    EXPECT_NE(clone, five);
    EXPECT_EQ(Output(blob + "gene move targ 8 targ 7 outs gtos 8 outs \"|\" outs gtos 7"), clone + "|");
    EXPECT_EQ(Output(blob + "gene kill targ 8 outs gtos 8"), "");

    ExpectFailure(blob + "gene kill targ 0", kBadSlot);
    ExpectFailure(blob + "gene cros targ 9 targ 1 targ 2 256 0 0 0", kBadMutation);
    // Both the slot and the mutation value are bad here; the slot is reported, so it is checked
    // first.
    ExpectFailure(blob + "gene cros targ 0 targ 1 targ 2 256 0 0 0", kBadSlot);
    ExpectFailure(blob + "gene move targ 0 targ 1", kBadSlot);
    ExpectFailure(blob + "gene clon targ 9 targ 30", kBadSlot);
    // A pattern is a file name of the genetics folders, never a path.
    std::filesystem::create_directories(demo->Folder("Main") / "x");
    // A real genome lies at the target of the paths below, so their failures are not due to a
    // missing file.
    cbf::WalkingGenome().WriteTo(demo->Folder("Main") / "x.gen");
    // One that would leave them is refused as every content name is.
    ExpectFailure(blob + "gene load targ 9 \"../x\"", "The file ../x could not be opened.");
    ExpectFailure(blob + "gene load targ 9 \"../Main/x\"", "The file ../Main/x could not be opened.");
    ExpectFailure(blob + "gene load targ 9 \"Main/x\"", kNotLoaded);
}

TEST_F(LifeRequests, LifeStatesChangeOnlyFromTheirStates) {
    const std::string creature = MakeCreature();
    const std::string moniker = Moniker(creature);
    // A zombie ignores UNCS 1, hence the 0 and 1 in the middle; ZOMB -1 then ends the state.
    EXPECT_EQ(Output(creature + "zomb 1 outv zomb uncs 1 outv uncs outv zomb zomb -1 outv zomb"), "1010");
    // Here -1 switches on, unlike with ZOMB. Dreaming also counts as asleep, and waking ends both.
    EXPECT_EQ(Output(creature + "drea -1 outv drea outv aslp aslp 0 outv drea outv aslp"), "1100");
    // DREA 0 leaves a sleeper asleep, while UNCS 1 replaces the sleep.
    EXPECT_EQ(Output(creature + "aslp 1 outv aslp drea 0 outv aslp uncs 1 outv uncs outv aslp"), "1110");
    EXPECT_EQ(Output(creature + "dead dead zomb 1 outv zomb outv dead"), "01");
    // The second DEAD adds no further 7.
    EXPECT_EQ(Events(moniker), "2 7 ");
}

TEST_F(LifeRequests, TheAgeGrowsByFourOnOneTickInFour) {
    const std::string creature = MakeCreature();
    Output(creature + "born");
    std::string ages;
    for (int tick = 0; tick < 8; ++tick) {
        Step(1);
        ages += Output(creature + "outv tage") + " ";
    }
    std::istringstream read(ages);
    int previous = 0, changes = 0, value = 0;
    // Starting from 0 relies on BORN having begun the age there; the first reading may be 0 or
    // already 4.
    for (int tick = 0; read >> value; ++tick) {
        EXPECT_TRUE(value == previous || value == previous + 4) << ages;
        changes += value != previous;
        previous = value;
    }
    // Any 8 ticks in a row hold two of the one-in-four ticks, whatever tick the test begins on.
    EXPECT_EQ(changes, 2) << ages;
}

TEST_F(LifeRequests, NewcWaitsForTheBodyInAnEventScriptAndNeverInAnInjectedOne) {
    const int before = Creatures();
    const auto galleries = [] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(demo->Folder("Creature Database")))
            count += entry.path().extension() == ".creaturegallery";
        return count;
    };
    const int files = galleries();
    ExpectFailure("new: simp 1 1 1 \"blob\" 1 0 500 seta va00 targ gene load va00 1 \"t_*\" newc 4 va00 1 1 1",
                  kLifeCannotWait);
    EXPECT_EQ(Creatures(), before);
    EXPECT_EQ(galleries(), files);
    // The blob was made before NEWC failed, and the error does not undo it.
    Output("enum 1 1 1 kill targ next");

    // A timer script of the blob makes the creature over its updates.
    ASSERT_EQ(RunRequestTool(*demo,
                             "scrp 1 1 7 9\ntick 0 gene load ownr 1 \"t_*\" newc 4 ownr 1 1 1 "
                             "setv va01 unid targ ownr setv ov00 va01\n")
                  .exitCode,
              0);
    // TICK 1 sets off the timer script, whose first command, TICK 0, keeps it from starting again
    // and making more creatures. It leaves the creature's id in the blob's ov00, where the test
    // reads it.
    Output("new: simp 1 1 7 \"blob\" 1 0 500 tick 1");
    Step(2);
    int creatures = Creatures();
    // Two ticks in, the script is still waiting for the body and no creature counts yet.
    EXPECT_EQ(creatures, before);
    for (int tick = 0; tick < 80 && creatures == before; ++tick) {
        Step(1);
        creatures = Creatures();
    }
    EXPECT_EQ(creatures, before + 1);
    const std::string creature = "targ agnt " + Output("enum 1 1 7 outv ov00 next") + " ";
    EXPECT_EQ(Output(creature + "outv type targ"), "7");
    Output(creature + "kill targ enum 1 1 7 kill targ next");
}

TEST_F(LifeRequests, ATwinHasItsOwnMonikerGalleryAndCloneEvents) {
    const std::string creature = MakeCreature();
    const std::string moniker = Moniker(creature);
    // va00 takes the new twin, so the id printed, and the prefix built from it, belong to the twin
    // and not to the original.
    const std::string twin = "targ agnt " + Output(creature + "seta va00 twin targ 0 targ va00 outv unid") + " ";
    const std::string copy = Moniker(twin);
    EXPECT_NE(copy, moniker);
    EXPECT_EQ(copy.substr(0, 4), moniker.substr(0, 4));
    EXPECT_EQ(Output(twin + "outv type targ"), "7");
    // A twin's history opens with 14 in place of the 2 of a creature made from a slot; the
    // original gains a 15.
    EXPECT_EQ(Events(copy), "14 ");
    EXPECT_EQ(Output("outs hist mon1 \"" + copy + "\" 0"), moniker);
    EXPECT_EQ(Events(moniker), "2 15 ");
    EXPECT_TRUE(GalleryExists(copy));
    EXPECT_TRUE(GalleryExists(moniker));
    Output(twin + "kill targ");
    EXPECT_FALSE(GalleryExists(copy));
    EXPECT_TRUE(GalleryExists(moniker));
}
