// NEW: CREA: a creature made from a genome slot and its body built at once.
#include "agents/AgentManager.h"
#include "creature/Creature.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/AgentHandlersSupport.h"

using namespace agent_handlers;

namespace {

enum : int {
    errorGeneSlot = 91,
    errorBodyBuild = 100,
};

}  // namespace

void AgentHandlers::Command_CREA(SKIVMachine& vm) {
    const int family = vm.FetchIntegerRV();
    AgentHandle geneAgent = vm.FetchAgentRV();
    const int geneSlot = vm.FetchIntegerRV();
    const int sex = vm.FetchIntegerRV();
    const int variant = vm.FetchIntegerRV();
    Agent& genes = Operand(geneAgent);
    if (geneSlot <= 0 || genes.genomeStore.GetMoniker(geneSlot).empty())
        ThrowRunError(errorGeneSlot);
    AgentHandle creature = theAgentManager().CreateCreature(family, geneAgent, geneSlot, static_cast<int8_t>(sex),
                                                            static_cast<int8_t>(variant));
    vm.SetTarg(creature);
    Creature& made = vm.GetCreatureTarg();
    while (!made.IsBodyBuilt()) {
        if (!made.ExpressSkeletonGenes()) {
            // The half-built creature goes with its parts and gallery file.
            vm.SetTarg(AgentHandle::NullHandle);
            theAgentManager().KillAgent(creature);
            ThrowRunError(errorBodyBuild);
        }
    }
    theAgentManager().RegisterCreature(creature);
}
