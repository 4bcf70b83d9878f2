// The creature commands that steer actions and reach into the brain and the
// organs, run by scripts on a made creature: the order of their checks, the
// latches, the waits of TOUC and APPR, and organ injuries.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "BiochemistryTestSupport.h"
#include "CreatureBodyTestSupport.h"
#include "common/Random.h"
#include "creature/MotorFaculty.h"

using namespace creature_body_test;
using machine_test::RunResult;
using machine_test::ScriptRun;

namespace {

class ActionCommands : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        WriteBody();
        WriteGenome(cbf::WalkingGenome());
    }
    // Runs source with the budget (-1: to its end at once) and TARG, and
    // without an output stream when streamless.
    static RunResult Run(const std::string& source, AgentHandle targ, int budget = -1, bool streamless = false) {
        ScriptRun run(source);
        EXPECT_TRUE(run.Compiled()) << source << ": " << run.CompileError();
        if (!run.Compiled())
            return RunResult();
        run.Start();
        run.machine.SetTarg(targ);
        if (streamless)
            run.machine.SetOutputStream(nullptr, false);
        return run.Update(budget);
    }
};

}  // namespace

// The dumps of the whole brain, a lobe and a tract ask for the stream
// first; the neuron and dendrite dumps fetch their operands first; the
// setters fetch theirs before taking TARG.
TEST_F(ActionCommands, BrainCommandsCheckInTheirOwnOrder) {
    Creature& creature = Made();
    AgentHandle simple(new Agent);
    theAgentManager().RegisterAgent(simple);
    struct Case {
        const char* source;
        AgentHandle targ;
        bool streamless;
        int error;
    };
    const Case cases[] = {
        {"brn: dmpb", simple, true, 94},
        {"brn: dmpl 0", AgentHandle(), true, 94},
        {"brn: dmpt 0", simple, true, 94},
        {"brn: dmpb", simple, false, 62},
        {"sets va00 \"x\" brn: dmpl va00", creature.selfHandle, false, 28},
        {"sets va00 \"x\" brn: dmpn va00 0", simple, true, 28},
        {"sets va00 \"x\" brn: dmpd 0 va00", AgentHandle(), true, 28},
        {"brn: dmpn 0 0", simple, true, 94},
        {"brn: dmpn 0 0", simple, false, 62},
        {"sets va00 \"x\" brn: setn 0 0 0 va00", AgentHandle(), false, 28},
        {"brn: setd 0 0 0 0.5", AgentHandle(), false, 7},
        {"brn: dmpl 0", creature.selfHandle, false, 58},
        {"brn: dmpt 0", creature.selfHandle, false, 59},
        {"brn: dmpn 0 0", creature.selfHandle, false, 60},
        {"brn: dmpd 0 0", creature.selfHandle, false, 61},
        {"brn: setn 0 0 0 0.5", creature.selfHandle, false, 54},
        {"brn: setd 0 0 0 0.5", creature.selfHandle, false, 55},
        {"brn: setl 0 0 0.5", creature.selfHandle, false, 56},
        {"brn: sett 0 0 0.5", creature.selfHandle, false, 57},
        {"outv chem 256", creature.selfHandle, false, 30},
        {"sets va00 \"x\" outv chem va00", simple, false, 28},
        {"sets va00 \"x\" outv orgf va00 0", simple, false, 28},
        {"ltcy 8 1 1", creature.selfHandle, false, 86},
        {"ltcy -1 1 1", creature.selfHandle, false, 86},
        {"spnl \"attn\" 0 1", simple, false, 62},
    };
    for (const Case& c : cases) {
        const RunResult result = Run(c.source, c.targ, -1, c.streamless);
        EXPECT_TRUE(result.failed) << c.source;
        EXPECT_EQ(result.error, SkivText(c.error)) << c.source;
    }
    // CHEM as a command takes no target but a creature, and checks the
    // chemical only then.
    for (AgentHandle targ : {simple, AgentHandle()})
        EXPECT_FALSE(Run("chem 300 0.5 chem -1 0.5", targ).failed);
    EXPECT_EQ(Run("chem 300 0.5", creature.selfHandle).error, SkivText(30));
}

TEST_F(ActionCommands, ChemicalsStayWithinTheirRange) {
    Creature& creature = Made();
    EXPECT_EQ(Run("chem 5 2.0 outv chem 5 outs \" \" chem 0 0.5 outv chem 0 outs \" \" chem 5 -3 outv chem 5",
                  creature.selfHandle)
                  .output,
              "1.000000 0.000000 0.000000");
}

// The latch keeps the low byte of a count drawn between the smaller and
// the larger bound.
TEST_F(ActionCommands, LatencyDrawsBetweenItsBoundsInEitherOrder) {
    Creature& creature = Made();
    MotorFaculty& motor = creature.GetMotorFaculty();
    EXPECT_FALSE(Run("ltcy 2 300 300", creature.selfHandle).failed);
    EXPECT_EQ(motor.GetLatch(2), 44);
    for (int round = 0; round < 20; ++round) {
        const std::uint32_t seed = theRandomSeed();
        Run("ltcy 3 50 10", creature.selfHandle);
        const int first = motor.GetLatch(3);
        theRandomSeed() = seed;
        Run("ltcy 3 10 50", creature.selfHandle);
        EXPECT_EQ(motor.GetLatch(3), first);
        EXPECT_GE(first, 10);
        EXPECT_LE(first, 50);
    }
}

TEST_F(ActionCommands, DoneAttentionDecisionAndIt) {
    Creature& creature = Made();
    MotorFaculty& motor = creature.GetMotorFaculty();
    motor.SetInvoluntaryAction(4);
    motor.SetDecision(3);
    // As the motor faculty leaves a creature without IT.
    creature.noAttention = true;
    EXPECT_EQ(Run("done outv attn outs \" \" outv decn outs \" \" doif iitt eq null outs \"1\" endi outs \" \" "
                  "outv byit",
                  creature.selfHandle)
                  .output,
              "-1 3 1 0");
    EXPECT_EQ(motor.GetInvoluntaryAction(), MotorFaculty::kNone);
}

// TOUC and APPR wait for the body; a script that must run to its end
// cannot wait. Without IT TOUC ends at once; APPR ends at once without a
// room under the foot (this world has no rooms), and stops the walk.
TEST_F(ActionCommands, TouchAndApproachEndAtOnceWhenThereIsNothingToWaitFor) {
    Creature& creature = Made();
    for (const char* command : {"touc", "appr"})
        EXPECT_EQ(Run(command, creature.selfHandle).error, SkivText(6)) << command;
    creature.SetGait(0);
    // As the motor faculty leaves a creature without IT.
    creature.noAttention = true;
    const RunResult result = Run("touc appr outs \"done\"", creature.selfHandle, 50);
    EXPECT_TRUE(result.finished) << result.error;
    EXPECT_EQ(result.output, "done");
    EXPECT_STREQ(creature.GetGaitText(), "");
}

// Only a creature or the pointer is learnt about; other operands are
// ignored, after TARG has been checked.
TEST_F(ActionCommands, ForfIgnoresWhatIsNoCreature) {
    Creature& creature = Made();
    AgentHandle simple(new Agent);
    theAgentManager().RegisterAgent(simple);
    EXPECT_FALSE(Run("seta va00 targ forf null forf va00", creature.selfHandle).failed);
    EXPECT_EQ(Run("forf null", simple).error, SkivText(62));
}

TEST_F(ActionCommands, CategoriesOfClassifiers) {
    AgentHandle none;
    // The demo catalogue's categories: "self" 0 is "4 0 0", "berry" 7 is
    // "2 7 0"; nothing else matches and is 39.
    EXPECT_EQ(Run("outv cati 4 1 2 outs \" \" outv cati 2 7 9 outs \" \" outv cati 9 9 9 outs \" \" outs catx 7 "
                  "outs \"|\" outs catx 40 outs \"|\" outs catx -1",
                  none)
                  .output,
              "0 7 39 berry||");
}

TEST_F(ActionCommands, AnInjuryHurtsOneOrganAndRaisesTheInjuryChemical) {
    ChemistryCreature creature;
    // Without organs there is nothing to injure, and nothing is drawn.
    const std::uint32_t seed = theRandomSeed();
    creature.chemistry.InjureOrgan(-1, 0.5f);
    EXPECT_EQ(theRandomSeed(), seed);
    EXPECT_EQ(creature.chemistry.GetChemical(Biochemistry::kInjuryChemical), 0.0f);

    GeneWriter genes;
    genes.Genus(0);
    chemgenes::ChemistryWriter(genes).HalfLives(255).Organ({}).Organ({});
    creature.Express(genes);
    ASSERT_EQ(creature.chemistry.GetOrganCount(), 3);
    // The body organ starts with 500000, gene organs with 1000000.
    creature.chemistry.InjureOrgan(0, 0.5f);
    EXPECT_EQ(Six(creature.chemistry.GetOrgan(0)->GetFloatValue(Organ::kShortTermLifeForce)), "475000.000000");
    EXPECT_EQ(Six(creature.chemistry.GetChemical(Biochemistry::kInjuryChemical)), "0.050000");
    // Indices outside the list injure one organ drawn at random.
    for (int index : {-1, 3, 1000}) {
        float before = 0.0f;
        for (int organ = 0; organ < 3; ++organ)
            before += creature.chemistry.GetOrgan(organ)->GetFloatValue(Organ::kShortTermLifeForce);
        creature.chemistry.InjureOrgan(index, 0.2f);
        float after = 0.0f;
        for (int organ = 0; organ < 3; ++organ)
            after += creature.chemistry.GetOrgan(organ)->GetFloatValue(Organ::kShortTermLifeForce);
        EXPECT_LT(after, before) << index;
    }
}
