// Script look-ups as agents make them for every event: the exact key, then
// the species, genus and family fall-backs. A scriptorium of 10,000 scripts
// spread over 200 families; the keys hit exactly, after a fall-back, or
// miss altogether (most miss, and a miss tries all four levels, as agents
// without a script for an event do). Reports look-ups per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "skiv/DebugInfo.h"
#include "skiv/MacroScript.h"
#include "skiv/Scriptorium.h"

namespace {

// Scripts with no code: the look-up never reads it.
void Fill(Scriptorium& scriptorium, int count) {
    for (int i = 0; i < count; ++i) {
        auto* script = new MacroScript(nullptr, 0, std::unique_ptr<DebugInfo>());
        // Species scripts for most, genus and family scripts for some.
        const int family = 1 + i % 200;
        const int genus = (i / 200) % 40;
        const int species = i % 3 == 0 ? 0 : 1 + i % 97;
        script->SetClassifier(Classifier(family, genus, species, 1 + i % 16));
        if (!scriptorium.InstallScript(script))
            delete script;
    }
}

void BM_FindScriptWithFallBacks(benchmark::State& state) {
    Scriptorium scriptorium;
    Fill(scriptorium, 10000);
    std::vector<Classifier> keys;
    for (int i = 0; i < 4096; ++i)
        keys.emplace_back(1 + (i * 7) % 256, (i * 13) % 64, (i * 31) % 200, 1 + i % 20);
    std::size_t next = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        found += scriptorium.FindScript(keys[next]) != nullptr;
        next = (next + 1) & 4095;
    }
    benchmark::DoNotOptimize(found);
    state.counters["lookups_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["hit_ratio"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FindScriptWithFallBacks);

void BM_FindScriptExact(benchmark::State& state) {
    Scriptorium scriptorium;
    Fill(scriptorium, 10000);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scriptorium.FindScriptExact(Classifier(1 + i % 200, (i / 200) % 40, 0, 1 + i % 16)));
        ++i;
    }
    state.counters["lookups_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FindScriptExact);

}  // namespace

BENCHMARK_MAIN();
