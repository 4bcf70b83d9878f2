#pragma once
// The checks of the compound-part commands: TARG a compound agent, PART a
// part of it, the part of the kind the command needs.
#include "agents/CompoundAgent.h"
#include "agents/CompoundPart.h"
#include "skiv/handlers/AgentHandlersSupport.h"

namespace compound_handlers {

// The compound test on an agent already checked live.
inline CompoundAgent& AsCompound(Agent& agent) {
    if (!(agent.typeWord & agentTypeCompound))
        ThrowRunError(runErrorNotCompound);
    return static_cast<CompoundAgent&>(agent);
}

// The TARG check, then the compound test.
inline CompoundAgent& TargCompound(SKIVMachine& vm) { return AsCompound(agent_handlers::Targ(vm)); }

// The part test on PART.
inline CompoundPart& CurrentPart(SKIVMachine& vm, CompoundAgent& agent) {
    const int part = vm.GetPart();
    if (!agent.ValidatePart(part))
        ThrowRunError(runErrorNoSuchPart, part);
    return *agent.GetPart(part);
}

// The part of PART when its kind has the bit, else run error kindError.
template <class Part>
Part& CurrentPartOfKind(SKIVMachine& vm, CompoundAgent& agent, int kindBit, RunErrorNumber kindError) {
    CompoundPart& part = CurrentPart(vm, agent);
    if (!(part.GetKind() & kindBit))
        ThrowRunError(kindError);
    return static_cast<Part&>(part);
}

}  // namespace compound_handlers
