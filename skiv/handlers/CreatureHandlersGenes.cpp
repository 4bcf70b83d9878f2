// The genome-slot commands that cross, move, clear and clone genomes in the
// genome stores of any agents. Slot 0, a creature's own genome, is out of
// their reach, except as the source of a clone; so is every slot past the
// store's limit, which would claim memory for nothing.
#include "agents/Agent.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/AgentHandlersSupport.h"
#include "skiv/handlers/CreatureHandlers.h"

using namespace agent_handlers;

namespace {

constexpr int kLargestMutationValue = 255;

// Both ends are allowed, which is exactly the range of a byte. CROS depends on this when it
// narrows the four values: 255 passes unchanged, while 256 would wrap to 0 if it were let through.
bool IsMutationValue(int value) { return value >= 0 && value <= kLargestMutationValue; }

}  // namespace

// Fetches ten operands in script order, checks the plain numbers, then resolves the three agents,
// and only then crosses the genomes. A failed check therefore leaves every store as it was.
void CreatureHandlers::Command_CROS(SKIVMachine& vm) {
    AgentHandle child = vm.FetchAgentRV();
    const int childSlot = vm.FetchIntegerRV();
    AgentHandle mum = vm.FetchAgentRV();
    const int mumSlot = vm.FetchIntegerRV();
    AgentHandle dad = vm.FetchAgentRV();
    const int dadSlot = vm.FetchIntegerRV();
    const int mumChance = vm.FetchIntegerRV();
    const int mumDegree = vm.FetchIntegerRV();
    const int dadChance = vm.FetchIntegerRV();
    const int dadDegree = vm.FetchIntegerRV();
    // Only the child's slot is tested here. The parents' slots go to Crossover as given, and a
    // false result from it is raised as the same slot error.
    if (!GenomeStore::IsSpareSlot(childSlot))
        ThrowRunError(runErrorGeneSlot);
    for (int value : {mumChance, mumDegree, dadChance, dadDegree})
        if (!IsMutationValue(value))
            ThrowRunError(runErrorMutation);
    // The agents are resolved after the number checks, so a wrong slot or mutation value is
    // reported ahead of a bad agent. Mum is resolved before dad.
    Agent& childAgent = Operand(child);
    Agent& mumAgent = Operand(mum);
    Agent& dadAgent = Operand(dad);
    if (!childAgent.genomeStore.Crossover(childSlot, mumAgent.genomeStore, mumSlot, dadAgent.genomeStore, dadSlot,
                                          static_cast<std::uint8_t>(mumChance), static_cast<std::uint8_t>(mumDegree),
                                          static_cast<std::uint8_t>(dadChance), static_cast<std::uint8_t>(dadDegree),
                                          false))
        ThrowRunError(runErrorGeneSlot);
}

void CreatureHandlers::Command_MOVE(SKIVMachine& vm) {
    AgentHandle destination = vm.FetchAgentRV();
    const int destinationSlot = vm.FetchIntegerRV();
    AgentHandle source = vm.FetchAgentRV();
    const int sourceSlot = vm.FetchIntegerRV();
    // A move needs a spare slot at both ends, unlike a clone, so a creature's own genome can be
    // neither overwritten nor taken away.
    if (!GenomeStore::IsSpareSlot(destinationSlot) || !GenomeStore::IsSpareSlot(sourceSlot))
        ThrowRunError(runErrorGeneSlot);
    Agent& to = Operand(destination);
    Agent& from = Operand(source);
    if (!to.genomeStore.MoveSlotFrom(destinationSlot, from.genomeStore, sourceSlot))
        ThrowRunError(runErrorGeneSlot);
}

void CreatureHandlers::Command_KILL(SKIVMachine& vm) {
    AgentHandle agent = vm.FetchAgentRV();
    const int slot = vm.FetchIntegerRV();
    if (!GenomeStore::IsSpareSlot(slot))
        ThrowRunError(runErrorGeneSlot);
    // The slot has passed its test by now, so the agent is the last thing that can be refused
    // before the slot is cleared.
    Operand(agent).genomeStore.ClearSlot(slot);
}

void CreatureHandlers::Command_CLON(SKIVMachine& vm) {
    AgentHandle destination = vm.FetchAgentRV();
    const int destinationSlot = vm.FetchIntegerRV();
    AgentHandle source = vm.FetchAgentRV();
    const int sourceSlot = vm.FetchIntegerRV();
    // The source is held to the wider test, IsSlot, so that slot 0 can be cloned; the destination
    // must still be spare.
    if (!GenomeStore::IsSpareSlot(destinationSlot) || !GenomeStore::IsSlot(sourceSlot))
        ThrowRunError(runErrorGeneSlot);
    Agent& to = Operand(destination);
    // The moniker is kept in a string of its own. Destination and source may be the same agent,
    // and the clone can then change that store without disturbing the name it works from.
    const std::string moniker = Operand(source).genomeStore.GetMoniker(sourceSlot);
    // The clone is made from the moniker alone; the source's store is not passed on.
    if (!to.genomeStore.CloneGenome(destinationSlot, moniker))
        ThrowRunError(runErrorGeneSlot);
}
