#pragma once
// A faculty's handle only ever names the creature that made it (the archive
// refuses any other), so the creature is reached with the handle's checks
// and a type test, without a dynamic cast on every question a faculty is
// asked many times per tick.
#include <typeinfo>

#include "agents/Agent.h"
#include "agentvalues/AgentHandle.h"
#include "creature/Creature.h"

inline Creature& FacultyCreature(const AgentHandle& handle) {
    Agent& agent = handle.GetAgent();
    if (!(agent.typeWord & agentTypeCreature))
        throw AgentHandleException("AHE0021: Attempt to access incorrect type (creature expected)");
    return static_cast<Creature&>(agent);
}

// The creature, or null when the handle is null, names a garbaged agent or
// an agent of another kind: the tests of AgentHandle::IsCreature, made in
// place without copying the handle.
inline Creature* LivingFacultyCreature(const AgentHandle& handle) {
    Agent* agent = handle.GetAgentPointer();
    if (!agent || agent->garbaged || !(agent->typeWord & agentTypeCreature))
        return nullptr;
    return static_cast<Creature*>(agent);
}

// An agent of the creature kind as a Creature; null when it is of another
// class. An agent made as a Creature, the usual case, is told by its exact
// class without a walk over the class tree.
inline Creature* AsCreature(Agent& agent) {
    if (typeid(agent) == typeid(Creature))
        return static_cast<Creature*>(&agent);
    return dynamic_cast<Creature*>(&agent);
}
