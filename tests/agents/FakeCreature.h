#pragma once
// A stand-in creature for tests: type word 97, a bounding box hit test,
// a settable click action, facing and hand points, and a vocabulary of
// its own. It records what the pointer asks of it.
#include <map>
#include <string>
#include <utility>

#include "AgentTestSupport.h"
#include "agents/PointerCreature.h"

namespace agent_test {

class FakeCreature : public TestAgent, public PointerCreature {
public:
    explicit FakeCreature(const Classifier& kind = Classifier(4, 1, 1, 0)) : TestAgent(kind) {
        typeWord = agentTypeAgent | agentTypeSkeleton | agentTypeCreature;
    }

    bool HitTest(const Vector2D& point) override {
        return point.x >= position.x && point.x <= position.x + width && point.y >= position.y &&
               point.y <= position.y + height;
    }
    int ClickAction(int x, int y) override { return click; }

    bool GetExtremityPosition(int index, Vector2D& out) override {
        const auto found = extremities.find(index);
        if (found == extremities.end())
            return false;
        out = found->second;
        return true;
    }
    int GetDirection() override { return direction; }
    void StopHoldingHands(const AgentHandle& from, const SKIVVar& p1, const SKIVVar& p2) override { ++letGoCount; }
    std::string GetWord(int vocabulary, int index) override { return words[{vocabulary, index}]; }
    void SetWord(int vocabulary, int index, const std::string& word, bool perfect) override {
        std::string lower = word;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        words[{vocabulary, index}] = lower;
    }

    int click = 0;
    int direction = facingNorth;
    std::map<int, Vector2D> extremities;
    std::map<std::pair<int, int>, std::string> words;
    int letGoCount = 0;
};

// Makes and registers a creature (in the agent list and the creature list).
inline AgentHandle RegisterFakeCreature(FakeCreature* creature) {
    AgentHandle handle(creature);
    theAgentManager().RegisterAgent(handle);
    return handle;
}

}  // namespace agent_test
