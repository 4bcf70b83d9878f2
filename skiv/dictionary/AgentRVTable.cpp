// The agent value functions. A row's position follows operand tag 6.
// Rows are never reordered: compiled scripts carry their positions.
#include "skiv/dictionary/Dictionary.h"

#include "skiv/SKIVMachine.h"
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/CreatureHandlers.h"
#include "skiv/handlers/DebugHandlers.h"
#include "skiv/handlers/DisplayHandlers.h"
#include "skiv/handlers/PortHandlers.h"
// Hand-laid table: one row a line, kept as written.
// clang-format off

const OpSpec AgentRVTable[] = {
    OpSpec("TARG", OpSpecHandlers::AgentRV(&SKIVMachine::AgentRV_TARG), "", "", categoryAgents,
           "Returns the target agent, which most commands and functions act on.  See the command @#TARG@."),
    OpSpec("OWNR", OpSpecHandlers::AgentRV(&SKIVMachine::AgentRV_OWNR), "", "", categoryAgents,
           "Returns the agent who's virtual machine the script is running on.  Returns @#NULL@ for injected or install scripts."),
    OpSpec("FROM", OpSpecHandlers::AgentRV(&SKIVMachine::AgentRV_FROM), "", "", categoryAgents,
           "If we're processing a message, this is the @#OWNR@ who sent the message.  @#NULL@ if the message was sent from an injected script or an install script."),
    OpSpec("_IT_", OpSpecHandlers::AgentRV(&SKIVMachine::AgentRV__IT_), "", "", categoryAgents,
           "Returns the agent @#OWNR@'s attention was on <i>when the current script was entered</i>.  This is only valid if OWNR is a creature.  Compare @#IITT@."),
    OpSpec("PNTR", OpSpecHandlers::AgentRV(&AgentHandlers::AgentRV_PNTR), "", "", categoryAgents,
           "Returns the mouse pointer agent, the hand."),
    OpSpec("QUIB", OpSpecHandlers::AgentRV(&AgentHandlers::AgentRV_QUIB), "", "", categoryRudedevav,
           "Returns the selected creature, the one the player controls and follows, or @#NULL@ if none is selected."),
    OpSpec("NULL", OpSpecHandlers::AgentRV(&AgentHandlers::AgentRV_NULL), "", "", categoryAgents,
           "Returns a null agent, for comparisons and to clear agent variables."),
    OpSpec("HELD", OpSpecHandlers::AgentRV(&AgentHandlers::AgentRV_HELD), "", "", categoryAgents,
           "Returns the item currently held by the target.  For vehicles this returns a random carried agent if carrying more than one.  Consider using @#EPAS@ instead."),
    OpSpec("CARR", OpSpecHandlers::AgentRV(&AgentHandlers::AgentRV_CARR), "", "", categoryAgents,
           "Returns the agent which is carrying the target, or @#NULL@ if none is."),
    OpSpec("AGNT", OpSpecHandlers::AgentRV(&AgentHandlers::AgentRV_AGNT), "i", "unique_id", categoryDebug,
           "Given a unique identifier, returns the corresponding agent.  Returns @#NULL@ if the agent no longer exists.  @#UNID@ extracts the unique id.  NOTE: This should only be used for external programs to persistently refer to an agent. Variables can use @#SETA@ to store agent r-values directly for internal use."),
    OpSpec("TRCK", OpSpecHandlers::AgentRV(&DisplayHandlers::AgentRV_TRCK), "", "", categoryCamera,
           "Returns the agent the current camera is tracking, or @#NULL@ if it tracks none.  See the command @#TRCK@."),
    OpSpec("HOTS", OpSpecHandlers::AgentRV(&AgentHandlers::AgentRV_HOTS), "", "", categoryInput,
           "Returns the agent with the highest plane under the pointer's hot spot, whatever its attributes, or @#NULL@ if there is none."),
    OpSpec("TWIN", OpSpecHandlers::AgentRV(&AgentHandlers::AgentRV_TWIN), "ai", "original agent_null", categoryAgents,
           "Clones an agent, and returns the replica.  If agent_null is set to 1 the agents that this agent points to (in OVxx, or VAxx in its running script) are set to NULL in the clone.  If agent_null is 0, then the clone points to the same agents as the original.  When using agent_null 1, you might want to call @#STPT@ first so variables being used mid-script aren't cleared under the agent's nose."),
    OpSpec("NCLS", OpSpecHandlers::AgentRV(&AgentHandlers::AgentRV_NCLS), "aiii", "previous family genus species", categoryAgents,
           "Finds the next agent in the agent list which also matches the given classifier.  If the previous agent doesn't exist or doesn't match the classifier then the first agent matching it is returned.  If none match the classifier, then @#NULL@ is returned."),
    OpSpec("PCLS", OpSpecHandlers::AgentRV(&AgentHandlers::AgentRV_PCLS), "aiii", "next family genus species", categoryAgents,
           "Finds the previous agent in the agent list before next which matches the given classifier, wrapping round to the last match before the first, as @#NCLS@ finds the next.  If next is @#NULL@ or doesn't match the classifier, the last agent matching it is returned; if none match, @#NULL@ is returned."),
    OpSpec("IITT", OpSpecHandlers::AgentRV(&CreatureHandlers::AgentRV_IITT), "", "", categoryAgents,
           "Returns the agent that the target creature's attention is on now.  Compare @#_IT_@."),
    OpSpec("MTOC", OpSpecHandlers::AgentRV(&CreatureHandlers::AgentRV_MTOC), "s", "moniker", categoryGenetics,
           "Returns the creature whose own genome has the given moniker, or @#NULL@ if there is none in the world.  This is quicker than @#MTOA@."),
    OpSpec("MTOA", OpSpecHandlers::AgentRV(&CreatureHandlers::AgentRV_MTOA), "s", "moniker", categoryGenetics,
           "Returns the agent which references the given moniker.  The moniker could be stored in any of the gene slots for that agent, including the special slot 0 for a creature.  If the moniker is not currently used in the game, then returns @#NULL@.  This command can be slow - use @#MTOC@ if possible."),
    OpSpec("PRT:", OpSpecHandlers::AgentRV(&PortHandlers::AgentRV_PRT), tablePrtAgentRVSub, "subcommand", categoryNoNeedToDocument,
           "X"),
    OpSpec("HHLD", OpSpecHandlers::AgentRV(&CreatureHandlers::AgentRV_HHLD), "", "", categoryRudedevav,
           "Returns the creature that is holding hands with the pointer, or @#NULL@ if none is."),
    OpSpec("TACK", OpSpecHandlers::AgentRV(&DebugHandlers::AgentRV_TACK), "", "", categoryDebug,
           "Returns the agent being tracked by @#DBG: TACK@, or @#NULL@ if there is none."),
};
// clang-format on
