#include "skiv/NestedScriptRun.h"

#include <cstddef>
#include <cstdint>

#include "platform/ThreadStack.h"
#include "skiv/SKIVMachine.h"

namespace {

// Where the system cannot say how large the thread's stack is: what a
// nested script may take below where the first one started.
constexpr std::size_t kAssumedStackBytes = std::size_t{1} << 20;

struct ThreadNesting {
    int depth = 0;
    bool measured = false;
    // A script may not start below this address: the stack grows down, and
    // the half below is kept for the deepest instruction of the last
    // script and the error's way out.
    std::uintptr_t lowestStart = 0;
};

thread_local ThreadNesting t_nesting;

[[gnu::always_inline]] inline std::uintptr_t StackPosition() {
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

void Measure(ThreadNesting& nesting, std::uintptr_t here) {
    nesting.measured = true;
    platform::ThreadStack stack;
    if (platform::GetThreadStack(stack))
        nesting.lowestStart = stack.lowest + stack.size / 2;
    else
        nesting.lowestStart = here > kAssumedStackBytes ? here - kAssumedStackBytes : 0;
}

}  // namespace

NestedScriptRun::NestedScriptRun() {
    ThreadNesting& nesting = t_nesting;
    const std::uintptr_t here = StackPosition();
    if (!nesting.measured)
        Measure(nesting, here);
    // The machine that runs the outermost instruction is the first of the
    // machines inside one another, and is not counted here.
    if (nesting.depth >= SKIVMachine::kDeepestNesting - 1 || here < nesting.lowestStart)
        ThrowRunError(runErrorNestedTooDeeply);
    ++nesting.depth;
}

NestedScriptRun::~NestedScriptRun() { --t_nesting.depth; }
