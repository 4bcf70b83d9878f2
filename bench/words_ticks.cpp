// World ticks of 100 named creatures with full vocabularies, all within
// hearing of one another: in one run ten of them say an audible sentence
// (a verb, a noun and a degree word the others know) once in each cycle of
// four ticks, in the other all keep silent. The speakers' faculties run at
// their own phases, so each run times whole cycles and reports the mean
// tick. Target: a speaking tick at most 1.25 x a silent one. Each run also
// reports the heap allocations made per tick.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/AgentWorld.h"
#include "bench/CreatureWorld.h"
#include "common/Random.h"
#include "creature/LinguisticFaculty.h"
#include "world/DefaultMap.h"

namespace {

using bench_support::Allocations;

constexpr int kCreatures = 100;
constexpr int kSpeakers = 10;
constexpr int kTicksPerCycle = 4;
// On the floor of the default map's lower right room, close together.
constexpr float kFirstX = 220.0f;
constexpr float kFloorY = 495.0f;
constexpr float kSpacing = 1.5f;
constexpr unsigned kSeed = 20261215;
// The sentence: verb 2, qualifier 3, noun 3 of the speaker's vocabulary.
constexpr int kVerb = 2, kQualifier = 3, kNoun = 3;

std::vector<AgentHandle>& Creatures() {
    static std::vector<AgentHandle> creatures;
    return creatures;
}

// Once: the creatures, born, placed, knowing every word and named.
bool PrepareWorld() {
    static bool prepared = false;
    if (prepared)
        return !Creatures().empty();
    prepared = true;
    creature_body_files::WalkingGenome().WriteTo(bench_support::PrepareCreatureWorld("words_ticks") / "talker.gen");
    // Hearing needs a metaroom around speaker and hearer.
    BuildDefaultMap(theApp().GetWorldRef().GetMap(), "bench");
    for (int i = 0; i < kCreatures; ++i) {
        AgentHandle creature = bench_support::MakeBornCreature("talker");
        if (!creature.IsCreature()) {
            Creatures().clear();
            return false;
        }
        Creature& made = creature.GetCreature();
        made.MoveFootTo(kFirstX + kSpacing * static_cast<float>(i), kFloorY);
        LinguisticFaculty& words = made.GetLinguisticFaculty();
        words.LearnAllVocabulary();
        words.SetWord(LinguisticFaculty::kPersonal, 0, "talker" + std::to_string(i), true);
        Creatures().push_back(creature);
    }
    return true;
}

void BM_Ticks(benchmark::State& state) {
    if (!PrepareWorld()) {
        state.SkipWithError("no creatures");
        return;
    }
    const bool speaking = state.range(0) != 0;
    theRandomSeed() = kSeed;
    World& world = theApp().GetWorldRef();
    std::vector<std::string> sentences;
    for (int i = 0; i < kSpeakers; ++i) {
        const LinguisticFaculty& words =
            Creatures()[static_cast<size_t>(i * (kCreatures / kSpeakers))].GetCreature().GetLinguisticFaculty();
        sentences.push_back(words.GetSpokenWord(LinguisticFaculty::kVerb, kVerb) + " " +
                            words.GetSpokenWord(LinguisticFaculty::kQualifier, kQualifier) + " " +
                            words.GetSpokenWord(LinguisticFaculty::kNoun, kNoun));
    }
    // A cycle first: the queues and scratch lists reach their sizes.
    for (int i = 0; i < kTicksPerCycle; ++i)
        world.Update();
    const long long before = Allocations();
    for (auto _ : state) {
        if (speaking)
            for (int i = 0; i < kSpeakers; ++i)
                Creatures()[static_cast<size_t>(i * (kCreatures / kSpeakers))]
                    .GetCreature()
                    .GetLinguisticFaculty()
                    .QueueSpeech(sentences[static_cast<size_t>(i)], true, 0, kVerb, kNoun);
        for (int tick = 0; tick < kTicksPerCycle; ++tick)
            world.Update();
    }
    const double ticks = static_cast<double>(state.iterations()) * kTicksPerCycle;
    state.counters["ticks_per_second"] = benchmark::Counter(ticks, benchmark::Counter::kIsRate);
    state.counters["allocs_per_tick"] = static_cast<double>(Allocations() - before) / ticks;
}

BENCHMARK(BM_Ticks)->ArgName("speaking")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The usual table, then the speaking tick against the silent one.
class SpeechReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto counter = run.counters.find("ticks_per_second");
            if (counter != run.counters.end())
                m_rates[run.benchmark_name()] = counter->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double silent = m_rates["BM_Ticks/speaking:0"], speaking = m_rates["BM_Ticks/speaking:1"];
        if (silent > 0 && speaking > 0)
            std::printf("\nspeaking tick / silent tick (time): %.2f (target at most 1.25)\n", silent / speaking);
    }

private:
    std::map<std::string, double> m_rates;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SpeechReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Creatures().clear();
    theAgentManager().KillAllAgents();
    return 0;
}
