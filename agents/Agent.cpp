#include "agents/Agent.h"

Agent::Agent() : selfHandle(this) {}

Agent::~Agent() = default;

void Agent::Kill() {
    if (garbaged)
        return;
    garbaged = true;
    running = false;
    machine.StopScriptExecuting();
    AgentHandle self = std::move(selfHandle);
    // "self" releases the agent's own count on leaving; the agent may be
    // deleted then, so nothing touches members afterwards.
}
