// World ticks of 1, 10 and 100 living creatures beside the real-time tick of
// 50 ms, and the creatures' own updates with the allocations they make. Each creature has a brain of 900 neurons and
// 5,000 dendrites and a chemistry of ten organs; its faculties run on one tick in four at its own phase, so four
// consecutive ticks should cost about the same. Each run reports the mean tick (wall and this thread's processor time),
// the share of the 50 ms tick it takes, the slowest place in the cycle of four ticks against their mean, and the heap
// allocations made per tick (counted by this program's operator new).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <time.h>
#include <vector>

#include "agents/AgentManager.h"
#include "app/App.h"
#include "bench/AgentWorld.h"
#include "bench/CreatureWorld.h"
#include "bench/DemoCrowd.h"
#include "creature/Creature.h"
#include "creature/LifeFaculty.h"
#include "creature/brain/Brain.h"
#include "creature/biochemistry/Biochemistry.h"
#include "tests/support/BrainGenes.h"
#include "tests/support/ChemistryGenes.h"
#include "tests/support/CreatureBodyFiles.h"
#include "world/World.h"

namespace cbf = creature_body_files;

namespace {

using bench_support::Allocations;

constexpr double kRealTimeTickMs = 50.0;
constexpr int kTicksPerCycle = 4;
constexpr int kOrgans = 10;
constexpr std::uint8_t kBrainType = 0;
constexpr std::uint8_t kLobeSubtype = 0;
constexpr std::uint8_t kTractSubtype = 2;

// Sixteen lines of arithmetic with no stop or jump.
const braingenes::Rule kBusyRule = {{3, 3, 0},     {16, 1, 1},  {19, 11, 124}, {24, 11, 62}, {25, 2, 0},  {33, 0, 0},
                                    {2, 3, 1},     {6, 11, 10}, {17, 14, 100}, {34, 3, 2},   {36, 11, 5}, {38, 4, 0},
                                    {40, 11, 200}, {45, 3, 3},  {22, 7, 5},    {31, 0, 0}};

void AddLobe(GeneWriter& genes, const std::string& token, int side, int tissue) {
    braingenes::LobeGene lobe;
    lobe.token = token;
    lobe.width = side;
    lobe.height = side;
    lobe.tissue = tissue;
    lobe.update = kBusyRule;
    genes.Gene({.type = kBrainType, .subtype = kLobeSubtype}, braingenes::LobeBody(lobe));
}

// Each neuron of the source gets `perSource` dendrites to neurons of the
// destination drawn at random.
void AddTract(GeneWriter& genes, const std::string& from, int fromNeurons, const std::string& to, int toNeurons,
              int perSource) {
    braingenes::TractGene tract;
    tract.source = from;
    tract.sourceUpper = fromNeurons - 1;
    tract.sourceCount = perSource;
    tract.destination = to;
    tract.destinationUpper = toNeurons - 1;
    tract.destinationCount = 0;
    tract.migrates = true;
    tract.update = kBusyRule;
    genes.Gene({.type = kBrainType, .subtype = kTractSubtype}, braingenes::TractBody(tract));
}

// 400 + 400 + 100 neurons; 400 x 10 + 100 x 10 dendrites; ten organs each
// with a receptor, an emitter and a reaction (beside the body's own organ).
GeneWriter LivingGenome() {
    GeneWriter genes = cbf::WalkingGenome();
    AddLobe(genes, "attn", 20, 0);
    AddLobe(genes, "decn", 20, 1);
    AddLobe(genes, "driv", 10, 2);
    AddTract(genes, "attn", 400, "decn", 400, 10);
    AddTract(genes, "driv", 100, "decn", 400, 10);
    chemgenes::ChemistryWriter chemistry(genes);
    chemistry.HalfLives(40);
    for (int organ = 0; organ < kOrgans; ++organ)
        chemistry.Organ({})
            .Receptor({.organ = 1, .tissue = 5, .id = organ, .chemical = 10 + organ, .gain = 100})
            .Emitter({.organ = 1, .tissue = 5, .id = organ, .chemical = 30 + organ, .gain = 100})
            .Reaction({.reactant1 = 10 + organ, .product1 = 30 + organ, .rate = 50});
    return genes;
}

void PrepareWorld() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    LivingGenome().WriteTo(bench_support::PrepareCreatureWorld("creature_life") / "living.gen");
}

// A born creature with its body, registered.
bool MakeCreature() {
    AgentHandle creature = bench_support::MakeBornCreature("living");
    if (!creature.IsCreature())
        return false;
    Creature& made = creature.GetCreature();
    return made.GetBrain().GetLobeCount() == 3 && made.GetBiochemistry().GetOrganCount() > kOrgans;
}

// The processor time of this thread: the machine may be shared.
double ThreadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

// Each creature's update alone, as the pass calls it, without the rest of
// the world's tick.
void BM_CreatureUpdates(benchmark::State& state) {
    PrepareWorld();
    const int count = static_cast<int>(state.range(0));
    std::vector<AgentHandle> creatures;
    for (int i = 0; i < count; ++i) {
        if (!MakeCreature()) {
            state.SkipWithError("no creature");
            theAgentManager().KillAllAgents();
            return;
        }
        creatures.push_back(theAgentManager().GetCreatureByIndex(static_cast<unsigned>(i)));
    }
    for (int i = 0; i < kTicksPerCycle; ++i)
        for (AgentHandle& creature : creatures)
            creature.GetAgentPointer()->Update();
    long long updates = 0;
    const long long before = Allocations();
    for (auto _ : state) {
        for (AgentHandle& creature : creatures)
            creature.GetAgentPointer()->Update();
        updates += count;
        // A world's tick runs the scripts its creatures queued (the speech
        // bubble of a creature that spoke) and then reuses their entries;
        // without a world the queue would only grow.
        state.PauseTiming();
        theAgentManager().DropQueuedScripts();
        state.ResumeTiming();
    }
    state.counters["allocs_per_creature_update"] =
        updates ? static_cast<double>(Allocations() - before) / static_cast<double>(updates) : 0.0;
    creatures.clear();
    theAgentManager().KillAllAgents();
}

void BM_WorldTicks(benchmark::State& state) {
    PrepareWorld();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        if (!MakeCreature()) {
            state.SkipWithError("no creature");
            theAgentManager().KillAllAgents();
            return;
        }
    }
    World& world = theApp().GetWorldRef();
    // A cycle of ticks first: every creature has run its faculties once.
    for (int i = 0; i < kTicksPerCycle; ++i)
        world.Update();
    using Clock = std::chrono::steady_clock;
    // Mean wall and processor time of each tick of the cycle, by its place
    // in the cycle: the phases spread the faculty work when the four places
    // cost about the same.
    double wall[kTicksPerCycle] = {}, processor[kTicksPerCycle] = {};
    long long counted[kTicksPerCycle] = {};
    long long ticks = 0;
    const long long before = Allocations();
    for (auto _ : state) {
        const int place = static_cast<int>(ticks % kTicksPerCycle);
        const double cpuStart = ThreadMilliseconds();
        const auto start = Clock::now();
        world.Update();
        wall[place] += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        processor[place] += ThreadMilliseconds() - cpuStart;
        ++counted[place];
        ++ticks;
    }
    const long long allocations = Allocations() - before;
    double wallMean = 0.0, cpuMean = 0.0, cpuSlowest = 0.0;
    for (int place = 0; place < kTicksPerCycle; ++place) {
        if (counted[place] == 0)
            continue;
        const double cpu = processor[place] / static_cast<double>(counted[place]);
        wallMean += wall[place] / static_cast<double>(counted[place]) / kTicksPerCycle;
        cpuMean += cpu / kTicksPerCycle;
        cpuSlowest = std::max(cpuSlowest, cpu);
    }
    state.counters["tick_ms"] = wallMean;
    state.counters["tick_cpu_ms"] = cpuMean;
    state.counters["cpu_share_of_50ms"] = cpuMean / kRealTimeTickMs;
    state.counters["slowest_place_over_mean"] = cpuMean > 0.0 ? cpuSlowest / cpuMean : 0.0;
    state.counters["allocs_per_tick"] = ticks ? static_cast<double>(allocations) / static_cast<double>(ticks) : 0.0;
    theAgentManager().KillAllAgents();
}

BENCHMARK(BM_WorldTicks)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreatureUpdates)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_support::BM_DemoCrowdTicks)->Arg(1000)->Iterations(640)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
