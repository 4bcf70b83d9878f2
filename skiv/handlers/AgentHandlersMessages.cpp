// Messages between agents (MESG WRIT, MESG WRT+), the creature permissions
// that gate a creature's messages (BHVR) and the selected creature (QUIB).
#include "skiv/handlers/CurrentWorld.h"
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/AgentHandlersSupport.h"
#include "world/World.h"

using namespace agent_handlers;

using handler_world::CurrentWorld;

// The sender is OWNR, not TARG. Both parameters are the same default-made variable and the delay
// is 0.
void AgentHandlers::Command_WRIT(SKIVMachine& vm) {
    AgentHandle to = vm.FetchAgentRV();
    // The receiver is checked before the message number is fetched, so a dead one raises error 9
    // with the remaining operands unread.
    Operand(to);
    const int message = vm.FetchIntegerRV();
    SKIVVar zero;
    CurrentWorld().WriteMessage(vm.GetOwner(), to, message, zero, zero, 0);
}

void AgentHandlers::Command_WRTPlus(SKIVMachine& vm) {
    AgentHandle to = vm.FetchAgentRV();
    Operand(to);
    const int message = vm.FetchIntegerRV();
    // The fetches follow the operand order of the script: first parameter, second parameter, then
    // delay.
    const SKIVVar p1 = vm.FetchGenericRV();
    const SKIVVar p2 = vm.FetchGenericRV();
    const int delay = vm.FetchIntegerRV();
    CurrentWorld().WriteMessage(vm.GetOwner(), to, message, p1, p2, delay);
}

AgentHandle AgentHandlers::AgentRV_QUIB(SKIVMachine&) { return CurrentWorld().GetSelectedCreature(); }

void AgentHandlers::Command_BHVR(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const int permissions = vm.FetchIntegerRV();
    // The agent itself decides whether the permissions are acceptable; a refusal becomes a run
    // error that carries the rejected value.
    if (!targ.SetCreaturePermissions(permissions))
        ThrowRunError(runErrorPermissionScript, permissions);
}

int AgentHandlers::IntegerRV_BHVR(SKIVMachine& vm) { return Targ(vm).permissions; }
