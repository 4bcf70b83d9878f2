// The resource-file manager over 1,000 files of 10 chunks each: a rescan of
// both directories (files in the system's cache after the first round), and
// loading all 10,000 chunks (half of them compressed) with the cache emptied
// between rounds, beside zlib's uncompress of the same stored bytes alone.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pray/PrayManager.h"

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
    for (auto _ : state) manager.RescanFolders();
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
        for (const std::string& name : library.names) bytes += manager.GetChunk(name)->GetSize();
        state.PauseTiming();
        manager.GarbageCollect(true);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_GetChunkOfEveryChunk)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_ZlibUncompressAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
