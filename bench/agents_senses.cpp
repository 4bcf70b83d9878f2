// What agents' senses, emission, ports and floating cost, each beside the
// plainer work it is built on, in one run:
// - ticks of 1,000 agents that each emit on a navigable channel, hold an
//   input port joined to their anchor's output and float beside that
//   anchor, beside ticks of 1,000 bare agents (time ratio and heap
//   allocations per tick);
// - ECON over a chain of 10,000 agents wired output to input, beside ENUM
//   over the same agents;
// - ESEE over 1,000 agents in a 10 x 10 grid of rooms, beside the same
//   search filtered by distance alone; the difference per candidate in
//   range is the cost of one line test through the rooms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "agents/AgentManager.h"
#include "agents/AttributeFlags.h"
#include "agents/SimpleAgent.h"
#include "bench/AgentWorld.h"
#include "bench/RunMedians.h"
#include "common/FilePath.h"
#include "skiv/MacroScript.h"
#include "skiv/SKIVMachine.h"
#include "world/Map.h"

namespace {

using bench_support::Allocations;
using bench_support::ReportTicks;

const Classifier kBare(2, 5, 1, 0);
const Classifier kLoaded(2, 5, 2, 0);
const Classifier kChained(2, 5, 3, 0);
const Classifier kSeen(2, 5, 4, 0);
constexpr int kNavigableChannel = 19;
constexpr int kRoomSize = 200;
constexpr int kGridSide = 10;

// A world whose map is a 10 x 10 grid of 200-pixel rooms with open doors
// between neighbours, and a sprite file of one 10 x 10 image.
void PrepareWorld() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    bench_support::AddNavigableChannels();
    bench_support::PrepareAgentWorld("senses");
    Map& map = theApp().GetWorldRef().GetMap();
    const int side = kGridSide * kRoomSize;
    map.SetMapDimensions(side, side);
    int meta = 0;
    int id = 0;
    map.AddMetaRoom(0, 0, side, side, "bg", meta);
    for (int row = 0; row < kGridSide; ++row)
        for (int column = 0; column < kGridSide; ++column) {
            const int left = column * kRoomSize;
            const int top = row * kRoomSize;
            map.AddRoom(meta, left, left + kRoomSize, top, top, top + kRoomSize, top + kRoomSize, id);
        }
}

// count agents of the kind at random places inside the grid's rooms.
std::vector<AgentHandle> MakeAgents(const Classifier& kind, int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(5.0f, static_cast<float>(kGridSide * kRoomSize - 20));
    const FilePath gallery("box.s16", IMAGES_DIR);
    std::vector<AgentHandle> agents;
    for (int i = 0; i < count; ++i) {
        AgentHandle agent =
            theAgentManager().CreateSimpleAgent(kind.Family(), kind.Genus(), kind.Species(), gallery, 1, 0, 500);
        if (!agent.IsValid())
            return {};
        agent.GetAgentPointer()->MoveTo(place(random), place(random));
        agent.GetAgentPointer()->WakePhysics();
        agents.push_back(agent);
    }
    return agents;
}

void RunTicks(benchmark::State& state) {
    AgentManager& manager = theAgentManager();
    // The first ticks apply the emissions and grow what grows once.
    for (int i = 0; i < 3; ++i)
        manager.UpdateAllAgents();
    const long long before = Allocations();
    for (auto _ : state)
        manager.UpdateAllAgents();
    ReportTicks(state, Allocations() - before);
    manager.KillAllAgents();
}

void BM_TicksBare(benchmark::State& state) {
    PrepareWorld();
    if (MakeAgents(kBare, static_cast<int>(state.range(0)), 1).empty()) {
        state.SkipWithError("no simple agent");
        return;
    }
    RunTicks(state);
}

void BM_TicksEmitPortFloat(benchmark::State& state) {
    PrepareWorld();
    std::vector<AgentHandle> agents = MakeAgents(kLoaded, static_cast<int>(state.range(0)), 1);
    std::vector<AgentHandle> anchors = MakeAgents(kLoaded, 1, 2);
    if (agents.empty() || anchors.empty()) {
        state.SkipWithError("no simple agent");
        return;
    }
    Agent& anchor = *anchors[0].GetAgentPointer();
    anchor.ports.CreateOutputPort(0, "out", "", Vector2D());
    OutputPort* output = anchor.ports.GetOutputPort(0);
    for (AgentHandle& handle : agents) {
        Agent& agent = *handle.GetAgentPointer();
        // Within reach of the anchor's port, so the link holds.
        agent.MoveTo(anchor.position.x + 20.0f, anchor.position.y + 20.0f);
        agent.SetEmission(kNavigableChannel, 1.0f);
        agent.ports.CreateInputPort(0, "in", "", Vector2D(), 1000);
        agent.ports.GetInputPort(0)->Connect(output);
        agent.SetFloatRelativeTo(anchors[0]);
        agent.SetAttributes(attributeFloatable);
    }
    RunTicks(state);
}

BENCHMARK(BM_TicksBare)->Arg(1000);
BENCHMARK(BM_TicksEmitPortFloat)->Arg(1000);

// A script run over and over by one machine owned by the first agent.
void RunScript(benchmark::State& state, const std::string& source, AgentHandle& owner) {
    std::unique_ptr<MacroScript> script = bench_support::CompileOrDie("bench_agents_senses", source);
    SKIVMachine machine;
    for (auto _ : state) {
        machine.StartScriptExecuting(script.get(), owner, AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
        machine.UpdateVM(-1);
    }
    machine.StopScriptExecuting();
    state.counters["agents_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)), benchmark::Counter::kIsRate);
}

// count agents wired in a chain, output 0 of each to input 0 of the next.
std::vector<AgentHandle> MakeChain(int count) {
    std::vector<AgentHandle> chain = MakeAgents(kChained, count, 3);
    for (size_t i = 0; i < chain.size(); ++i) {
        Agent& agent = *chain[i].GetAgentPointer();
        agent.ports.CreateOutputPort(0, "out", "", Vector2D());
        agent.ports.CreateInputPort(0, "in", "", Vector2D(), 1000);
        if (i > 0)
            agent.ports.GetInputPort(0)->Connect(chain[i - 1].GetAgentPointer()->ports.GetOutputPort(0));
    }
    return chain;
}

void BM_EconChain(benchmark::State& state) {
    PrepareWorld();
    std::vector<AgentHandle> chain = MakeChain(static_cast<int>(state.range(0)));
    if (chain.empty()) {
        state.SkipWithError("no simple agent");
        return;
    }
    RunScript(state, "setv va00 0 econ ownr addv va00 1 next", chain[chain.size() / 2]);
    theAgentManager().KillAllAgents();
}

void BM_EnumChain(benchmark::State& state) {
    PrepareWorld();
    std::vector<AgentHandle> chain = MakeChain(static_cast<int>(state.range(0)));
    if (chain.empty()) {
        state.SkipWithError("no simple agent");
        return;
    }
    RunScript(state, "setv va00 0 enum 2 5 3 addv va00 1 next", chain[chain.size() / 2]);
    theAgentManager().KillAllAgents();
}

BENCHMARK(BM_EconChain)->Arg(10000);
BENCHMARK(BM_EnumChain)->Arg(10000);

// The viewers take turns; the candidates in range per search are counted.
template <class Search>
void RunSearches(benchmark::State& state, Search search) {
    PrepareWorld();
    std::vector<AgentHandle> agents = MakeAgents(kSeen, static_cast<int>(state.range(0)), 4);
    if (agents.empty()) {
        state.SkipWithError("no simple agent");
        return;
    }
    std::vector<AgentHandle> found;
    found.reserve(agents.size());
    size_t turn = 0;
    long long inRange = 0;
    for (auto _ : state) {
        AgentHandle& viewer = agents[turn];
        turn = (turn + 1) % agents.size();
        found.clear();
        inRange += search(viewer, found);
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["in_range_per_search"] = static_cast<double>(inRange) / static_cast<double>(state.iterations());
    theAgentManager().KillAllAgents();
}

float SquaredCentreDistance(const Agent& a, const Agent& b) {
    const float dx = (a.position.x + a.width * 0.5f) - (b.position.x + b.width * 0.5f);
    const float dy = (a.position.y + a.height * 0.5f) - (b.position.y + b.height * 0.5f);
    return dx * dx + dy * dy;
}

// The classifier matches within the viewer's range, itself excluded.
long long CountInRange(AgentHandle& viewer, const std::vector<AgentHandle>& matches) {
    const Agent& seer = *viewer.GetAgentPointer();
    long long count = 0;
    for (const AgentHandle& other : matches)
        count += other.GetAgentPointer() != &seer &&
                 SquaredCentreDistance(seer, *other.GetAgentPointer()) <= seer.range * seer.range;
    return count;
}

void BM_EseeLineTest(benchmark::State& state) {
    std::vector<AgentHandle> matches;
    RunSearches(state, [&matches](AgentHandle& viewer, std::vector<AgentHandle>& found) {
        theAgentManager().FindAgentsSeenBy(viewer, found, kSeen);
        // Counted outside the timing would need a pause; the count is the
        // same small loop the distance filter runs, so both carry it.
        matches.clear();
        theAgentManager().FindAgentsByClassifier(matches, kSeen);
        return CountInRange(viewer, matches);
    });
}

void BM_EseeDistanceOnly(benchmark::State& state) {
    std::vector<AgentHandle> matches;
    RunSearches(state, [&matches](AgentHandle& viewer, std::vector<AgentHandle>& found) {
        theAgentManager().FindAgentsByClassifier(found, kSeen);
        const Agent& seer = *viewer.GetAgentPointer();
        const float reach = seer.range * seer.range;
        std::erase_if(found, [&](const AgentHandle& other) {
            return other.GetAgentPointer() == &seer || SquaredCentreDistance(seer, *other.GetAgentPointer()) > reach;
        });
        matches.clear();
        theAgentManager().FindAgentsByClassifier(matches, kSeen);
        return CountInRange(viewer, matches);
    });
}

BENCHMARK(BM_EseeLineTest)->Arg(1000);
BENCHMARK(BM_EseeDistanceOnly)->Arg(1000);

// The usual table, then the ratios the issue holds these to, from CPU times
// (on a shared machine the wall clock counts the other processes too), each
// the median of the repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            m_times.Add(run, run.GetAdjustedCPUTime());
            m_counters.AddCounters(run);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto ratio = [this](const char* slow, const char* fast) {
            const double base = m_times.Median(fast);
            return base > 0 ? m_times.Median(slow) / base : 0.0;
        };
        std::printf(
            "\nemit + port + float / bare (time per tick, 1,000 agents): %.2f (target <= 1.5), "
            "allocations per tick %.2f (target 0)\n",
            ratio("BM_TicksEmitPortFloat/1000", "BM_TicksBare/1000"),
            m_counters.Median("BM_TicksEmitPortFloat/1000:allocs_per_tick"));
        std::printf("ECON / ENUM (10,000 chained agents): %.2f (target <= 3)\n",
                    ratio("BM_EconChain/10000", "BM_EnumChain/10000"));
        const double candidates = m_counters.Median("BM_EseeLineTest/1000:in_range_per_search");
        const double lineTime = m_times.Median("BM_EseeLineTest/1000") - m_times.Median("BM_EseeDistanceOnly/1000");
        if (candidates > 0)
            std::printf(
                "ESEE / distance only (1,000 agents, 10 x 10 rooms): %.2f; %.0f candidates in range per "
                "search; line test %.1f ns per candidate\n",
                ratio("BM_EseeLineTest/1000", "BM_EseeDistanceOnly/1000"), candidates, lineTime / candidates);
    }

private:
    bench_support::RunMedians m_times;
    bench_support::RunMedians m_counters;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
