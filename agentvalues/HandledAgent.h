#pragma once
// What handles and script machines know of an agent: its kind, whether it
// is garbaged or marked to die, and how many handles hold it. Agent derives
// from it; nothing else does, so a handle and the script core work on
// agents without the whole Agent.
#include "common/PersistantObject.h"

// The type word of every agent.
enum AgentTypeFlags : int {
    agentTypeAgent = 0x01,
    agentTypeSimple = 0x02,
    agentTypePointer = 0x04,
    agentTypeCompound = 0x08,
    agentTypeVehicle = 0x10,
    agentTypeSkeleton = 0x20,
    agentTypeCreature = 0x40,
};

class HandledAgent : public PersistantObject {
public:
    // In the agent's front, on the line of its position and size: every
    // copy of a handle, every script start and stop and every sight search
    // asks for them, and the per-tick pass reads that line anyway.
    int typeWord = agentTypeAgent;
    bool garbaged = false;
    bool toBeKilled = false;
    int referenceCount = 0;

protected:
    HandledAgent() = default;
};
