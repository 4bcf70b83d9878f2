// Agents moving through the room system. The agents' pass with 1,000
// 10 x 10 boxes (ATTR 192) in a 10 x 10 grid of rooms joined by doors, half
// bouncing (ELAS 100, so they never settle) and half sliding along the
// floors with FRIC 10 and random velocities (given new ones every 40 ticks,
// before friction stops them), beside the same pass with ATTR 0 and no
// velocity: the tick without motion. Safe-place searches: a failing search
// (40,200 tests of a rectangle too tall for any room) beside the same 40,200 rectangle tests made one by one,
// and a search that succeeds at once. Each reports the heap allocations it
// makes (counted by this program's operator new).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "agents/AgentManager.h"
#include "agents/SimpleAgent.h"
#include "app/App.h"
#include "bench/AgentWorld.h"
#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "world/Map.h"
#include "world/World.h"

namespace {

using bench_support::Allocations;
using bench_support::ReportTicks;

constexpr int kGridSide = 10;
constexpr int kRoomSize = 200;
constexpr int kBoxesPerRoom = 10;
constexpr int kBoxSize = 10;
constexpr int kPerm = 50;
constexpr int kKickPeriod = 40;
constexpr int kFamily = 2, kGenus = 8, kSpecies = 1;

// The 10 x 10 grid: side doors open, floors between rows closed doors.
void BuildGrid(Map& map) {
    map.Reset();
    map.SetMapDimensions(kGridSide * kRoomSize + 100, kGridSide * kRoomSize + 100);
    int meta = -1;
    map.AddMetaRoom(0, 0, kGridSide * kRoomSize + 100, kGridSide * kRoomSize + 100, "bench", meta);
    int ids[kGridSide][kGridSide];
    for (int row = 0; row < kGridSide; ++row)
        for (int column = 0; column < kGridSide; ++column) {
            const int left = column * kRoomSize, top = row * kRoomSize;
            map.AddRoom(meta, left, left + kRoomSize, top, top, top + kRoomSize, top + kRoomSize, ids[row][column]);
        }
    for (int row = 0; row + 1 < kGridSide; ++row)
        for (int column = 0; column < kGridSide; ++column)
            map.SetDoorPermiability(ids[row][column], ids[row + 1][column], 0);
    map.SetGridCellSize(kRoomSize);
}

Map& PrepareWorld() {
    static bool prepared = false;
    if (!prepared) {
        prepared = true;
        bench_support::AddNavigableChannels();
        bench_support::PrepareAgentWorld(
            "physics", [](const std::filesystem::path& images) { bench_support::WriteBox(images, kBoxSize); });
        BuildGrid(theApp().GetWorldRef().GetMap());
    }
    return theApp().GetWorldRef().GetMap();
}

struct Boxes {
    std::vector<Agent*> bouncers, sliders;
};

// Ten boxes in every room: five in the air, five on the floor.
Boxes MakeBoxes(bool moving, std::mt19937& random) {
    Boxes boxes;
    AgentManager& manager = theAgentManager();
    const FilePath gallery("box.s16", IMAGES_DIR);
    std::uniform_real_distribution<float> speed(-6.0f, 6.0f);
    for (int row = 0; row < kGridSide; ++row)
        for (int column = 0; column < kGridSide; ++column)
            for (int i = 0; i < kBoxesPerRoom; ++i) {
                AgentHandle handle = manager.CreateSimpleAgent(kFamily, kGenus, kSpecies, gallery, 1, 0, 500);
                Agent& box = *handle.GetAgentPointer();
                const bool bouncer = i < kBoxesPerRoom / 2;
                const float x = static_cast<float>(column * kRoomSize + 20 + (i % 5) * 35);
                const float y = static_cast<float>(row * kRoomSize) + (bouncer ? 40.0f : kRoomSize - kBoxSize - 0.1f);
                box.SetAttributes(moving ? 192 : 0);
                box.permeability = kPerm;
                box.elasticity = bouncer ? 100 : 0;
                box.elasticityFactor = bouncer ? 1.0f : 0.0f;
                box.friction = bouncer ? 0 : 10;
                box.frictionFactor = bouncer ? 1.0f : 0.9f;
                box.MoveTo(x, y);
                box.WakePhysics();
                box.velocity = moving ? Vector2D(speed(random), bouncer ? speed(random) : 0.0f) : Vector2D();
                (bouncer ? boxes.bouncers : boxes.sliders).push_back(&box);
            }
    return boxes;
}

void Kick(std::vector<Agent*>& sliders, std::mt19937& random) {
    std::uniform_real_distribution<float> speed(-6.0f, 6.0f);
    for (Agent* box : sliders) {
        box->velocity = Vector2D(speed(random), 0.0f);
        box->atRest = false;
    }
}

void RunPass(benchmark::State& state, bool moving) {
    PrepareWorld();
    std::mt19937 random(20261214);
    Boxes boxes = MakeBoxes(moving, random);
    AgentManager& manager = theAgentManager();
    for (int i = 0; i < 20; ++i)
        manager.UpdateAllAgents();  // into the rooms' steady traffic
    long long allocations = 0;
    int tick = 0;
    for (auto _ : state) {
        if (moving && ++tick % kKickPeriod == 0)
            Kick(boxes.sliders, random);
        const long long before = Allocations();
        manager.UpdateAllAgents();
        allocations += Allocations() - before;
    }
    ReportTicks(state, allocations);
    manager.KillAllAgents();
    manager.UpdateAllAgents();
}

void BM_PassWithMotion(benchmark::State& state) { RunPass(state, true); }
void BM_PassWithoutMotion(benchmark::State& state) { RunPass(state, false); }

// A rectangle taller than a room: wherever it lies in the grid it crosses a
// closed floor, so every candidate of a search from the grid's middle is
// tested against the rooms and fails.
const Vector2D kNowhere(1000.0f, 1000.0f);
constexpr float kTallWidth = 10.0f;
constexpr float kTallHeight = 250.0f;
constexpr float kStep = 5.0f;

void ReportSearches(benchmark::State& state, long long allocations) {
    state.counters["searches_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs_per_search"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_SafePlaceSearchFailing(benchmark::State& state) {
    Map& map = PrepareWorld();
    const long long before = Allocations();
    for (auto _ : state) {
        Vector2D found;
        benchmark::DoNotOptimize(map.FindSafeRectangleLocation(kNowhere, kTallWidth, kTallHeight, kPerm, found));
    }
    ReportSearches(state, Allocations() - before);
}

// The same 40,200 candidates, each tested on its own.
void BM_SingleTests40200(benchmark::State& state) {
    Map& map = PrepareWorld();
    const long long before = Allocations();
    for (auto _ : state) {
        int valid = 0;
        for (const float step : {-kStep, kStep}) {
            for (int k = 1; k <= 100; ++k)
                valid += map.TestRectangleInRoomSystem(Vector2D(kNowhere.x, kNowhere.y + step * k), kTallWidth,
                                                       kTallHeight, kPerm);
            for (int n = 1; n <= 100; ++n)
                for (const float dx : {-kStep * n, kStep * n})
                    for (int k = 1; k <= 100; ++k)
                        valid += map.TestRectangleInRoomSystem(Vector2D(kNowhere.x + dx, kNowhere.y + step * k),
                                                               kTallWidth, kTallHeight, kPerm);
        }
        benchmark::DoNotOptimize(valid);
    }
    ReportSearches(state, Allocations() - before);
}

void BM_SafePlaceSearchAtOnce(benchmark::State& state) {
    Map& map = PrepareWorld();
    const long long before = Allocations();
    for (auto _ : state) {
        Vector2D found;
        benchmark::DoNotOptimize(map.FindSafeRectangleLocation(Vector2D(100, 100), kBoxSize, kBoxSize, kPerm, found));
    }
    ReportSearches(state, Allocations() - before);
}

BENCHMARK(BM_PassWithMotion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassWithoutMotion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SafePlaceSearchFailing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SingleTests40200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SafePlaceSearchAtOnce)->Unit(benchmark::kMicrosecond);

// The usual table, then the figures the motion is held to.
class PhysicsReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            for (const char* name : {"ticks_per_second", "searches_per_second"}) {
                auto counter = run.counters.find(name);
                if (counter != run.counters.end())
                    m_rates[run.benchmark_name()] = counter->second.value;
            }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double moving = m_rates["BM_PassWithMotion"], still = m_rates["BM_PassWithoutMotion"];
        if (moving > 0 && still > 0)
            std::printf("\nticks per second with motion: %.0f (target at least 500); motion per agent: %.3f us\n",
                        moving, (1e6 / moving - 1e6 / still) / (kGridSide * kGridSide * kBoxesPerRoom));
        const double search = m_rates["BM_SafePlaceSearchFailing"], singles = m_rates["BM_SingleTests40200"];
        if (search > 0 && singles > 0)
            std::printf("failing search / 40,200 single tests (time): %.2f (target at most 1.20)\n", singles / search);
    }

private:
    std::map<std::string, double> m_rates;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PhysicsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
