#pragma once
// Stand-in agent manager; still lacks agent creation, the per-tick pass,
// messages, killing and persistence. It answers the searches that scripts
// make, over the agents added to it.
#include <vector>

#include "agents/AgentHandle.h"
#include "agents/Classifier.h"

class SKIVVar;

class AgentManager {
public:
    AgentManager() = default;
    AgentManager(const AgentManager&) = delete;
    AgentManager& operator=(const AgentManager&) = delete;

    // The live agent with that unique id; null when there is none.
    AgentHandle FindAgentByUniqueId(int id);
    // Appends every live agent whose classifier matches the pattern (0 in
    // family, genus or species matches anything; the event is ignored).
    void FindAgentsByClassifier(std::vector<AgentHandle>& agents, const Classifier& pattern);
    // The matching agents that the viewer can see, and those whose bounding
    // box overlaps the viewer's. The stand-in's agents have no senses or
    // places, so both lists stay empty.
    void FindAgentsSeenBy(const AgentHandle& viewer, std::vector<AgentHandle>& agents, const Classifier& pattern);
    void FindAgentsTouching(const AgentHandle& viewer, std::vector<AgentHandle>& agents, const Classifier& pattern);

    // Runs the event script on every running agent (the stand-in's agents
    // run no scripts yet, so nothing happens).
    void ExecuteScriptOnAllAgents(int event, const AgentHandle& from, const SKIVVar& p1, const SKIVVar& p2);

    // Adds an agent to the manager's list (with its classifier) and gives
    // it the next unique id.
    void AddAgent(const AgentHandle& agent, const Classifier& classifier);
    // Drops every agent from the list.
    void Clear();

private:
    struct Entry {
        AgentHandle agent;
        Classifier classifier;
    };
    std::vector<Entry> myAgents;
    int myNextUniqueId = 1;
};

// The one agent manager, built on first use.
AgentManager& theAgentManager();
