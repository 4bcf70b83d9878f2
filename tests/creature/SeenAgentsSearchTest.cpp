// The manager's search for the agents a creature sees gives exactly what
// testing every agent of the world with the creature's own sight test gives,
// in the classifier index's order (by classifier, ties in the order the
// agents were registered), while agents move, die, are made, turn invisible
// or stand at the very edge of the seer's range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "SensesTestSupport.h"
#include "agents/AttributeFlags.h"

using namespace senses_test;

namespace {

class SightSearch : public Senses {
protected:
    // A w x h agent of the kind with its centre at (x, y).
    AgentHandle BoxAt(const Classifier& kind, float x, float y, float w, float h) {
        AgentHandle agent(new Agent);
        Agent& box = agent.GetAgent();
        box.classifier = kind;
        box.width = w;
        box.height = h;
        box.position = Vector2D(x - w / 2.0f, y - h / 2.0f);
        theAgentManager().RegisterAgent(agent);
        everyone.push_back(agent);
        return agent;
    }

    // Every live agent the test made, in the index's order, that matches
    // the pattern and that the seer sees.
    std::vector<AgentHandle> EveryAgentTested(Creature& seer, const Classifier& pattern) {
        std::vector<AgentHandle> order;
        for (AgentHandle agent : everyone)
            if (agent.IsValid())
                order.push_back(agent);
        std::stable_sort(order.begin(), order.end(), [](const AgentHandle& a, const AgentHandle& b) {
            return a.GetAgentPointer()->classifier < b.GetAgentPointer()->classifier;
        });
        std::erase_if(order, [&](const AgentHandle& agent) {
            return !agent.GetAgentPointer()->classifier.Matches(pattern) || !seer.CanSee(agent);
        });
        return order;
    }

    std::vector<AgentHandle> everyone;
};

std::vector<int> Ids(const std::vector<AgentHandle>& agents) {
    std::vector<int> ids;
    for (const AgentHandle& agent : agents)
        ids.push_back(agent.GetAgentPointer()->uniqueId);
    return ids;
}

TEST_F(SightSearch, FindsWhatTestingEveryAgentFindsInIndexOrder) {
    std::mt19937 random(29);
    auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    Creature& first = Standing(900.0f);
    Creature& second = Standing(2300.0f);
    Creature* seers[] = {&first, &second};
    // The creatures and the agents that held their genomes, in the order
    // they were registered.
    theAgentManager().FindAgentsByClassifier(everyone, Classifier(0, 0, 0, 0));
    std::sort(everyone.begin(), everyone.end(), [](const AgentHandle& a, const AgentHandle& b) {
        return a.GetAgentPointer()->uniqueId < b.GetAgentPointer()->uniqueId;
    });

    auto randomKind = [&] {
        return Classifier(static_cast<uint32_t>(pick(2, 3)), static_cast<uint32_t>(pick(1, 4)),
                          static_cast<uint32_t>(pick(1, 3)), 0);
    };
    auto randomBox = [&] {
        AgentHandle box = BoxAt(randomKind(), uniform(0.0f, 4000.0f), uniform(kFloor - 400.0f, kFloor - 2.0f),
                                static_cast<float>(pick(1, 20) * 2), static_cast<float>(pick(1, 20) * 2));
        if (pick(0, 6) == 0)
            box.GetAgent().attributes = attributeInvisible;
    };
    // Boxes whose centres lie on the seer's range along each axis, and a
    // float step to either side of it.
    auto onTheEdge = [&](Creature& seer) {
        const float cx = seer.position.x + seer.width * 0.5f, cy = seer.position.y + seer.height * 0.5f;
        const float r = seer.range;
        for (const float x : {cx + r, cx - r})
            for (const float edge : {x, std::nextafter(x, 0.0f), std::nextafter(x, 1e6f)})
                BoxAt(randomKind(), edge, cy, 10.0f, 10.0f);
        for (const float edge : {cy - r, std::nextafter(cy - r, 0.0f), std::nextafter(cy - r, 1e6f)})
            BoxAt(randomKind(), cx, edge, 10.0f, 10.0f);
    };

    for (int i = 0; i < 150; ++i)
        randomBox();
    // What a seer carries stands where the seer is.
    AgentHandle carried = BoxAt(Classifier(2, 3, 2, 0), first.position.x + 5.0f, first.position.y + 5.0f, 8, 8);
    first.carried = carried;
    const Classifier patterns[] = {Classifier(0, 0, 0, 0), Classifier(2, 0, 0, 0), Classifier(2, 3, 0, 0),
                                   Classifier(2, 3, 2, 0), Classifier(3, 0, 0, 0), Classifier(4, 1, 0, 0)};
    const float ranges[] = {500.0f, 150.0f, 320.5f, 1200.0f, 0.0f, 500.0f, 700.25f, 90.0f};
    std::size_t seenTotal = 0;
    for (int round = 0; round < 8; ++round) {
        for (Creature* seer : seers) {
            seer->range = ranges[round];
            onTheEdge(*seer);
        }
        ASSERT_TRUE(TheWorld().GetMap().SetDoorPermiability(room, otherRoom, round % 3 == 2 ? 0 : 100));
        for (Creature* seer : seers) {
            for (const Classifier& pattern : patterns) {
                std::vector<AgentHandle> found;
                theAgentManager().FindAgentsSeenBy(seer->selfHandle, found, pattern);
                const std::vector<AgentHandle> expected = EveryAgentTested(*seer, pattern);
                std::ostringstream name;
                pattern.Dump(name);
                ASSERT_EQ(Ids(found), Ids(expected))
                    << "round " << round << ", seer " << seer->uniqueId << ", pattern " << name.str();
                seenTotal += found.size();
            }
        }
        // Agents move with no change to the index; every other round some
        // die and others are made.
        for (AgentHandle& agent : everyone) {
            if (!agent.IsValid() || agent.IsCreature() || pick(0, 2) != 0)
                continue;
            Agent& moved = agent.GetAgent();
            moved.position.x = std::clamp(moved.position.x + uniform(-600.0f, 600.0f), -50.0f, 4050.0f);
            moved.position.y = uniform(kFloor - 400.0f, kFloor - 2.0f);
            if (pick(0, 4) == 0)
                moved.attributes ^= attributeInvisible;
        }
        first.MoveFootTo(uniform(100.0f, 3900.0f), kFloor);
        if (round % 2 == 1) {
            for (AgentHandle& agent : everyone)
                if (agent.IsValid() && !agent.IsCreature() && agent != carried && pick(0, 5) == 0)
                    theAgentManager().KillAgent(agent);
            for (int i = 0; i < 20; ++i)
                randomBox();
        }
        carried.GetAgent().position = Vector2D(first.position.x + 5.0f, first.position.y + 5.0f);
    }
    // The world was one where much is seen.
    EXPECT_GT(seenTotal, 500u);
    first.carried = AgentHandle();
}

// An agent that looks around in its own update, as the agents' pass runs.
class Looker : public Agent {
public:
    void Update() override {
        if (look)
            look(*this);
        Agent::Update();
    }
    std::function<void(Looker&)> look;
};

// While the agents' pass runs, the search stands on a grid kept up with
// every move the engine makes: creatures that fall in their own updates,
// and those lifted by others, are found where they are now, by lookers
// that update between them.
TEST_F(SightSearch, InThePassFindsCreaturesWhereTheirOwnUpdatesMovedThem) {
    std::mt19937 random(31);
    auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    std::vector<Creature*> creatures;
    std::vector<AgentHandle> lookers;
    std::size_t searches = 0, seen = 0;
    std::vector<std::string> faults;
    const auto look = [&](Looker& seer) {
        // Now and then a creature is lifted into the air, to fall again.
        if (uniform(0.0f, 1.0f) < 0.3f) {
            Creature& lifted = *creatures[static_cast<std::size_t>(uniform(0.0f, 1.0f) * 0.999f * creatures.size())];
            lifted.MoveFootTo(uniform(100.0f, 3900.0f), uniform(kFloor - 700.0f, kFloor - 300.0f));
            lifted.WakePhysics();
        }
        std::vector<AgentHandle> found;
        theAgentManager().FindAgentsSeenBy(seer.selfHandle, found, Classifier(0, 0, 0, 0));
        std::vector<AgentHandle> expected;
        theAgentManager().FindAgentsByClassifier(expected, Classifier(0, 0, 0, 0));
        std::erase_if(expected, [&seer](const AgentHandle& other) { return !seer.CanSee(other); });
        ++searches;
        seen += found.size();
        if (Ids(found) != Ids(expected))
            faults.push_back("looker " + std::to_string(seer.uniqueId) + " at " + std::to_string(seer.position.x) +
                             " found " + std::to_string(found.size()) + ", not " + std::to_string(expected.size()));
    };
    // Creatures and lookers registered in turn: each pass updates them in
    // turn.
    for (int i = 0; i < 10; ++i) {
        Creature& creature = Standing(uniform(100.0f, 3900.0f));
        creature.MoveFootTo(creature.position.x, uniform(kFloor - 700.0f, kFloor - 300.0f));
        creature.WakePhysics();
        creatures.push_back(&creature);
        auto* looker = new Looker;
        looker->classifier = Classifier(2, 1, 1, 0);
        looker->range = 500.0f;
        looker->width = looker->height = 10.0f;
        looker->position = Vector2D(uniform(0.0f, 3990.0f), uniform(kFloor - 800.0f, kFloor - 10.0f));
        looker->look = look;
        AgentHandle handle(looker);
        theAgentManager().RegisterAgent(handle);
        lookers.push_back(handle);
    }
    const float firstY = creatures.front()->position.y;
    for (int tick = 0; tick < 60; ++tick)
        theAgentManager().UpdateAllAgents();
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
    for (AgentHandle& looker : lookers)
        static_cast<Looker&>(looker.GetAgent()).look = nullptr;
    // The creatures fell, and were seen.
    EXPECT_NE(creatures.front()->position.y, firstY);
    EXPECT_GT(searches, 300u);
    EXPECT_GT(seen, 100u);
}

}  // namespace
