// Flow control: blocks, loops, enumerations and subroutines. They move the
// instruction pointer and keep their bookkeeping on the machine's stacks.
#include <cstdint>
#include <vector>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agentvalues/Classifier.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/GeneralHandlers.h"

void GeneralHandlers::Command_DOIF(SKIVMachine& vm) {
    int target = vm.ReadInteger();
    if (!vm.EvaluateCondition())
        vm.SetInstructionPointer(target);
}

void GeneralHandlers::Command_ELIF(SKIVMachine& vm) { Command_DOIF(vm); }

void GeneralHandlers::Command_ELSE(SKIVMachine& vm) { vm.ReadInteger(); }

namespace {

// Steps 2-5 of an enumeration over a list of agents.
void StartEnumeration(SKIVMachine& vm, int target, const std::vector<AgentHandle>& agents) {
    int count = 0;
    for (const AgentHandle& agent : agents) {
        vm.PushAgent(agent);
        ++count;
    }
    vm.PushInteger(count);
    vm.PushInteger(vm.GetInstructionPointer());
    vm.SetInstructionPointer(target);
}

// ENUM, ESEE and ETCH: the loop's end and the family, genus and species are
// read, then find gathers the agents that match them.
template <class Find>
void EnumerateMatching(SKIVMachine& vm, Find find) {
    int target = vm.ReadInteger();
    int family = vm.FetchIntegerRV();
    int genus = vm.FetchIntegerRV();
    int species = vm.FetchIntegerRV();
    std::vector<AgentHandle> agents;
    find(agents, Classifier(family, genus, species, 0));
    StartEnumeration(vm, target, agents);
}

}  // namespace

void GeneralHandlers::Command_ENUM(SKIVMachine& vm) {
    EnumerateMatching(vm, [](std::vector<AgentHandle>& agents, const Classifier& pattern) {
        theAgentManager().FindAgentsByClassifier(agents, pattern);
    });
}

namespace {

// The viewer of ESEE and ETCH: OWNR, else TARG; 7 when neither is valid.
AgentHandle EnumerationViewer(SKIVMachine& vm) {
    AgentHandle& owner = vm.OwnerSlot();
    if (owner.IsValid())
        return owner;
    AgentHandle& targ = vm.TargSlot();
    if (targ.IsValid())
        return targ;
    ThrowInvalidAgentHandle(runErrorInvalidTarg);
}

}  // namespace

void GeneralHandlers::Command_ESEE(SKIVMachine& vm) {
    AgentHandle viewer = EnumerationViewer(vm);
    EnumerateMatching(vm, [&viewer](std::vector<AgentHandle>& agents, const Classifier& pattern) {
        theAgentManager().FindAgentsSeenBy(viewer, agents, pattern);
    });
}

void GeneralHandlers::Command_ETCH(SKIVMachine& vm) {
    AgentHandle viewer = EnumerationViewer(vm);
    EnumerateMatching(vm, [&viewer](std::vector<AgentHandle>& agents, const Classifier& pattern) {
        const Agent& seer = *viewer.GetAgentPointer();
        FloatRect rect;
        rect.left = seer.position.x;
        rect.top = seer.position.y;
        rect.right = seer.position.x + seer.width;
        rect.bottom = seer.position.y + seer.height;
        theAgentManager().FindAgentsTouching(agents, pattern, rect);
    });
}

void GeneralHandlers::Command_NEXT(SKIVMachine& vm) {
    int body = vm.PopInteger();
    int count = vm.PopInteger();
    if (count >= 1) {
        vm.SetTarg(vm.PopAgent());
        vm.PushInteger(count - 1);
        vm.PushInteger(body);
        vm.SetInstructionPointer(body);
    } else {
        vm.SetTarg(vm.GetOwner());
    }
}

void GeneralHandlers::Command_REPS(SKIVMachine& vm) {
    int count = vm.FetchIntegerRV();
    if (count <= 0)
        ThrowRunError(runErrorRepeatCount);
    vm.PushInteger(vm.GetInstructionPointer());
    vm.PushInteger(count);
}

// Pops the body address and the count, and unless the count was 1 pushes
// them back with the count less one: done in place on the stack.
void GeneralHandlers::Command_REPE(SKIVMachine& vm) {
    int32_t* entries = vm.PeekIntegers(2);  // body address, count
    if (entries[1] == 1) {
        vm.DropIntegers(2);
        return;
    }
    entries[1] = static_cast<int32_t>(static_cast<uint32_t>(entries[1]) - 1u);
    vm.SetInstructionPointer(entries[0]);
}

void GeneralHandlers::Command_LOOP(SKIVMachine& vm) { vm.PushInteger(vm.GetInstructionPointer()); }

// Pops the body address and evaluates the condition; when it is false the
// address goes back and the loop goes on. The address stays in place on the
// stack meanwhile (the condition cannot reach the stack).
void GeneralHandlers::Command_UNTL(SKIVMachine& vm) {
    int body = *vm.PeekIntegers(1);
    if (vm.EvaluateCondition())
        vm.DropIntegers(1);
    else
        vm.SetInstructionPointer(body);
}

void GeneralHandlers::Command_EVER(SKIVMachine& vm) { vm.SetInstructionPointer(*vm.PeekIntegers(1)); }

void GeneralHandlers::Command_GOTO(SKIVMachine& vm) { vm.SetInstructionPointer(vm.ReadInteger()); }

void GeneralHandlers::Command_GSUB(SKIVMachine& vm) {
    int target = vm.ReadInteger();
    vm.PushInteger(vm.GetInstructionPointer());
    vm.SetInstructionPointer(target);
}

void GeneralHandlers::Command_RETN(SKIVMachine& vm) { vm.SetInstructionPointer(vm.PopInteger()); }
