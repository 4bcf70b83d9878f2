// A creature's life: the state machine of its life faculty, ageing through
// the next stage's body, birth and death in its history, the loci of the
// life faculty, and the creature's phased update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CreatureBodyTestSupport.h"
#include "common/OmbrelianArchive.h"
#include "creature/LifeFaculty.h"
#include "creature/MotorFaculty.h"
#include "creature/brain/Brain.h"
#include "support/ArchiveBytes.h"
#include "world/HistoryStore.h"

using namespace creature_body_test;

namespace {

class CreatureLife : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        WriteBody();
        WriteGenome(cbf::WalkingGenome());
    }
    // Updates until the faculties have run once.
    static void RunFaculties(Creature& creature, int times = 1) {
        // The do-while updates once before it looks at the phase. A creature that already stands
        // on its phase therefore goes on to its next turn; with a plain while, every round after
        // the first would run nothing.
        for (int i = 0; i < times; ++i) {
            do
                creature.Update();
            while (creature.updateCount % Creature::kPhaseCount != creature.GetUpdatePhase());
        }
    }
    // Types come in the order the history stores them, so one vector comparison checks what was
    // recorded, how often and in which order.
    static std::vector<int> EventTypes(const Creature& creature) {
        std::vector<int> types;
        for (const LifeEvent& event : History(creature.GetMoniker()).events)
            types.push_back(event.type);
        return types;
    }
    // Looked up by moniker in the world's store, not through the creature, so a history can still
    // be read after the creature has been killed.
    static CreatureHistory& History(const std::string& moniker) {
        return TheWorld().GetHistoryStore().GetCreatureHistory(moniker);
    }
    static int Status(const std::string& moniker) { return TheWorld().GetHistoryStore().GetMonikerStatus(moniker); }
};

using Setter = void (LifeFaculty::*)(bool);

// One row of the table: the state put in place, the setter called with on, and the state expected
// afterwards.
struct Transition {
    int from;
    Setter setter;
    bool on;
    int to;
};

}  // namespace

TEST_F(CreatureLife, TheSettersMoveOnlyFromTheirStates) {
    using L = LifeFaculty;
    // Switching on is not symmetric: a zombie ignores SetUnconscious, while an unconscious
    // creature does become a zombie. Switching off acts from the setter's own state, except that
    // SetAsleep(false) also wakes a dreamer. SetDreaming(false) falls back to kAsleep, not to
    // kAwake. The kDead rows stay dead.
    const Transition cases[] = {
        {L::kAwake, &L::SetZombie, true, L::kZombie},
        {L::kDead, &L::SetZombie, true, L::kDead},
        {L::kZombie, &L::SetZombie, false, L::kAwake},
        {L::kAsleep, &L::SetZombie, false, L::kAsleep},
        {L::kZombie, &L::SetUnconscious, true, L::kZombie},
        {L::kUnconscious, &L::SetZombie, true, L::kZombie},
        {L::kDreaming, &L::SetUnconscious, true, L::kUnconscious},
        {L::kUnconscious, &L::SetUnconscious, false, L::kAwake},
        {L::kAwake, &L::SetUnconscious, false, L::kAwake},
        {L::kUnconscious, &L::SetAsleep, true, L::kAsleep},
        {L::kZombie, &L::SetAsleep, true, L::kZombie},
        {L::kDreaming, &L::SetAsleep, false, L::kAwake},
        {L::kUnconscious, &L::SetAsleep, false, L::kUnconscious},
        {L::kAwake, &L::SetDreaming, true, L::kDreaming},
        {L::kUnconscious, &L::SetDreaming, true, L::kDreaming},
        {L::kDead, &L::SetDreaming, true, L::kDead},
        {L::kDreaming, &L::SetDreaming, false, L::kAsleep},
        {L::kAsleep, &L::SetDreaming, false, L::kAsleep},
    };
    Creature& creature = Made();
    LifeFaculty& life = creature.GetLifeFaculty();
    for (const Transition& c : cases) {
        // SetState puts the state in directly, even out of kDead as between the second and third
        // rows, so no row depends on the state the one before it ended in.
        life.SetState(c.from);
        (life.*c.setter)(c.on);
        EXPECT_EQ(life.GetState(), c.to) << "from " << c.from << (c.on ? " on" : " off");
    }
}

TEST_F(CreatureLife, LeavingAwakeStopsTheDecisionAndDreamingReachesTheBrain) {
    Creature& creature = Made();
    LifeFaculty& life = creature.GetLifeFaculty();
    // Decision, involuntary action and gait all get a value first, so that what sleep clears can
    // be told from what it leaves alone.
    creature.GetMotorFaculty().SetDecision(3);
    creature.GetMotorFaculty().SetInvoluntaryAction(2);
    creature.SetGait(0);
    life.SetAsleep(true);
    EXPECT_EQ(creature.GetMotorFaculty().GetDecision(), -1);
    EXPECT_TRUE(creature.noAttention);
    EXPECT_STREQ(creature.GetGaitText(), "");
    // Falling asleep leaves the involuntary action as it was; only after the waking below is it
    // expected to be -1.
    EXPECT_EQ(creature.GetMotorFaculty().GetInvoluntaryAction(), 2);

    life.SetDreaming(true);
    EXPECT_EQ(life.GetState(), LifeFaculty::kDreaming);
    // The faculties get a turn before the locus is read, here and again at the end, where plain
    // sleep gives 1.0 against the 0.0 of dreaming.
    RunFaculties(creature);
    // Dreaming is not asleep for the asleep locus.
    EXPECT_EQ(life.GetAsleepLocus(), 0.0f);
    // Waking goes straight from dreaming to awake, without a stop in kAsleep.
    life.SetAsleep(false);
    EXPECT_EQ(life.GetState(), LifeFaculty::kAwake);
    EXPECT_EQ(creature.GetMotorFaculty().GetInvoluntaryAction(), -1);
    life.SetAsleep(true);
    RunFaculties(creature);
    EXPECT_EQ(life.GetAsleepLocus(), 1.0f);
}

TEST_F(CreatureLife, TheLifeLociAnswerTheirTypesOnly) {
    Creature& creature = Made();
    LifeFaculty& life = creature.GetLifeFaculty();
    // An address nobody answers resolves to the creature's dummy float, so comparing pointers
    // tells an answered locus from an unanswered one.
    float* dummy = creature.GetLoci().GetDummyLocus();
    // Receptor age triggers and die; the dead float for any emitter type.
    EXPECT_NE(creature.GetLocusAddress(0, 1, 0, 6), dummy);
    // The seven age triggers have ids 0 to 6, so 7 is the first id past them.
    EXPECT_EQ(creature.GetLocusAddress(0, 1, 0, 7), dummy);
    EXPECT_NE(creature.GetLocusAddress(0, 1, 3, 0), dummy);
    EXPECT_EQ(creature.GetLocusAddress(1, 1, 3, 0), creature.GetLocusAddress(-4, 1, 3, 0));
    life.Die(true);
    // Die writes the dead float at once: no update runs between the call and this read.
    EXPECT_EQ(*creature.GetLocusAddress(2, 1, 3, 0), 1.0f);
    // Asleep answers type 1 only.
    EXPECT_EQ(life.GetLocusAddress(1, 1, 4, 1), creature.GetLocusAddress(1, 1, 4, 1));
    // Asked directly, the faculty returns nullptr for an address that is not its own; asked
    // through the creature, the same address ends at the dummy.
    EXPECT_EQ(life.GetLocusAddress(2, 1, 4, 1), nullptr);
    EXPECT_EQ(creature.GetLocusAddress(2, 1, 4, 1), dummy);
}

TEST_F(CreatureLife, AgeCountsOnlyAfterBirthAndOnlyOnTheCreaturesOwnTicks) {
    Creature& creature = Made();
    LifeFaculty& life = creature.GetLifeFaculty();
    RunFaculties(creature, 3);
    EXPECT_EQ(life.GetAgeInTicks(), 0);
    life.SignalBirth();
    RunFaculties(creature, 3);
    // Each turn of the faculties adds the four ticks of a whole phase cycle, so three turns give 3
    // * 4 = 12. The three turns before birth added nothing.
    EXPECT_EQ(life.GetAgeInTicks(), 12);
    // Off its phase nothing grows.
    creature.Update();
    EXPECT_EQ(life.GetAgeInTicks(), 12);
    // Death freezes the age at 12, though the creature's update count must still advance, or
    // RunFaculties would not return.
    life.Die(true);
    RunFaculties(creature, 2);
    EXPECT_EQ(life.GetAgeInTicks(), 12);
}

TEST_F(CreatureLife, AnAgeTriggerAgesOnlyAtItsOwnStage) {
    Creature& creature = Made();
    LifeFaculty& life = creature.GetLifeFaculty();
    // The next stage's body is prepared only at rest, so without this the wait below would use up
    // its 200 updates and the assertion would fail.
    creature.atRest = true;
    life.Age();
    EXPECT_EQ(life.GetStage(), 1);
    // Let the skeleton finish the child's body.
    for (int i = 0; i < 200 && creature.IsPreparingNextStageBody(); ++i)
        creature.Update();
    ASSERT_FALSE(creature.IsPreparingNextStageBody());
    *creature.GetLocusAddress(0, 1, 0, 2) = 1.0f;
    // Trigger 2 is set while the stage is 1, so it does not match and the stage stays.
    RunFaculties(creature);
    EXPECT_EQ(life.GetStage(), 1);
    *creature.GetLocusAddress(0, 1, 0, 1) = -0.5f;
    // Trigger 1 matches stage 1 and fires at -0.5, so a trigger does not have to be positive.
    RunFaculties(creature);
    EXPECT_EQ(life.GetStage(), 2);
    // The 2 dates from the creature's making; each of the two ageings then adds a 4.
    EXPECT_EQ(EventTypes(creature), (std::vector<int>{2, 4, 4}));
    // Every aged event carries the stage then reached.
    EXPECT_EQ(History(creature.GetMoniker()).events[2].lifeStage, 2);
}

TEST_F(CreatureLife, AgeingsWaitForTheNextBodyOnePerUpdate) {
    Creature& creature = Made();
    LifeFaculty& life = creature.GetLifeFaculty();
    life.Age();
    // The first call takes effect at once and starts the next body; the second finds that body
    // unfinished and is counted as pending instead.
    life.Age();
    EXPECT_EQ(life.GetStage(), 1);
    EXPECT_EQ(life.GetPendingAgeings(), 1);
    // The next body is built only while the body rests on a floor.
    RunFaculties(creature, 3);
    EXPECT_EQ(life.GetStage(), 1);
    creature.atRest = true;
    // Update takes the waiting ageing once the body is ready. The limit of 200 turns a body that
    // never gets ready into a failed check instead of an endless loop.
    for (int i = 0; i < 200 && life.GetPendingAgeings() > 0; ++i)
        creature.Update();
    EXPECT_EQ(life.GetStage(), 2);
    EXPECT_EQ(life.GetPendingAgeings(), 0);
    EXPECT_EQ(life.GetNextStage(), 3);
}

TEST_F(CreatureLife, AgeingPastSenileKillsAndDyingTwiceRecordsOnce) {
    Creature& creature = Made();
    LifeFaculty& life = creature.GetLifeFaculty();
    creature.atRest = true;
    // Waiting for the next body after each ageing keeps any from queueing, so the six calls give
    // stages 1 to 6 one by one.
    for (int stage = 1; stage <= 6; ++stage) {
        life.Age();
        for (int i = 0; i < 200 && creature.IsPreparingNextStageBody(); ++i)
            creature.Update();
    }
    ASSERT_EQ(life.GetStage(), 6);
    ASSERT_EQ(life.GetState(), LifeFaculty::kAwake);
    // The seventh ageing reaches stage 7 and kills in the same call, with no update between.
    life.Age();
    EXPECT_EQ(life.GetStage(), 7);
    EXPECT_EQ(life.GetState(), LifeFaculty::kDead);
    EXPECT_EQ(creature.eyesOpen, 0);
    life.Die(true);
    // Seven ageings give seven 4s, the last one recorded before the death. The single 7 shows that
    // the second Die added nothing.
    std::vector<int> expected{2, 4, 4, 4, 4, 4, 4, 4, 7};
    EXPECT_EQ(EventTypes(creature), expected);
}

TEST_F(CreatureLife, TheDieLocusKillsAtTheNextUpdateAndTheFacultiesStop) {
    Creature& creature = Made();
    LifeFaculty& life = creature.GetLifeFaculty();
    *creature.GetLocusAddress(0, 1, 5, 3) = 0.5f;  // drive 3
    *creature.GetLocusAddress(0, 1, 3, 0) = 0.01f;
    // One turn is enough, and 0.01 in the die locus already kills: the value need not come near 1.
    RunFaculties(creature);
    EXPECT_EQ(life.GetState(), LifeFaculty::kDead);
    EXPECT_EQ(creature.GetDriveLevel(3), 0.5f);
    // Drives have ids 0 to 19, so 20 is out of range and answers -1.0.
    EXPECT_EQ(creature.GetDriveLevel(20), -1.0f);
    EXPECT_EQ(Status(creature.GetMoniker()), kMonikerDeadWithBody);
}

TEST_F(CreatureLife, BirthIsRecordedForTheCreatureAndBothParents) {
    // A child of two engineered genomes knows its parents' monikers.
    AgentHandle holder = GeneHolder();
    GenomeStore& store = holder.GetAgent().genomeStore;
    ASSERT_TRUE(store.LoadEngineeredFile(2, "g"));
    // Slot 3 receives the cross of slots 1 and 2. The child is then made from slot 3, while the
    // parents exist here only as genomes with histories.
    ASSERT_TRUE(store.Crossover(3, store, 1, store, 2, 0, 0, 0, 0, true));
    const std::string mum = store.GetMoniker(1), dad = store.GetMoniker(2);
    creature = theAgentManager().CreateCreature(4, holder, 3, 1, 1);
    ASSERT_TRUE(creature.IsCreature());
    Creature& child = creature.GetCreature();
    ASSERT_GT(Build(child), 0);
    theAgentManager().RegisterCreature(creature);
    child.GetLifeFaculty().SignalBirth();
    const std::string moniker = child.GetMoniker();
    // A crossed child's history opens with 0, where the creatures from Made open with 2; the 3 is
    // its birth.
    EXPECT_EQ(EventTypes(child), (std::vector<int>{0, 3}));
    const LifeEvent& born = History(moniker).events[1];
    EXPECT_EQ(born.moniker1, mum);
    EXPECT_EQ(born.moniker2, dad);
    EXPECT_EQ(born.lifeStage, 0);
    EXPECT_EQ(born.ageInTicks, 0);
    // Each parent's newest event names the child first and the other parent second.
    const LifeEvent& mother = History(mum).events.back();
    EXPECT_EQ(mother.type, kLifeEventChildBorn);
    EXPECT_EQ(mother.moniker1, moniker);
    EXPECT_EQ(mother.moniker2, dad);
    const LifeEvent& father = History(dad).events.back();
    EXPECT_EQ(father.type, kLifeEventChildBorn);
    EXPECT_EQ(father.moniker2, mum);
}

TEST_F(CreatureLife, StatusFollowsTheCreatureFromMakingToItsBodysEnd) {
    Creature& creature = Made();
    // Kept as a copy, because the creature it came from is killed before the last checks.
    const std::string moniker = creature.GetMoniker();
    EXPECT_EQ(Status(moniker), kMonikerUnborn);
    creature.GetLifeFaculty().SignalBirth();
    EXPECT_EQ(Status(moniker), kMonikerBorn);
    creature.GetLifeFaculty().Die(true);
    EXPECT_EQ(Status(moniker), kMonikerDeadWithBody);
    // The dead body counts as present until the agent itself is killed; this-> reaches the
    // fixture's handle, which the local reference hides.
    theAgentManager().KillAgent(this->creature);
    EXPECT_EQ(Status(moniker), kMonikerDeadAndGone);
    // An event now finds no creature: no age, no stage.
    History(moniker).AddEvent(100, "", "", false);
    EXPECT_EQ(History(moniker).events.back().ageInTicks, -1);
    EXPECT_EQ(History(moniker).events.back().lifeStage, -1);
}

TEST_F(CreatureLife, SuccessiveCreaturesTakeSuccessivePhases) {
    std::vector<int> phases;
    std::vector<AgentHandle> made;
    for (int i = 0; i < 5; ++i) {
        made.push_back(Unbuilt());
        phases.push_back(made.back().GetCreature().GetUpdatePhase());
    }
    // Only the distance from the first phase is checked, as the start is not fixed: a first phase
    // of 2 must be followed by 3, 0 and 1, then 2 again.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(phases[i], (phases[0] + i) % 4);
    EXPECT_EQ(phases[4], phases[0]);
}

// A saved life comes from outside (a world file, an imported creature): its
// stage indexes the age triggers and names body files, so a stage or state
// out of range refuses the read.
TEST(LifeFacultyArchive, AStageOrStateOutOfRangeIsRefused) {
    // Writes by hand the fields LifeFaculty::Read expects, in its order and widths. A change to
    // that format has to be repeated here, or the good cases fail too.
    const auto forged = [](std::int32_t stage, std::int16_t state) {
        return archive_bytes::Saved([&](OmbrelianArchive& archive) {
            Faculty().Write(archive);
            float loci[10] = {};  // asleep, die, seven age triggers, dead
            for (const float& locus : loci)
                archive.WriteFloatRefTarget(locus);
            for (const std::int32_t value : {2, stage, 3, 40})
                archive.WriteInt32(value);  // sex, stage, variant, age
            archive.WriteInt16(state);
            archive.WriteInt32(static_cast<std::int32_t>(1));
        });
    };
    // Stages 0 to 7 and states 0 to 5 are accepted. The cases sit on both ends of each range and
    // one step outside, plus one huge stage.
    const struct {
        std::int32_t stage;
        std::int16_t state;
        bool read;
    } cases[] = {{0, 1, true},   {7, 5, true},  {6, 0, true},   {8, 1, false},
                 {-1, 1, false}, {3, 6, false}, {3, -1, false}, {1 << 30, 1, false}};
    for (const auto& c : cases) {
        LifeFaculty life;
        const auto read = [&] {
            return archive_bytes::ReadBack(forged(c.stage, c.state),
                                           [&](OmbrelianArchive& archive) { return life.Read(archive); });
        };
        if (!c.read) {
            EXPECT_THROW(read(), OmbrelianArchive::Exception) << c.stage << " " << c.state;
            continue;
        }
        ASSERT_TRUE(read()) << c.stage << " " << c.state;
        EXPECT_EQ(life.GetStage(), c.stage);
        // The next stage is not among the bytes written; it follows from the stage read, so 7
        // gives 8.
        EXPECT_EQ(life.GetNextStage(), c.stage + 1);
        EXPECT_EQ(life.GetState(), c.state);
        EXPECT_EQ(life.GetPendingAgeings(), 0);
        EXPECT_TRUE(life.IsBorn());
        EXPECT_EQ(life.GetAgeInTicks(), 40);
    }
}
