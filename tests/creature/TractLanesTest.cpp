// A tract's pass in vector lanes ends where the interpreter ends, bit for
// bit, for every opcode and operand type, over ordinary values, signed
// zeros, values beyond the clamp, infinities, NaN and denormals, with AVX2
// and without; rules the lanes cannot follow run through the interpreter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "BrainTestSupport.h"
#include "RuleValues.h"
#include "common/Random.h"
#include "creature/brain/Lobe.h"
#include "creature/brain/Tract.h"
#include "creature/brain/TractLanes.h"

namespace {

using namespace braingenes;
using Mode = TractLanes::Mode;

constexpr int kSources = 12;
constexpr int kDestinations = 10;

using rule_values::Value;

// What a pass left: every neuron state of both lobes, every weight and
// every dendrite's ends, as bits, and whether it ran in lanes. NaNs are
// kept as one NaN: when two meet in a sum or a product, which one the
// result carries is the compiler's choice, in the interpreter as in the
// lanes.
struct Outcome {
    std::vector<std::uint32_t> words;
    bool lanes = false;

    void Add(const float* values, int count) {
        for (int i = 0; i < count; ++i)
            words.push_back(rule_values::Bits(values[i]));
    }
    void Add(int value) { words.push_back(static_cast<std::uint32_t>(value)); }
};

struct Case {
    std::string what;
    TractGene gene;
    bool inLanes;
};

class TractLanesTest : public BrainTest {
protected:
    void TearDown() override { TractLanes::SetMode(Mode::kBest); }

    // One brain with a source and a destination lobe for each case and the
    // case's tract between them, their values filled from the table; what
    // each tract left after `passes` updates in the mode.
    std::vector<Outcome> Run(Mode mode, const std::vector<Case>& cases, int passes) {
        TractLanes::SetMode(mode);
        // Migrating tracts draw their wiring; init rules write the scratch
        // block.
        theRandomSeed() = 1;
        std::fill(SVRule::ScratchBlock(), SVRule::ScratchBlock() + SVRule::kArraySize, 0.0f);
        m_genes = GeneWriter();
        m_genes.Genus(0);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            TractGene gene = cases[i].gene;
            gene.source = Token('s', i);
            gene.destination = gene.destination == "srce" ? gene.source : Token('d', i);
            Lobe({.token = gene.source, .updateTime = 0, .width = kSources});
            Lobe({.token = Token('d', i), .updateTime = 0, .width = kDestinations});
            Tract(gene);
        }
        for (int c = 0; c < SVRule::kChemicalCount; ++c)
            m_chemicals[static_cast<size_t>(c)] = Value(c);
        auto brain = Build();
        std::vector<Outcome> outcomes(cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            ::Lobe& source = *brain->GetLobe(static_cast<int>(2 * i));
            ::Lobe& destination = *brain->GetLobe(static_cast<int>(2 * i + 1));
            ::Tract& tract = *brain->GetTract(static_cast<int>(i));
            for (int n = 0; n < kSources; ++n)
                for (int e = 0; e < Neuron::kStateCount; ++e)
                    source.GetNeuron(n).states[static_cast<size_t>(e)] = Value(3 * n + 5 * e + 1);
            for (int n = 0; n < kDestinations; ++n)
                for (int e = 0; e < Neuron::kStateCount; ++e)
                    destination.GetNeuron(n).states[static_cast<size_t>(e)] = Value(7 * n + 3 * e + 2);
            for (int d = 0; d < tract.GetDendriteCount(); ++d)
                for (int e = 0; e < Dendrite::kWeightCount; ++e)
                    const_cast<Dendrite&>(tract.GetDendrite(d)).weights[static_cast<size_t>(e)] = Value(5 * d + e);
            Outcome& outcome = outcomes[i];
            for (int pass = 0; pass < passes; ++pass) {
                tract.DoUpdate();
                outcome.lanes = tract.UpdatedInLanes();
            }
            for (const ::Lobe* lobe : {&source, &destination})
                for (int n = 0; n < lobe->GetNeuronCount(); ++n)
                    outcome.Add(lobe->GetNeuron(n).states.data(), Neuron::kStateCount);
            for (int d = 0; d < tract.GetDendriteCount(); ++d) {
                const Dendrite& dendrite = tract.GetDendrite(d);
                outcome.Add(dendrite.weights.data(), Dendrite::kWeightCount);
                outcome.Add(dendrite.source->id);
                outcome.Add(dendrite.destination->id);
            }
        }
        return outcomes;
    }

    static std::string Token(char end, std::size_t i) {
        return std::string(1, end) + static_cast<char>('a' + i / 26 % 26) + static_cast<char>('a' + i % 26) + "x";
    }

    // Each case's pass through the interpreter, in lanes with AVX2 where
    // the machine has it and in lanes without: the same bits each time.
    void ExpectLanesAsInterpreter(const std::vector<Case>& cases, int passes = 1) {
        const std::vector<Outcome> interpreted = Run(Mode::kNone, cases, passes);
        for (Mode mode : {Mode::kBest, Mode::kPlain}) {
            SCOPED_TRACE(mode == Mode::kBest ? "best lanes" : "plain lanes");
            const std::vector<Outcome> laned = Run(mode, cases, passes);
            for (std::size_t i = 0; i < cases.size(); ++i) {
                SCOPED_TRACE(cases[i].what);
                EXPECT_FALSE(interpreted[i].lanes);
                EXPECT_EQ(laned[i].lanes, cases[i].inLanes);
                EXPECT_EQ(laned[i].words, interpreted[i].words);
            }
        }
    }
};

// Every source neuron to every destination neuron, in source order: each
// destination's twelve dendrites take twelve groups in turn.
TractGene EveryToEvery(const Rule& update) {
    return {.sourceUpper = kSources - 1,
            .sourceCount = 1,
            .destinationUpper = kDestinations - 1,
            .destinationCount = kDestinations,
            .update = update};
}

bool TakesOperand(int opcode) {
    for (int plain : {0, 1, 2, 30, 31, 34, 35, 42, 45})
        if (opcode == plain)
            return false;
    return true;
}

bool Stores(int opcode) {
    for (int store : {1, 2, 34, 35, 45})
        if (opcode == store)
            return true;
    return false;
}

// The lanes follow every opcode but those that draw, jump, learn or write
// the spare, and every operand but random numbers and chemicals offset by
// a neuron's id; stores must not go to the source or the spare.
bool Follows(int opcode, int type) {
    for (int refused : {41, 42, 43, 44, 48, 49, 52, 57, 58, 59, 60, 61, 62, 65, 66, 67, 68})
        if (opcode == refused)
            return false;
    if (TakesOperand(opcode) && (type == 5 || type == 6 || type == 8))
        return false;
    return !(Stores(opcode) && (type == 1 || type == 4));
}

std::vector<int> OperandsOf(int type) {
    if (type >= 1 && type <= 4)
        return {1, 6};
    if (type >= 6 && type <= 8)
        return {3, 250};
    if (type >= 9)
        return {0, 124, 255, 7};
    return {0};
}

// Each opcode with each operand type between a load from the source and
// stores of the accumulator and of the rate into the destination and the
// weights, so that what the line did (or skipped, or stopped) shows.
TEST_F(TractLanesTest, EveryOpcodeAndOperandGivesTheInterpretersBits) {
    for (int opcode = 0; opcode <= SVRule::kMaxOpcode; ++opcode) {
        std::vector<Case> cases;
        for (int type = 0; type <= SVRule::kMaxOperandType; ++type)
            for (int operand : OperandsOf(type))
                cases.push_back({"opcode " + std::to_string(opcode) + " type " + std::to_string(type) + " operand " +
                                     std::to_string(operand),
                                 EveryToEvery({{3, 1, 2}, {opcode, type, operand}, {2, 3, 5}, {34, 2, 6}, {35, 3, 7}}),
                                 Follows(opcode, type)});
        ExpectLanesAsInterpreter(cases);
        if (HasFailure())
            return;
    }
}

// Skips and stops part the lanes: one lane's stop or skipped line must not
// touch another's values, over runs of several lines.
TEST_F(TractLanesTest, LanesThatPartWaysKeepTheirOwnValues) {
    const Rule rules[] = {
        {{3, 3, 0}, {6, 1, 1}, {2, 2, 0}, {7, 2, 3}, {53, 3, 4}, {16, 1, 5}, {2, 3, 2}, {14, 2, 7}, {31, 0, 0}},
        {{3, 1, 0}, {4, 2, 1}, {4, 2, 2}, {2, 3, 3}, {47, 3, 6}, {63, 1, 3}, {64, 2, 5}, {50, 3, 1}},
        {{12, 1, 4}, {0, 0, 0}, {2, 3, 1}, {24, 3, 2}, {25, 1, 3}, {35, 2, 4}, {55, 3, 5}, {51, 1, 6}, {45, 3, 0}},
        {{3, 2, 2}, {56, 3, 2}, {36, 1, 1}, {38, 2, 2}, {39, 1, 4}, {40, 2, 5}, {9, 3, 6}, {1, 3, 4}, {34, 3, 3}},
    };
    std::vector<Case> cases;
    for (const Rule& rule : rules)
        cases.push_back({"rule " + std::to_string(cases.size()), EveryToEvery(rule), true});
    ExpectLanesAsInterpreter(cases);
}

// The tract's other work in lanes: the init rule every update, the
// reinforcement records the init rule set at birth, and the weak list of a
// migrating tract, which the next update rewires from.
TEST_F(TractLanesTest, InitRulesReinforcementAndMigrationAsTheInterpreter) {
    const Rule update = {{3, 1, 2}, {19, 3, 1}, {34, 3, 2}, {2, 2, 3}, {17, 11, 124}, {2, 2, 0}};
    TractGene initEveryTick = EveryToEvery(update);
    initEveryTick.initEveryTick = true;
    initEveryTick.init = {{3, 2, 4}, {16, 1, 7}, {2, 2, 4}, {33, 3, 6}, {2, 3, 6}};
    // Chemical 0 (0.25) above 0.2 at rate 0.4; chemical 10 (infinity) above
    // 0.5 at rate -0.25.
    TractGene reinforced = EveryToEvery(update);
    reinforced.init = {{57, 11, 50}, {58, 11, 100}, {59, 15, 0}, {60, 11, 124}, {61, 12, 62}, {62, 15, 10}};
    TractGene migrating = EveryToEvery(update);
    migrating.migrates = true;
    migrating.destinationCount = 0;
    migrating.sourceCount = 6;
    migrating.sourceState = 1;
    migrating.destinationState = 2;
    TractGene settingRecords = EveryToEvery(update);
    settingRecords.update.push_back({59, 15, 3});
    ExpectLanesAsInterpreter({{"init every update", initEveryTick, true},
                              {"reinforcement", reinforced, true},
                              {"migration", migrating, true},
                              {"a rule that sets the records each update", settingRecords, false}},
                             4);
}

// A tract within one lobe may feed a dendrite's destination into another's
// source; and one that joins every source to a single destination would
// leave seven lanes of eight empty: both run through the interpreter.
TEST_F(TractLanesTest, TractsTheLanesWouldNotGainOnRunThroughTheInterpreter) {
    TractGene withinOneLobe = EveryToEvery({{3, 1, 0}, {34, 3, 0}});
    withinOneLobe.destination = "srce";
    withinOneLobe.destinationUpper = kSources - 1;
    withinOneLobe.destinationCount = kSources;
    TractGene toOne = EveryToEvery({{3, 1, 0}, {34, 3, 0}});
    toOne.destinationUpper = 0;
    toOne.destinationCount = 1;
    ExpectLanesAsInterpreter({{"within one lobe", withinOneLobe, false}, {"to one neuron", toOne, false}});
}

}  // namespace
