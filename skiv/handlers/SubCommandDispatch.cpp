/*
 * Fetches a two-word command's second position and raises a run error when it reaches the handler
 * count.
 */
#include "skiv/handlers/SubCommandDispatch.h"

#include <string>

#include "skiv/SKIVMachine.h"

int ReadSubCommandPosition(SKIVMachine& vm, int count) {
    const int position = vm.ReadOp();
    if (position >= count)
        throw SKIVMachine::RunError("Unknown second word " + std::to_string(position) + " of a two-word command");
    return position;
}
