// An agent's timer, input mask, click behaviour and object variables as
// scripts see them.
#include "skiv/SKIVDescription.h"
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/AgentHandlersSupport.h"

using namespace agent_handlers;

namespace {

// CLAC's value while the agent cycles through its CLIK messages, and CLIK's
// while it does not.
constexpr int kCycling = -2;
// The same number as kCycling, so -2 means opposite things in the two getters: from CLAC that the
// agent cycles, from CLIK that it does not.
constexpr int kNotCycling = -2;

}  // namespace

int agent_handlers::FamilyMemberNumber(SKIVMachine& vm) {
    // The running variable's table index leads to its name, and characters 2 and 3 are read as
    // decimal digits: MV05 gives 0 * 10 + 5 = 5. Only names of two letters followed by two digits
    // may reach this.
    const std::vector<OpSpec>& variables = SKIVDescription::GetTable(SKIVDescription::tableVariables);
    const std::string& name = variables.at(vm.GetCurrentIndex()).GetName();
    return (name[2] - '0') * 10 + (name[3] - '0');
}

void AgentHandlers::Command_TICK(SKIVMachine& vm) {
    const int rate = vm.FetchIntegerRV();
    Agent& agent = Targ(vm);
    agent.timerPeriod = rate;
    // The count restarts with every TICK, so setting the same rate again also begins a fresh
    // period.
    agent.timerCount = 0;
}

int AgentHandlers::IntegerRV_TICK(SKIVMachine& vm) { return Targ(vm).timerPeriod; }

void AgentHandlers::Command_IMSK(SKIVMachine& vm) {
    const int mask = vm.FetchIntegerRV();
    Targ(vm).inputMask = mask;
}

int AgentHandlers::IntegerRV_IMSK(SKIVMachine& vm) { return Targ(vm).inputMask; }

void AgentHandlers::Command_CLAC(SKIVMachine& vm) {
    const int message = vm.FetchIntegerRV();
    Targ(vm).SetClickAction(message);
}

int AgentHandlers::IntegerRV_CLAC(SKIVMachine& vm) {
    const Agent& agent = Targ(vm);
    // A cycle index of -1 marks an agent with a single click action; any other index means
    // cycling.
    return agent.clickCycleIndex != -1 ? kCycling : agent.clickAction;
}

void AgentHandlers::Command_CLIK(SKIVMachine& vm) {
    const int first = vm.FetchIntegerRV();
    const int second = vm.FetchIntegerRV();
    const int third = vm.FetchIntegerRV();
    Agent& agent = Targ(vm);
    // Three times -1 selects the single action -1. Any other triple, such as 5 -1 -1, sets up a
    // cycle.
    if (first == -1 && second == -1 && third == -1)
        agent.SetClickAction(-1);
    else
        agent.SetClickCycle(first, second, third);
}

int AgentHandlers::IntegerRV_CLIK(SKIVMachine& vm) {
    const int which = vm.FetchIntegerRV();
    const Agent& agent = Targ(vm);
    // The selector is checked before the cycling test, so an invalid one raises the error even for
    // an agent that does not cycle.
    if (which < 0 || which > 3)
        ThrowRunError(runErrorClickSelector);
    if (agent.clickCycleIndex == -1)
        return kNotCycling;
    // Selector 0 gives the position in the cycle counted from 1, so index 2 reads as 3; selectors
    // 1 to 3 give the messages stored at 0 to 2.
    return which == 0 ? agent.clickCycleIndex + 1 : agent.clickMessages[which - 1];
}

SKIVVar* AgentHandlers::Variable_OVxx(SKIVMachine& vm) {
    Agent& agent = Targ(vm);
    // The pointer leads into the agent's own array, so a write through it changes TARG; MVxx does
    // the same for OWNR.
    return &agent.objectVariables[FamilyMemberNumber(vm)];
}

SKIVVar* AgentHandlers::Variable_MVxx(SKIVMachine& vm) {
    Agent& agent = Owner(vm);
    return &agent.objectVariables[FamilyMemberNumber(vm)];
}

SKIVVar* AgentHandlers::Variable_AVAR(SKIVMachine& vm) {
    AgentHandle agent = vm.FetchAgentRV();
    const int index = vm.FetchIntegerRV();
    Agent& owner = Operand(agent);
    // An index outside the object variables addresses none: a run error
    // rather than a variable beyond the agent's own.
    if (index < 0 || index >= Agent::kObjectVariableCount)
        ThrowRunError(runErrorOutOfRange);
    return &owner.objectVariables[index];
}
