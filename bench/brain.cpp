// The brain's inner loops beside plain C++ loops doing the same arithmetic:
// one SV rule of 16 mixed instructions over fixed arrays, a 255 x 255 lobe
// picking its winner, and a 65,025-dendrite tract feeding its destination.
// The ratio of each pair shows what interpreting the rules costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "common/Catalogue.h"
#include "creature/Genome.h"
#include "creature/brain/Brain.h"
#include "creature/brain/Lobe.h"
#include "creature/brain/SVRule.h"
#include "creature/brain/Tract.h"
#include "tests/support/BrainGenes.h"
#include "tests/support/GeneWriter.h"

namespace {

using namespace braingenes;

// The largest lobe side used here; squared it gives the 65,025 neurons, and as many dendrites when
// neuron i is joined to neuron i.
constexpr int kSide = 255;
constexpr int kNeurons = kSide * kSide;

// No stops or jumps: every run executes all 16 lines.
const Rule kMixedRule = {{3, 3, 0},     {16, 1, 1},  {19, 11, 124}, {24, 11, 62}, {25, 2, 0},  {33, 0, 0},
                         {2, 3, 1},     {6, 11, 10}, {17, 14, 100}, {34, 3, 2},   {36, 11, 5}, {38, 4, 0},
                         {40, 11, 200}, {45, 3, 3},  {22, 7, 5},    {31, 0, 0}};

// A NaN passes through unchanged, since both comparisons are false for it.
inline float Clamp(float y, float lo, float hi) { return y < lo ? lo : (y > hi ? hi : y); }

void BM_SVRuleInstructions(benchmark::State& state) {
    SVRule rule;
    for (size_t i = 0; i < kMixedRule.size(); ++i)
        rule.SetInstruction(static_cast<int>(i), kMixedRule[i].opcode, kMixedRule[i].operandType,
                            kMixedRule[i].operand);
    // The rule is given a pointer to these levels, so they must stay in scope while it runs. Level
    // 5 is the one that the line {22, 7, 5} reads.
    std::array<float, 256> chemicals{};
    chemicals[5] = 0.3f;
    rule.SetChemicals(chemicals.data());
    // The elements not listed start at 0. The arrays are not reset between runs, so each run goes
    // on from the neuron states the last one left, in the plain loop as well.
    float input[8] = {0.2f, 0.4f}, dendrite[8] = {0.6f}, neuron[8] = {0.1f}, spare[8] = {0.5f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(rule.Execute(input, dendrite, neuron, spare, 1, 2, nullptr));
        benchmark::ClobberMemory();
    }
    // Items are rule lines, not runs, so the reported rate is per instruction and can be set
    // directly against the plain loop's.
    state.SetItemsProcessed(state.iterations() * SVRule::kLength);
}

// The same 16 lines written out.
void BM_SVRuleInstructionsPlainLoop(benchmark::State& state) {
    std::array<float, 256> chemicals{};
    chemicals[5] = 0.3f;
    // Operands of type 11 stand for the number divided by 248: 124 becomes 0.5 and 62 becomes
    // 0.25. They are worked out before the loop, so the timed part holds only the rule's
    // arithmetic.
    const float half = 124.0f / 248.0f, quarter = 62.0f / 248.0f, ten = 10.0f / 248.0f;
    const float tenth = (100.0f / 248.0f) * 0.1f, five = 5.0f / 248.0f, most = 200.0f / 248.0f;
    float input[8] = {0.2f, 0.4f}, dendrite[8] = {0.6f}, neuron[8] = {0.1f}, spare[8] = {0.5f};
    for (auto _ : state) {
        // First run, traced: 0.1 + 0.4 = 0.5, halved to 0.25, then moved a quarter of the way to
        // 0.6, giving 0.3375. That goes to neuron[1]; less 0.0403 it leaves 0.297, which is added
        // to neuron[2].
        float acc = neuron[0];
        float rate = 0.0f;
        bool result = false;
        acc = acc + input[1];
        acc = acc * half;
        rate = quarter;
        acc = acc * (1.0f - rate) + dendrite[0] * rate;
        acc = Clamp(acc, -1.0f, 1.0f);
        neuron[1] = Clamp(acc, -1.0f, 1.0f);
        if (acc > ten)
            acc = acc - tenth;
        neuron[2] = Clamp(neuron[2] + acc, -1.0f, 1.0f);
        if (neuron[1] < five)
            neuron[1] = 0.0f;
        // Uses the rate set further up: 0.3375 moves a quarter of the way to 0.5, giving 0.378.
        // The next line mixes about 0.19 of that into neuron[0], the value from which the
        // following run starts.
        neuron[1] = neuron[1] * (1.0f - rate) + spare[0] * rate;
        neuron[0] = neuron[1] * (1.0f - most) + neuron[0] * most;
        neuron[3] = std::min(std::abs(acc), 1.0f);
        if (chemicals[5] < acc)
            acc = chemicals[5];
        result = true;
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(acc);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SVRule::kLength);
}

// A brain of one big lobe and, optionally, a fixed tract from it to a
// second one, neuron i to neuron i.
// The catalogue entries a brain and its tracts read when they are made.
bool LoadCatalogue() {
    Catalogue& catalogue = theCatalogue();
    // The catalogue is shared and this runs for each BenchBrain, so it is emptied before the same
    // tags are read in again.
    catalogue.Clear();
    std::istringstream texts(
        "TAG \"Brain Parameters\"\n\"3\"\n\"4\"\n"
        "TAG \"Migration Parameters\"\n\"8\"\n\"0\"\n");
    catalogue.ReadStream(texts, "bench.catalogue");
    // The result lets the call initialise a member, which is how BenchBrain gets it done before
    // its brain is made.
    return true;
}

class BenchBrain {
public:
    explicit BenchBrain(bool withTract) {
        GeneWriter genes;
        genes.Genus(0);
        // Two rule lines per neuron, matching the plain loop: store the input as state 0, then
        // compete with the spare neuron.
        genes.Gene({.type = 0, .subtype = 0},
                   LobeBody({.token = "srce", .width = kSide, .height = kSide, .update = {{2, 3, 0}, {42, 0, 0}}}));
        if (withTract) {
            genes.Gene({.type = 0, .subtype = 0},
                       LobeBody({.token = "dest", .updateTime = 0, .width = kSide, .height = kSide}));
            // The upper bounds are inclusive, hence kNeurons - 1. The tract benchmark checks the
            // resulting dendrite count before it trusts the timing.
            genes.Gene({.type = 0, .subtype = 2}, TractBody({.source = "srce",
                                                             .sourceUpper = kNeurons - 1,
                                                             .destination = "dest",
                                                             .destinationUpper = kNeurons - 1,
                                                             .update = {{34, 3, 0}}}));
        }
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("bench-brain-" + std::to_string(getpid()) + ".gen");
        genes.WriteTo(path);
        Genome genome(path.string(), 1, 0, 0, "");
        std::filesystem::remove(path);
        brain.SetChemicalArray(chemicals.data());
        brain.ReadFromGenome(genome);
    }
    // Members are initialised in the order declared, so this must stay above brain for the
    // catalogue to be filled first. The chemicals also come before brain, so the array it points
    // to outlives it.
    bool catalogueLoaded = LoadCatalogue();
    std::array<float, 256> chemicals{};
    Brain brain;
};

void BM_LobeNeuronUpdates(benchmark::State& state) {
    BenchBrain bench(false);
    Lobe& lobe = *bench.brain.GetLobe(0);
    for (auto _ : state) {
        // Gives 671 neurons an input from 0 to 0.999, and the rest none. Feeding them is timed in
        // both versions of the loop.
        for (int i = 0; i < kNeurons; i += 97)
            lobe.AddInput(i, 0.001f * static_cast<float>(i % 1000));
        lobe.DoUpdate();
        benchmark::DoNotOptimize(lobe.GetWinner());
    }
    state.SetItemsProcessed(state.iterations() * kNeurons);
}

// Store the input clamped, then winner-take-all against the spare.
void BM_LobeNeuronUpdatesPlainLoop(benchmark::State& state) {
    std::vector<std::array<float, 8>> states(kNeurons);
    std::vector<float> inputs(kNeurons);
    std::array<float, 8> zero{};
    for (auto _ : state) {
        for (int i = 0; i < kNeurons; i += 97)
            inputs[static_cast<size_t>(i)] += 0.001f * static_cast<float>(i % 1000);
        // A blank spare at 0 for the first neuron to beat, so any state of 0 or more can win.
        zero.fill(0.0f);
        float* spare = zero.data();
        int winner = 0;
        for (int i = 0; i < kNeurons; ++i) {
            float* s = states[static_cast<size_t>(i)].data();
            const float input = inputs[static_cast<size_t>(i)];
            // The input is used up as it is read. Without this the inputs would pile up from one
            // pass to the next until the clamp made many neurons equal.
            inputs[static_cast<size_t>(i)] = 0.0f;
            s[0] = Clamp(input, -1.0f, 1.0f);
            // A new winner takes state 2 over from the neuron that led before it, and a tie goes
            // to the later one. With these inputs the pass ends on neuron 54,999, the one given
            // 0.999.
            if (s[0] >= spare[0]) {
                spare[2] = 0.0f;
                s[2] = s[0];
                spare = s;
                winner = i;
            }
        }
        benchmark::DoNotOptimize(winner);
    }
    state.SetItemsProcessed(state.iterations() * kNeurons);
}

void BM_TractDendriteUpdates(benchmark::State& state) {
    BenchBrain bench(true);
    Tract& tract = *bench.brain.GetTract(0);
    // Fewer or more dendrites would make the items count below wrong and the pair incomparable, so
    // the timed loop is then skipped.
    if (tract.GetDendriteCount() != kNeurons)
        state.SkipWithError("the tract is not 65,025 dendrites");
    for (auto _ : state) {
        tract.DoUpdate();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNeurons);
}

// Add the source's state 0 into the destination's, clamped, per dendrite.
void BM_TractDendriteUpdatesPlainLoop(benchmark::State& state) {
    struct Cell {
        std::array<float, 8> states{};
    };
    // With 64-bit pointers a Link takes 48 bytes, so one pass walks about 3.1 MB of links besides
    // the cells they point to.
    struct Link {
        Cell* source;
        Cell* destination;
        std::array<float, 8> weights{};
    };
    // Both vectors get their full size here and must not grow later, because the links keep
    // pointers to their elements.
    std::vector<Cell> sources(kNeurons), destinations(kNeurons);
    std::vector<Link> links;
    for (int i = 0; i < kNeurons; ++i)
        links.push_back({&sources[static_cast<size_t>(i)], &destinations[static_cast<size_t>(i)], {}});
    for (auto _ : state) {
        for (Link& link : links) {
            float& d = link.destination->states[0];
            // The sources stay at 0, so the sums do too; the loop measures the load, add, clamp
            // and store, not changing values.
            d = Clamp(d + link.source->states[0], -1.0f, 1.0f);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNeurons);
}

}  // namespace

// Benchmarks run in the order they are registered, so each interpreted loop is reported right
// above its plain counterpart.
BENCHMARK(BM_SVRuleInstructions);
BENCHMARK(BM_SVRuleInstructionsPlainLoop);
BENCHMARK(BM_LobeNeuronUpdates);
BENCHMARK(BM_LobeNeuronUpdatesPlainLoop);
BENCHMARK(BM_TractDendriteUpdates);
BENCHMARK(BM_TractDendriteUpdatesPlainLoop);
BENCHMARK_MAIN();
