// Stand-in: lacks carrying; nothing is picked up or dropped.
#include "agents/Agent.h"

bool Agent::TryToBePickedUp(const AgentHandle& picker, const SKIVVar& p1, const SKIVVar& p2) { return false; }

bool Agent::TryToBeDropped(const AgentHandle& from, const SKIVVar& p1, const SKIVVar& p2, bool forced) {
    return false;
}
