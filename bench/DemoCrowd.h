#pragma once
// A crowd of the demo's own creatures living in a world wide enough for
// them: 40 rooms of 1,000 x 1,000 pixels side by side under one metaroom,
// joined by open doors, the creatures spread over them at random (about
// 25 to a room, so each sees a few dozen others within its range). The
// crowd is born at the first tick and lives 640 ticks, through the ageing
// that moves it on to the next life stage (whose body files are looked up
// and whose galleries are made anew). Each tick's processor time of this
// thread is kept; the counters give the mean over the whole life, over its
// steady stretch before the first life stage change, and over each window
// of 64 ticks.
//
// Include it after bench/AgentWorld.h, whose operator new counts the
// allocations, and after bench/CreatureWorld.h, whose world it lives in.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <time.h>
#include <vector>

#include "agents/AgentManager.h"
#include "app/App.h"
#include "bench/CreatureWorld.h"
#include "common/Random.h"
#include "creature/Creature.h"
#include "creature/SensoryFaculty.h"
#include "creature/brain/ActionScriptMappings.h"
#include "tools/demo_content/DemoGenome.h"
#include "world/Map.h"
#include "world/World.h"

namespace bench_support {

namespace demo_crowd {

constexpr int kRooms = 40;
constexpr int kRoomSide = 1000;
constexpr int kMapHeight = 2000;
constexpr float kFloor = 1000.0f;
constexpr int kOpenDoor = 100;
constexpr int kGridCell = 200;
constexpr double kRealTimeTickMs = 50.0;
constexpr int kWindow = 64;
// Ticks of the steady stretch: every creature has been through a few
// cycles of its faculties, and none has reached the next life stage yet.
constexpr int kSteadyFrom = 64;
constexpr int kSteadyTo = 256;
// The generators' state when the crowd is born, so that every run lives
// the same lives.
constexpr std::uint32_t kSeed = 5;
constexpr std::uint32_t kPlacesSeed = 17;
const char* const kGenome = "demo_crowd";

// The processor time of this thread: the machine may be shared.
inline double ThreadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

// The world (shared with the other creature benchmarks), the demo's genome
// file, its agent categories and action scripts, and the wide map in place
// of the world's first one.
inline void Prepare() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    const std::filesystem::path genetics = PrepareCreatureWorld("creature_life");
    demo_content::genome::MakeGenome({}).WriteTo(genetics / (std::string(kGenome) + ".gen"));
    SensoryFaculty::SetupStaticVariablesFromCatalogue();
    LoadActionScriptMappings();
    Map& map = theApp().GetWorldRef().GetMap();
    map.Reset();
    map.SetMapDimensions(kRooms * kRoomSide, kMapHeight);
    int meta = 0, previous = -1;
    map.AddMetaRoom(0, 0, kRooms * kRoomSide, kMapHeight, "crowd", meta);
    for (int room = 0; room < kRooms; ++room) {
        int id = -1;
        map.AddRoom(meta, room * kRoomSide, (room + 1) * kRoomSide, 0, 0, kRoomSide, kRoomSide, id);
        if (previous >= 0)
            map.SetDoorPermiability(previous, id, kOpenDoor);
        previous = id;
    }
    map.SetCurrentMetaRoom(meta);
    map.SetGridCellSize(kGridCell);
}

// count creatures born and spread over the rooms; false when one could not
// be made.
inline bool Populate(int count) {
    SeedRandomGenerators(kSeed);
    std::mt19937 random(kPlacesSeed);
    std::uniform_real_distribution<float> place(20.0f, static_cast<float>(kRooms * kRoomSide - 40));
    for (int i = 0; i < count; ++i) {
        AgentHandle creature = MakeBornCreature(kGenome);
        if (!creature.IsCreature())
            return false;
        creature.GetCreature().MoveFootTo(place(random), kFloor);
    }
    return true;
}

inline double Mean(const std::vector<double>& values, std::size_t from, std::size_t to) {
    double sum = 0.0;
    std::size_t counted = 0;
    for (std::size_t i = from; i < to && i < values.size(); ++i, ++counted)
        sum += values[i];
    return counted ? sum / static_cast<double>(counted) : 0.0;
}

}  // namespace demo_crowd

// The crowd's life, one world tick an iteration: run it with as many
// iterations as ticks wanted (640).
inline void BM_DemoCrowdTicks(benchmark::State& state) {
    namespace dc = demo_crowd;
    dc::Prepare();
    if (!dc::Populate(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no creature");
        theAgentManager().KillAllAgents();
        return;
    }
    World& world = theApp().GetWorldRef();
    std::vector<double> cpu;
    cpu.reserve(static_cast<std::size_t>(state.max_iterations));
    const long long before = Allocations();
    for (auto _ : state) {
        const double start = dc::ThreadMilliseconds();
        world.Update();
        cpu.push_back(dc::ThreadMilliseconds() - start);
    }
    const long long allocations = Allocations() - before;
    const double mean = dc::Mean(cpu, 0, cpu.size());
    state.counters["tick_cpu_ms"] = mean;
    state.counters["steady_cpu_ms"] = dc::Mean(cpu, dc::kSteadyFrom, dc::kSteadyTo);
    state.counters["times_real_time"] = mean > 0.0 ? dc::kRealTimeTickMs / mean : 0.0;
    state.counters["allocs_per_tick"] =
        cpu.empty() ? 0.0 : static_cast<double>(allocations) / static_cast<double>(cpu.size());
    for (std::size_t from = 0; from < cpu.size(); from += dc::kWindow) {
        char name[32];
        std::snprintf(name, sizeof name, "cpu_ms_t%03zu", from);
        state.counters[name] = dc::Mean(cpu, from, from + dc::kWindow);
    }
    theAgentManager().KillAllAgents();
}

}  // namespace bench_support
