// Creature bodies. A first body build (the 17 part sprite files loaded and
// tinted, the composite gallery made, the parts built) beside reading the
// same 17 files and copying their bytes; the per-tick body work of 100
// creatures walking along a floor (pose step, positions, floor step, draw
// orders) beside moving 1,700 simple agents' images by the same distances.
// Each reports the heap allocations it makes per iteration (counted by
// this program's operator new).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "agents/AgentManager.h"
#include "app/App.h"
#include "bench/ScriptEnvironment.h"
#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "creature/Creature.h"
#include "creature/Genome.h"
#include "tests/support/CountedAllocations.h"
#include "tests/support/CreatureBodyFiles.h"
#include "world/Map.h"
#include "world/World.h"
#include "bench/LeaveWorld.h"

namespace cbf = creature_body_files;

namespace {

constexpr int kWalkers = 100;
constexpr int kPartsPerBody = 17;
constexpr float kFloor = 500.0f;
constexpr int kMapWidth = 8000;

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("omb_bench_creature_" + std::to_string(::getpid()));
    return folder;
}

// One room along the whole map, its floor at 500.
void BuildFloor(Map& map) {
    map.Reset();
    map.SetMapDimensions(kMapWidth, 1000);
    int meta = -1, room = -1;
    map.AddMetaRoom(0, 0, kMapWidth, 1000, "bench", meta);
    map.AddRoom(meta, 0, kMapWidth, 0, 0, 500, 500, room);
    map.SetGridCellSize(200);
}

void PrepareWorld() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    // The walkers' galleries stay until the program ends: the folder goes
    // then, not to fill the disk run after run (made first, so that it is
    // still there when this runs).
    Folder();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
    });
    bench_support::PrepareScriptMachine();
    std::istringstream reach("TAG \"Creature Reach\"\n\"80\"\n\"60\"\n");
    theCatalogue().ReadStream(reach, "bench.catalogue");
    theApp().AdoptWorld(std::make_unique<World>());
    for (int directory : {IMAGES_DIR, BODY_DATA_DIR, OVERLAY_DATA_DIR, CREATURE_DATABASE_DIR, GENETICS_DIR}) {
        const std::filesystem::path folder = Folder() / DirectoryTable::GetFolderName(directory);
        std::filesystem::create_directories(folder);
        theDirectoryTable().SetDirectory(directory, folder.string() + "/");
    }
    cbf::WriteBody(Folder() / "Images", Folder() / "Body Data", Folder() / "Overlay Data");
    cbf::WalkingGenome(1).WriteTo(Folder() / "walker.gen");
    BuildFloor(theApp().GetWorldRef().GetMap());
}

std::unique_ptr<Genome> WalkerGenome() {
    return std::make_unique<Genome>((Folder() / "walker.gen").string(), 1, 0, 1, "walker");
}

// A skeleton with its moniker, the body built by repeated steps. A
// registered one is of a creature's kind and listed as a creature before
// its body is built, so that its body takes a plane of its own as a
// creature's does (and its update never tests its place in the room system
// when its size changes, as a bare skeleton's would at every pose step).
AgentHandle BuiltSkeleton(Genome& genome, int number, bool registered = false) {
    AgentHandle handle(new Skeleton);
    Skeleton& skeleton = static_cast<Skeleton&>(handle.GetAgent());
    if (registered) {
        skeleton.typeWord |= agentTypeCreature;
        theAgentManager().RegisterCreature(handle);
    }
    skeleton.genomeStore.SetMoniker(0, "bench" + std::to_string(number));
    while (!skeleton.IsBodyBuilt())
        if (!skeleton.ExpressGenes(genome, 0))
            std::abort();
    return handle;
}

// The body's part and attachment files, to be marked as changed.
std::vector<std::filesystem::path> BodyFiles() {
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"Images", "Body Data"})
        for (const auto& entry : std::filesystem::directory_iterator(Folder() / folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    return files;
}

void BM_FirstBodyBuild(benchmark::State& state) {
    PrepareWorld();
    auto genome = WalkerGenome();
    const std::vector<std::filesystem::path> files = BodyFiles();
    const auto written = std::filesystem::file_time_type::clock::now();
    const long long before = ProgramAllocations();
    int number = 0;
    for (auto _ : state) {
        // Every build is a first build: its files have changed since any
        // copy the engine may keep of them was read.
        state.PauseTiming();
        for (const std::filesystem::path& file : files)
            std::filesystem::last_write_time(file, written + std::chrono::seconds(number));
        state.ResumeTiming();
        AgentHandle handle = BuiltSkeleton(*genome, number++);
        handle.GetAgent().Kill();
    }
    state.counters["allocs_per_build"] =
        static_cast<double>(ProgramAllocations() - before) / static_cast<double>(state.iterations());
}

void BM_ReadPartFiles(benchmark::State& state) {
    PrepareWorld();
    std::vector<std::string> paths;
    for (int part = 0; part < kPartsPerBody; ++part)
        paths.push_back((Folder() / "Images" / (cbf::Token(part) + ".C16")).string());
    std::vector<char> copy;
    for (auto _ : state) {
        for (const std::string& path : paths) {
            std::ifstream file(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            copy.resize(bytes.size());
            std::memcpy(copy.data(), bytes.data(), bytes.size());
            benchmark::DoNotOptimize(copy.data());
        }
    }
}

struct Walkers {
    std::unique_ptr<Genome> genome;
    std::vector<AgentHandle> creatures;
};

Walkers& TheWalkers() {
    static Walkers walkers = [] {
        PrepareWorld();
        Walkers made;
        made.genome = WalkerGenome();
        for (int i = 0; i < kWalkers; ++i) {
            AgentHandle handle = BuiltSkeleton(*made.genome, 1000 + i, true);
            Skeleton& body = static_cast<Skeleton&>(handle.GetAgent());
            body.SetAttributes(192);
            body.MoveFootTo(200.0f + 70.0f * static_cast<float>(i), kFloor - 5.0f);
            body.WakePhysics();
            body.updateEveryTick = true;
            for (int tick = 0; tick < 40 && !body.atRest; ++tick)
                body.Update();
            body.ApplyPose("2XXXXXXXXXXXXXX");
            body.Walk();
            made.creatures.push_back(handle);
        }
        return made;
    }();
    return walkers;
}

void BM_WalkingCreaturesTick(benchmark::State& state) {
    Walkers& walkers = TheWalkers();
    const long long before = ProgramAllocations();
    for (auto _ : state) {
        for (AgentHandle& handle : walkers.creatures) {
            Skeleton& body = static_cast<Skeleton&>(*handle.GetAgentPointer());
            body.Update();
            // Back and forth along the floor.
            if (body.view == 2 && body.downFootPosition.x > kMapWidth - 300)
                body.ApplyPose("3XXXXXXXXXXXXXX");
            if (body.view == 3 && body.downFootPosition.x < 300)
                body.ApplyPose("2XXXXXXXXXXXXXX");
        }
    }
    state.counters["allocs_per_tick"] =
        static_cast<double>(ProgramAllocations() - before) / static_cast<double>(state.iterations());
}

void BM_MoveSimpleImages(benchmark::State& state) {
    PrepareWorld();
    static std::vector<AgentHandle> agents = [] {
        std::vector<AgentHandle> made;
        cbf::WriteFile(Folder() / "Images" / "part.s16", sprite_writer::MakeS16(1, {sprite_writer::Filled(8, 8, 1)}));
        for (int i = 0; i < kWalkers * kPartsPerBody; ++i) {
            AgentHandle handle =
                theAgentManager().CreateSimpleAgent(3, 3, 3, FilePath("part.s16", IMAGES_DIR), 1, 0, 1000);
            handle.GetAgentPointer()->MoveTo(static_cast<float>(i % 4000), 100.0f);
            made.push_back(handle);
        }
        return made;
    }();
    const long long before = ProgramAllocations();
    float step = 2.0f;
    for (auto _ : state) {
        for (AgentHandle& handle : agents)
            handle.GetAgentPointer()->MoveBy(step, 0.0f);
        step = -step;
    }
    state.counters["allocs_per_tick"] =
        static_cast<double>(ProgramAllocations() - before) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_FirstBodyBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPartFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkingCreaturesTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveSimpleImages)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunBenchmarksAndLeaveWorld(argc, argv); }
