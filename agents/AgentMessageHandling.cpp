// Stand-in: lacks the creature permissions (BHVR), the reports of missing
// scripts, the pick-up and drop rules, holding hands and the virtual
// message handlers; a message starts the event script its number names.
#include "agents/Agent.h"
#include "agents/AgentMessage.h"

namespace {

// The event script a message runs; -1 for the messages with built-in
// handling that does nothing yet (pick up, drop, holding hands).
int ScriptForMessage(int message) {
    switch (message) {
    case 0: return 1;   // Activate 1
    case 1: return 2;   // Activate 2
    case 2: return 0;   // Deactivate
    case 4:             // Pickup
    case 5:             // Drop
    case 13:            // Hold Hands
    case 14: return -1; // Stop Holding Hands
    default: return message;
    }
}

}  // namespace

void Agent::HandleMessage(const AgentMessage& message) {
    const int script = ScriptForMessage(message.message);
    if (script >= 0)
        ExecuteScriptForEvent(script, message.from, message.p1, message.p2);
}
