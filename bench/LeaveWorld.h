#pragma once
// A benchmark program's agents and world go before its singletons do: the
// world's destructor reaches the agent manager and the pointer, which are
// made after the application and so would be gone first at exit.
#include "agents/AgentManager.h"
#include "app/App.h"

namespace bench_support {

inline void LeaveWorld() {
    if (theApp().GetWorld()) {
        theAgentManager().KillAllAgents();
        theApp().AdoptWorld(nullptr);
    }
}

// BENCHMARK_MAIN, with the world left before the program ends.
inline int RunBenchmarksAndLeaveWorld(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    LeaveWorld();
    return 0;
}

}  // namespace bench_support
