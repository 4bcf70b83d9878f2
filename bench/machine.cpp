// The SKIV machine side by side with Lua 5.4 on equivalent loops. Each pair
// reports nanoseconds per loop iteration ("ns_per_iteration"); the summary
// at the end gives SKIV / Lua for every pair. SKIV loops run in slices of a
// finite budget per update with INST off, as agents run their scripts, so the
// frozen-script question never comes up inside a measurement. Lua collects
// garbage by generations, as its own interpreter sets it up; a pair may
// have several Lua forms (BM_X_Lua, BM_X_LuaY), each with its own ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "agents/Agent.h"
#include "bench/RunMedians.h"
#include "bench/ScriptEnvironment.h"
#include "common/Catalogue.h"
#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "skiv/SKIVDescription.h"
#include "skiv/SKIVMachine.h"

namespace {

constexpr int kIterations = 100000;
// Small beside the 100,000 passes of most loops, so a script needs many UpdateVM calls and the
// cost of leaving and re-entering the machine is part of the figure.
constexpr int kSliceBudget = 1000;

std::unique_ptr<MacroScript> CompileOrDie(const std::string& source) {
    return bench_support::CompileOrDie("bench_machine", source);
}

// Runs the script to its end in slices of kSliceBudget instructions.
void RunSkiv(benchmark::State& state, const std::string& source, int iterations) {
    // Compiled once, outside the timed loop; one machine then starts the same script afresh in
    // each iteration. The script is owned here and must outlive the machine's use of the raw
    // pointer.
    std::unique_ptr<MacroScript> script = CompileOrDie(source);
    SKIVMachine machine;
    for (auto _ : state) {
        machine.StartScriptExecuting(script.get(), AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
        // UpdateVM returns true once the script has ended, so the empty body just grants another
        // slice. A script that never ends would hang here.
        while (!machine.UpdateVM(kSliceBudget)) {
        }
        // Variable 0 is read as an integer, so scripts working on a string or a float keep it in
        // va01.
        benchmark::DoNotOptimize(machine.GetLocalVariable(0).GetInteger());
    }
    // An inverted rate is seconds divided by the count. For example 100 iterations of 100,000
    // passes in 0.2 s give 2e-8, which RatioReporter multiplies by 1e9 to show 20 ns.
    state.counters["ns_per_iteration"] = benchmark::Counter(static_cast<double>(state.iterations()) * iterations,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Runs a chunk that takes the pass count as its only argument (`...`) and returns one value. Each
// call has its own Lua state, so globals and garbage do not carry over to another benchmark.
void RunLua(benchmark::State& state, const std::string& chunk, int iterations) {
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    // The two zeros leave the generational collector's parameters at their defaults.
    lua_gc(lua, LUA_GCGEN, 0, 0);
    // Success leaves the compiled function on top of the stack, failure leaves the message there
    // instead.
    if (luaL_loadstring(lua, chunk.c_str()) != LUA_OK) {
        std::fprintf(stderr, "bench_machine: %s\n", lua_tostring(lua, -1));
        std::exit(1);
    }
    // Takes the function off the stack and keeps it in the registry, which also protects it from
    // collection. The stack is then empty at the start of each iteration.
    int function = luaL_ref(lua, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(lua, LUA_REGISTRYINDEX, function);
        lua_pushinteger(lua, iterations);
        if (lua_pcall(lua, 1, 1, 0) != LUA_OK) {
            std::fprintf(stderr, "bench_machine: %s\n", lua_tostring(lua, -1));
            std::exit(1);
        }
        // Drops the one result that lua_pcall left; otherwise the stack would grow by a slot per
        // iteration.
        lua_pop(lua, 1);
    }
    lua_close(lua);
    state.counters["ns_per_iteration"] = benchmark::Counter(static_cast<double>(state.iterations()) * iterations,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The count as text, to be spliced into SKIV source. The Lua chunks get the number as an argument.
const std::string N = std::to_string(kIterations);

void BM_Counting_Skiv(benchmark::State& state) { RunSkiv(state, "reps " + N + " addv va00 1 repe", kIterations); }
void BM_Counting_Lua(benchmark::State& state) {
    RunLua(state, "local n = ... local x = 0 for i = 1, n do x = x + 1 end return x", kIterations);
}

// Both languages test after the body, so va00 and i go from 0 to 100,000 in exactly 100,000
// passes.
void BM_Condition_Skiv(benchmark::State& state) {
    RunSkiv(state, "setv va00 0 loop addv va00 1 untl va00 >= " + N, kIterations);
}
void BM_Condition_Lua(benchmark::State& state) {
    RunLua(state, "local n = ... local i = 0 repeat i = i + 1 until i >= n return i", kIterations);
}

// Lua's plain form builds a new string on each pass, so its cost grows with the length: 10,000
// passes write about 50 million bytes in all. The time per pass therefore depends on this number,
// and both languages must use the same one.
constexpr int kAppends = 10000;
const std::string A = std::to_string(kAppends);
void BM_StringAppend_Skiv(benchmark::State& state) {
    RunSkiv(state, "sets va01 \"\" reps " + A + " adds va01 \"x\" repe", kAppends);
}
void BM_StringAppend_Lua(benchmark::State& state) {
    RunLua(state, "local n = ... local s = '' for i = 1, n do s = s .. 'x' end return #s", kAppends);
}
// The way Lua programs build long strings: pieces in a table, joined once.
void BM_StringAppend_LuaTableConcat(benchmark::State& state) {
    RunLua(state, "local n = ... local t = {} for i = 1, n do t[#t + 1] = 'x' end return #table.concat(t)", kAppends);
}

// The value settles instead of growing: x = (x + 0.5) * 0.999 approaches 499.5, so the arithmetic
// stays on ordinary floats however long the loop is.
void BM_FloatMaths_Skiv(benchmark::State& state) {
    RunSkiv(state, "setv va01 0.0 reps " + N + " addv va01 0.5 mulv va01 0.999 repe", kIterations);
}
void BM_FloatMaths_Lua(benchmark::State& state) {
    RunLua(state, "local n = ... local x = 0.0 for i = 1, n do x = x + 0.5 x = x * 0.999 end return x", kIterations);
}

// The stop keeps the script from running on into the subroutine after the last pass. In the Lua
// form x is a local captured by f, so each call updates it as an upvalue.
void BM_Subroutine_Skiv(benchmark::State& state) {
    RunSkiv(state, "reps " + N + " gsub f repe stop subr f addv va00 1 retn", kIterations);
}
void BM_Subroutine_Lua(benchmark::State& state) {
    RunLua(state, "local n = ... local x = 0 local function f() x = x + 1 end for i = 1, n do f() end return x",
           kIterations);
}

// Value functions inside one another, each read through its handler.
void BM_ValueFunctions_Skiv(benchmark::State& state) {
    RunSkiv(state, "setv va01 2.0 reps " + N + " setv va00 ftoi sqrt va01 repe", kIterations);
}
// The input stays 2.0, so every pass does the same work: the root 1.414 plus 0.5 is floored to 1.
// Both math functions are looked up by name on each pass.
void BM_ValueFunctions_Lua(benchmark::State& state) {
    RunLua(state, "local n = ... local x, v = 2.0, 0 for i = 1, n do v = math.floor(math.sqrt(x) + 0.5) end return v",
           kIterations);
}

// 10,000 agents, each starting a five-instruction event script and running
// it with the per-tick budget of 5. One iteration of the loop is one agent.
constexpr int kAgents = 10000;

// Every agent has its own machine but all of them share one compiled script. The script is
// declared before the agents and so is destroyed after them.
void BM_AgentTick_Skiv(benchmark::State& state) {
    std::unique_ptr<MacroScript> script = CompileOrDie("setv va00 va01 addv va00 1 mulv va00 3 setv va01 va00 stop");
    std::vector<AgentHandle> agents;
    agents.reserve(kAgents);
    for (int i = 0; i < kAgents; ++i)
        agents.emplace_back(new Agent);
    for (auto _ : state) {
        for (AgentHandle& handle : agents) {
            Agent& agent = *handle.GetAgentPointer();
            agent.machine.StartScriptExecuting(script.get(), handle, handle, theZeroSKIVVar, theZeroSKIVVar);
            // One call is enough: four arithmetic or assignment commands and the stop use up the
            // budget of 5.
            agent.machine.UpdateVM(5);
        }
    }
    // Killed only after the loop, so neither making nor ending the agents is timed.
    for (AgentHandle& handle : agents)
        handle.GetAgentPointer()->Kill();
    state.counters["ns_per_iteration"] = benchmark::Counter(static_cast<double>(state.iterations()) * kAgents,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The chunk's agents table is a global, so it survives from one call to the next in the same state
// and is filled only on the first. Each call then takes ov00 from 0 to 3, 12, 39 and so on; Lua
// integers wrap when they overflow.
void BM_AgentTick_Lua(benchmark::State& state) {
    RunLua(state,
           "local n = ... "
           "agents = agents or {} "
           "if #agents == 0 then for i = 1, n do agents[i] = {ov00 = 0} end end "
           "local function script(self) local va00 = self.ov00 va00 = va00 + 1 va00 = va00 * 3 self.ov00 = va00 end "
           "for i = 1, n do script(agents[i]) end return 0",
           kAgents);
}

// The names registered here are what RatioReporter pairs on: a loop needs one name ending in _Skiv
// and at least one with the same base followed by _Lua.
BENCHMARK(BM_Counting_Skiv);
BENCHMARK(BM_Counting_Lua);
BENCHMARK(BM_Condition_Skiv);
BENCHMARK(BM_Condition_Lua);
BENCHMARK(BM_StringAppend_Skiv);
BENCHMARK(BM_StringAppend_Lua);
BENCHMARK(BM_StringAppend_LuaTableConcat);
BENCHMARK(BM_FloatMaths_Skiv);
BENCHMARK(BM_FloatMaths_Lua);
BENCHMARK(BM_Subroutine_Skiv);
BENCHMARK(BM_Subroutine_Lua);
BENCHMARK(BM_ValueFunctions_Skiv);
BENCHMARK(BM_ValueFunctions_Lua);
BENCHMARK(BM_AgentTick_Skiv);
BENCHMARK(BM_AgentTick_Lua);

// Prints the usual table, then SKIV / Lua per pair, from the medians of the
// repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_counters.AddCounters(run);
    }
    // Runs once after the last benchmark. The base class finishes its own output first, so the
    // ratios come below the table.
    void Finalize() override {
        ConsoleReporter::Finalize();
        const std::string counter = ":ns_per_iteration";
        // The sorted order matters: the search for Lua forms below relies on names with a common
        // prefix lying side by side.
        std::map<std::string, double> nanoseconds;
        for (const std::string& name : m_counters.Names()) {
            // Keeps only this counter and strips it from the name:
            // "BM_Counting_Lua:ns_per_iteration" becomes "BM_Counting_Lua". The median is in
            // seconds, hence the factor 1e9.
            if (name.size() > counter.size() &&
                name.compare(name.size() - counter.size(), counter.size(), counter) == 0)
                nanoseconds[name.substr(0, name.size() - counter.size())] = m_counters.Median(name) * 1e9;
        }
        std::printf("\n%-28s %14s %14s %8s\n", "loop", "SKIV ns/iter", "Lua ns/iter", "ratio");
        for (const auto& [name, skiv] : nanoseconds) {
            const std::string suffix = "_Skiv";
            if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string base = name.substr(0, name.size() - suffix.size());
            // Every Lua form of the loop: base_Lua, base_LuaSomething.
            const std::string luaPrefix = base + "_Lua";
            // Starts at the first name not below the prefix and stops at the first without it.
            // BM_StringAppend gives two rows, for _Lua and _LuaTableConcat; a loop with no Lua
            // form, perhaps filtered out, gives none.
            for (auto lua = nanoseconds.lower_bound(luaPrefix);
                 lua != nanoseconds.end() && lua->first.compare(0, luaPrefix.size(), luaPrefix) == 0; ++lua) {
                const std::string form = lua->first.substr(luaPrefix.size());
                // Drops the leading "BM_", which every benchmark name must have, and gives for
                // example "StringAppend (TableConcat)".
                const std::string label = base.substr(3) + (form.empty() ? "" : " (" + form + ")");
                // A ratio above 1 means SKIV is slower. A Lua time of zero prints 0.00 rather than
                // dividing by it.
                std::printf("%-28s %14.2f %14.2f %8.2f\n", label.c_str(), skiv, lua->second,
                            lua->second > 0 ? skiv / lua->second : 0.0);
            }
        }
    }

private:
    bench_support::RunMedians m_counters;
};

}  // namespace

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv; anything left over is reported next and ends the
    // program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
