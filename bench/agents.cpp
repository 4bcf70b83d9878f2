// The agents' per-tick pass beside the bare loop of script machines it is
// built on. Every agent is an unplaced simple agent with TICK 1 and a timer
// script of five instructions, so the script starts and runs to its end in
// each tick; the bare loop starts the same script on as many machines and
// runs UpdateVM(5) on each. Both report ticks per second and the heap
// allocations made per tick (counted by this program's operator new).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "agents/AgentManager.h"
#include "agents/EventScriptNumbers.h"
#include "agents/SimpleAgent.h"
#include "app/App.h"
#include "bench/AgentWorld.h"
#include "bench/RunMedians.h"
#include "bench/ScriptEnvironment.h"
#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "skiv/SKIVDescription.h"
#include "skiv/SKIVMachine.h"
#include "world/World.h"

namespace {

using bench_support::Allocations;
using bench_support::ReportTicks;

const char* const kTimerScript = "setv va00 va01 addv va00 1 mulv va00 3 setv va01 va00 stop";
const Classifier kKind(2, 5, 100, 0);

void PrepareWorld() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    // The agents' sprite file: one 10x10 image.
    bench_support::PrepareAgentWorld("agents");
    MacroScript* script = bench_support::CompileOrDie("bench_agents", kTimerScript).release();
    Classifier key = kKind;
    key.SetEvent(eventTimer);
    script->SetClassifier(key);
    theApp().GetWorldRef().GetScriptorium().InstallScript(script);
}

void BM_Pass(benchmark::State& state) {
    PrepareWorld();
    const int count = static_cast<int>(state.range(0));
    AgentManager& manager = theAgentManager();
    const FilePath gallery("box.s16", IMAGES_DIR);
    for (int i = 0; i < count; ++i) {
        AgentHandle agent =
            manager.CreateSimpleAgent(kKind.Family(), kKind.Genus(), kKind.Species(), gallery, 1, 0, 500);
        if (!agent.IsValid()) {
            state.SkipWithError("no simple agent");
            return;
        }
        agent.GetAgentPointer()->timerPeriod = 1;
    }
    manager.UpdateAllAgents();  // the machines' stacks reach their size
    const long long before = Allocations();
    for (auto _ : state)
        manager.UpdateAllAgents();
    ReportTicks(state, Allocations() - before);
    manager.KillAllAgents();
}

void BM_BareMachines(benchmark::State& state) {
    PrepareWorld();
    const int count = static_cast<int>(state.range(0));
    Classifier key = kKind;
    key.SetEvent(eventTimer);
    MacroScript* script = theApp().GetWorldRef().GetScriptorium().FindScript(key);
    std::vector<std::unique_ptr<SKIVMachine>> machines;
    for (int i = 0; i < count; ++i)
        machines.emplace_back(new SKIVMachine);
    const long long before = Allocations();
    for (auto _ : state) {
        for (auto& machine : machines) {
            machine->StartScriptExecuting(script, AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
            machine->UpdateVM(Agent::kInstructionsPerUpdate);
        }
    }
    ReportTicks(state, Allocations() - before);
}

BENCHMARK(BM_Pass)->Arg(1000)->Arg(10000);
BENCHMARK(BM_BareMachines)->Arg(1000)->Arg(10000);

// The usual table, then the ratios the pass is held to, from the medians
// of the repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_ticks.AddCounters(run);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double pass1k = m_ticks.Median("BM_Pass/1000:ticks_per_second"),
                     pass10k = m_ticks.Median("BM_Pass/10000:ticks_per_second");
        const double bare1k = m_ticks.Median("BM_BareMachines/1000:ticks_per_second"),
                     bare10k = m_ticks.Median("BM_BareMachines/10000:ticks_per_second");
        if (pass1k > 0 && pass10k > 0 && bare1k > 0 && bare10k > 0) {
            std::printf("\npass / bare loop (time per tick): %.2f at 1,000 agents, %.2f at 10,000\n", bare1k / pass1k,
                        bare10k / pass10k);
            std::printf("pass at 10,000 / pass at 1,000 (time per tick): %.2f\n", pass1k / pass10k);
        }
    }

private:
    bench_support::RunMedians m_ticks;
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
