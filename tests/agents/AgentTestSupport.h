#pragma once
// Agents for the agent and manager tests: a plain kind that records its
// updates and can run a step of the test's own during them, a creature kind
// (type word 97) with a settable plane, and a fixture whose host of its own
// leaves the agent manager empty before and after each test.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "support/TestAppHost.h"

namespace agent_test {

class TestAgent : public Agent {
public:
    explicit TestAgent(const Classifier& kind = Classifier(1, 1, 1, 0)) { classifier = kind; }

    void Update() override {
        if (updateLog)
            updateLog->push_back(this);
        if (duringUpdate)
            duringUpdate(*this);
        Agent::Update();
    }
    int GetPlane(int part) override { return plane; }

    std::vector<Agent*>* updateLog = nullptr;
    std::function<void(TestAgent&)> duringUpdate;
    int plane = 0;
};

class TestCreature : public TestAgent {
public:
    explicit TestCreature(const Classifier& kind = Classifier(4, 1, 1, 0)) : TestAgent(kind) {
        typeWord = agentTypeAgent | agentTypeSkeleton | agentTypeCreature;
    }
};

// Registers a new agent of the kind and hands back its handle.
template <class Kind = TestAgent>
AgentHandle Register(Kind* agent) {
    AgentHandle handle(agent);
    theAgentManager().RegisterAgent(handle);
    return handle;
}

inline AgentHandle RegisterKind(uint32_t family, uint32_t genus, uint32_t species) {
    return Register(new TestAgent(Classifier(family, genus, species, 0)));
}

class ManagerTest : public ::testing::Test {
protected:
    // The agent manager is empty when it comes and when it goes.
    TestAppHost host;
};

// The species of each handle, in order.
inline std::vector<uint32_t> Species(const std::vector<AgentHandle>& agents) {
    std::vector<uint32_t> out;
    for (const AgentHandle& agent : agents)
        out.push_back(agent.GetAgentPointer()->classifier.Species());
    return out;
}

}  // namespace agent_test
