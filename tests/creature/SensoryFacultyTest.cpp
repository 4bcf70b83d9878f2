// What a creature perceives and how it takes stimuli: the agent categories,
// the stimulus genes, the reception of stimuli and drive learning, the
// attention candidates, the friend-or-foe memory and the archive forms.
#include <gtest/gtest.h>

#include <functional>

#include "SensesTestSupport.h"
#include "agents/AttributeFlags.h"
#include "SensoryFacultyBytes.h"
#include "support/ArchiveBytes.h"
#include "fuzz/SensoryArchiveFuzzHarness.h"
#include "support/GenomeFixture.h"
#include "support/KeptFuzzInputs.h"

using namespace senses_test;

// --- Categories ------------------------------------------------------------------

TEST_F(Senses, CategoriesComeFromTheCatalogueAndUnmatchedClassifiersAre39) {
    // The fixture has already loaded the demo catalogue, but the static tables are filled again
    // here so that the answers below rest on that catalogue and not on an earlier test's.
    ASSERT_TRUE(SensoryFaculty::SetupStaticVariablesFromCatalogue());
    EXPECT_EQ(SensoryFaculty::GetCategoryCount(), 40);
    EXPECT_EQ(SensoryFaculty::GetCategoryOfClassifier(Classifier(2, 7, 3, 0)), 7);
    EXPECT_EQ(SensoryFaculty::GetCategoryOfClassifier(Classifier(4, 1, 2, 0)), 0);
    // Category 39 is the last of the 40 and takes whatever no entry matches, so a valid classifier
    // does not come back as -1.
    EXPECT_EQ(SensoryFaculty::GetCategoryOfClassifier(Classifier(9, 9, 9, 0)), 39);
    // No agent at all is told apart from an unmatched one: the null handle gives -1, not 39.
    EXPECT_EQ(SensoryFaculty::GetCategoryOfAgent(AgentHandle()), -1);
    EXPECT_EQ(SensoryFaculty::GetCategoryName(1), "hand");
    // Names run from 0 to 39. Both neighbours of that range give an empty name and read nothing
    // outside the table.
    EXPECT_EQ(SensoryFaculty::GetCategoryName(40), "");
    EXPECT_EQ(SensoryFaculty::GetCategoryName(-1), "");
}

// Setup must compare the two lists before it replaces anything. Here 40 names meet 39 classifiers,
// so the call has to fail with the tables of the earlier, good call still whole.
TEST_F(Senses, CategoryCountsThatDifferKeepTheOldTablesAndAreReported) {
    // Fills the tables from the good catalogue first; without it there would be nothing known to
    // be kept.
    ASSERT_TRUE(SensoryFaculty::SetupStaticVariablesFromCatalogue());
    std::string text = "TAG \"Agent Categories\"\n";
    for (int i = 0; i < 40; ++i)
        text += "\"other" + std::to_string(i) + "\"\n";
    text += "TAG \"Agent Classifiers\"\n";
    for (int i = 0; i < 39; ++i)
        text += "\"3 " + std::to_string(i + 1) + " 0\"\n";
    UseCatalogue(text);
    // Emptied just before the call, so that the single report counted below can only come from the
    // setup.
    shown.clear();
    EXPECT_FALSE(SensoryFaculty::SetupStaticVariablesFromCatalogue());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("SensoryFaculty::SetupStaticVariablesFromCatalogue"), std::string::npos);
    // The refused list calls category 1 "other1" and has only family 3 classifiers, so "hand" here
    // and the 7 on the next line can both come only from the old tables.
    EXPECT_EQ(SensoryFaculty::GetCategoryName(1), "hand");
    EXPECT_EQ(SensoryFaculty::GetCategoryOfClassifier(Classifier(2, 7, 3, 0)), 7);
    // A missing tag is the catalogue's error.
    theCatalogue().Clear();
    // Unequal counts give false and a report, but an absent tag leaves the function as an
    // exception, so a caller has two kinds of failure to handle.
    EXPECT_THROW(SensoryFaculty::SetupStaticVariablesFromCatalogue(), Catalogue::Err);
}

// --- Stimulus genes and records --------------------------------------------------

TEST_F(Senses, StimulusGenesFillTheTableByNumberWithRotatedChemicals) {
    // The first gene puts a limit or a wrap into nearly every field: 120 is filed at 21, which is
    // 120 - 99, while the second gene's 3 stays where it is.
    stimuli = {
        {.number = 120,
         .significance = 255,
         .verb = 255,
         .flags = 0x14,
         .chemicals = {0, 107, 108, 255},
         .amounts = {0, 124, 248, 249}},
        {.number = 3, .significance = 51, .verb = 7},
    };
    // SetUp wrote the genome while stimuli was still empty. It has to be written again after the
    // list is filled and before the creature is made from it.
    WriteGenome(sg::PerceivingGenome(stimuli));
    Creature& creature = Standing(500.0f);
    const Stimulus& filed = creature.GetSensoryFaculty().GetStimulus(21);
    // Gene byte 0 becomes 148, 107 becomes 255, 108 starts again at 1, and 255 means no chemical
    // and becomes 0.
    EXPECT_EQ(filed.chemicals, (std::array<int, 4>{148, 255, 1, 0}));
    // Amounts are centred on 124: (0 - 124) / 124 = -1, 124 gives 0 and 248 gives 1. The byte 249
    // does not go past 1 but comes out as -1, just as 0 does.
    EXPECT_EQ(filed.amounts, (std::array<float, 4>{-1.0f, 0.0f, 1.0f, -1.0f}));
    EXPECT_FLOAT_EQ(filed.nounStrength, 1.0f);
    // Verb byte 255 stands for no verb and is kept as -1, whereas the 7 of the other gene passes
    // unchanged.
    EXPECT_EQ(filed.verbId, -1);
    EXPECT_EQ(filed.flags, 0x14);
    const Stimulus& three = creature.GetSensoryFaculty().GetStimulus(3);
    // Significance is a fraction of 255, so 51 / 255 = 0.2, and the 255 above gave exactly 1.
    EXPECT_FLOAT_EQ(three.nounStrength, 0.2f);
    EXPECT_EQ(three.verbId, 7);
    EXPECT_EQ(three.verbStrength, 0.0f);
    // No gene has number 4, so its slot exists but holds only zeros.
    EXPECT_EQ(creature.GetSensoryFaculty().GetStimulus(4).chemicals, (std::array<int, 4>{}));
}

// The rotation adds 148 and takes off 255 once the sum passes 255: 107 + 148 = 255 stays, 108 +
// 148 = 256 becomes 1, and 254 + 148 = 402 becomes 147. Chemical 0 is thus reached only by the
// value 255, which is handled apart.
TEST_F(Senses, DriveValuesRotateOntoChemicals) {
    const std::pair<int, int> cases[] = {{0, 148}, {19, 167}, {107, 255}, {108, 1}, {120, 13}, {254, 147}, {255, 0}};
    for (auto [value, chemical] : cases)
        EXPECT_EQ(Stimulus::ChemicalOfDriveValue(value), chemical) << value;
}

// Every field set here differs from the others of its kind, so two fields swapped between Write
// and Read would show. The target is left unset on purpose, to see a null handle come back null.
TEST_F(Senses, AStimulusRecordSurvivesTheArchive) {
    Creature& creature = Standing(500.0f);
    Stimulus written;
    written.number = 12;
    written.mode = -2;
    written.scriptNumber = 77;
    written.source = creature.selfHandle;
    written.nounStrength = 0.25f;
    written.verbStrength = -0.5f;
    written.nounId = 3;
    written.verbId = 9;
    written.text = "hello there";
    written.flags = 0xA4;
    written.chemicals = {1, 200, 0, 255};
    written.amounts = {0.5f, -1.0f, 0.0f, 0.125f};
    written.strengthMultiplier = 2.0f;
    written.noLearning = true;
    const std::string bytes = archive_bytes::Saved([&](OmbrelianArchive& archive) { written.Write(archive); });
    // The source creature is written along with the record, so the original has to go before its
    // copy is read.
    creature.Kill();
    Stimulus read;
    AgentHandle keep;
    ASSERT_TRUE(archive_bytes::ReadBack(bytes, [&](OmbrelianArchive& archive) {
        const bool ok = read.Read(archive);
        // The handle is carried out of the lambda because reading brings a new creature to life,
        // which the test must kill itself at the end.
        keep = read.source;
        return ok;
    }));
    EXPECT_EQ(read.number, 12);
    EXPECT_EQ(read.mode, -2);
    EXPECT_EQ(read.scriptNumber, 77);
    EXPECT_TRUE(read.target.IsNull());
    EXPECT_EQ(read.nounStrength, 0.25f);
    EXPECT_EQ(read.verbStrength, -0.5f);
    EXPECT_EQ(read.nounId, 3);
    EXPECT_EQ(read.verbId, 9);
    EXPECT_EQ(read.text, "hello there");
    EXPECT_EQ(read.flags, 0xA4);
    EXPECT_EQ(read.chemicals, written.chemicals);
    EXPECT_EQ(read.amounts, written.amounts);
    EXPECT_EQ(read.strengthMultiplier, 2.0f);
    EXPECT_TRUE(read.noLearning);
    theAgentManager().KillAgent(keep);
}

// --- Reception -----------------------------------------------------------------------

TEST_F(Senses, AnAsleepCreatureTakesOnlyStimuliThatReachSleepers) {
    // The same stimulus is sent three times: to a sleeper without the flag, to a sleeper with it,
    // and to a dead creature with it. The flag gets past sleep but not past death.
    Creature& creature = Standing(500.0f);
    SensoryFaculty& senses = creature.GetSensoryFaculty();
    creature.GetLifeFaculty().SetAsleep(true);
    Stimulus stimulus = Direct(30, 0.4f, 0.6f, 5);
    stimulus.text = "wake";
    senses.ProcessStimulus(stimulus);
    EXPECT_EQ(Chemical(creature, 30), 0.0f);
    // Pending answers NAN for a lobe or neuron it cannot find, and NAN equals nothing, so a zero
    // here also proves that the neuron is there.
    EXPECT_EQ(Pending(creature, "noun", 5), 0.0f);

    stimulus.flags = Stimulus::kReachesSleepers;
    senses.ProcessStimulus(stimulus);
    EXPECT_FLOAT_EQ(Chemical(creature, 30), 0.4f);
    // The noun of 0.6 reaches this sleeper at half strength, 0.3, while the chemical above arrives
    // in full.
    EXPECT_FLOAT_EQ(Pending(creature, "noun", 5), 0.3f);

    // Dead, nothing at all.
    creature.GetLifeFaculty().Die(true);
    // Had the dead creature taken it, the chemical would stand at 0.8 instead of 0.4.
    senses.ProcessStimulus(stimulus);
    EXPECT_FLOAT_EQ(Chemical(creature, 30), 0.4f);
}

TEST_F(Senses, StrongNounsAndVerbsForceTheChoiceAndWeakOnesFeedTheBrain) {
    Creature& creature = Standing(500.0f);
    SensoryFaculty& senses = creature.GetSensoryFaculty();
    MotorFaculty& motor = creature.GetMotorFaculty();
    Stimulus urge;
    urge.nounId = 6;
    urge.nounStrength = 1.5f;
    urge.verbId = 3;
    urge.verbStrength = 0.5f;
    senses.ProcessStimulus(urge);
    EXPECT_EQ(motor.GetForcedAttention(), 6);
    // A forced noun must not also feed its lobe, or the same stimulus would count twice.
    EXPECT_EQ(Pending(creature, "noun", 6), 0.0f);
    // Verb neurons are numbered by decision, not by script, so script 3 has to be turned into its
    // decision before the lobe is read.
    const int decision = GetDecisionForActionScript(3);
    ASSERT_GE(decision, 0);
    EXPECT_FLOAT_EQ(Pending(creature, "verb", decision), 0.5f);
    EXPECT_EQ(motor.GetForcedDecision(), -1);

    // The noun strength stays at 1.5 while the noun becomes -1, so this stimulus takes away the
    // attention forced before instead of leaving 6 in place.
    urge.nounId = -1;
    urge.verbStrength = 2.0f;
    senses.ProcessStimulus(urge);
    EXPECT_EQ(motor.GetForcedAttention(), -1);
    // The forced decision reads back as the stimulus's verbId, a script number, unlike the neuron
    // index used above.
    EXPECT_EQ(motor.GetForcedDecision(), 3);
}

// Amounts are multiplied by the strength first and the chemical is then held between 0 and 1. With
// (224 - 124) / 124 = 0.806, a strength of 2 asks for 1.61 and stops at 1, and -2 takes 1.61 away
// and stops at 0.
TEST_F(Senses, ChemicalChangesScaleByStrengthAndStopAtTheirLimits) {
    stimuli = {{.number = 40, .chemicals = {0, 255, 255, 255}, .amounts = {224, 124, 124, 124}}};
    WriteGenome(sg::PerceivingGenome(stimuli));
    Creature& creature = Standing(500.0f);
    SensoryFaculty& senses = creature.GetSensoryFaculty();
    // Gene chemical byte 0 is chemical 148 (drive 0), amount 224 is +0.806.
    senses.Stimulate(AgentHandle(), 40, -1, 2.0f, false);
    EXPECT_FLOAT_EQ(Chemical(creature, kDrive0Chemical), 1.0f);
    senses.Stimulate(AgentHandle(), 40, -1, -2.0f, true);
    EXPECT_FLOAT_EQ(Chemical(creature, kDrive0Chemical), 0.0f);
    // The record keeps what the last stimulation gave it.
    EXPECT_EQ(senses.GetStimulus(40).strengthMultiplier, -2.0f);
    EXPECT_TRUE(senses.GetStimulus(40).noLearning);
    EXPECT_EQ(senses.GetStimulus(40).target.GetAgentPointer(), &creature);
    // Numbers outside the table, and chemicals outside theirs, do nothing.
    senses.Stimulate(AgentHandle(), 99, -1, 1.0f, false);
    senses.Stimulate(AgentHandle(), -1, -1, 1.0f, false);
    senses.AdjustChemical(256, 1.0f);
    senses.AdjustChemical(-3, 1.0f);
    // Chemical 0 means none, so it stays at 0 even though the call names it with a full amount.
    senses.AdjustChemical(0, 1.0f);
    EXPECT_EQ(Chemical(creature, 0), 0.0f);
}

// AdjustDriveChemical does two jobs: it moves the chemical, and it feeds a learning lobe at the
// neuron of the drive, which is the chemical less 148. The feeding also needs a source and a
// chemical that belongs to a drive.
TEST_F(Senses, DriveChangesTeachThroughRespWhenAwakeAndProxWhenAsleep) {
    Creature& creature = Standing(500.0f);
    AgentHandle other = Box(600.0f, 11);
    SensoryFaculty& senses = creature.GetSensoryFaculty();
    senses.AdjustDriveChemical(kDrive0Chemical, 0.25f, -1, other);
    EXPECT_FLOAT_EQ(Pending(creature, "resp", 0), 0.25f);
    // Without a source the chemical moves and nothing is learnt.
    senses.AdjustDriveChemical(kDrive0Chemical, 0.25f, -1, AgentHandle());
    // Both changes reached the chemical, 0.25 + 0.25 = 0.5, though only the first was learnt from.
    EXPECT_FLOAT_EQ(Chemical(creature, kDrive0Chemical), 0.5f);
    EXPECT_FLOAT_EQ(Pending(creature, "resp", 0), 0.25f);
    // A chemical that is no drive's teaches nothing.
    senses.AdjustDriveChemical(30, 0.25f, -1, other);
    EXPECT_FLOAT_EQ(Pending(creature, "resp", 0), 0.25f);

    creature.GetLifeFaculty().SetAsleep(true);
    // Chemical 149 is drive 1, so neuron 1 is the one to look at. It was untouched so far, which
    // lets the zero in "resp" show that a sleeper's change goes to "prox" alone.
    senses.AdjustDriveChemical(kDrive0Chemical + 1, -0.5f, -1, other);
    EXPECT_FLOAT_EQ(Pending(creature, "prox", 1), -0.5f);
    EXPECT_EQ(Pending(creature, "resp", 1), 0.0f);
}

// With the setting on, a drive change teaches only if it comes from IT while IT runs the script
// that answers the creature's action, or from the pointer or the creature itself, whatever their
// script. The chemical's own change is not what is tested here.
TEST_F(Senses, SynchronousLearningCreditsOnlyITRunningTheExpectedScriptAndThePointer) {
    Creature& creature = Standing(500.0f);
    SensoryFaculty& senses = creature.GetSensoryFaculty();
    MakePointer();
    SetVariable("engine_synchronous_learning", 1);
    AgentHandle it = Box(600.0f, 11);
    AgentHandle stranger = Box(700.0f, 11);
    // Find a decision whose agent is expected to answer with a script.
    int action = -1, expected = -1;
    // The search takes the first decision with an expected script instead of a fixed number, so
    // the test holds if the action mappings change.
    for (int decision = 0; decision < kDecisionCount && expected < 0; ++decision) {
        action = GetActionScriptForDecision(decision);
        expected = GetExpectedAgentScript(action);
    }
    ASSERT_GE(expected, 0);
    // The expected script is worked out from the creature's current decision, and IT is its
    // attention. Both must be set before the cases, or none of IT's rows could teach.
    creature.GetMotorFaculty().SetDecision(action);
    creature.attention = it;
    struct Case {
        AgentHandle source;
        int script;
        bool teaches;
    };
    // Three rows teach and three do not. The right agent with a wrong script fails, and so does
    // the right script from an agent that is not IT.
    const Case cases[] = {
        {it, expected, true},        {it, expected + 1, false}, {it, -1, false},
        {stranger, expected, false}, {thePointer(), -1, true},  {creature.selfHandle, -1, true},
    };
    // Inputs pile up in the neuron, so the sum so far is compared after each row; it ends at 3 x
    // 0.125 = 0.375.
    float taught = 0.0f;
    for (const Case& c : cases) {
        senses.AdjustDriveChemical(kDrive0Chemical, 0.125f, c.script, c.source);
        if (c.teaches)
            taught += 0.125f;
        EXPECT_FLOAT_EQ(Pending(creature, "resp", 0), taught) << c.script;
    }
    // A setting that is no integer counts as 0 and becomes 0.
    TheWorld().GetGameVariable("engine_synchronous_learning").SetFloat(1.0f);
    // The stranger was refused a moment ago. That it teaches now, bringing the sum to 0.5, shows
    // that the float 1.0 is read as off and not as 1.
    senses.AdjustDriveChemical(kDrive0Chemical, 0.125f, -1, stranger);
    EXPECT_FLOAT_EQ(Pending(creature, "resp", 0), taught + 0.125f);
    EXPECT_EQ(TheWorld().GetGameVariable("engine_synchronous_learning").GetType(), SKIVVar::typeInteger);
}

// --- The update ---------------------------------------------------------------------

TEST_F(Senses, AnAsleepUpdateAddsNothingButForgetsTheDead) {
    // Sleep stops the sensing but not the upkeep of the memory, which has to drop handles of dead
    // agents in every state.
    Creature& creature = Standing(500.0f);
    Creature& friendly = Standing(560.0f, 2);
    SensoryFaculty& senses = creature.GetSensoryFaculty();
    ASSERT_EQ(senses.AddToFriendOrFoe(friendly.selfHandle), 0);
    creature.GetLifeFaculty().SetAsleep(true);
    AgentHandle gone = friendly.selfHandle;
    theAgentManager().KillAgent(gone);
    RunSenses(creature);
    EXPECT_TRUE(senses.GetRememberedAgent(0).IsNull());
    // Only the handle is cleared. The moniker stays, so that the creature can be known again if it
    // returns.
    EXPECT_FALSE(senses.GetRememberedMoniker(0).empty());
    for (const char* lobe : {"driv", "situ", "visn", "smel"})
        for (int neuron = 0; neuron < 9; ++neuron)
            EXPECT_EQ(Pending(creature, lobe, neuron), 0.0f) << lobe;
}

TEST_F(Senses, VisionLooksAtTheNearestOfACategoryAndKeepsAnAttendedOne) {
    Creature& creature = Standing(500.0f);
    // Distances are measured from the creature's centre. Box also takes a centre, so the offsets
    // below are the very distances that are compared.
    const float centre = creature.position.x + creature.width / 2.0f;
    AgentHandle far = Box(centre + 300.0f, 11);
    AgentHandle tieFirst = Box(centre + 100.0f, 11);
    AgentHandle tieSecond = Box(centre - 100.0f, 11);
    SensoryFaculty& senses = creature.GetSensoryFaculty();
    RunSenses(creature);
    // Two boxes lie 100 away on either side; of such equals the one made first is taken, so a
    // later agent must be strictly nearer to replace it.
    EXPECT_EQ(senses.GetCategoryAgent(11), tieFirst);
    const Agent& seen = tieFirst.GetAgent();
    const float dx = seen.position.x + seen.width / 2.0f - centre;
    // The input is signed and scaled by 512: a box 100 to the right gives about 0.195, and one to
    // the left would give a negative value.
    EXPECT_NEAR(Pending(creature, "visn", 11), dx / 512.0f, 1e-5f);
    EXPECT_TRUE(senses.GetCategoryAgent(12).IsNull());
    // Category numbers outside 0 to 39 answer with a null handle, the same as a category with
    // nothing in sight.
    EXPECT_TRUE(senses.GetCategoryAgent(40).IsNull());
    EXPECT_TRUE(senses.GetCategoryAgent(-1).IsNull());

    // An agent attended to (its noun above 0.2) stays though another is
    // nearer.
    AgentHandle nearer = Box(centre + 10.0f, 11);
    // State 0 of the noun neuron tells how strongly the category is attended to. At 0.3 it holds
    // the old choice although a box now lies 10 away; at 0.1, below the limit of 0.2, the nearer
    // one wins.
    creature.GetBrain().SetNeuronState("noun", 11, 0, 0.3f);
    RunSenses(creature);
    EXPECT_EQ(senses.GetCategoryAgent(11), tieFirst);
    creature.GetBrain().SetNeuronState("noun", 11, 0, 0.1f);
    RunSenses(creature);
    EXPECT_EQ(senses.GetCategoryAgent(11), nearer);
    // Far beyond the clamp.
    AgentHandle distant = Box(centre + 480.0f, 13);
    RunSenses(creature);
    ASSERT_EQ(senses.GetCategoryAgent(13), distant);
    // Category 13 gets input here for the first time, so nothing earlier is added in: 480 / 512 =
    // 0.9375.
    EXPECT_NEAR(Pending(creature, "visn", 13), 480.0f / 512.0f, 1e-3f);
}

// A look around lists agents in classifier order, but a genus past 255
// counts by its low bits: the genus 267 box comes after the genus 13 one and
// still belongs with genus 11.
TEST_F(Senses, CategoriesMatchTheLowBitsWhereverTheAgentComesInTheLookAround) {
    // The low eight bits decide: 267 - 256 = 11 and 269 - 256 = 13. In both pairs the high genus
    // is the nearer, so a search that stops once the sorted genus has passed would wrongly settle
    // for the box at 200 or at 150.
    Creature& creature = Standing(500.0f);
    const float centre = creature.position.x + creature.width / 2.0f;
    AgentHandle far = Box(centre + 200.0f, 11);
    AgentHandle thirteen = Box(centre + 150.0f, 13);
    AgentHandle high = Box(centre - 50.0f, 267);
    AgentHandle highOther = Box(centre + 20.0f, 269, 4);
    ASSERT_EQ(SensoryFaculty::GetCategoryOfAgent(high), 11);
    SensoryFaculty& senses = creature.GetSensoryFaculty();
    RunSenses(creature);
    EXPECT_EQ(senses.GetCategoryAgent(11), high);
    EXPECT_EQ(senses.GetCategoryAgent(13), highOther);
    EXPECT_TRUE(senses.GetCategoryAgent(12).IsNull());
}

TEST_F(Senses, NearbyRandomChoiceKeepsFiveCandidatesAtMost) {
    // The algorithms live in a catalogue tag, so the choice for category 5 is set before the
    // creature is made and first looks around.
    UseAlgorithms({{5, SensoryFaculty::kNearbyRandom}});
    Creature& creature = Standing(500.0f);
    const float centre = creature.position.x + creature.width / 2.0f;
    SensoryFaculty& senses = creature.GetSensoryFaculty();
    // Alone, the first candidate is the fallback.
    AgentHandle fallback = Box(centre + 200.0f, 5, 1);
    RunSenses(creature);
    EXPECT_EQ(senses.GetCategoryAgent(5), fallback);
    // Five within reach and a sixth farther than all of them: the sixth is
    // never kept, so never chosen; the fallback is never chosen either.
    std::vector<AgentHandle> near;
    // These stand at 0, 0.5, 1, 1.5 and 2 from the centre, which fills all five places; the sixth
    // at 2.5 is farther than each of them and can push none out.
    for (int i = 0; i < 5; ++i)
        near.push_back(Box(centre + 0.5f * static_cast<float>(i), 5, 2));
    AgentHandle sixth = Box(centre + 2.5f, 5, 3);
    std::map<Agent*, int> chosen;
    for (int run = 0; run < 200; ++run) {
        // The noun is held at 0 so that the agent of the last run is not kept as an attended one,
        // which would stop the drawing after the first choice.
        creature.GetBrain().SetNeuronState("noun", 5, 0, 0.0f);
        senses.GetCategoryAgent(5);
        RunSenses(creature);
        ++chosen[senses.GetCategoryAgent(5).GetAgentPointer()];
    }
    EXPECT_EQ(chosen.count(sixth.GetAgentPointer()), 0u);
    EXPECT_EQ(chosen.count(fallback.GetAgentPointer()), 0u);
    // The bound is loose on purpose: it asks for proof of a random choice, not for an even spread
    // over the five. SetUp fixes the seed, so the runs repeat.
    EXPECT_GE(chosen.size(), 3u);
}

TEST_F(Senses, TheSituationAndDrivesReachTheirLobes) {
    Creature& creature = Standing(500.0f);
    Creature& mate = Standing(600.0f, 2);
    // A drive is set through its locus, not its chemical, and must reach the drive neuron of the
    // same number unchanged.
    creature.GetLoci().drives[4] = 0.75f;
    TheWorld().SetSelectedCreature(creature.selfHandle);
    RunSenses(creature);
    EXPECT_FLOAT_EQ(Pending(creature, "driv", 4), 0.75f);
    EXPECT_FLOAT_EQ(Pending(creature, "situ", 8), 1.0f);
    const float range = creature.range;
    const float d = std::fabs(creature.position.x - mate.position.x);
    // Nearness falls in a straight line from 1 at no distance to 0 at the edge of the range: with
    // d a quarter of the range the input is 0.75.
    EXPECT_NEAR(Pending(creature, "situ", 5), (range - d) / range, 1e-5f);
}

// Only a creature of the other sex that the creature sees counts as a mate:
// nearer ones of its own sex, hidden ones or ones out of range do not.
TEST_F(Senses, TheNearMateIsTheNearestOfTheOtherSexThatIsSeen) {
    Creature& creature = Standing(500.0f);
    const float range = creature.range;
    Creature& sameSex = Standing(510.0f, 1);
    Creature& hidden = Standing(520.0f, 2);
    hidden.attributes |= attributeInvisible;
    Creature& seen = Standing(580.0f, 2);
    Creature& farther = Standing(640.0f, 2);
    struct Case {
        const char* what;
        std::function<void()> change;
        Creature* nearest;  // null: no mate
    };
    // The rows share the same creatures and each change builds on the ones before, so their order
    // matters. The mate goes from 80 away to 140, then to the unhidden one at 20, and at last to
    // none.
    const Case cases[] = {
        {"the nearest seen", [] {}, &seen},
        {"the nearest gone out of range", [&] { seen.MoveFootTo(500.0f + range + 50.0f, kFloor); }, &farther},
        {"the hidden one shown", [&] { hidden.attributes &= ~attributeInvisible; }, &hidden},
        {"only its own sex left",
         [&] {
             // Hiding one and moving the other past the range on the left leaves the third still
             // out of range from the second row, so just the creature of the same sex remains
             // near.
             hidden.attributes |= attributeInvisible;
             farther.MoveFootTo(500.0f - range - 80.0f, kFloor);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        c.change();
        // Inputs add up until the brain takes them.
        const float before = Pending(creature, "situ", 5);
        RunSenses(creature);
        // Without a mate the neuron gets 0, not a negative nearness, so the sum stays where it
        // was.
        const float expected =
            c.nearest ? (range - std::fabs(creature.position.x - c.nearest->position.x)) / range : 0.0f;
        EXPECT_NEAR(Pending(creature, "situ", 5) - before, expected, 1e-4f) << c.what;
    }
    // Proves that the creature of the same sex stood close by all along; had it drifted off, the
    // rows would say nothing about sex.
    EXPECT_LT(std::fabs(sameSex.position.x - creature.position.x), 20.0f);
}

// --- Friend-or-foe memory ---------------------------------------------------------

TEST_F(Senses, KinshipComesFromParentsAndEmptyParentsAreNobodys) {
    // "genus2" differs from the default genome only in its genus argument, which makes its
    // creature a stranger to the others without any change in parents.
    WriteGenome(sg::PerceivingGenome({}, 1), "genus2");
    Creature& me = Standing(500.0f, 1);
    Creature& halfSibling = Standing(520.0f, 2);
    Creature& engineered = Standing(540.0f, 2);
    Creature& stranger = Standing(560.0f, 2, "genus2");
    Creature& mother = Standing(600.0f, 2);
    // Engineered genomes lose their parents when loaded: these two are given
    // theirs as bred genomes carry them.
    me.GetSensoryFaculty().ReadFromGenome(*LoadGenome(sg::PerceivingGenome({}, 0, mother.GetMoniker(), "dad")));
    halfSibling.GetSensoryFaculty().ReadFromGenome(*LoadGenome(sg::PerceivingGenome({}, 0, "aunt", "dad")));
    SensoryFaculty& senses = me.GetSensoryFaculty();
    Brain& brain = me.GetBrain();
    struct Case {
        Creature* other;
        float kinship;
        float strangerMark;
    };
    // Plain members of the same genus get 0.175, a shared father raises it to 0.225, and a
    // creature's own mother counts 0.8. Another genus gives 0 and the mark -1 in state 4.
    const Case cases[] = {
        {&halfSibling, 0.225f, 0.0f}, {&engineered, 0.175f, 0.0f}, {&stranger, 0.0f, -1.0f}, {&mother, 0.8f, 0.0f}};
    for (const Case& c : cases) {
        const int entry = senses.AddToFriendOrFoe(c.other->selfHandle);
        ASSERT_GE(entry, 0);
        EXPECT_FLOAT_EQ(brain.GetNeuronState("forf", entry, 0), c.kinship);
        EXPECT_FLOAT_EQ(brain.GetNeuronState("forf", entry, 4), c.strangerMark);
        EXPECT_FLOAT_EQ(brain.GetNeuronState("forf", entry, 7), 1.0f);
        EXPECT_EQ(senses.GetRememberedMoniker(entry), c.other->GetMoniker());
        // One new creature per update.
        EXPECT_EQ(senses.AddToFriendOrFoe(me.selfHandle), -1);
        // The update makes room for the next new creature; without it the following row's entry
        // would be -1.
        RunSenses(me);
    }
    // Unrelated rudedevav of genus 2 are strangers even to their own kind.
    Creature& kindred = Standing(620.0f, 1, "genus2");
    RunSenses(stranger);
    const int strangerEntry = stranger.GetSensoryFaculty().AddToFriendOrFoe(kindred.selfHandle);
    ASSERT_GE(strangerEntry, 0);
    EXPECT_FLOAT_EQ(stranger.GetBrain().GetNeuronState("forf", strangerEntry, 4), -1.0f);
    EXPECT_FLOAT_EQ(stranger.GetBrain().GetNeuronState("forf", strangerEntry, 0), 0.0f);
    // Two engineered rudedevav share no parent.
    SensoryFaculty& theirs = engineered.GetSensoryFaculty();
    Creature& twin = Standing(580.0f, 1);
    const int entry = theirs.AddToFriendOrFoe(twin.selfHandle);
    ASSERT_GE(entry, 0);
    // The result is the plain 0.175, as with any unrelated pair. If two empty parent names were
    // held to match, the twins would pass for kin and score higher.
    EXPECT_FLOAT_EQ(engineered.GetBrain().GetNeuronState("forf", entry, 0), 0.175f);
}

TEST_F(Senses, MeetingAgentsRemembersCreaturesAndThePointerAndMarksGoodAndBadActions) {
    MakePointer();
    Creature& creature = Standing(500.0f);
    Creature& other = Standing(560.0f, 2);
    SensoryFaculty& senses = creature.GetSensoryFaculty();
    Brain& brain = creature.GetBrain();
    // An ordinary agent must not use up a place, so the first creature met still gets entry 0.
    senses.RememberAgent(Box(520.0f, 11));
    EXPECT_TRUE(senses.GetRememberedAgent(0).IsNull());
    senses.RememberAgent(other.selfHandle);
    EXPECT_EQ(senses.GetRememberedAgent(0).GetAgentPointer(), &other);
    EXPECT_FLOAT_EQ(brain.GetNeuronState("forf", 0, 5), 1.0f);
    const int category = SensoryFaculty::GetCategoryOfAgent(other.selfHandle);
    // A "comb" neuron stands for a pair of category and decision, laid out in rows of 40
    // categories: category 11 with decision 2 is neuron 11 + 2 x 40 = 91. Scripts without a
    // decision have no neuron and are passed over.
    for (int script : {1, 2, 4, 13}) {
        const int decision = GetDecisionForActionScript(script);
        if (decision >= 0)
            EXPECT_FLOAT_EQ(brain.GetNeuronState("comb", category + decision * 40, 7), 1.0f) << script;
    }
    // Only one newcomer is taken per update, and the other creature was this one's, so the pointer
    // has to wait for the next.
    RunSenses(creature);
    senses.RememberAgent(thePointer());
    const int pointer = senses.GetRememberedAgent(1).IsPointerAgent() ? 1 : -1;
    ASSERT_EQ(pointer, 1);
    // The pointer is filed under the world's identifier in place of a creature's moniker, and it
    // bears the stranger mark.
    EXPECT_EQ(senses.GetRememberedMoniker(1), TheWorld().GetUniqueIdentifier());
    EXPECT_FLOAT_EQ(brain.GetNeuronState("forf", 1, 4), -1.0f);

    senses.LearnAboutCreature(other.selfHandle);
    float like = 0.0f, second = 0.0f;
    // The return value is the entry, or -1 for someone unknown, which lets a caller tell a neutral
    // opinion from no opinion.
    EXPECT_EQ(senses.GetFriendOrFoe(other.selfHandle, like, second), 0);
    EXPECT_FLOAT_EQ(brain.GetNeuronState("forf", 0, 3), 1.0f);
    // Unlike death, which leaves the moniker behind, this empties the whole entry. It is static
    // and reaches this creature's memory although it is given only the one to forget.
    SensoryFaculty::ForgetCreatureEverywhere(other.selfHandle);
    EXPECT_EQ(senses.GetFriendOrFoe(other.selfHandle, like, second), -1);
    EXPECT_EQ(senses.GetRememberedMoniker(0), "");
}

TEST_F(Senses, AOneNeuronFriendOrFoeLobeRemembersNobody) {
    // The added gene comes last, so its lobe replaces the genome's usual "forf" lobe. The memory
    // has one entry fewer than the lobe has neurons, here 1 - 1 = 0, and adding must then refuse
    // instead of writing to entry 0.
    GeneWriter genes = sg::PerceivingGenome();
    // A second "forf" lobe of one neuron: the later lobe of a token wins.
    braingenes::LobeGene lone;
    lone.token = "forf";
    lone.updateTime = 0;
    lone.tissue = 20;
    genes.Gene({.type = sg::kBrainType, .subtype = sg::kLobeSubtype}, braingenes::LobeBody(lone));
    WriteGenome(genes, "lone");
    Creature& creature = Standing(500.0f, 1, "lone");
    Creature& other = Standing(560.0f, 2);
    EXPECT_EQ(creature.GetSensoryFaculty().GetRememberedCount(), 0);
    EXPECT_EQ(creature.GetSensoryFaculty().AddToFriendOrFoe(other.selfHandle), -1);
}

// --- Archive ---------------------------------------------------------------------------

TEST_F(Senses, TheFacultySurvivesTheArchiveAndRelinksWhomItRemembered) {
    stimuli = {{.number = 8, .significance = 100, .chemicals = {5, 255, 255, 255}, .amounts = {200, 124, 124, 124}}};
    WriteGenome(sg::PerceivingGenome(stimuli));
    Creature& creature = Standing(500.0f);
    Creature& other = Standing(560.0f, 2);
    SensoryFaculty& senses = creature.GetSensoryFaculty();
    ASSERT_EQ(senses.AddToFriendOrFoe(other.selfHandle), 0);
    const std::string otherMoniker = other.GetMoniker();
    const std::string bytes = archive_bytes::SavedObject(creature);
    // Copied by value, because the creature that owns the table entry is killed before the
    // comparison.
    const Stimulus kept = senses.GetStimulus(8);
    // Both go before reading: the archive holds the other creature too, and
    // a copy read beside its living original would share its gallery.
    creature.Kill();
    other.Kill();

    Creature* read = nullptr;
    archive_bytes::ReadBack(bytes, [&](OmbrelianArchive& archive) {
        PersistantObject* object = nullptr;
        archive.ReadObject(object);
        // The archive returns a base pointer; the cast gives null for anything that is not a
        // creature, and the assertion below stops the test there.
        read = dynamic_cast<Creature*>(object);
        return true;
    });
    ASSERT_NE(read, nullptr);
    AgentHandle copy(read);
    SensoryFaculty& back = read->GetSensoryFaculty();
    EXPECT_EQ(back.GetStimulus(8).chemicals, kept.chemicals);
    EXPECT_EQ(back.GetStimulus(8).nounStrength, kept.nounStrength);
    // The list's length comes from the lobe, not from how many were met: one creature is
    // remembered, yet every entry comes back.
    ASSERT_EQ(back.GetRememberedCount(), sg::kFriendOrFoeNeurons - 1);
    EXPECT_EQ(back.GetRememberedMoniker(0), otherMoniker);
    // The other creature was written with it and comes back with it.
    AgentHandle remembered = back.GetRememberedAgent(0);
    ASSERT_TRUE(remembered.IsCreature());
    EXPECT_EQ(remembered.GetCreature().GetMoniker(), otherMoniker);
    // Both were made by the read, not by the fixture, so both are killed here.
    read->Kill();
    remembered.GetAgent().Kill();
}

TEST_F(Senses, RelinkingFindsRememberedCreaturesByMonikerAndOffersItselfToOthers) {
    // Read back in either order, a creature that remembers another by its
    // moniker alone finds it again.
    for (const bool rememberedFirst : {true, false}) {
        SCOPED_TRACE(rememberedFirst);
        Creature& creature = Standing(500.0f);
        Creature& other = Standing(560.0f, 2);
        SensoryFaculty& senses = creature.GetSensoryFaculty();
        ASSERT_EQ(senses.AddToFriendOrFoe(other.selfHandle), 0);
        const std::string otherMoniker = other.GetMoniker();
        const std::string otherBytes = archive_bytes::SavedObject(other);
        other.Kill();
        // The memory keeps the moniker of a creature that is gone.
        RunSenses(creature);
        ASSERT_TRUE(senses.GetRememberedAgent(0).IsNull());
        const std::string bytes = archive_bytes::SavedObject(creature);
        creature.Kill();

        // Reads one creature and registers it, so that creatures read before or after it can find
        // it in the world.
        auto load = [](const std::string& saved) {
            Creature* read = nullptr;
            archive_bytes::ReadBack(saved, [&](OmbrelianArchive& archive) {
                PersistantObject* object = nullptr;
                archive.ReadObject(object);
                read = dynamic_cast<Creature*>(object);
                return true;
            });
            AgentHandle handle(read);
            if (read)
                theAgentManager().RegisterCreature(handle);
            return handle;
        };
        // In one pass the rememberer comes second and must look for the other; in the other pass
        // it comes first and must be found by the newcomer.
        AgentHandle first = load(rememberedFirst ? otherBytes : bytes);
        AgentHandle second = load(rememberedFirst ? bytes : otherBytes);
        ASSERT_TRUE(first.IsCreature() && second.IsCreature());
        Creature& rememberer = (rememberedFirst ? second : first).GetCreature();
        Creature& remembered = (rememberedFirst ? first : second).GetCreature();
        EXPECT_EQ(remembered.GetMoniker(), otherMoniker);
        EXPECT_EQ(rememberer.GetSensoryFaculty().GetRememberedAgent(0).GetAgentPointer(), &remembered);
        // The link also renews the entry's time, which is counted in the rememberer's own age and
        // not in world time.
        EXPECT_EQ(rememberer.GetSensoryFaculty().GetRememberedTime(0), rememberer.GetLifeFaculty().GetAgeInTicks());
        // Clears the world so that the second pass cannot link to a creature left over from the
        // first.
        theAgentManager().KillAllAgents();
    }
}

// The three lists describe the same entries side by side, so Read must refuse any mismatch. One
// row has the monikers short and another has the times long, which shows that both are checked;
// three empty lists agree and are accepted.
TEST_F(Senses, ReadingRefusesRememberedListsOfUnequalLengths) {
    const struct {
        int handles, monikers, times;
        bool accepted;
    } cases[] = {{2, 2, 2, true}, {2, 1, 2, false}, {2, 2, 3, false}, {0, 0, 0, true}};
    for (const auto& c : cases) {
        SensoryFaculty faculty;
        const bool ok = archive_bytes::ReadBack(FacultyBytes(c.handles, c.monikers, c.times),
                                                [&](OmbrelianArchive& archive) { return faculty.Read(archive); });
        EXPECT_EQ(ok, c.accepted) << c.handles << " " << c.monikers << " " << c.times;
        if (ok)
            EXPECT_EQ(faculty.GetRememberedCount(), c.handles);
    }
}

TEST_F(Senses, KeptFuzzInputs) {
    ExpectKeptFuzzInputs("sensory_archive", {{"seed-two-remembered", ""}, {"unequal-remembered", "OBQ0016"}},
                         sensory_archive_fuzz::ReadInput);
}

// --- More of the update -------------------------------------------------------------

TEST_F(Senses, ITDetailsTellDistanceSizeAndKinship) {
    Creature& creature = Standing(500.0f);
    AgentHandle box = Box(530.0f, 11);
    creature.attention = box;
    RunSenses(creature);
    // Nearness to IT goes by the left edges and falls twice as fast as the distance: at 25 apart
    // it is (255 - 50) / 255 = 0.804.
    const float dx = std::fabs(creature.position.x - box.GetAgent().position.x);
    EXPECT_NEAR(Pending(creature, "detl", 2), (255.0f - 2.0f * dx) / 255.0f, 1e-5f);
    // Size counts width and height together, 10 + 10 = 20, which gives 0.04.
    EXPECT_NEAR(Pending(creature, "detl", 8), 20.0f * 0.002f, 1e-6f);
    EXPECT_FLOAT_EQ(Pending(creature, "detl", 10), 1.0f);  // never come to rest
    EXPECT_EQ(Pending(creature, "detl", 3), 0.0f);

    // A child of this creature, of the other sex.
    Creature& child = Standing(520.0f, 2);
    child.GetSensoryFaculty().ReadFromGenome(*LoadGenome(sg::PerceivingGenome({}, 0, "", creature.GetMoniker())));
    creature.attention = child.selfHandle;
    Creature& watcher = creature;
    // Neuron 3 stayed at 0 for the box, so the rise of 1 is due to IT being a creature. The
    // difference is taken because inputs add up over the two updates.
    const float before = Pending(watcher, "detl", 3);
    RunSenses(watcher);
    EXPECT_FLOAT_EQ(Pending(watcher, "detl", 3) - before, 1.0f);
    // Being this creature's child and of the other sex feeds neurons 6 and 7, while 4 and 5 stay
    // at 0, so the kinds of kinship are kept apart.
    EXPECT_FLOAT_EQ(Pending(watcher, "detl", 6), 1.0f);
    EXPECT_EQ(Pending(watcher, "detl", 5), 0.0f);
    EXPECT_EQ(Pending(watcher, "detl", 4), 0.0f);
    EXPECT_FLOAT_EQ(Pending(watcher, "detl", 7), 1.0f);
}

TEST_F(Senses, SmellsSetTheirChemicalsAndFeedTheCategoryOfTheirChannel) {
    Creature& creature = Standing(500.0f);
    Map& map = TheWorld().GetMap();
    ASSERT_TRUE(map.SetRoomProperty(room, 3, 0.625f));
    // Links channel 3 to genus 11. A channel's level goes straight into chemical 165 plus its
    // number, but the smell lobe needs this link to know which category's neuron to feed.
    ASSERT_TRUE(theAgentManager().SetCategoryForCA(3, Classifier(2, 11, 0, 0)));
    RunSenses(creature);
    EXPECT_FLOAT_EQ(Chemical(creature, 165 + 3), 0.625f);
    EXPECT_FLOAT_EQ(Pending(creature, "smel", 11), 0.625f);
    // Out of every room, nothing is smelt.
    ASSERT_TRUE(map.SetRoomProperty(room, 3, 0.25f));
    // The map ends at 4000, so the creature is in no room. The chemical keeps 0.625: it neither
    // takes the old room's new 0.25 nor falls to 0.
    creature.MoveFootTo(5000.0f, kFloor);
    RunSenses(creature);
    EXPECT_FLOAT_EQ(Chemical(creature, 165 + 3), 0.625f);
}

TEST_F(Senses, AttendingOnRequestAndTheNearestListener) {
    Creature& creature = Standing(500.0f);
    Creature& other = Standing(620.0f, 2);
    AgentHandle box = Box(540.0f, 13);
    SensoryFaculty& senses = creature.GetSensoryFaculty();
    // The call returns the category and also makes the box that category's agent at once, without
    // an update in between.
    EXPECT_EQ(senses.AttendToAgent(box), 13);
    EXPECT_EQ(senses.GetCategoryAgent(13), box);
    // A box is refused here although AttendToAgent took it, since only creatures count.
    EXPECT_EQ(senses.AttendToCreature(box), -1);
    const int category = senses.AttendToCreature(other.selfHandle);
    EXPECT_EQ(category, SensoryFaculty::GetCategoryOfAgent(other.selfHandle));
    EXPECT_EQ(senses.GetCategoryAgent(category).GetAgentPointer(), &other);
    // Attending to a creature does not remember it; to an agent does.
    EXPECT_EQ(senses.GetRememberedMoniker(0), "");
    EXPECT_EQ(senses.GetNearestCreatureOrPointer().GetAgentPointer(), &other);
    MakePointer();
    // The pointer is put 5 away against the other creature's 120, so it wins by distance.
    thePointer().GetAgent().position = Vector2D(creature.position.x + 5.0f, 900.0f);
    EXPECT_TRUE(senses.GetNearestCreatureOrPointer().IsPointerAgent());
    creature.GetLifeFaculty().SetAsleep(true);
    EXPECT_EQ(senses.AttendToAgent(box), -1);
}

TEST_F(Senses, ACarriedAgentIsItsCategorysAgent) {
    Creature& creature = Standing(500.0f);
    AgentHandle near = Box(520.0f, 11);
    // The carried box is 1000 away and the other only 20, so its choice can come only from being
    // carried.
    AgentHandle carried = Box(1500.0f, 11);
    creature.carried = carried;
    RunSenses(creature);
    EXPECT_EQ(creature.GetSensoryFaculty().GetCategoryAgent(11), carried);
    // This overwrites all the attributes. Hidden, the carried box loses its privilege and the
    // choice falls back to the nearest one seen.
    carried.GetAgent().attributes = 16;  // invisible
    RunSenses(creature);
    EXPECT_EQ(creature.GetSensoryFaculty().GetCategoryAgent(11), near);
    creature.carried = AgentHandle();
}
