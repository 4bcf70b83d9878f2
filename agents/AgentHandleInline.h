#pragma once
// The handle's answers as a whole Agent, compiled in place where the whole
// Agent is known.
#include "agents/Agent.h"
#include "agentvalues/AgentHandle.h"

inline Agent* AgentHandle::GetAgentPointer() const { return static_cast<Agent*>(m_agent); }

inline Agent& AgentHandle::GetAgent() const {
    if (m_agent && !m_agent->garbaged && (m_agent->typeWord & agentTypeAgent)) [[likely]]
        return static_cast<Agent&>(*m_agent);
    return static_cast<Agent&>(CheckedAgentAccess());
}
