#pragma once
// Agents a test made or read back without registering them with the agent
// manager. The manager's KillAllAgents never reaches them and each holds
// itself by its own handle, so the test keeps them here and kills them when
// it ends; the leak checker then finds none left.
#include <vector>

#include "agents/Agent.h"
#include "agentvalues/AgentHandle.h"

class UnregisteredAgents {
public:
    // Keeps agent unless the handle is null; answers it.
    AgentHandle Keep(AgentHandle agent) {
        if (!agent.IsNull())
            m_agents.push_back(agent);
        return agent;
    }
    // Kills every kept agent still alive and forgets them all.
    void KillAll() {
        for (AgentHandle& agent : m_agents)
            if (agent.IsValid())
                agent.GetAgent().Kill();
        m_agents.clear();
    }

private:
    std::vector<AgentHandle> m_agents;
};
