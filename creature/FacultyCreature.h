#pragma once
// A faculty's handle only ever names the creature that made it (the archive
// refuses any other), so the creature is reached with the handle's checks
// and a type test, without a dynamic cast on every question a faculty is
// asked many times per tick.
#include "agents/Agent.h"
#include "agents/AgentHandle.h"
#include "creature/Creature.h"

inline Creature& FacultyCreature(const AgentHandle& handle) {
    Agent& agent = handle.GetAgent();
    if (!(agent.typeWord & agentTypeCreature))
        throw AgentHandleException("AHE0021: Attempt to access incorrect type (creature expected)");
    return static_cast<Creature&>(agent);
}
