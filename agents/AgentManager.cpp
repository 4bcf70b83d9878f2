#include "agents/AgentManager.h"

#include "agents/Agent.h"

AgentManager& theAgentManager() {
    static AgentManager manager;
    return manager;
}

AgentHandle AgentManager::FindAgentByUniqueId(int id) {
    for (Entry& entry : myAgents) {
        if (entry.agent.IsValid() && entry.agent.GetAgentPointer()->uniqueId == id)
            return entry.agent;
    }
    return AgentHandle();
}

void AgentManager::FindAgentsByClassifier(std::vector<AgentHandle>& agents, const Classifier& pattern) {
    for (Entry& entry : myAgents) {
        if (entry.agent.IsValid() && entry.classifier.Matches(pattern))
            agents.push_back(entry.agent);
    }
}

void AgentManager::FindAgentsSeenBy(const AgentHandle&, std::vector<AgentHandle>&, const Classifier&) {}

void AgentManager::FindAgentsTouching(const AgentHandle&, std::vector<AgentHandle>&, const Classifier&) {}

void AgentManager::ExecuteScriptOnAllAgents(int, const AgentHandle&, const SKIVVar&, const SKIVVar&) {}

void AgentManager::AddAgent(const AgentHandle& agent, const Classifier& classifier) {
    AgentHandle handle = agent;
    if (!handle.IsValid())
        return;
    handle.GetAgentPointer()->uniqueId = myNextUniqueId++;
    myAgents.push_back(Entry{handle, classifier});
}

void AgentManager::Clear() { myAgents.clear(); }
