// When a script runs: the uninterrupted mode and waiting for later updates.
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/GeneralHandlers.h"

void GeneralHandlers::Command_INST(SKIVMachine& vm) { vm.SetInst(true); }

void GeneralHandlers::Command_SLOW(SKIVMachine& vm) { vm.SetInst(false); }

// Blocks for the given number of updates; the remaining count waits on the
// integer stack and each later update calls this again without operands.
void GeneralHandlers::Command_WAIT(SKIVMachine& vm) {
    if (vm.GetRunState() == SKIVMachine::stateBlocked) {
        int count = vm.PopInteger();
        if (count == 1)
            vm.Unblock();
        else
            vm.PushInteger(count - 1);
        return;
    }
    int ticks = vm.FetchIntegerRV();
    // Block first: in a script without a budget it raises its run error
    // before anything is left on the stack.
    vm.Block();
    vm.PushInteger(ticks < 1 ? 1 : ticks);
}
