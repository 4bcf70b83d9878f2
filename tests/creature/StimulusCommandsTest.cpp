// The stimulus and drive commands run by scripts in process, against the
// chemicals and lobes of the creatures they reach: the written form's
// amounts and records, who an owned script's shout reaches, what an owner
// teaches awake and asleep, and drives without a usable chemical.
#include <gtest/gtest.h>

#include "SensesTestSupport.h"
#include "skiv/MachineTestSupport.h"

using namespace senses_test;
using machine_test::RunResult;
using machine_test::ScriptRun;

namespace {

class StimulusCommands : public Senses {
protected:
    // Runs the script to its end with the owner (null for a request) and
    // the creature as TARG.
    static RunResult Run(const std::string& source, Creature& target, const AgentHandle& owner = AgentHandle()) {
        ScriptRun run(source);
        EXPECT_TRUE(run.Compiled()) << run.CompileError();
        run.Start(owner);
        run.machine.SetTarg(target.selfHandle);
        return run.Update(-1);
    }
};

}  // namespace

TEST_F(StimulusCommands, SwayWritesItsFourChemicalsThroughTheDriveRotation) {
    Creature& creature = Standing(500.0f);
    const RunResult result = Run("sway writ targ 0 0.3 19 0.2 255 0.5 120 0.1", creature);
    ASSERT_FALSE(result.failed) << result.error;
    EXPECT_FLOAT_EQ(Chemical(creature, 148), 0.3f);
    EXPECT_FLOAT_EQ(Chemical(creature, 167), 0.2f);
    EXPECT_FLOAT_EQ(Chemical(creature, 13), 0.1f);
    // Without an owner nothing is learnt.
    EXPECT_EQ(Pending(creature, "resp", 0), 0.0f);
}

TEST_F(StimulusCommands, StimWritAppliesTheGeneRecordAtItsStrength) {
    // Chemical bytes 0, 107, 108 are chemicals 148, 255, 1; amounts 174,
    // 149 and 248 are 0.403, 0.202 and 1.
    stimuli = {{.number = 5, .chemicals = {0, 107, 108, 255}, .amounts = {174, 149, 248, 124}}};
    WriteGenome(sg::PerceivingGenome(stimuli));
    Creature& creature = Standing(500.0f);
    AgentHandle owner = Box(520.0f, 11);
    ASSERT_FALSE(Run("stim writ targ 5 0", creature, owner).failed);
    EXPECT_NEAR(Chemical(creature, 148), 50.0f / 124.0f, 1e-6f);
    EXPECT_NEAR(Chemical(creature, 255), 25.0f / 124.0f, 1e-6f);
    EXPECT_FLOAT_EQ(Chemical(creature, 1), 1.0f);
    EXPECT_EQ(Chemical(creature, 0), 0.0f);
    // Strength 0: multiplier 1 and learning off.
    EXPECT_EQ(Pending(creature, "resp", 0), 0.0f);
    EXPECT_TRUE(creature.GetSensoryFaculty().GetStimulus(5).noLearning);

    ASSERT_FALSE(Run("stim writ targ 5 -2", creature, owner).failed);
    EXPECT_EQ(Chemical(creature, 148), 0.0f);
    EXPECT_EQ(Chemical(creature, 1), 0.0f);  // -2 x 1 stops at -1
    // With learning on, drive 0's chemical teaches: -0.806 to "resp" 0.
    EXPECT_NEAR(Pending(creature, "resp", 0), -100.0f / 124.0f, 1e-6f);
    EXPECT_EQ(creature.GetSensoryFaculty().GetStimulus(5).scriptNumber, 0);
}

TEST_F(StimulusCommands, AnOwnedShoutReachesOnlyTheCreaturesThatHearIt) {
    stimuli = {{.number = 7, .chemicals = {20 + 107, 255, 255, 255}, .amounts = {186, 124, 124, 124}}};
    WriteGenome(sg::PerceivingGenome(stimuli));
    Creature& near = Standing(500.0f);
    Creature& far = Standing(3800.0f, 2);
    AgentHandle owner = Box(620.0f, 11);
    // Chemical byte 127 is chemical 20.
    ASSERT_FALSE(Run("stim shou 7 1", near, owner).failed);
    EXPECT_FLOAT_EQ(Chemical(near, 20), 0.5f);
    EXPECT_EQ(Chemical(far, 20), 0.0f);
    // Touch reaches nobody here; sight reaches the creature that sees it.
    ASSERT_FALSE(Run("stim tact 7 1", near, owner).failed);
    EXPECT_FLOAT_EQ(Chemical(near, 20), 0.5f);
    ASSERT_FALSE(Run("stim sign 7 1", near, owner).failed);
    EXPECT_FLOAT_EQ(Chemical(near, 20), 1.0f);
    EXPECT_EQ(Chemical(far, 20), 0.0f);
    // URGE's noun comes from its source's category (TARG here, the box).
    ASSERT_FALSE(
        Run("targ agnt " + std::to_string(owner.GetAgent().uniqueId) + " urge shou 0.5 3 0", near, owner).failed);
    EXPECT_FLOAT_EQ(Pending(near, "noun", 11), 0.5f);
    EXPECT_EQ(Pending(far, "noun", 11), 0.0f);
}

TEST_F(StimulusCommands, AnOwnersDriveChangeTeachesAwakeAndFeedsProxAsleep) {
    Creature& creature = Standing(500.0f);
    AgentHandle owner = Box(520.0f, 11);
    // Drive 3's chemical is 151, byte 3 of the rotation.
    ASSERT_FALSE(Run("sway writ targ 3 0.25 255 0 255 0 255 0", creature, owner).failed);
    EXPECT_FLOAT_EQ(Chemical(creature, 151), 0.25f);
    EXPECT_FLOAT_EQ(Pending(creature, "resp", 3), 0.25f);

    creature.GetLifeFaculty().SetAsleep(true);
    // A stimulus that does not reach sleepers changes nothing.
    ASSERT_FALSE(Run("sway writ targ 3 0.25 255 0 255 0 255 0", creature, owner).failed);
    EXPECT_FLOAT_EQ(Chemical(creature, 151), 0.25f);
    // DRIV from an owner reaches the chemical and "prox".
    ASSERT_FALSE(Run("driv 3 0.5", creature, owner).failed);
    EXPECT_FLOAT_EQ(Chemical(creature, 151), 0.75f);
    EXPECT_FLOAT_EQ(Pending(creature, "prox", 3), 0.5f);
    EXPECT_FLOAT_EQ(Pending(creature, "resp", 3), 0.25f);
    EXPECT_EQ(creature.GetDriveLevel(3), 0.0f);
}

TEST_F(StimulusCommands, DrivesWithoutAUsableChemicalDoNothing) {
    std::string drives = "TAG \"drive_chemical_numbers\"\n\"300\"\n\"-1\"\n\"none\"\n\"40\"\n";
    UseCatalogue(drives);
    Creature& creature = Standing(500.0f);
    AgentHandle owner = Box(520.0f, 11);
    ASSERT_EQ(creature.GetSensoryFaculty().GetDriveChemicals().size(), 4u);
    ASSERT_FALSE(Run("driv 0 0.5 driv 1 0.5 driv 2 0.5 driv 4 0.5 driv 3 0.5", creature, owner).failed);
    EXPECT_FLOAT_EQ(Chemical(creature, 40), 0.5f);
    EXPECT_FLOAT_EQ(Pending(creature, "resp", 3), 0.5f);
    for (int chemical = 1; chemical < 256; ++chemical)
        if (chemical != 40)
            EXPECT_EQ(Chemical(creature, chemical), 0.0f) << chemical;
    // A catalogue without the tag cannot make a sensory faculty.
    theCatalogue().Clear();
    EXPECT_THROW(SensoryFaculty(), Catalogue::Err);
    UseAlgorithms({});
}

TEST_F(StimulusCommands, AnUnclassifiedCreatureMarksNoCombinationBeyondItsTables) {
    // Ten categories, none of them the creatures' family: a creature met is
    // of category 39, which has no row of "comb".
    std::string text = "TAG \"Agent Categories\"\n";
    for (int i = 0; i < 10; ++i)
        text += "\"thing" + std::to_string(i) + "\"\n";
    text += "TAG \"Agent Classifiers\"\n";
    for (int i = 0; i < 10; ++i)
        text += "\"2 " + std::to_string(i + 1) + " 0\"\n";
    text += "TAG \"" + std::string(kAlgorithmsTag) + "\"\n";
    for (int i = 0; i < 10; ++i)
        text += "\"0\"\n";
    UseCatalogue(text);
    Creature& creature = Standing(500.0f);
    Creature& other = Standing(560.0f, 2);
    ASSERT_EQ(SensoryFaculty::GetCategoryOfAgent(other.selfHandle), 39);
    ASSERT_EQ(creature.GetSensoryFaculty().AddToFriendOrFoe(other.selfHandle), 0);
    Brain& brain = creature.GetBrain();
    for (int neuron = 0; neuron < sg::kCategories * sg::kDecisions; ++neuron)
        EXPECT_EQ(brain.GetNeuronState("comb", neuron, 7), 0.0f) << neuron;
    // Attention and vision keep to the ten categories.
    RunSenses(creature);
    EXPECT_TRUE(creature.GetSensoryFaculty().GetCategoryAgent(39).IsNull());
    EXPECT_EQ(Pending(creature, "visn", 39), 0.0f);
}

TEST_F(StimulusCommands, TheHighestDriveIsTheFirstOfEquals) {
    Creature& creature = Standing(500.0f);
    creature.GetLoci().drives[7] = 0.5f;
    creature.GetLoci().drives[3] = 0.5f;
    creature.GetLoci().drives[12] = 0.25f;
    const RunResult result = Run("outv drv! outs \" \" outv driv 7", creature);
    ASSERT_FALSE(result.failed) << result.error;
    EXPECT_EQ(result.output, "3 0.500000");
}

TEST_F(StimulusCommands, SendReachesCreaturesByModeAndTakesTheNounFromItsSource) {
    Creature& first = Standing(500.0f);
    Creature& second = Standing(560.0f, 2);
    AgentHandle source = Box(530.0f, 11);
    struct Case {
        int mode;
        bool fromSource;
        float firstNoun, secondNoun;
    };
    // Noun 4 as given; a source of category 11 replaces it except for the
    // written form. Both creatures hear and see the box; neither touches it.
    const Case cases[] = {
        {Stimulus::kTargetOnly, true, 0.0f, 0.5f},
        {Stimulus::kHeard, false, 0.5f, 0.5f},
        {Stimulus::kSeen, true, 0.5f, 0.5f},
        {7, true, 0.0f, 0.0f},
        {-1, true, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Stimulus stimulus;
        stimulus.mode = c.mode;
        stimulus.source = source;
        stimulus.target = second.selfHandle;
        stimulus.nounId = 4;
        stimulus.nounStrength = 0.5f;
        const float before[2][2] = {{Pending(first, "noun", 4), Pending(first, "noun", 11)},
                                    {Pending(second, "noun", 4), Pending(second, "noun", 11)}};
        stimulus.Send(c.fromSource);
        const int noun = c.mode != Stimulus::kTargetOnly && c.fromSource ? 11 : 4;
        EXPECT_EQ(stimulus.nounId, noun);
        EXPECT_FLOAT_EQ(Pending(first, "noun", noun) - before[0][noun == 11], c.firstNoun);
        EXPECT_FLOAT_EQ(Pending(second, "noun", noun) - before[1][noun == 11], c.secondNoun);
    }
}
