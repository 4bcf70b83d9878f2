#include "agents/Agent.h"

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"

namespace {
PersistantObject* MakeAgent() { return new Agent; }
const int agentRegistration = ClassRegistry::Register("Agent", MakeAgent);
}  // namespace

// The own handle is made in the body: the reference count is declared after
// it and would otherwise be reset once the handle has counted itself.
Agent::Agent() { selfHandle = AgentHandle(this); }

Agent::~Agent() = default;

void Agent::Kill() {
    if (garbaged)
        return;
    garbaged = true;
    running = false;
    typeWord = 0;
    machine.StopScriptExecuting();
    // "self" releases the agent's own count on leaving; the agent may be
    // deleted then, so nothing touches members afterwards.
    AgentHandle self = std::move(selfHandle);
}

bool Agent::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(static_cast<int32_t>(uniqueId));
    for (const SKIVVar& variable : objectVariables)
        variable.Write(archive);
    return true;
}

bool Agent::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < 3)
        return false;
    int32_t id = 0;
    archive.ReadInt32(id);
    uniqueId = id;
    for (SKIVVar& variable : objectVariables) {
        if (!variable.Read(archive))
            return false;
    }
    return true;
}
