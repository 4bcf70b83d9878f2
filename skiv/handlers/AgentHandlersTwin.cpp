// TWIN: a copy of an agent made by writing it into an archive in memory and
// reading it back, with references to other agents nulled or kept.
#include <sstream>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "common/OmbrelianArchive.h"
#include "creature/Creature.h"
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/AgentHandlersSupport.h"

using namespace agent_handlers;

namespace {

// Clone modes of the archive: other agents read as null, or as themselves.
constexpr int kOthersNull = 1;
constexpr int kOthersKept = 2;

}  // namespace

AgentHandle AgentHandlers::AgentRV_TWIN(SKIVMachine& vm) {
    AgentHandle original = vm.FetchAgentRV();
    const int agentNull = vm.FetchIntegerRV();
    Operand(original);
    Agent& source = original.GetAgent();
    source.BreakLinksToOtherAgents();
    const int mode = agentNull == 1 ? kOthersNull : kOthersKept;

    std::stringstream bytes(std::ios::in | std::ios::out | std::ios::binary);
    {
        OmbrelianArchive out(bytes, OmbrelianArchive::Save);
        out.SetCloneMode(mode);
        out.WriteObject(&source);
        out.Finish();
    }
    AgentHandle copy;
    {
        OmbrelianArchive in(bytes, OmbrelianArchive::Load);
        in.SetCloneMode(mode);
        // The copy's body is rebuilt once its genomes have their new monikers.
        in.SetDeferBodyRebuild(true);
        ReadAgentHandle(in, copy);
        in.Finish();
    }
    if (copy.IsInvalid())
        return copy;
    Agent& made = copy.GetAgent();
    made.GetGenomeStore().CloneAll();
    if (auto* creature = dynamic_cast<Creature*>(&made))
        creature->RegenerateBody();
    theAgentManager().RegisterAgent(copy);
    return copy;
}
