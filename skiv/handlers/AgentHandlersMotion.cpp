// Placing agents in the room system from scripts.
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/AgentHandlersSupport.h"

namespace {
enum MotionRunError { errorDoesNotFit = 24, errorDoesNotFitCabin = 25, errorCreatureMove = 87 };
}

void AgentHandlers::Command_MVTO(SKIVMachine& vm) {
    Agent& targ = agent_handlers::Targ(vm);
    const float x = vm.FetchFloatRV();
    const float y = vm.FetchFloatRV();
    // (A floating agent keeps the point relative to its anchor once floating
    // exists.)
    if (targ.typeWord & agentTypeCreature)
        ThrowRunError(errorCreatureMove);
    if (!targ.TestMoveTo(x, y, false))
        ThrowRunError(targ.movementStatus == movementInVehicle ? errorDoesNotFitCabin : errorDoesNotFit, x, y);
    targ.MoveTo(x, y);
    targ.unplaced = false;
}
