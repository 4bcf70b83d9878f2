// Crossover against a plain copy: two genomes of 1,000 genes (none mutable)
// are crossed, and beside it the same number of bytes is copied one at a
// time by a loop that tests every position for the two gene markers. The
// ratio shows what the walk, its runs and switches add to the copying.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/Random.h"
#include "creature/Genome.h"
#include "tests/support/GeneWriter.h"

namespace {

constexpr int kGenes = 1000;

std::unique_ptr<Genome> MakeParent(int seed) {
    GeneWriter g;
    g.Genus(0);
    for (int i = 0; i < kGenes; ++i) {
        std::vector<std::uint8_t> body(static_cast<std::size_t>(20 + (i * 7) % 41));
        for (std::size_t b = 0; b < body.size(); ++b)
            body[b] = static_cast<std::uint8_t>(seed + i + b * 3);
        g.Gene({.type = static_cast<std::uint8_t>(i % 4),
                .subtype = static_cast<std::uint8_t>(i / 4 % 9),
                .id = static_cast<std::uint8_t>(i / 36)},
               body);
    }
    const auto path = std::filesystem::temp_directory_path() / ("omb_bench_genome_" + std::to_string(seed) + ".gen");
    g.WriteTo(path);
    auto genome = std::make_unique<Genome>(path.string(), 0, 0, 0, "");
    std::filesystem::remove(path);
    return genome;
}

struct Parents {
    std::unique_ptr<Genome> mum = MakeParent(1);
    std::unique_ptr<Genome> dad = MakeParent(2);
};

Parents& TheParents() {
    static Parents parents;
    return parents;
}

void CrossGenes(benchmark::State& state) {
    Parents& p = TheParents();
    std::size_t bytes = 0;
    theRandomSeed() = 1;
    for (auto _ : state) {
        Genome child;
        child.CrossGenes(*p.mum, *p.dad, 0, 0, 0, 0);
        bytes += child.GetLength();
        benchmark::DoNotOptimize(child.GetBytes());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(CrossGenes);

void PlainMarkerCopy(benchmark::State& state) {
    Parents& p = TheParents();
    const std::uint8_t* source = p.mum->GetBytes();
    const std::size_t length = p.mum->GetLength();
    std::vector<std::uint8_t> copy(length + 4);
    std::size_t bytes = 0;
    for (auto _ : state) {
        int markers = 0;
        for (std::size_t i = 0; i < length; ++i) {
            if (i + 4 <= length && (std::memcmp(source + i, "gene", 4) == 0 || std::memcmp(source + i, "gend", 4) == 0))
                ++markers;
            copy[i] = source[i];
        }
        benchmark::DoNotOptimize(markers);
        benchmark::DoNotOptimize(copy.data());
        bytes += length;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(PlainMarkerCopy);

}  // namespace

BENCHMARK_MAIN();
