// The motor faculty of a made creature: its loci, the involuntary actions
// and their latches, the decision scripts it starts and when it restarts or
// stops them, the states in which it does nothing, and its archived form.
#include <gtest/gtest.h>

#include <string>

#include "CreatureBodyTestSupport.h"
#include "agents/AgentManager.h"
#include "creature/LifeFaculty.h"
#include "creature/MotorFaculty.h"
#include "creature/SensoryFaculty.h"
#include "creature/brain/Brain.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/biochemistry/Organ.h"
#include "creature/brain/ActionScriptMappings.h"
#include "skiv/MacroScript.h"
#include "skiv/Scriptorium.h"
#include "support/ArchiveBytes.h"
#include "support/ChemistryGenes.h"
#include "support/SensesGenome.h"
#include "world/Map.h"
#include "world/World.h"

using namespace creature_body_test;

namespace {

// The made creature's classifier: family 4, genus 1 (genus byte 0), sex 1.
constexpr int kFamily = 4, kGenus = 1, kSpecies = 1;
// Action scripts of the demo tables: 0 needs no IT, 1 does.
constexpr int kNoItScript = 0;
constexpr int kItScript = 1;

class MotorFacultyTest : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        LoadActionScriptMappings();
        WriteBody();
        WriteGenome(cbf::WalkingGenome());
    }
    // A script of the creature's own classifier that counts its starts in a
    // game variable and then waits, so that it keeps running.
    static void InstallCounting(int event) {
        Install(kFamily, kGenus, kSpecies, event, "addv game \"starts" + std::to_string(event) + "\" 1 wait 1000");
    }
    static int Starts(int event) { return TheWorld().GetGameVariable("starts" + std::to_string(event)).GetInteger(); }
    // The event of the script running on the creature; -1 when none runs.
    static int RunningEvent(const Creature& creature) {
        const MacroScript* script = creature.machine.GetScript();
        return creature.machine.IsRunning() && script ? static_cast<int>(script->GetClassifier().Event()) : -1;
    }
    static float& Level(Creature& creature, int action) {
        return *creature.GetLocusAddress(0, 1, MotorFaculty::kLocusTissue, action);
    }
};

}  // namespace

TEST_F(MotorFacultyTest, ReceptorAndEmitterLociShareTheEightLevels) {
    Creature& creature = Made();
    MotorFaculty& motor = creature.GetMotorFaculty();
    for (int action = 0; action < MotorFaculty::kInvoluntaryActionCount; ++action) {
        float* receptor = motor.GetLocusAddress(0, 1, 4, action);
        ASSERT_NE(receptor, nullptr) << action;
        EXPECT_EQ(receptor, motor.GetLocusAddress(1, 1, 4, 14 + action)) << action;
        EXPECT_EQ(receptor, creature.GetLocusAddress(0, 1, 4, action)) << action;
        *receptor = 0.1f * static_cast<float>(action);
        EXPECT_EQ(motor.GetInvoluntaryLevel(action), 0.1f * static_cast<float>(action));
    }
    const int none[][4] = {{1, 1, 4, 13}, {1, 1, 4, 22}, {0, 1, 4, 8}, {2, 1, 4, 0}, {-1, 1, 4, 15},
                           {0, 0, 4, 0},  {0, 2, 4, 0},  {0, 1, 3, 0}, {1, 1, 5, 14}};
    for (const auto& locus : none)
        EXPECT_EQ(motor.GetLocusAddress(locus[0], locus[1], locus[2], locus[3]), nullptr)
            << locus[0] << " " << locus[1] << " " << locus[2] << " " << locus[3];
}

TEST_F(MotorFacultyTest, TheHighestLevelFiresAndTheFirstOfEqualsWins) {
    InstallCounting(64 + 2);
    InstallCounting(64 + 5);
    InstallCounting(16 + kNoItScript);
    Creature& creature = Made();
    MotorFaculty& motor = creature.GetMotorFaculty();
    motor.SetForcedDecision(kNoItScript);
    Level(creature, 2) = 1.0f;
    Level(creature, 5) = 1.0f;
    creature.noAttention = false;
    motor.Update();
    EXPECT_EQ(RunningEvent(creature), 66);
    EXPECT_EQ(motor.GetInvoluntaryAction(), 2);
    EXPECT_EQ(motor.GetDecision(), MotorFaculty::kNone);
    EXPECT_TRUE(creature.noAttention);
    // While it runs nothing else starts, not even the decision.
    motor.Update();
    EXPECT_EQ(Starts(66), 1);
    EXPECT_EQ(Starts(16), 0);
    // A higher level beats the earlier action.
    creature.machine.StopScriptExecuting();
    Level(creature, 5) = 1.0f;
    Level(creature, 2) = 0.5f;
    for (int tries = 0; tries < 20 && RunningEvent(creature) != 69; ++tries) {
        creature.machine.StopScriptExecuting();
        motor.Update();
    }
    EXPECT_EQ(RunningEvent(creature), 69);
    EXPECT_EQ(motor.GetInvoluntaryAction(), 5);
}

TEST_F(MotorFacultyTest, ALatchHoldsItsActionBackWhileNoActionRuns) {
    InstallCounting(64 + 2);
    InstallCounting(64 + 6);
    Creature& creature = Made();
    MotorFaculty& motor = creature.GetMotorFaculty();
    Level(creature, 2) = 1.0f;
    motor.SetLatch(2, 3);
    for (int update = 0; update < 3; ++update) {
        motor.Update();
        EXPECT_EQ(motor.GetLatch(2), 2 - update) << update;
        EXPECT_NE(RunningEvent(creature), 66) << update;
    }
    motor.Update();
    EXPECT_EQ(RunningEvent(creature), 66);

    // Action 6 running: the latch of action 2 does not count down.
    creature.machine.StopScriptExecuting();
    Level(creature, 2) = 0.0f;
    Level(creature, 6) = 1.0f;
    motor.Update();
    ASSERT_EQ(RunningEvent(creature), 70);
    motor.SetLatch(2, 3);
    motor.Update();
    motor.Update();
    EXPECT_EQ(motor.GetLatch(2), 3);
    // DONE ends the action though its script goes on.
    motor.SetInvoluntaryAction(MotorFaculty::kNone);
    Level(creature, 6) = 0.0f;
    motor.Update();
    EXPECT_EQ(motor.GetLatch(2), 2);
}

TEST_F(MotorFacultyTest, AnInvoluntaryActionWithoutItsScriptLetsTheDecisionRun) {
    InstallCounting(16 + kNoItScript);
    Creature& creature = Made();
    MotorFaculty& motor = creature.GetMotorFaculty();
    motor.SetForcedDecision(kNoItScript);
    Level(creature, 3) = 1.0f;
    motor.Update();
    EXPECT_EQ(motor.GetInvoluntaryAction(), MotorFaculty::kNone);
    EXPECT_EQ(RunningEvent(creature), 16);
    EXPECT_EQ(motor.GetDecision(), kNoItScript);
}

TEST_F(MotorFacultyTest, ZombieAndUnconsciousCreaturesDoNothing) {
    InstallCounting(64 + 1);
    InstallCounting(16 + kNoItScript);
    Creature& creature = Made();
    MotorFaculty& motor = creature.GetMotorFaculty();
    motor.SetForcedDecision(kNoItScript);
    motor.SetForcedAttention(3);
    Level(creature, 1) = 1.0f;
    for (int state : {LifeFaculty::kZombie, LifeFaculty::kUnconscious}) {
        creature.GetLifeFaculty().SetState(state);
        motor.Update();
        EXPECT_EQ(motor.GetAttention(), MotorFaculty::kNone) << state;
        EXPECT_EQ(motor.GetDecision(), MotorFaculty::kNone) << state;
        EXPECT_EQ(RunningEvent(creature), -1) << state;
    }
    // Asleep: attention moves, but no action and no decision.
    creature.GetLifeFaculty().SetState(LifeFaculty::kAsleep);
    motor.Update();
    EXPECT_EQ(motor.GetAttention(), 3);
    EXPECT_EQ(RunningEvent(creature), -1);
    EXPECT_EQ(motor.GetInvoluntaryAction(), MotorFaculty::kNone);
}

TEST_F(MotorFacultyTest, TheSameDecisionIsNotRestartedWhileItsScriptRuns) {
    InstallCounting(16 + kNoItScript);
    Creature& creature = Made();
    MotorFaculty& motor = creature.GetMotorFaculty();
    motor.SetForcedDecision(kNoItScript);
    motor.Update();
    EXPECT_EQ(motor.GetDecision(), kNoItScript);
    EXPECT_TRUE(creature.noAttention);
    motor.Update();
    motor.Update();
    EXPECT_EQ(Starts(16), 1);
    // Once the script has ended the decision starts it again.
    creature.machine.StopScriptExecuting();
    motor.Update();
    EXPECT_EQ(Starts(16), 2);
    // Released, the brain's choice (its empty "decn" answers neuron 0,
    // script 0) goes on without a restart.
    motor.SetForcedDecision(MotorFaculty::kNone);
    motor.Update();
    EXPECT_EQ(Starts(16), 2);
}

TEST_F(MotorFacultyTest, ADecisionNeedingItStartsOnlyWithItOrAChannel) {
    InstallCounting(16 + kItScript);
    Creature& creature = Made();
    MotorFaculty& motor = creature.GetMotorFaculty();
    motor.SetForcedDecision(kItScript);
    motor.SetForcedAttention(7);
    creature.SetGait(0);
    ASSERT_STRNE(creature.GetGaitText(), "");
    motor.Update();
    EXPECT_EQ(motor.GetDecision(), kItScript);
    EXPECT_FALSE(creature.noAttention);
    EXPECT_EQ(Starts(17), 0);
    EXPECT_STREQ(creature.GetGaitText(), "");
    // A CA channel leads to the attended category: the script starts
    // without IT.
    // Category 7 is classifier "2 7 0" in the demo catalogue.
    ASSERT_TRUE(theAgentManager().SetCategoryForCA(3, Classifier(2, 7, 0, 0)));
    ASSERT_EQ(MotorFaculty::ChannelForCategory(7), 3);
    motor.Update();
    EXPECT_EQ(Starts(17), 1);
    EXPECT_EQ(RunningEvent(creature), 17);
}

TEST_F(MotorFacultyTest, NoCategoryHasNoChannel) {
    // Unused channels carry category -1.
    EXPECT_EQ(theAgentManager().FindCAForCategory(-1), 0);
    EXPECT_EQ(MotorFaculty::ChannelForCategory(-1), -1);
    EXPECT_EQ(MotorFaculty::ChannelForCategory(5000), -1);
}

// Forced numbers outside the tables, and winners mapped to no script, start
// nothing: not event 16 + 5000, and not event 15 for "no script".
TEST_F(MotorFacultyTest, ADecisionOutsideTheTablesStartsNoScript) {
    InstallCounting(16 + 5000);
    InstallCounting(15);
    InstallCounting(16 + kNoItScript);
    Creature& creature = Made();
    MotorFaculty& motor = creature.GetMotorFaculty();
    for (int forced : {5000, 14, 99}) {
        motor.SetForcedDecision(forced);
        creature.SetGait(0);
        motor.Update();
        EXPECT_EQ(motor.GetDecision(), MotorFaculty::kNone) << forced;
        EXPECT_EQ(RunningEvent(creature), -1) << forced;
        EXPECT_STREQ(creature.GetGaitText(), "") << forced;
    }
    EXPECT_EQ(Starts(5016), 0);
    EXPECT_EQ(Starts(15), 0);
    motor.SetForcedAttention(5000);
    motor.SetForcedDecision(kNoItScript);
    motor.Update();
    EXPECT_TRUE(creature.GetItAgent().IsNull());
    EXPECT_EQ(RunningEvent(creature), 16);
}

TEST_F(MotorFacultyTest, TheArchivedFormKeepsEveryField) {
    MotorFaculty motor;
    motor.SetDecision(5);
    motor.SetInvoluntaryAction(3);
    motor.SetForcedAttention(12);
    motor.SetForcedDecision(-1);
    for (int action = 0; action < MotorFaculty::kInvoluntaryActionCount; ++action) {
        motor.SetLatch(action, static_cast<std::uint8_t>(240 + action));
        *motor.GetLocusAddress(0, 1, 4, action) = 0.125f * static_cast<float>(action);
    }
    const std::string saved = archive_bytes::SavedObject(motor);
    std::unique_ptr<MotorFaculty> copy = archive_bytes::LoadedObject<MotorFaculty>(saved);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetAttention(), -1);
    EXPECT_EQ(copy->GetDecision(), 5);
    EXPECT_EQ(copy->GetInvoluntaryAction(), 3);
    EXPECT_EQ(copy->GetForcedAttention(), 12);
    EXPECT_EQ(copy->GetForcedDecision(), -1);
    for (int action = 0; action < MotorFaculty::kInvoluntaryActionCount; ++action) {
        EXPECT_EQ(copy->GetLatch(action), 240 + action) << action;
        EXPECT_EQ(copy->GetInvoluntaryLevel(action), 0.125f * static_cast<float>(action)) << action;
    }
    EXPECT_EQ(archive_bytes::SavedObject(*copy), saved);

    // An involuntary action that names none of the eight is refused.
    motor.SetInvoluntaryAction(8);
    EXPECT_THROW(archive_bytes::LoadedObject<MotorFaculty>(archive_bytes::SavedObject(motor)),
                 OmbrelianArchive::Exception);
}

TEST_F(MotorFacultyTest, AReadCreatureKeepsTheOrgansPointingAtItsLevels) {
    GeneWriter genes = cbf::WalkingGenome();
    // Action 2's level is written by a receptor and read by an emitter.
    chemgenes::ChemistryWriter(genes)
        .HalfLives(0)
        .Receptor({.organ = 1, .tissue = 4, .id = 2, .chemical = 10})
        .Emitter({.organ = 1, .tissue = 4, .id = 16, .chemical = 11});
    WriteGenome(genes, "loci");
    Creature& made = Made(1, 1, "loci");
    made.GetMotorFaculty().SetLatch(4, 9);
    made.GetMotorFaculty().SetForcedDecision(3);
    const Organ& organ = *made.GetBiochemistry().GetOrgan(0);
    ASSERT_EQ(organ.GetReceptorCount(), 1);
    ASSERT_EQ(organ.GetEmitterCount(), 1);
    EXPECT_EQ(organ.GetReceptorGroup(0).front()->output, made.GetLocusAddress(0, 1, 4, 2));
    EXPECT_EQ(organ.GetEmitter(0).input, made.GetLocusAddress(0, 1, 4, 2));

    const std::string saved = archive_bytes::SavedObject(made);
    made.Kill();
    Creature* loaded = nullptr;
    archive_bytes::ReadBack(saved, [&](OmbrelianArchive& archive) {
        PersistantObject* object = nullptr;
        archive.ReadObject(object);
        loaded = dynamic_cast<Creature*>(object);
        return true;
    });
    AgentHandle copy(loaded);
    ASSERT_TRUE(copy.IsCreature());
    Creature& read = copy.GetCreature();
    const Organ& readOrgan = *read.GetBiochemistry().GetOrgan(0);
    float* level = read.GetMotorFaculty().GetLocusAddress(0, 1, 4, 2);
    EXPECT_EQ(readOrgan.GetReceptorGroup(0).front()->output, level);
    EXPECT_EQ(readOrgan.GetEmitter(0).input, level);
    EXPECT_EQ(read.GetMotorFaculty().GetLatch(4), 9);
    EXPECT_EQ(read.GetMotorFaculty().GetForcedDecision(), 3);
    read.Kill();
}

namespace {

constexpr float kFacultyFloor = 1000.0f;
// Lobe order of the perceiving genome: "visn" is lobe 5.
constexpr const char* kVision = "visn";
// Category 11 is classifier "2 11 0" in the demo catalogue; category 0
// ("4 0 0") holds the rudedevav.
constexpr int kFacultyBoxCategory = 11;
constexpr int kFacultyCreatureCategory = 0;

// Creatures that see: a room with a floor at 1000, the perceiving genome.
class MotorAttention : public MotorFacultyTest {
protected:
    void SetUp() override {
        MotorFacultyTest::SetUp();
        Map& map = TheWorld().GetMap();
        ASSERT_TRUE(map.SetMapDimensions(4000, 2000));
        int metaRoom = -1, room = -1;
        ASSERT_TRUE(map.AddMetaRoom(0, 0, 4000, 2000, "back", metaRoom));
        ASSERT_TRUE(map.AddRoom(metaRoom, 0, 2000, 0, 0, 1000, 1000, room));
        WriteGenome(senses_genome::PerceivingGenome(), "sees");
    }
    Creature& Standing(float x, int sex = 1) {
        Creature& made = Made(sex, 1, "sees");
        made.MoveFootTo(x, kFacultyFloor);
        return made;
    }
    static AgentHandle Box(float x) {
        AgentHandle agent(new Agent);
        Agent& box = agent.GetAgent();
        box.classifier = Classifier(2, kFacultyBoxCategory, 1, 0);
        box.position = Vector2D(x - 5.0f, kFacultyFloor - 10.0f);
        box.width = box.height = 10.0f;
        theAgentManager().RegisterAgent(agent);
        return agent;
    }
    // The senses, then the motor faculty, as the creature's update runs them.
    static void Sense(Creature& creature, float seen = -1.0f, int category = kFacultyBoxCategory) {
        creature.GetSensoryFaculty().Update();
        if (seen >= 0.0f)
            creature.GetBrain().SetNeuronState(kVision, category, 0, seen);
        creature.GetMotorFaculty().Update();
    }
};

}  // namespace

TEST_F(MotorAttention, ASeenAgentOfTheAttendedCategoryBecomesIt) {
    Creature& creature = Standing(500.0f);
    AgentHandle box = Box(560.0f);
    MotorFaculty& motor = creature.GetMotorFaculty();
    motor.SetForcedAttention(kFacultyBoxCategory);
    // Known but unseen ("visn" state 0 is 0): no IT.
    Sense(creature);
    ASSERT_EQ(creature.GetSensoryFaculty().GetCategoryAgent(kFacultyBoxCategory), box);
    EXPECT_EQ(motor.GetAttention(), kFacultyBoxCategory);
    EXPECT_TRUE(creature.GetItAgent().IsNull());
    EXPECT_TRUE(creature.noAttention);
    Sense(creature, 0.25f);
    EXPECT_EQ(creature.GetItAgent(), box);
    EXPECT_EQ(creature.attentionPosition, box.GetAgent().GetFootPoint());
    // Released to the brain, whose "attn" answers category 0: no agent.
    motor.SetForcedAttention(MotorFaculty::kNone);
    Sense(creature);
    EXPECT_EQ(motor.GetAttention(), 0);
    EXPECT_TRUE(creature.GetItAgent().IsNull());
    EXPECT_TRUE(creature.noAttention);
}

TEST_F(MotorAttention, ADecisionOnACreatureRunsItsCreatureScriptOrElseTheAgentScript) {
    InstallCounting(16 + kItScript);
    Creature& creature = Standing(500.0f);
    Creature& other = Standing(560.0f, 2);
    MotorFaculty& motor = creature.GetMotorFaculty();
    motor.SetForcedAttention(kFacultyCreatureCategory);
    motor.SetForcedDecision(kItScript);
    Sense(creature, 1.0f, kFacultyCreatureCategory);
    ASSERT_EQ(creature.GetItAgent(), other.selfHandle);
    // Only event 16 + 1 exists.
    EXPECT_EQ(RunningEvent(creature), 17);
    InstallCounting(32 + kItScript);
    creature.machine.StopScriptExecuting();
    Sense(creature, 1.0f, kFacultyCreatureCategory);
    EXPECT_EQ(RunningEvent(creature), 33);
    EXPECT_EQ(Starts(33), 1);
}

// A decision script begins with the creature's IT as _IT_, and keeps it
// while the creature's attention moves on; other agents' scripts have none.
TEST_F(MotorAttention, ADecisionScriptBeginsWithItsItAsUnderscoreIt) {
    InstallCounting(16 + kItScript);
    Creature& creature = Standing(500.0f);
    AgentHandle box = Box(560.0f);
    MotorFaculty& motor = creature.GetMotorFaculty();
    motor.SetForcedAttention(kFacultyBoxCategory);
    motor.SetForcedDecision(kItScript);
    Sense(creature, 1.0f);
    ASSERT_EQ(creature.GetItAgent(), box);
    ASSERT_EQ(RunningEvent(creature), 17);
    EXPECT_EQ(creature.machine.GetIt(), box);
    creature.attention = AgentHandle();
    EXPECT_EQ(creature.machine.GetIt(), box);

    Install(2, kFacultyBoxCategory, 1, 9, "wait 1000");
    MacroScript* script = TheWorld().GetScriptorium().FindScriptExact(Classifier(2, kFacultyBoxCategory, 1, 9));
    ASSERT_NE(script, nullptr);
    Agent& agent = box.GetAgent();
    agent.machine.StartScriptExecuting(script, box, creature.selfHandle, SKIVVar(), SKIVVar());
    EXPECT_TRUE(agent.machine.GetIt().IsNull());
    agent.machine.StopScriptExecuting();
}

// IT changing under the same decision restarts it.
TEST_F(MotorAttention, ANewItRestartsTheDecision) {
    InstallCounting(16 + kItScript);
    Creature& creature = Standing(500.0f);
    AgentHandle first = Box(560.0f);
    MotorFaculty& motor = creature.GetMotorFaculty();
    motor.SetForcedAttention(kFacultyBoxCategory);
    motor.SetForcedDecision(kItScript);
    Sense(creature, 1.0f);
    ASSERT_EQ(creature.GetItAgent(), first);
    EXPECT_EQ(Starts(17), 1);
    Sense(creature, 1.0f);
    EXPECT_EQ(Starts(17), 1);
    // A nearer box of the category takes over: the same decision starts
    // again for the new IT.
    first.GetAgent().position.x = 1500.0f;
    AgentHandle second = Box(520.0f);
    Sense(creature, 1.0f);
    ASSERT_EQ(creature.GetItAgent(), second);
    EXPECT_EQ(Starts(17), 2);
}

// APPR walks towards IT until it has come close; without IT it tells the
// creature where to go by stimuli: 48 + the direction, and 55 + the channel
// at the peak of its smell.
TEST_F(MotorAttention, ApproachWalksToItOrSignalsTheWay) {
    // Stimulus 48 raises chemical 10, 58 chemical 11 and 54 chemical 12
    // (gene bytes 108-254 are chemicals 1-147).
    const auto raising = [](int number, int chemicalByte) {
        return senses_genome::StimulusGene{
            .number = number, .chemicals = {chemicalByte, 255, 255, 255}, .amounts = {248, 124, 124, 124}};
    };
    WriteGenome(senses_genome::PerceivingGenome({raising(48, 117), raising(58, 118), raising(54, 119)}), "signals");
    Creature& creature = Made(1, 1, "signals");
    creature.MoveFootTo(500.0f, kFacultyFloor);
    const auto chemical = [&](int number) { return creature.GetBiochemistry().GetChemical(number); };
    const auto approach = [&] {
        machine_test::ScriptRun run("appr outs \"near\"");
        run.Start(creature.selfHandle);
        return run.Update(20);
    };

    // No IT, no channel: "Go nowhere", and a creature facing the viewer
    // turns to face east or west.
    creature.view = 1;
    machine_test::RunResult result = approach();
    EXPECT_FALSE(result.finished) << result.error;
    EXPECT_GT(chemical(10), 0.0f);
    EXPECT_EQ(chemical(11), 0.0f);
    // Without a channel there is no peak: not 55 - 1, "Go right".
    EXPECT_EQ(chemical(12), 0.0f);
    EXPECT_GE(creature.view, 2);
    EXPECT_TRUE(creature.noAttention);

    // Channel 3 leads to the attended category; in the only room the
    // creature is at its peak.
    ASSERT_TRUE(theAgentManager().SetCategoryForCA(3, Classifier(2, kFacultyBoxCategory, 0, 0)));
    MotorFaculty& motor = creature.GetMotorFaculty();
    motor.SetForcedAttention(kFacultyBoxCategory);
    motor.Update();
    approach();
    EXPECT_GT(chemical(11), 0.0f);

    // A far IT keeps it walking; a near one ends the wait and the walk.
    AgentHandle far = Box(900.0f);
    Sense(creature, 1.0f);
    ASSERT_EQ(creature.GetItAgent(), far);
    result = approach();
    EXPECT_FALSE(result.finished);
    EXPECT_FALSE(creature.noAttention);
    EXPECT_STRNE(creature.GetGaitText(), "");
    far.GetAgent().position.x = 1800.0f;
    AgentHandle near = Box(505.0f);
    Sense(creature, 1.0f);
    ASSERT_EQ(creature.GetItAgent(), near);
    result = approach();
    EXPECT_TRUE(result.finished) << result.error;
    EXPECT_EQ(result.output, "near");
    EXPECT_STREQ(creature.GetGaitText(), "");
}
