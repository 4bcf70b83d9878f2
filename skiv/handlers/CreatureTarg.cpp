/*
 * Turns TARG into a creature reference or throws, testing for a null or dead handle before
 * anything else.
 */
#include "skiv/handlers/CreatureTarg.h"

#include "creature/Creature.h"
#include "skiv/SKIVMachine.h"

Creature& CreatureTarg(SKIVMachine& vm) {
    AgentHandle& targ = vm.TargSlot();
    if (targ.IsInvalid())
        ThrowInvalidAgentHandle(runErrorInvalidTarg);
    if (!targ.IsCreature())
        ThrowInvalidAgentHandle(runErrorTargNotCreature);
    return targ.GetCreature();
}
