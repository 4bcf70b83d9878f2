#pragma once
// The checks that the agent handlers share: TARG, OWNR and agent operands
// that must name a live agent.
#include "agents/Agent.h"
#include "skiv/SKIVMachine.h"

namespace agent_handlers {

// TARG, or invalid-agent error 7 when it is null or dead.
inline Agent& Targ(SKIVMachine& vm) {
    AgentHandle& targ = vm.TargSlot();
    if (!targ.IsValidInPlace())
        ThrowInvalidAgentHandle(runErrorInvalidTarg);
    return *targ.GetAgentPointer();
}

// OWNR, or invalid-agent error 8.
inline Agent& Owner(SKIVMachine& vm) {
    AgentHandle& owner = vm.OwnerSlot();
    if (!owner.IsValidInPlace())
        ThrowInvalidAgentHandle(runErrorInvalidOwner);
    return *owner.GetAgentPointer();
}

// An agent operand that must be live, or invalid-agent error 9.
inline Agent& Operand(AgentHandle& agent) {
    if (!agent.IsValidInPlace())
        ThrowInvalidAgentHandle(runErrorInvalidAgent);
    return *agent.GetAgentPointer();
}

// The number in the name of the numbered variable being fetched (OV37: 37).
int FamilyMemberNumber(SKIVMachine& vm);

}  // namespace agent_handlers
