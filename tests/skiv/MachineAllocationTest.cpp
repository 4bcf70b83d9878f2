// Event scripts start and stop on thousands of agents every tick: once a
// machine has run a script, starting, running and stopping the same kind of
// script again must not touch the heap. This program's own operator new
// counts the allocations made while a test asks it to.
#include <gtest/gtest.h>

#include "MachineTestSupport.h"
#include "support/CountedAllocations.h"
#include "agents/Agent.h"

namespace {

class MachineAllocation : public machine_test::ScriptTest {};

TEST_F(MachineAllocation, StartingRunningAndStoppingAgainAllocatesNothing) {
#if !OMB_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "the sanitizers' allocator is not counted";
#endif
    Agent* agent = new Agent;
    AgentHandle owner(agent);
    SKIVVar p1;
    p1.SetFloat(1.5f);
    SKIVVar p2;
    p2.SetInteger(7);
    // Handlers and commands done in place, a REPS block and a subroutine on
    // the integer stack, parameters of both kinds, and an agent in a VA
    // variable that the stop lets go of.
    machine_test::ScriptRun run(
        "setv va00 va01 addv va00 _p1_ reps 2 mulv va00 3 gsub s repe seta va02 ownr setv va01 va00 stop "
        "subr s addv va00 _p2_ retn");
    ASSERT_TRUE(run.Compiled()) << run.CompileError();
    const auto startAndRun = [&] {
        run.machine.StartScriptExecuting(run.Script(), owner, owner, p1, p2);
        return run.machine.UpdateVM(50);
    };
    ASSERT_TRUE(startAndRun());  // the stacks grow to what the script needs

    AllocationCount allocations;
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(startAndRun());
    EXPECT_EQ(allocations.Count(), 0);
    agent->Kill();
}

}  // namespace
