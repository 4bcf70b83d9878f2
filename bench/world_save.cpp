// Saving and loading a world of 10,000 simple agents (object variables set,
// a timer each) beside zlib alone compressing and inflating the same plain
// bytes at level 6. Save and Load are the whole operations on the world's
// folder (the flushed temporary file and its rename included); Write and
// Read are the archive alone in memory.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "app/App.h"
#include "bench/ScriptEnvironment.h"
#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "common/OmbrelianArchive.h"
#include "display/MainCamera.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/SpriteWriter.h"
#include "world/World.h"

namespace {

namespace fs = std::filesystem;
constexpr int kAgents = 10000;
constexpr int kLevel = 6;

const fs::path& Folder() {
    static const fs::path folder = fs::temp_directory_path() / ("omb_bench_world_" + std::to_string(::getpid()));
    return folder;
}

// A world "bench" with its agents, made once; the application's current
// world after that (the load benchmark replaces it by worlds it loads).
World& TheWorld() {
    static const bool made = [] {
        bench_support::PrepareScriptMachine();
        for (const char* sub : {"Images", "Backgrounds", "Worlds", "Bootstrap", "Catalogue"})
            fs::create_directories(Folder() / sub);
        std::ofstream(Folder() / "Images" / "box.s16", std::ios::binary)
            << sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 0x7BEF)});
        // The world's pointer and its default background, so that making
        // and loading worlds shows no dialog.
        std::ofstream(Folder() / "Images" / "hand.s16", std::ios::binary) << sprite_writer::MakeS16(
            1, {sprite_writer::Filled(16, 16, 0xFFFF), sprite_writer::Filled(16, 16, 0x7BEF)});
        std::ofstream(Folder() / "Backgrounds" / "GreatOutdoors.blk", std::ios::binary)
            << sprite_writer::MakeBlk(1, 1, 1, {sprite_writer::Filled(128, 128, 0x4210)});
        theDirectoryTable().SetDirectory(IMAGES_DIR, (Folder() / "Images").string() + "/");
        theDirectoryTable().SetDirectory(BACKGROUNDS_DIR, (Folder() / "Backgrounds").string() + "/");
        theDirectoryTable().SetDirectory(WORLDS_DIR, (Folder() / "Worlds").string() + "/");
        theDirectoryTable().SetDirectory(BOOTSTRAP_DIR, (Folder() / "Bootstrap").string() + "/");
        theDirectoryTable().SetDirectory(CATALOGUE_DIR, OMB_SOURCE_DIR "/content/demo/Catalogue/");
        theApp().InitLocalisation();
        World* made = new World;
        made->Init();
        theApp().AdoptWorld(std::unique_ptr<World>(made));
        made->Load("bench", false);
        const FilePath gallery("box.s16", IMAGES_DIR);
        for (int i = 0; i < kAgents; ++i) {
            AgentHandle agent = theAgentManager().CreateSimpleAgent(2, 5, 100, gallery, 1, 0, 500);
            Agent& a = agent.GetAgent();
            a.timerPeriod = 10;
            for (int v = 0; v < Agent::kObjectVariableCount; v += 10)
                a.objectVariables[v].SetInteger(i + v);
            a.objectVariables[1].SetString("agent " + std::to_string(i));
            a.objectVariables[2].SetFloat(0.5f * static_cast<float>(i));
        }
        return true;
    }();
    static_cast<void>(made);
    return theApp().GetWorldRef();
}

std::string WriteWorld() {
    std::ostringstream bytes(std::ios::binary);
    OmbrelianArchive archive(bytes, OmbrelianArchive::Save);
    TheWorld().Write(archive);
    archive.Finish();
    return bytes.str();
}

const std::string& Plain() {
    static const std::string plain = archive_bytes::PlainBody(WriteWorld());
    return plain;
}

std::string Deflate(const std::string& plain) {
    uLongf size = compressBound(plain.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.data()), plain.size(),
              kLevel);
    out.resize(size);
    return out;
}

void Report(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Plain().size()));
    state.counters["plain_MB"] = static_cast<double>(Plain().size()) / 1e6;
}

void BM_WorldSave(benchmark::State& state) {
    World& world = TheWorld();
    for (auto _ : state)
        benchmark::DoNotOptimize(world.Save());
    Report(state);
}

void BM_WorldLoad(benchmark::State& state) {
    TheWorld().Save();
    for (auto _ : state) {
        // Letting go of the last world's agents is not part of the load.
        state.PauseTiming();
        theApp().AdoptWorld(nullptr);
        World* fresh = new World;
        fresh->Init();
        theApp().AdoptWorld(std::unique_ptr<World>(fresh));
        state.ResumeTiming();
        benchmark::DoNotOptimize(fresh->Load("bench", false));
    }
    // The world's agents and its pointer.
    if (theAgentManager().GetListedCount() != static_cast<size_t>(kAgents) + 1)
        state.SkipWithError("the world came back without its agents");
    Report(state);
}

void BM_WorldWriteInMemory(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteWorld().size());
    Report(state);
}

void BM_ZlibDeflate(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Deflate(Plain()).size());
    Report(state);
}

void BM_ZlibInflate(benchmark::State& state) {
    const std::string compressed = Deflate(Plain());
    for (auto _ : state) {
        std::string out(Plain().size(), '\0');
        uLongf size = out.size();
        uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                   compressed.size());
        benchmark::DoNotOptimize(out.data());
    }
    Report(state);
}

}  // namespace

BENCHMARK(BM_WorldWriteInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theApp().AdoptWorld(nullptr);
    // The camera lets go of its background before the gallery cache goes
    // with the program's statics, as the application does at its end.
    theMainCamera().ShutDown();
    std::error_code error;
    fs::remove_all(Folder(), error);
    return 0;
}
