// The creature body's script commands and values run by scripts: making a
// creature from a genome file, its face, clothing, view, gaits and feet, and
// the errors of each.
#include <gtest/gtest.h>

#include <filesystem>

#include "CreatureBodyTestSupport.h"
#include "creature/body/CreatureHead.h"

using namespace creature_body_test;
using machine_test::RunResult;
using machine_test::ScriptRun;

namespace {

class BodyCommands : public BodyCommandTest {
protected:
    std::string Output(const std::string& source, AgentHandle targ = AgentHandle()) {
        RunResult result = Run(source, targ);
        EXPECT_FALSE(result.failed) << source << ": " << result.error;
        return result.output;
    }

    // A format's text up to its first conversion.
    static std::string TextBefore(const std::string& format) { return format.substr(0, format.find('%')); }

    AgentHandle last;
};

}  // namespace

TEST_F(BodyCommands, NewCreaMakesABuiltRegisteredCreature) {
    const std::string moniker = Output("outs gtos 1");
    EXPECT_FALSE(moniker.empty());
    EXPECT_EQ(Output("new: crea 4 ownr 1 1 1 outv type targ outs \" \" outs face outs \" \" outv body 0"), "7 A00a 0");
    ASSERT_EQ(theAgentManager().GetCreatureCount(), 1u);
    last = theAgentManager().GetCreatureByIndex(0);
    ASSERT_TRUE(last.IsCreature());
    EXPECT_EQ(Output("outs gtos 0", last), moniker);
    // The gene slot moved into the creature.
    EXPECT_EQ(Output("outs gtos 1"), "");
    const auto file = Folder(CREATURE_DATABASE_DIR) / (moniker + "0.creaturegallery");
    EXPECT_TRUE(std::filesystem::exists(file));
    Output("kill targ", last);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(BodyCommands, NewCreaErrors) {
    const AgentHandle none;
    EXPECT_EQ(Run("new: crea 4 null 1 1 1").error, SkivText(9));
    EXPECT_EQ(Run("new: crea 4 ownr 0 1 1").error, SkivText(91));
    EXPECT_EQ(Run("new: crea 4 ownr 2 1 1").error, SkivText(91));
    EXPECT_EQ(Run("gene load ownr 0 \"g\"").error, SkivText(91));
    EXPECT_EQ(Run("gene load ownr 2 \"nothing*\"").error, SkivText(93));
    EXPECT_EQ(theAgentManager().GetCreatureCount(), 0u);
}

TEST_F(BodyCommands, ABodyThatCannotBeBuiltLeavesNoCreatureOrFile) {
    std::filesystem::remove(Folder(IMAGES_DIR) / "H00a.C16");
    const int agentsBefore = Agent::GetObjectCount();
    RunResult result = Run("new: crea 4 ownr 1 1 1");
    EXPECT_EQ(result.error, SkivText(100));
    EXPECT_EQ(theAgentManager().GetCreatureCount(), 0u);
    for (const auto& entry : std::filesystem::directory_iterator(Folder(CREATURE_DATABASE_DIR)))
        ADD_FAILURE() << entry.path();
    EXPECT_LE(Agent::GetObjectCount(), agentsBefore);
}

// Genes that cannot be expressed leave an error text in the new creature:
// it is killed at once and TARG is null, so the body's first step is the
// run error of a null TARG (NEW: CREA at once, NEWC on its next update), and
// no creature or gallery file is left.
TEST_F(BodyCommands, ACreatureWhoseGenesCannotBeExpressedLeavesTargNull) {
    for (const auto& entry : std::filesystem::directory_iterator(Folder(IMAGES_DIR)))
        if (entry.path().filename().string()[0] == 'A')
            std::filesystem::remove(entry.path());
    const int creaturesBefore = Creature::GetCreatureCount();
    const auto expectNullTarg = [&](const RunResult& result, const char* make) {
        EXPECT_TRUE(result.invalidAgent) << make << ": " << result.error;
        EXPECT_EQ(result.error, SkivText(7)) << make;
        ASSERT_FALSE(shown.empty()) << make;
        EXPECT_NE(shown.back().find("could not be expressed"), std::string::npos) << shown.back();
    };
    shown.clear();
    expectNullTarg(Run("new: crea 4 ownr 1 1 1"), "new: crea");

    ASSERT_EQ(Output("gene load ownr 1 \"g\""), "");
    shown.clear();
    ScriptRun newc("newc 4 ownr 1 1 1");
    ASSERT_TRUE(newc.Compiled()) << newc.CompileError();
    newc.Start(holder);
    const RunResult made = newc.Update(100);
    EXPECT_FALSE(made.failed) << made.error;
    expectNullTarg(newc.Update(100), "newc");

    EXPECT_EQ(theAgentManager().GetCreatureCount(), 0u);
    EXPECT_LE(Creature::GetCreatureCount(), creaturesBefore);
    for (const auto& entry : std::filesystem::directory_iterator(Folder(CREATURE_DATABASE_DIR)))
        ADD_FAILURE() << entry.path();
}

TEST_F(BodyCommands, FaceExpressionAndHair) {
    Creature& made = Made();
    EXPECT_EQ(Output("face 3 outv expr", creature), "3");
    // Falling, the body still shows the face from its next refresh (the
    // second update: the first is an odd tick).
    made.atRest = false;
    // The faculties, which may change the expression, run on the creature's
    // own phase of its update count, and that phase comes from how many
    // creatures the program made before: start the count where neither of
    // the two updates is on it.
    const int phase = made.GetUpdatePhase();
    made.updateCount = (phase == 1 || phase == 2) ? 2 : 0;
    made.Update();
    made.Update();
    EXPECT_EQ(Output("outv face", creature), "105");
    EXPECT_EQ(Output("face 300 outv expr", creature), "44");
    Output("hair -1", creature);
    EXPECT_EQ(made.GetHead()->GetHairState(), 1);
    Output("hair 5", creature);
    EXPECT_EQ(made.GetHead()->GetHairState(), 0);
}

TEST_F(BodyCommands, FaceNamesTheNearestHeadFile) {
    Made(2, 1);
    EXPECT_EQ(Output("outs face", creature), "A00a");
    cbf::WriteFile(Folder(IMAGES_DIR) / "A40a.C16", cbf::PartSprite(0));
    Made(2, 1);
    EXPECT_EQ(Output("outs face", creature), "A40a");
}

TEST_F(BodyCommands, ClothingCommands) {
    Made();
    EXPECT_EQ(Output("outv body 0 wear 3 2 0 outv body 3", creature), "02");
    EXPECT_EQ(Output("wear 1 1 2 wear 1 4 3 outv body 1 wear 1 -1 2 outv body 1", creature), "14");
    EXPECT_EQ(Output("wear 2 1 5 outv body 2", creature), "-1");
    EXPECT_EQ(Output("nude outv body 0 outv body 1 outv body 3 outv body 16", creature), "-1-1-1-1");
    EXPECT_EQ(Output("body 2 1 outv body 7 outv body 15", creature), "22");
    EXPECT_EQ(Output("outv body 17 outv body -1", creature), "-1-1");
}

TEST_F(BodyCommands, ViewGaitAndPoseErrors) {
    Creature& made = Made();
    EXPECT_EQ(Output("dirn 2 outv dirn", creature), "2");
    EXPECT_EQ(Run("dirn 4", creature).error, SkivText(85));
    EXPECT_EQ(Run("dirn -1", creature).error, SkivText(85));
    EXPECT_EQ(Run("gait 16", creature).error, SkivText(84));
    Output("gait 0", creature);
    EXPECT_STREQ(made.GetGaitText(), "013014R");
    EXPECT_EQ(Run("pose 256", creature).error.rfind(TextBefore(SkivText(106)), 0), 0u);
    EXPECT_EQ(Run("mvto 10 10", creature).error, SkivText(87));
    Output("anim [13 14 255]", creature);
    EXPECT_STREQ(made.GetGaitText(), "013014R");
    EXPECT_EQ(Run("anim [13 255 14]", creature).error.rfind(TextBefore(SkivText(107)), 0), 0u);
    // Commands for creatures refuse other agents.
    EXPECT_EQ(Run("outv dirn").error, SkivText(62));
    EXPECT_EQ(Run("walk").error, SkivText(62));
    EXPECT_EQ(Run("outv tmvf 1 1").error, SkivText(62));
}

TEST_F(BodyCommands, FeetAndMouth) {
    Creature& made = Made();
    EXPECT_EQ(Output("mvft 500 300 outv dftx outs \" \" outv dfty outs \" \" outv uftx outs \" \" outv ufty", creature),
              "500.000000 300.000000 490.000000 297.000000");
    EXPECT_EQ(Output("outv mthx outs \" \" outv mthy outs \" \" outv posl outs \" \" outv post", creature),
              "495.000000 254.000000 488.000000 242.000000");
    EXPECT_EQ(Output("outv posr outs \" \" outv posb", creature), "520.000000 300.000000");
    EXPECT_FALSE(made.unplaced);
    // Holding hands, MVFT does nothing at all.
    made.holdingHands = true;
    Output("mvft 10 10", creature);
    EXPECT_EQ(made.downFootPosition, Vector2D(500.0f, 300.0f));
}
