// Event scripts start and stop on thousands of agents every tick: once a
// machine has run a script, starting, running and stopping the same kind of
// script again must not touch the heap. This program's own operator new
// counts the allocations made while a test asks it to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "MachineTestSupport.h"
#include "agents/Agent.h"

#if defined(__SANITIZE_ADDRESS__)
#define OMB_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OMB_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef OMB_COUNTS_ALLOCATIONS
#define OMB_COUNTS_ALLOCATIONS 1
#endif

namespace {
thread_local bool t_counting = false;
thread_local int t_allocations = 0;
}  // namespace

#if OMB_COUNTS_ALLOCATIONS
#if defined(__GNUC__) && !defined(__clang__)
// The replaced operators below pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// The sanitizers bring their own allocator; elsewhere this one counts.
void* operator new(std::size_t size) {
    if (t_counting)
        ++t_allocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#endif

namespace {

class AllocationCount {
public:
    AllocationCount() {
        t_allocations = 0;
        t_counting = true;
    }
    ~AllocationCount() { t_counting = false; }
    int Count() const { return t_allocations; }
};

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
