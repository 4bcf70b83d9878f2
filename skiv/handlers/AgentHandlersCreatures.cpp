// NEW: CREA and NEWC: a creature made from a genome slot, its body built at
// once or one step per update of the script.
#include "agents/AgentManager.h"
#include "creature/Creature.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/AgentHandlersSupport.h"
#include "skiv/handlers/CreatureTarg.h"

using namespace agent_handlers;

namespace {

// Fetches the operands, checks them and makes the creature as TARG (null
// when its construction failed).
AgentHandle MakeCreature(SKIVMachine& vm) {
    const int family = vm.FetchIntegerRV();
    AgentHandle geneAgent = vm.FetchAgentRV();
    const int geneSlot = vm.FetchIntegerRV();
    const int sex = vm.FetchIntegerRV();
    const int variant = vm.FetchIntegerRV();
    Agent& genes = Operand(geneAgent);
    if (geneSlot <= 0 || genes.genomeStore.GetMoniker(geneSlot).empty())
        ThrowRunError(runErrorGeneSlot);
    AgentHandle creature = theAgentManager().CreateCreature(family, geneAgent, geneSlot, static_cast<int8_t>(sex),
                                                            static_cast<int8_t>(variant));
    vm.SetTarg(creature);
    return creature;
}

// A creature that will never be registered goes with its parts and gallery
// file, and TARG lets go of it.
void Discard(SKIVMachine& vm, AgentHandle& creature) {
    vm.SetTarg(AgentHandle::NullHandle);
    theAgentManager().KillAgent(creature);
}

// One body-building step; run error 100, the creature discarded, when it
// fails.
void BuildStep(SKIVMachine& vm, AgentHandle& creature, Creature& made) {
    if (!made.ExpressSkeletonGenes()) {
        Discard(vm, creature);
        ThrowRunError(runErrorBodyBuild);
    }
}

}  // namespace

void AgentHandlers::Command_CREA(SKIVMachine& vm) {
    AgentHandle creature = MakeCreature(vm);
    Creature& made = CreatureTarg(vm);
    while (!made.IsBodyBuilt())
        BuildStep(vm, creature, made);
    theAgentManager().RegisterCreature(creature);
}

void AgentHandlers::Command_NEWC(SKIVMachine& vm) {
    if (vm.GetRunState() != SKIVMachine::stateBlocked) {
        AgentHandle creature = MakeCreature(vm);
        try {
            vm.Block();
        } catch (const SKIVMachine::RunError&) {
            // A script that cannot wait leaves no creature behind.
            if (creature.IsValid())
                Discard(vm, creature);
            throw;
        }
        return;
    }
    Targ(vm);
    AgentHandle creature = vm.GetTarg();
    Creature& made = CreatureTarg(vm);
    if (made.IsBodyBuilt()) {
        theAgentManager().RegisterCreature(creature);
        vm.Unblock();
        return;
    }
    BuildStep(vm, creature, made);
}
