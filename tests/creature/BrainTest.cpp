/*
 * Builds brains from small hand-written genomes and checks what they do: limits and bad indices,
 * loci, rule passes, instincts and dreaming, and how tracts wire and migrate. A test puts genes
 * into m_genes with the Lobe, Tract and Instinct helpers, calls Build, then drives the brain
 * through Update and reads states, winners and dendrites back. Genes have to be written before
 * Build, and m_genes keeps them until it is replaced. The random seed and the rule scratch block
 * are shared state outside the brain, so tests that depend on them set the seed or copy the block
 * first.
 */
#include <algorithm>
#include <array>
#include <initializer_list>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "BrainTestSupport.h"
#include "common/Random.h"
#include "creature/brain/Instinct.h"
#include "creature/brain/Lobe.h"
#include "creature/brain/Tract.h"

namespace {

using namespace braingenes;

// Each line is opcode, operand type, operand. The first line stores the neuron's input into its
// state 0 and the second lets the neuron register as winner, so after an update the winner is the
// neuron with the strongest input.
const Rule kStoreAndPick = {{2, 3, 0}, {42, 0, 0}};
// The exact wiring expected in the migration test below follows from this seed, so changing it
// means working out those pairs again.
constexpr std::uint32_t kSeed = 1;

TEST_F(BrainTest, LobeAndTractLimits) {
    m_genes.Genus(0);
    // 301 lobe genes are written in all. Building stops at 255, so the highest id is 254 and
    // "last", which comes after the limit, has no neurons to report.
    for (int i = 0; i < 300; ++i)
        Lobe({.token = "many"});
    Lobe({.token = "last"});
    Tract({.source = "many", .destination = "many"});
    auto brain = Build();
    EXPECT_EQ(brain->GetLobeCount(), 255);
    EXPECT_EQ(brain->GetLobe(254)->GetId(), 254);
    EXPECT_EQ(brain->GetNeuronCount("last"), 0);
    EXPECT_EQ(brain->GetTractCount(), 1);

    // m_genes still holds the 301 lobe genes. Without a fresh writer "wide" would fall beyond the
    // lobe limit and never be built.
    GeneWriter big;
    big.Genus(0);
    m_genes = big;
    Lobe({.token = "wide", .width = 255, .height = 255});
    auto wide = Build();
    // 255 x 255 = 65025, the largest grid these width and height values give, is built in full.
    EXPECT_EQ(wide->GetNeuronCount("wide"), 65025);
}

TEST_F(BrainTest, TokensThatNameNoLobeAndBadIndices) {
    m_genes.Genus(0);
    Lobe({.token = "real", .width = 2});
    Lobe({.token = "real", .width = 3});
    auto brain = Build();
    // Input for an unknown token is dropped quietly. The reads after it give 0 and the write
    // reports false, so a caller can't tell a missing lobe from a silent one by reading alone.
    brain->AddNeuronInput("xxxx", 0, 1.0f);
    EXPECT_EQ(brain->GetLobeWinner("xxxx"), 0);
    EXPECT_EQ(brain->GetNeuronState("xxxx", 0, 0), 0.0f);
    EXPECT_FALSE(brain->SetNeuronState("xxxx", 0, 0, 0.5f));
    // With two lobes of one token, the later one answers.
    EXPECT_EQ(brain->GetNeuronCount("real"), 3);
    // Both lobes have the token "real" but keep separate ids, 0 and 1, so id 2 is the first one
    // out of range.
    EXPECT_FALSE(brain->SetLobeNeuronState(2, 0, 0, 0.5f));
    EXPECT_FALSE(brain->SetLobeNeuronState(-1, 0, 0, 0.5f));
    // Neuron 2 exists only in the second lobe, which is three wide. State 7 is the last of the
    // eight, and -1.0 is accepted as a value while 1.5 below is refused.
    EXPECT_TRUE(brain->SetLobeNeuronState(1, 2, 7, -1.0f));
    EXPECT_FALSE(brain->SetLobeNeuronState(1, 2, 8, 0.0f));
    EXPECT_FALSE(brain->SetLobeNeuronState(1, 0, 0, 1.5f));
    // The genome has no tract, so there is no dendrite 0 here and no tract rule to change further
    // down.
    EXPECT_FALSE(brain->SetDendriteWeight(0, 0, 0, 0.0f));
    // A lobe's rule takes float values at index 31 but not at 32.
    EXPECT_TRUE(brain->SetLobeSVRuleFloat(0, 31, 0.5f));
    EXPECT_FALSE(brain->SetLobeSVRuleFloat(0, 32, 0.5f));
    EXPECT_FALSE(brain->SetTractSVRuleFloat(0, 0, 0.5f));
    // An index out of range gives a decision of -1, -1 and 0 instead of reading outside the stored
    // decisions.
    const DriveDecision none = brain->GetDriveDecision(-1);
    EXPECT_EQ(none.attention, -1);
    EXPECT_EQ(none.decision, -1);
    EXPECT_EQ(none.value, 0.0f);
}

TEST_F(BrainTest, LociAreNeuronStatesOfTheLastLobeWithTheTissue) {
    m_genes.Genus(0);
    Lobe({.token = "frst", .width = 4, .tissue = 6});
    Lobe({.token = "scnd", .width = 4, .tissue = 6});
    auto brain = Build();
    ::Lobe& second = *brain->GetLobe(1);
    // A locus number packs neuron and state as neuron * 4 + state, so only the first four states
    // can be reached. 9 is 2 * 4 + 1, neuron 2 state 1, and 15 is neuron 3 state 3. 16 would be
    // neuron 4, which a lobe of width 4 doesn't have, so it gives null.
    EXPECT_EQ(brain->GetLocusAddress(0, 0, 6, 9), &second.GetNeuron(2).states[1]);
    EXPECT_EQ(brain->GetLocusAddress(1, 0, 6, 15), &second.GetNeuron(3).states[3]);
    EXPECT_EQ(brain->GetLocusAddress(0, 1, 6, 9), nullptr);
    EXPECT_EQ(brain->GetLocusAddress(0, 0, 7, 9), nullptr);
    EXPECT_EQ(brain->GetLocusAddress(0, 0, 6, 16), nullptr);
    EXPECT_EQ(brain->GetLocusAddress(0, 0, 6, -1), nullptr);
    // The lookup by name answers with the first lobe of the tissue, while the address lookup above
    // answers with the last. Code that uses both can't assume they mean the same lobe when a
    // tissue is shared.
    EXPECT_EQ(brain->GetLobeNameByTissue(6), "frst");
    EXPECT_EQ(brain->GetLobeNameByTissue(5), "");
}

TEST_F(BrainTest, LobeUpdateTimeZeroKeepsItsInputs) {
    m_genes.Genus(0);
    Lobe({.token = "idle", .updateTime = 0, .width = 2, .update = kStoreAndPick});
    Lobe({.token = "busy", .width = 2, .init = {{3, 10, 0}, {2, 3, 5}}, .update = kStoreAndPick});
    auto brain = Build();
    // The init rule ran once per neuron when the lobe was built.
    EXPECT_EQ(brain->GetNeuronState("busy", 1, 5), 1.0f);
    // Neuron 1 collects 0.25 + 0.25 = 0.5. Neurons 2 and -1 don't exist in a lobe of width 2, and
    // their input is ignored.
    brain->AddNeuronInput("idle", 1, 0.25f);
    brain->AddNeuronInput("idle", 1, 0.25f);
    brain->AddNeuronInput("idle", 2, 0.25f);
    brain->AddNeuronInput("idle", -1, 0.25f);
    brain->Update();
    EXPECT_EQ(brain->GetLobeWinner("idle"), 0);
    EXPECT_EQ(brain->GetNeuronState("idle", 1, 0), 0.0f);
    std::ostringstream dump(std::ios::binary);
    ASSERT_TRUE(brain->DumpNeuron(0, 1, dump));
    // The dump starts with the neuron's pending input. 0.5 is 0x3f000000, stored low byte first,
    // so the two inputs were summed and the update did not use them up. The length 4 is needed
    // because the text starts with zero bytes, which would otherwise end the string.
    EXPECT_EQ(dump.str().substr(0, 4), std::string("\0\0\0\x3f", 4));
}

// Every rule of one or two lines from a table (storing into each array and
// the sink, adding into the states, picking the winner, and lines the pass
// has no copy of its loop for) updates a lobe exactly as the rule run line by
// line, neuron by neuron, does: the states, the winner, and what the rule
// leaves in the scratch block it shares with the next neuron.
TEST_F(BrainTest, LobePassesOfShortRulesMatchTheRuleRunLineByLine) {
    const RuleLine lines[] = {
        {2, 3, 0},  {2, 3, 1},  {2, 3, 5},  {2, 4, 1},  {2, 1, 3}, {2, 2, 0},     {2, 0, 0}, {34, 3, 0},
        {34, 3, 2}, {34, 2, 4}, {34, 4, 6}, {42, 0, 0}, {3, 3, 1}, {16, 11, 124}, {0, 0, 0},
    };
    std::vector<Rule> rules;
    // 15 lines give 15 rules of one line and 15 x 15 = 225 of two, 240 in all. The pairs are
    // ordered, so a store before a winner pick and one after it are both covered.
    for (const RuleLine& first : lines) {
        rules.push_back({first});
        for (const RuleLine& second : lines)
            rules.push_back({first, second});
    }
    constexpr int kNeurons = 7;
    // Over the bounds, ties for the winner and negative values.
    const float inputs[kNeurons] = {0.5f, 1.5f, -0.25f, 0.75f, 0.75f, -3.0f, 0.125f};
    for (const Rule& update : rules) {
        SCOPED_TRACE(::testing::Message()
                     << "rule " << update[0].opcode << "," << update[0].operandType << "," << update[0].operand
                     << (update.size() > 1 ? " then " : "") << (update.size() > 1 ? update[1].opcode : 0));
        m_genes = GeneWriter();
        m_genes.Genus(0);
        Lobe({.token = "pass", .width = kNeurons, .update = update});
        auto brain = Build();
        ::Lobe& lobe = *brain->GetLobe(0);
        SVRule rule;
        for (size_t line = 0; line < update.size(); ++line)
            rule.SetInstruction(static_cast<int>(line), update[line].opcode, update[line].operandType,
                                update[line].operand);
        // A model of the lobe's states, kept next to the real ones and carried from the first pass
        // into the second, so an error in pass 0 can't be hidden by a reset.
        std::array<std::array<float, 8>, kNeurons> states{};
        for (int neuron = 0; neuron < kNeurons; ++neuron)
            for (int state = 0; state < 8; ++state) {
                // Gives multiples of 1/8 from -0.5 to 0.5, which SetNeuronState accepts and a
                // float holds exactly, so the results can be compared with EXPECT_EQ. Neuron 1
                // state 1 gives (5 + 3) % 9 = 8, so 8 / 8 - 0.5 = 0.5.
                const float value = static_cast<float>((neuron * 5 + state * 3) % 9) / 8.0f - 0.5f;
                states[neuron][state] = value;
                ASSERT_TRUE(lobe.SetNeuronState(neuron, state, value));
            }
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            std::array<float, 8> scratch;
            // The block is shared by every rule run and still holds what the previous rule left.
            // The model has to start from the same contents as the lobe, so the copy is taken
            // before DoUpdate changes them.
            std::copy(SVRule::ScratchBlock(), SVRule::ScratchBlock() + 8, scratch.begin());
            std::array<float, 8> zero{};
            // Until a neuron registers, the rule sees all-zero spare states. Afterwards it sees
            // those of the latest neuron to register, which is what later neurons compete with.
            float* spare = zero.data();
            int winner = 0;
            for (int neuron = 0; neuron < kNeurons; ++neuron) {
                // The inputs shift by one neuron in the second pass, so the tied and out-of-range
                // values land elsewhere: neuron 0 gets 0.5 first and then 1.5.
                lobe.AddInput(neuron, inputs[(neuron + pass) % kNeurons]);
                scratch[0] = inputs[(neuron + pass) % kNeurons];
                float* own = states[neuron].data();
                // A lobe has no dendrite at hand, so the scratch block is passed for both of the
                // first two arrays. What one neuron writes there is still present for the next,
                // except element 0, which takes the new input. A true result means the rule
                // registered this neuron.
                if (rule.ExecuteLineByLine(scratch.data(), scratch.data(), own, spare, neuron, neuron, nullptr)) {
                    spare = own;
                    winner = neuron;
                }
            }
            if (spare == zero.data())
                winner = 0;
            // Runs after the model, on the inputs queued in the loop above. The model worked only
            // on its own copies, so the lobe starts from untouched states and scratch block.
            lobe.DoUpdate();
            EXPECT_EQ(lobe.GetWinner(), winner);
            EXPECT_EQ(lobe.GetSpareStates(), lobe.GetNeuron(winner).states.data());
            for (int neuron = 0; neuron < kNeurons; ++neuron)
                for (int state = 0; state < 8; ++state)
                    EXPECT_EQ(lobe.GetNeuronState(neuron, state), states[neuron][state])
                        << "neuron " << neuron << " state " << state;
            for (int element = 0; element < 8; ++element)
                EXPECT_EQ(SVRule::ScratchBlock()[element], scratch[element]) << "scratch " << element;
        }
    }
}

// Covers how instinct genes are resolved: lobe numbers become tokens, action scripts become
// decisions and reward bytes become floats.
TEST_F(BrainTest, InstinctGenesResolveLobesActionsAndRewards) {
    UseCatalogue(
        "TAG \"Action Script To Neuron Mappings\"\n\"0\"\n\"1\"\n\"3\"\n\"4\"\n\"5\"\n\"3\"\n\"6\"\n\"7\"\n"
        "\"8\"\n\"9\"\n\"10\"\n\"11\"\n\"12\"\n\"13\"\n");
    // The catalogue lists a script for each decision. Script 3 stands at positions 2 and 5, and
    // the later one answers, so going from decision 2 to script 3 and back ends at 5. Script 2 is
    // not listed and gives -1.
    EXPECT_EQ(GetDecisionForActionScript(3), 5);
    EXPECT_EQ(GetDecisionForActionScript(2), -1);
    EXPECT_EQ(GetActionScriptForDecision(2), 3);
    EXPECT_EQ(GetActionScriptForDecision(14), -1);
    EXPECT_EQ(GetActionScriptForDecision(-1), -1);
    m_genes.Genus(0);
    Lobe({.token = "attn", .tissue = 0});
    Lobe({.token = "decn", .tissue = 1});
    Lobe({.token = "smel", .tissue = 2});
    struct Case {
        InstinctGene gene;
        std::string lobes[3];
        int action;
        float reward;
    };
    // A lobe number is the tissue plus one: 3 finds tissue 2, "smel". 0, and 4 for the absent
    // tissue 3, give "****", while "attn" and "decn" come back as "noun" and "verb". The reward is
    // byte / 124 - 1, with the byte wrapped at 249: 0 gives -1, 124 gives 0, 248 gives 1, and 250
    // wraps to 1, giving 1/124 - 1.
    const Case cases[] = {
        {{.lobes = {1, 2, 3}, .neurons = {4, 5, 6}, .actionScript = 3, .drive = 9, .rewardByte = 0},
         {"noun", "verb", "smel"},
         5,
         -1.0f},
        {{.lobes = {0, 4, 3}, .actionScript = 2, .rewardByte = 124}, {"****", "****", "smel"}, -1, 0.0f},
        {{.actionScript = 13, .rewardByte = 248}, {"****", "****", "****"}, 13, 1.0f},
        {{.rewardByte = 250}, {"****", "****", "****"}, 0, 1.0f / 124.0f - 1.0f},
    };
    for (const Case& c : cases)
        Instinct(c.gene);
    auto brain = Build();
    ASSERT_EQ(brain->GetInstinctCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The leading :: is needed because plain Instinct here names the fixture helper that adds
        // a gene.
        const ::Instinct& instinct = *brain->GetInstinct(i);
        for (int input = 0; input < 3; ++input)
            EXPECT_EQ(instinct.GetInput(input).lobe, cases[i].lobes[input]);
        EXPECT_EQ(instinct.GetAction(), cases[i].action);
        EXPECT_FLOAT_EQ(instinct.GetReward(), cases[i].reward);
    }
    EXPECT_EQ(brain->GetInstinct(0)->GetInput(2).neuron, 6);
    EXPECT_EQ(brain->GetInstinct(0)->GetDrive(), 9);
}

// An init rule that runs on every update runs before the update rule, neuron
// by neuron and dendrite by dendrite, with its own values; its register
// counts for the winner as the update rule's does; random numbers are drawn
// in neuron order by whichever rule draws them. The init rule adds 0.125
// (operand 31) to neuron state 3 and dendrite weight 1; the update rules add
// 0.25 (operand 62), the input or weight 1, and state 3.
TEST_F(BrainTest, PassesRunTheInitRuleOnEveryUpdateWhenTheGeneSaysSo) {
    // Operands of type 11 are scaled by 1/248: 31 / 248 = 0.125 and 62 / 248 = 0.25. The init rule
    // adds to state 3 instead of storing, so the state counts how often the rule ran.
    const Rule init = {{3, 11, 31}, {34, 3, 3}};
    const Rule update = {{3, 11, 62}, {16, 1, 0}, {16, 3, 3}, {2, 3, 0}, {42, 0, 0}};
    // Takes the rule by value, so the shared init and update rules stay as they are for the other
    // cases.
    auto with = [](Rule rule, std::initializer_list<RuleLine> more) {
        rule.insert(rule.end(), more);
        return rule;
    };
    struct Case {
        const char* what;
        bool everyTick;
        Rule init, update;
        float state3;  // of every neuron after two updates
        int winner;
        int drawnState;  // the state that holds the second update's draws, or -1
    };
    // State 3 ends at 0.125 when init ran once at build, and at 2 x 0.125 = 0.25 when it ran in
    // each update and not at build. Neuron 1 wins through its extra input, except where opcode 31
    // registers every neuron without comparing: neuron 2 comes last, so its init rule takes the
    // win.
    const Case cases[] = {
        {"init once", false, init, update, 0.125f, 1, -1},
        {"init every update", true, init, update, 0.25f, 1, -1},
        {"the init rule registers every neuron", true, with(init, {{31, 0, 0}}), update, 0.25f, 2, -1},
        {"the init rule draws", true, with(init, {{3, 5, 0}, {2, 3, 6}}), update, 0.25f, 1, 6},
        {"the update rule draws", false, init, with(update, {{3, 5, 0}, {2, 3, 7}}), 0.125f, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_genes = GeneWriter();
        m_genes.Genus(0);
        Lobe({.token = "pass", .width = 3, .initEveryTick = c.everyTick, .init = c.init, .update = c.update});
        Lobe({.token = "dest", .updateTime = 0, .width = 3});
        Tract({.source = "pass",
               .sourceUpper = 2,
               .destination = "dest",
               .destinationUpper = 2,
               .initEveryTick = c.everyTick,
               .init = {{3, 11, 31}, {34, 2, 1}},
               .update = {{3, 11, 62}, {16, 2, 1}, {2, 2, 0}}});
        auto brain = Build();
        // Set after Build, so that numbers drawn while building can't shift the ones being
        // checked.
        theRandomSeed() = kSeed;
        brain->Update();
        // Only the second update sees this input. With init on every update neuron 1 reaches 0.25
        // + 0.125 + 0.25 = 0.625 and the others 0.5.
        brain->AddNeuronInput("pass", 1, 0.125f);
        brain->Update();
        // The draws of the first update come first.
        theRandomSeed() = kSeed;
        std::vector<float> draws;
        // Two updates of three neurons draw six numbers. The second update overwrites the stored
        // draws, so neuron n is compared with draws[3 + n].
        for (int i = 0; i < 6; ++i)
            draws.push_back(RandomFloat());
        for (int neuron = 0; neuron < 3; ++neuron) {
            SCOPED_TRACE(neuron);
            const float input = neuron == 1 ? 0.125f : 0.0f;
            EXPECT_EQ(brain->GetNeuronState("pass", neuron, 3), c.state3);
            EXPECT_EQ(brain->GetNeuronState("pass", neuron, 0), 0.25f + input + c.state3);
            if (c.drawnState >= 0)
                EXPECT_EQ(brain->GetNeuronState("pass", neuron, c.drawnState), draws[3 + neuron]);
            // The tract's rules mirror the lobe's, with weight 1 in the place of state 3 and
            // weight 0 in the place of state 0, but without an input.
            const Dendrite& dendrite = brain->GetTract(0)->GetDendrite(neuron);
            EXPECT_EQ(dendrite.weights[1], c.state3);
            EXPECT_EQ(dendrite.weights[0], 0.25f + c.state3);
        }
        EXPECT_EQ(brain->GetLobeWinner("pass"), c.winner);
    }
}

}  // namespace

namespace {

using namespace braingenes;

// Three instincts, each feeding one neuron of "mark", whose rule keeps its
// input; "driv" has 20 neurons for the dream pass.
class Dreaming : public BrainTest {
protected:
    // Genes are written here but the brain is not built, so each test calls Build itself. Lobe
    // number 4 in the instincts means tissue 3, which is "mark".
    void SetUp() override {
        BrainTest::SetUp();
        m_genes.Genus(0);
        Lobe({.token = "mark", .width = 4, .tissue = 3, .update = {{2, 3, 0}}});
        Lobe({.token = "driv", .width = 20, .update = {{2, 3, 0}, {42, 0, 0}}});
        // Script 99 maps to no decision, so no reward update follows.
        for (int i = 0; i < 3; ++i)
            Instinct({.lobes = {4, 0, 0}, .neurons = {i, 0, 0}, .actionScript = 99});
        // Expressed at stage 1 only.
        Instinct({.lobes = {4, 0, 0}, .neurons = {3, 0, 0}, .actionScript = 99}, 1);
    }
    // An instinct feeds its neuron exactly 1.0 and the rule of "mark" replaces state 0 on each
    // update, so the match shows which instinct ran last. Returns -1 when none matches.
    int MarkedNeuron(const Brain& brain) {
        for (int i = 0; i < 4; ++i)
            if (brain.GetNeuronState("mark", i, 0) == 1.0f)
                return i;
        return -1;
    }
};

TEST_F(Dreaming, InstinctsLastFirstThenOneDrivePerUpdate) {
    auto brain = Build();
    ASSERT_EQ(brain->GetInstinctCount(), 3);
    brain->SetDreaming(true);
    // Entering the dream raises chemical 211 and leaves 212 at zero. Leaving it, tested below,
    // puts 211 back to zero.
    EXPECT_EQ(m_chemicals[211], 1.0f);
    EXPECT_EQ(m_chemicals[212], 0.0f);
    // Each update handles one instinct, taken from the end of the list, and removes it.
    for (int expected : {2, 1, 0}) {
        brain->Update();
        EXPECT_EQ(MarkedNeuron(*brain), expected);
    }
    EXPECT_EQ(brain->GetInstinctCount(), 0);
    // Once the instincts are gone, each update stores the decision for one drive, 20 for the 20
    // neurons of "driv". Attention is 0 because there is no attention lobe, and a missing lobe has
    // winner 0. Processing ends only after the last drive.
    for (int drive = 0; drive < 20; ++drive) {
        EXPECT_TRUE(brain->IsProcessingInstincts());
        brain->Update();
        EXPECT_EQ(brain->GetDriveDecision(drive).attention, 0) << drive;
    }
    EXPECT_FALSE(brain->IsProcessingInstincts());
    EXPECT_EQ(brain->GetDriveDecisionCount(), 20);
    EXPECT_EQ(brain->GetDriveDecision(20).decision, -1);
    // Back to normal updates.
    brain->AddNeuronInput("driv", 5, 0.5f);
    brain->Update();
    EXPECT_EQ(brain->GetLobeWinner("driv"), 5);
}

TEST_F(Dreaming, AnInterruptedDreamResumesAtItsDriveAfterNewInstincts) {
    auto brain = Build();
    brain->SetDreaming(true);
    // Three updates use up the instincts and seven more handle drives 0 to 6, which leaves the
    // counter at 7.
    for (int i = 0; i < 3 + 7; ++i)
        brain->Update();
    EXPECT_EQ(brain->GetDriveCounter(), 7);
    brain->SetDreaming(false);
    EXPECT_EQ(m_chemicals[211], 0.0f);
    EXPECT_EQ(m_chemicals[212], 0.0f);
    // A normal update in between leaves the counter alone.
    brain->Update();
    // Expressing the later stage adds its one instinct to the living brain and doesn't build the
    // two lobes a second time.
    Express(*brain, 1);
    EXPECT_EQ(brain->GetInstinctCount(), 1);
    EXPECT_EQ(brain->GetLobeCount(), 2);
    brain->SetDreaming(true);
    // The new instinct goes first and leaves the drive counter alone. The next update then takes
    // up drive 7, where the dream was broken off, so neuron 7 of "driv" wins.
    brain->Update();
    EXPECT_EQ(MarkedNeuron(*brain), 3);
    EXPECT_EQ(brain->GetDriveCounter(), 7);
    brain->Update();
    EXPECT_EQ(brain->GetDriveCounter(), 8);
    EXPECT_EQ(brain->GetLobeWinner("driv"), 7);
}

TEST_F(BrainTest, DreamingWithoutDrivesDoesNothing) {
    m_genes.Genus(0);
    Lobe({.token = "mark", .update = {{31, 0, 0}}});
    auto brain = Build();
    // There is no "driv" lobe, so the drive pass can't advance: the counter stays at 0 and the
    // brain goes on reporting that it is processing.
    brain->SetDreaming(true);
    for (int i = 0; i < 3; ++i)
        brain->Update();
    EXPECT_TRUE(brain->IsProcessingInstincts());
    EXPECT_EQ(brain->GetDriveCounter(), 0);
}

TEST_F(BrainTest, InstinctRewardsOnlyTheDecisionItTrains) {
    // "verb" feeds "decn" neuron for neuron; the reward lands in "resp".
    m_genes.Genus(0);
    Lobe({.token = "verb", .width = 3, .update = {{2, 3, 0}}});
    Lobe({.token = "decn", .updateTime = 3, .width = 3, .update = {{42, 0, 0}}});
    // The rule adds its input to state 0 instead of storing it, so a reward given twice, or one
    // given in the wrong update, would remain visible in the state.
    Lobe({.token = "resp", .updateTime = 3, .width = 3, .update = {{34, 3, 0}}});
    Tract({.updateTime = 2,
           .source = "verb",
           .sourceUpper = 2,
           .destination = "decn",
           .destinationUpper = 2,
           .update = {{34, 3, 0}}});
    // Instincts are taken last first, so the one with script 99 runs before this one. Neuron 1 of
    // "resp", its drive, must still be 0 after that update.
    Instinct({.actionScript = 1, .drive = 2, .rewardByte = 248});
    Instinct({.actionScript = 99, .drive = 1, .rewardByte = 248});
    auto brain = Build();
    brain->SetDreaming(true);
    brain->Update();  // script 99 maps to no decision: no reward
    EXPECT_EQ(brain->GetNeuronState("resp", 1, 0), 0.0f);
    brain->Update();  // decision 1 wins: reward 0.5 to drive 2
    EXPECT_EQ(brain->GetLobeWinner("decn"), 1);
    EXPECT_EQ(brain->GetNeuronState("resp", 2, 0), 0.5f);
}

TEST_F(BrainTest, MigratingTractWiresDistinctPartnersAndMovesWeakDendrites) {
    m_genes.Genus(0);
    // Lobes with update time 0 are not updated, so states set by hand stay in place for the tract
    // to read when it migrates.
    Lobe({.token = "srce", .updateTime = 0, .width = 3});
    Lobe({.token = "dest", .updateTime = 0, .width = 10});
    Tract({.source = "srce",
           .sourceUpper = 2,
           .sourceCount = 4,
           .destination = "dest",
           .destinationUpper = 1,
           .destinationCount = 0,
           .migrates = true});
    // Wiring draws its partners while the brain is being built, so the seed has to be set before
    // Build.
    theRandomSeed() = 5;
    auto brain = Build();
    ::Tract& tract = *brain->GetTract(0);
    // Each source asks for 4 partners, but the destination range 0 to 1 holds two, so the count is
    // cut: 3 x 2 = 6 dendrites. Six distinct pairs then mean that every possible pair exists once.
    ASSERT_EQ(tract.GetDendriteCount(), 6);
    std::set<std::pair<int, int>> pairs;
    for (int i = 0; i < 6; ++i)
        pairs.insert({tract.GetDendrite(i).source->id, tract.GetDendrite(i).destination->id});
    EXPECT_EQ(pairs.size(), 6u);
    std::ostringstream dump(std::ios::binary);
    ASSERT_TRUE(brain->DumpTract(0, dump));
    EXPECT_EQ(dump.str()[20], 2);
    EXPECT_EQ(dump.str()[34], 1);

    // Every dendrite is weak (weights 0); then neuron 1 of the source and
    // neuron 0 of the destination become the most active, and the pair they
    // form exists already: nothing moves.
    brain->Update();
    EXPECT_EQ(tract.GetWeakListSize(), 6);
    brain->SetNeuronState("srce", 1, 0, 0.5f);
    brain->SetNeuronState("dest", 0, 0, 0.9f);
    brain->Update();
    pairs.clear();
    for (int i = 0; i < 6; ++i)
        pairs.insert({tract.GetDendrite(i).source->id, tract.GetDendrite(i).destination->id});
    EXPECT_EQ(pairs.size(), 6u);
}

TEST_F(BrainTest, MigrationMovesTheFirstWeakDendriteToTheActivePair) {
    m_genes.Genus(0);
    Lobe({.token = "srce", .updateTime = 0, .width = 3});
    Lobe({.token = "dest", .updateTime = 0, .width = 3});
    // Each source neuron gets one of the first two destinations; the init
    // rule sets weight 1 to 0.5.
    Tract({.source = "srce",
           .sourceUpper = 2,
           .sourceCount = 1,
           .destination = "dest",
           .destinationUpper = 1,
           .destinationCount = 0,
           .migrates = true,
           .init = {{3, 11, 124}, {2, 2, 1}}});
    theRandomSeed() = kSeed;
    auto brain = Build();
    ::Tract& tract = *brain->GetTract(0);
    ASSERT_EQ(tract.GetDendriteCount(), 3);
    auto wiring = [&] {
        std::vector<std::pair<int, int>> pairs;
        for (int i = 0; i < 3; ++i)
            pairs.emplace_back(tract.GetDendrite(i).source->id, tract.GetDendrite(i).destination->id);
        return pairs;
    };
    using Pairs = std::vector<std::pair<int, int>>;
    ASSERT_EQ(wiring(), (Pairs{{0, 0}, {1, 0}, {2, 1}}));
    // Fills the weak list, which the next update draws on to choose a dendrite to move.
    brain->Update();
    // Dendrite 0 is too strong to move for a source state of 0.25; dendrite
    // 1 is the first weak one that may.
    ASSERT_TRUE(brain->SetDendriteWeight(0, 0, 0, 0.5f));
    // Weight 1 is moved away from its initial 0.5 so that a later 0.5 proves the init rule ran
    // again on the moved dendrite.
    ASSERT_TRUE(brain->SetDendriteWeight(0, 1, 1, -0.5f));
    // Source 2 and destination 0 become the most active pair, and no dendrite joins them yet.
    // Dendrite 1 therefore moves from (1, 0) to (2, 0), while the others keep their ends.
    brain->SetNeuronState("srce", 2, 0, 0.25f);
    brain->SetNeuronState("dest", 0, 0, 0.5f);
    brain->Update();
    EXPECT_EQ(wiring(), (Pairs{{0, 0}, {2, 0}, {2, 1}}));
    EXPECT_EQ(tract.GetDendrite(1).weights[1], 0.5f);
    // The pair exists now: nothing more moves.
    brain->Update();
    EXPECT_EQ(wiring(), (Pairs{{0, 0}, {2, 0}, {2, 1}}));
}

// Fixed and migrating tracts alike stop at 65,025 dendrites: 65,025 source
// neurons that would each reach two destinations.
TEST_F(BrainTest, TractsStopAt65025Dendrites) {
    for (const bool migrates : {false, true}) {
        SCOPED_TRACE(migrates ? "migrating" : "fixed");
        m_genes = GeneWriter();
        m_genes.Genus(0);
        Lobe({.token = "wide", .updateTime = 0, .width = 255, .height = 255});
        Lobe({.token = "pair", .updateTime = 0, .width = 2});
        // The 65,025 sources would need 130,050 dendrites, twice the limit. The fixed tract asks
        // for two at the destination count, while the migrating one counts partners per source and
        // leaves the destination count at 0.
        Tract({.source = "wide",
               .sourceUpper = 65024,
               .sourceCount = migrates ? 2 : 1,
               .destination = "pair",
               .destinationUpper = 1,
               .destinationCount = migrates ? 0 : 2,
               .migrates = migrates});
        auto brain = Build();
        ASSERT_EQ(brain->GetTractCount(), 1);
        EXPECT_EQ(brain->GetTract(0)->GetDendriteCount(), 65025);
    }
}

// With random counts each neuron of the counted end draws its count, then
// one partner per dendrite until the pair is new, neuron after neuron.
TEST_F(BrainTest, MigratingWiringDrawsEachNeuronsCountThenItsPartners) {
    m_genes.Genus(0);
    Lobe({.token = "srce", .updateTime = 0, .width = 4});
    Lobe({.token = "dest", .updateTime = 0, .width = 5});
    Tract({.source = "srce",
           .sourceUpper = 3,
           .sourceCount = 3,
           .destination = "dest",
           .destinationUpper = 4,
           .destinationCount = 0,
           .migrates = true,
           .randomCounts = true});
    constexpr std::uint32_t kWiringSeed = 77;
    theRandomSeed() = kWiringSeed;
    std::vector<std::pair<int, int>> expected;
    for (int source = 0; source < 4; ++source) {
        // The count is drawn before any partner and starts at 1, so each source gets between one
        // and three dendrites.
        const int count = RandomInt(1, 3);
        std::set<int> taken;
        for (int j = 0; j < count; ++j) {
            int partner;
            // A partner already taken is drawn again, and the rejected draw still uses up a random
            // number. The tract has to repeat in the same way, or everything after the first clash
            // would differ.
            do
                partner = RandomInt(0, 4);
            while (taken.count(partner));
            taken.insert(partner);
            expected.emplace_back(source, partner);
        }
    }
    // Starts the same sequence again, so that Build sees the numbers the loop above has just used.
    theRandomSeed() = kWiringSeed;
    auto brain = Build();
    const ::Tract& tract = *brain->GetTract(0);
    std::vector<std::pair<int, int>> wired;
    for (int i = 0; i < tract.GetDendriteCount(); ++i)
        wired.emplace_back(tract.GetDendrite(i).source->id, tract.GetDendrite(i).destination->id);
    EXPECT_EQ(wired, expected);
}

TEST_F(BrainTest, NoWeakListWithoutMigrationRoom) {
    // With both migration parameters at 0 the tract keeps no weak list. The catalogue has to be in
    // place before Build.
    UseCatalogue("TAG \"Migration Parameters\"\n\"0\"\n\"0\"\n");
    m_genes.Genus(0);
    Lobe({.token = "srce", .updateTime = 0, .width = 3});
    Lobe({.token = "dest", .updateTime = 0, .width = 3});
    Tract({.source = "srce",
           .sourceUpper = 2,
           .sourceCount = 1,
           .destination = "dest",
           .destinationUpper = 2,
           .destinationCount = 0,
           .migrates = true});
    auto brain = Build();
    ::Tract& tract = *brain->GetTract(0);
    std::vector<int> before;
    for (int i = 0; i < 3; ++i)
        before.push_back(tract.GetDendrite(i).destination->id);
    // Makes source 0 and destination 2 the most active pair, the condition that triggers a move in
    // the test above. Over three updates the list must stay empty and every destination must stay
    // the same.
    brain->SetNeuronState("srce", 0, 0, 1.0f);
    brain->SetNeuronState("dest", 2, 0, 1.0f);
    for (int i = 0; i < 3; ++i)
        brain->Update();
    EXPECT_EQ(tract.GetWeakListSize(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tract.GetDendrite(i).destination->id, before[static_cast<size_t>(i)]);
}

}  // namespace
