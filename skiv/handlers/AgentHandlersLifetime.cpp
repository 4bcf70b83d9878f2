// Agents made, paused, stopped and killed, their identity and the look-ups
// of agents by id, classifier and place.
#include "agents/AgentManager.h"
#include "agents/PointerAgent.h"
#include "agents/SimpleAgent.h"
#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/AgentHandlersSupport.h"

using namespace agent_handlers;

namespace {

// The agents that MOWS counts, and how many of them it allows.
const Classifier kMowsClassifier(2, 6, 1, 0);
// The limit is inclusive: with 13 matching agents MOWS still answers 1, with 14 it answers 0.
constexpr size_t kMowsLimit = 13;

// TYPE's answers for an agent value.
constexpr int kTypeNull = -1;
// Left for a live agent that passes none of TYPE's kind tests.
constexpr int kTypeUnknown = -2;

// Family, genus and species operands as a pattern.
Classifier FetchPattern(SKIVMachine& vm) {
    // Each operand goes into its own local because the fetches consume the script in order, while
    // C++ leaves the evaluation order of constructor arguments open. A negative operand wraps to a
    // large unsigned number in the casts.
    const int family = vm.FetchIntegerRV();
    const int genus = vm.FetchIntegerRV();
    const int species = vm.FetchIntegerRV();
    return Classifier(static_cast<uint32_t>(family), static_cast<uint32_t>(genus), static_cast<uint32_t>(species), 0);
}

}  // namespace

void AgentHandlers::Command_SIMP(SKIVMachine& vm) {
    const int family = vm.FetchIntegerRV();
    const int genus = vm.FetchIntegerRV();
    const int species = vm.FetchIntegerRV();
    std::string sprite;
    vm.FetchStringRV(sprite);
    const int imageCount = vm.FetchIntegerRV();
    const int firstImage = vm.FetchIntegerRV();
    const int plane = vm.FetchIntegerRV();
    // The name is checked before it becomes part of a path; a sprite operand of abc then gives the
    // gallery abc.s16 under IMAGES_DIR.
    CheckContentName(sprite);
    const FilePath gallery(sprite + ".s16", IMAGES_DIR);
    vm.SetTarg(theAgentManager().CreateSimpleAgent(family, genus, species, gallery, imageCount, firstImage, plane));
}

void AgentHandlers::Command_KILL(SKIVMachine& vm) {
    AgentHandle agent = vm.FetchAgentRV();
    // Called for its check alone: a null or dead operand raises error 9 here, before the handle is
    // used below.
    Operand(agent);
    if (agent.IsPointerAgent())
        return;
    // An agent that kills itself is flagged and its script stopped instead of going to KillAgent,
    // since this handler is still running on that agent's behalf.
    if (agent == vm.GetOwner()) {
        agent.GetAgentPointer()->toBeKilled = true;
        vm.StopScriptExecuting();
        return;
    }
    theAgentManager().KillAgent(agent);
}

void AgentHandlers::Command_PAUS(SKIVMachine& vm) {
    const int paused = vm.FetchIntegerRV();
    // Only the value 1 pauses; 0, 2 or -1 all set the agent running.
    Targ(vm).running = paused != 1;
}

int AgentHandlers::IntegerRV_PAUS(SKIVMachine& vm) { return Targ(vm).running ? 0 : 1; }

// The machine stopped is TARG's own, which need not be the one running this command.
void AgentHandlers::Command_STPT(SKIVMachine& vm) { Targ(vm).machine.StopScriptExecuting(); }

// The mask keeps the low 8 bits, as it does for the genus, while the species keeps 16: a stored
// 0x102 reads as 2 here.
int AgentHandlers::IntegerRV_FMLY(SKIVMachine& vm) { return static_cast<int>(Targ(vm).classifier.Family() & 0xFF); }

int AgentHandlers::IntegerRV_GNUS(SKIVMachine& vm) { return static_cast<int>(Targ(vm).classifier.Genus() & 0xFF); }

int AgentHandlers::IntegerRV_SPCS(SKIVMachine& vm) { return static_cast<int>(Targ(vm).classifier.Species() & 0xFFFF); }

int AgentHandlers::IntegerRV_UNID(SKIVMachine& vm) { return Targ(vm).uniqueId; }

AgentHandle AgentHandlers::AgentRV_AGNT(SKIVMachine& vm) {
    return theAgentManager().FindAgentByUniqueId(vm.FetchIntegerRV());
}

int AgentHandlers::IntegerRV_TOTL(SKIVMachine& vm) {
    std::vector<AgentHandle> agents;
    theAgentManager().FindAgentsByClassifier(agents, FetchPattern(vm));
    return static_cast<int>(agents.size());
}

int AgentHandlers::IntegerRV_MOWS(SKIVMachine& vm) {
    std::vector<AgentHandle> agents;
    theAgentManager().FindAgentsByClassifier(agents, kMowsClassifier);
    return agents.size() > kMowsLimit ? 0 : 1;
}

AgentHandle AgentHandlers::AgentRV_NCLS(SKIVMachine& vm) {
    // The starting agent does not pass through Operand, so a null or dead handle raises no error
    // here and goes on to the manager's search.
    AgentHandle previous = vm.FetchAgentRV();
    const Classifier pattern = FetchPattern(vm);
    return theAgentManager().FindNextAgent(previous, pattern);
}

AgentHandle AgentHandlers::AgentRV_PCLS(SKIVMachine& vm) {
    AgentHandle next = vm.FetchAgentRV();
    const Classifier pattern = FetchPattern(vm);
    return theAgentManager().FindPreviousAgent(next, pattern);
}

AgentHandle AgentHandlers::AgentRV_NULL(SKIVMachine& vm) { return AgentHandle::NullHandle; }

// The pointer agent comes with the world's pointer; until then there is none.
AgentHandle AgentHandlers::AgentRV_PNTR(SKIVMachine& vm) { return thePointer(); }

AgentHandle AgentHandlers::AgentRV_HOTS(SKIVMachine& vm) {
    AgentHandle& pointer = thePointer();
    return pointer.IsValid() ? pointer.GetAgentPointer()->FindAgentUnderneath(0, 0) : AgentHandle();
}

AgentHandle AgentHandlers::AgentRV_HELD(SKIVMachine& vm) { return Targ(vm).GetCarried(); }

AgentHandle AgentHandlers::AgentRV_CARR(SKIVMachine& vm) { return Targ(vm).GetCarrier(); }

int AgentHandlers::IntegerRV_TYPE(SKIVMachine& vm) {
    SKIVVar value = vm.FetchGenericRV();
    // Must come first: a stale value answers as an integer whatever type it still carries.
    if (value.IsStale())
        return SKIVVar::typeInteger;
    if (value.GetType() != SKIVVar::typeAgent)
        return value.GetType();
    AgentHandle agent = value.GetAgent();
    if (!agent.IsValid())
        return kTypeNull;
    // The first test that holds decides, so their order matters: an agent that passed both the
    // vehicle and the compound test would answer 6, not 5.
    if (agent.IsCreature())
        return 7;
    if (agent.IsVehicle())
        return 6;
    if (agent.IsCompoundAgent())
        return 5;
    if (agent.IsPointerAgent())
        return 4;
    if (agent.IsSimpleAgent())
        return 3;
    return kTypeUnknown;
}
