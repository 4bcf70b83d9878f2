// The resource-file manager over 1,000 files of 10 chunks each: a rescan of
// both directories (files in the system's cache after the first round), and
// loading all 10,000 chunks (half of them compressed) with the cache emptied
// between rounds, beside zlib's uncompress of the same stored bytes alone.
// Scripts over the manager: NEXT walking all 5,000 chunks of one type, and
// AGTI reading one tag of a 200-tag block a thousand times, each beside the
// same work done by direct calls.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "bench/ScriptEnvironment.h"
#include "pray/ChunkStream.h"
#include "pray/PrayManager.h"
#include "pray/StringIntGroup.h"

namespace {

constexpr int kFiles = 1000;
constexpr int kChunksPerFile = 10;
constexpr std::size_t kChunkSize = 16 * 1024;

std::string Int32(std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    return {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16), static_cast<char>(u >> 24)};
}

// Data that compresses about as well as sprites and scripts do: runs and
// repeats drawn from a small alphabet.
std::string ChunkData(std::mt19937& random) {
    std::string data;
    data.reserve(kChunkSize);
    while (data.size() < kChunkSize) {
        const char c = static_cast<char>('a' + random() % 16);
        data.append(1 + random() % 6, c);
    }
    data.resize(kChunkSize);
    return data;
}

// The files on disk, and the compressed chunks' stored bytes in memory.
struct Library {
    std::filesystem::path root;
    std::vector<std::string> names;
    std::vector<std::string> packed;  // the stored bytes of the compressed chunks

    Library() {
        root = std::filesystem::temp_directory_path() / ("omb_bench_pray_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(root / "Resource Files");
        std::filesystem::create_directories(root / "Exported Rudedevav");
        std::mt19937 random(11);
        for (int f = 0; f < kFiles; ++f) {
            std::string file = "PRAY";
            for (int c = 0; c < kChunksPerFile; ++c) {
                const std::string name = "chunk" + std::to_string(f) + "_" + std::to_string(c) + ".data";
                std::string data = ChunkData(random);
                const bool compress = c % 2 == 1;
                std::string stored = data;
                if (compress) {
                    uLongf length = compressBound(data.size());
                    stored.resize(length);
                    compress2(reinterpret_cast<Bytef*>(stored.data()), &length,
                              reinterpret_cast<const Bytef*>(data.data()), data.size(), Z_DEFAULT_COMPRESSION);
                    stored.resize(length);
                    packed.push_back(stored);
                }
                file += "DATA" + (name + std::string(128, '\0')).substr(0, 128);
                file += Int32(static_cast<std::int32_t>(stored.size())) + Int32(static_cast<std::int32_t>(kChunkSize)) +
                        Int32(compress ? 1 : 0) + stored;
                names.push_back(name);
            }
            const char* folder = f % 2 ? "Exported Rudedevav" : "Resource Files";
            std::ofstream(root / folder / ("file" + std::to_string(f) + ".agents"), std::ios::binary) << file;
        }
    }
    ~Library() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    void SetUp(PrayManager& manager) const {
        manager.AddDir((root / "Resource Files").string() + "/");
        manager.AddDir((root / "Exported Rudedevav").string() + "/");
        manager.GetExtensions() = {"agents"};
    }
};

const Library& TheLibrary() {
    static const Library library;
    return library;
}

void BM_RescanFolders(benchmark::State& state) {
    PrayManager manager("en");
    TheLibrary().SetUp(manager);
    for (auto _ : state)
        manager.RescanFolders();
    state.counters["chunks"] = static_cast<double>(TheLibrary().names.size());
}
BENCHMARK(BM_RescanFolders)->Unit(benchmark::kMillisecond);

void BM_GetChunkOfEveryChunk(benchmark::State& state) {
    const Library& library = TheLibrary();
    PrayManager manager("en");
    library.SetUp(manager);
    manager.RescanFolders();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& name : library.names)
            bytes += manager.GetChunk(name)->GetSize();
        state.PauseTiming();
        manager.GarbageCollect(true);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
}
// Several rounds each: the first round of a process pays for faulting its
// memory in, which says nothing about either side.
constexpr double kReadingSeconds = 6.0;
BENCHMARK(BM_GetChunkOfEveryChunk)->Unit(benchmark::kMillisecond)->MinTime(kReadingSeconds);

// Each output keeps its own buffer until the round ends, as the cache keeps
// the chunks, so that both sides pay for the same memory.
void BM_ZlibUncompressAlone(benchmark::State& state) {
    const Library& library = TheLibrary();
    std::int64_t bytes = 0;
    std::vector<std::unique_ptr<unsigned char[]>> outputs;
    outputs.reserve(library.packed.size());
    for (auto _ : state) {
        for (const std::string& stored : library.packed) {
            outputs.emplace_back(new unsigned char[kChunkSize]);
            uLongf length = kChunkSize;
            uncompress(outputs.back().get(), &length, reinterpret_cast<const Bytef*>(stored.data()), stored.size());
            bytes += static_cast<std::int64_t>(length);
        }
        state.PauseTiming();
        outputs.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ZlibUncompressAlone)->Unit(benchmark::kMillisecond)->MinTime(kReadingSeconds);

constexpr int kWalkedChunks = 5000;
constexpr int kTags = 200;
constexpr int kTagReads = 1000;
const char* const kReadTag = "tag 117";

// One file of 5,000 small chunks of type WALK and one chunk holding a tag
// block of 200 integer tags, indexed by the application's manager.
struct ScriptLibrary {
    std::filesystem::path root;

    ScriptLibrary() {
        root = std::filesystem::temp_directory_path() /
               ("omb_bench_pray_scripts_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(root);
        std::string file = "PRAY";
        auto add = [&file](const std::string& type, const std::string& name, const std::string& data) {
            file += type + (name + std::string(128, '\0')).substr(0, 128);
            file += Int32(static_cast<std::int32_t>(data.size())) + Int32(static_cast<std::int32_t>(data.size())) +
                    Int32(0) + data;
        };
        for (int i = 0; i < kWalkedChunks; ++i)
            add("WALK", "walked " + std::to_string(i), "w");
        StringIntGroup block;
        for (int i = 0; i < kTags; ++i)
            block.SetInt("tag " + std::to_string(i), i);
        std::ostringstream bytes;
        block.SaveToStream(bytes);
        add("TAGS", "tag block", bytes.str());
        std::ofstream(root / "walk.agents", std::ios::binary) << file;

        auto* manager = new PrayManager("en");
        manager->AddDir(root.string() + "/");
        manager->GetExtensions() = {"agents"};
        manager->RescanFolders();
        theApp().AdoptPrayManager(std::unique_ptr<PrayManager>(manager));
    }
    ~ScriptLibrary() {
        theApp().AdoptPrayManager(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

PrayManager& ScriptManager() {
    static const ScriptLibrary library;
    return *theApp().GetPrayManager();
}

void RunScript(benchmark::State& state, const std::string& source) {
    ScriptManager();
    std::unique_ptr<MacroScript> script = bench_support::CompileOrDie("bench_pray", source);
    SKIVMachine machine;
    for (auto _ : state) {
        machine.StartScriptExecuting(script.get(), AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
        machine.UpdateVM(-1);
        benchmark::DoNotOptimize(machine.GetLocalVariable(0).GetInteger());
    }
}

void BM_NextWalk_Script(benchmark::State& state) {
    RunScript(state, "sets va01 \"\" reps " + std::to_string(kWalkedChunks) +
                         " sets va01 pray next \"WALK\" va01 addv va00 1 repe");
    state.counters["chunks"] = kWalkedChunks;
}
BENCHMARK(BM_NextWalk_Script)->Unit(benchmark::kMillisecond);

// The walk as the names are handed out: the list of the type, then a search
// from the front for the last name.
void BM_NextWalk_Direct(benchmark::State& state) {
    PrayManager& manager = ScriptManager();
    std::vector<std::string> names;
    for (auto _ : state) {
        std::string last;
        for (int i = 0; i < kWalkedChunks; ++i) {
            manager.GetChunksOfType("WALK", names);
            const auto found = std::find(names.begin(), names.end(), last);
            last = found == names.end() || found + 1 == names.end() ? names.front() : *(found + 1);
        }
        benchmark::DoNotOptimize(last);
    }
    state.counters["chunks"] = kWalkedChunks;
}
BENCHMARK(BM_NextWalk_Direct)->Unit(benchmark::kMillisecond);

void BM_TagRead_Script(benchmark::State& state) {
    RunScript(state,
              "reps " + std::to_string(kTagReads) + " setv va00 pray agti \"tag block\" \"" + kReadTag + "\" -1 repe");
}
BENCHMARK(BM_TagRead_Script)->Unit(benchmark::kMillisecond);

void BM_TagRead_Direct(benchmark::State& state) {
    const PrayChunkPtr chunk = ScriptManager().GetChunk("tag block");
    for (auto _ : state) {
        std::int32_t value = -1;
        for (int i = 0; i < kTagReads; ++i) {
            ByteViewStream stream(chunk->GetData(), static_cast<std::size_t>(chunk->GetSize()));
            StringIntGroup(stream).GetInt(kReadTag, value);
        }
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_TagRead_Direct)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
