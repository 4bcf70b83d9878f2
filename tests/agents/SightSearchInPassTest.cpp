// While the agents' pass runs, the search for the agents an agent sees
// looks only at the agents near it, and finds exactly what testing every
// agent of the index with the seer's own sight test finds, in the index's
// order: over random worlds where agents move themselves and each other
// by every way the engine moves one (placed, pushed, carried along by
// physics, floating with the view or beside another agent, growing and
// shrinking with their animation), are killed and made during the pass,
// stand at the very edge of a range, far out or at no number at all, and
// look with odd ranges. Only the engine's own moves are reported to the
// search: none of them may be missed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "agents/AttributeFlags.h"
#include "agents/SightGrid.h"
#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "display/EntityImage.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "support/SpriteWriter.h"
#include "world/World.h"

using namespace agent_test;

namespace {

constexpr int kRooms = 8;
constexpr int kRoomWidth = 500;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Eight rooms side by side in one metaroom, joined by doors that let sight
// through, stop it or stop only the less permeable; a second metaroom to
// their right.
class SightInPass : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Map& map = TheWorld().GetMap();
        ASSERT_TRUE(map.SetMapDimensions(8000, 2000));
        int meta = -1, far = -1;
        ASSERT_TRUE(map.AddMetaRoom(0, 0, kRooms * kRoomWidth, 2000, "back", meta));
        ASSERT_TRUE(map.AddMetaRoom(kRooms * kRoomWidth, 0, 2000, 2000, "back", far));
        int previous = -1;
        const int doors[] = {100, 100, 0, 60, 100, 30, 100};
        for (int room = 0; room < kRooms; ++room) {
            int id = -1;
            ASSERT_TRUE(map.AddRoom(meta, room * kRoomWidth, (room + 1) * kRoomWidth, 0, 0, 1000, 1000, id));
            if (previous >= 0)
                ASSERT_TRUE(map.SetDoorPermiability(previous, id, doors[room - 1]));
            previous = id;
        }
        int farRoom = -1;
        ASSERT_TRUE(map.AddRoom(far, kRooms * kRoomWidth, kRooms * kRoomWidth + 2000, 0, 0, 1000, 1000, farRoom));
        // Poses of very different sizes: an animated agent's centre jumps
        // from cell to cell as it changes pose.
        std::filesystem::create_directories(temp.Path() / "Images");
        theDirectoryTable().SetDirectory(IMAGES_DIR, temp.Dir("Images"));
        temp.Write("Images/grow.s16",
                   sprite_writer::MakeS16(1, {sprite_writer::Filled(8, 8, 1), sprite_writer::Filled(300, 20, 2),
                                              sprite_writer::Filled(40, 280, 3), sprite_writer::Filled(520, 520, 4)}));
    }
};

// What the search gave and what every agent tested gives, as ids.
std::vector<int> Ids(const std::vector<AgentHandle>& agents) {
    std::vector<int> ids;
    for (const AgentHandle& agent : agents)
        ids.push_back(agent.GetAgentPointer()->uniqueId);
    return ids;
}

std::vector<AgentHandle> EveryAgentTested(Agent& seer, const Classifier& pattern) {
    std::vector<AgentHandle> matches;
    theAgentManager().FindAgentsByClassifier(matches, pattern);
    std::erase_if(matches, [&seer](const AgentHandle& other) { return !seer.CanSee(other); });
    return matches;
}

TEST_F(SightInPass, FindsWhatTestingEveryAgentFinds) {
    const Classifier patterns[] = {Classifier(0, 0, 0, 0), Classifier(2, 0, 0, 0), Classifier(2, 3, 0, 0),
                                   Classifier(3, 2, 1, 0), Classifier(0, 0, 2, 0)};
    const float ranges[] = {
        500.0f, 0.0f, 150.5f, 1200.0f, -300.0f, 5000.0f, 1.0e9f, std::numeric_limits<float>::infinity(), kNaN};
    // Searches after which a grid stood: most of them were its.
    std::size_t searches = 0, seen = 0, gridded = 0;
    std::vector<std::string> faults;
    for (const std::uint32_t seed : {3u, 11u, 42u}) {
        std::mt19937 random(seed);
        auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        std::vector<AgentHandle> agents;
        // Agents that move in their own step: by physics, floating with the
        // view, floating beside another agent.
        auto setMoving = [&](Agent& agent) {
            switch (pick(0, 5)) {
            case 0:
                agent.attributes = attributeSufferPhysics;
                agent.atRest = false;
                agent.velocity = Vector2D(uniform(-300.0f, 300.0f), uniform(-30.0f, 30.0f));
                break;
            case 1:
                agent.SetMovementStatus(movementFloating);
                agent.velocity = Vector2D(uniform(-400.0f, 400.0f), uniform(-20.0f, 20.0f));
                break;
            case 2:
                if (!agents.empty()) {
                    agent.SetMovementStatus(movementFloating);
                    agent.SetFloatRelativeTo(
                        agents[static_cast<std::size_t>(pick(0, static_cast<int>(agents.size()) - 1))]);
                    agent.velocity = Vector2D(uniform(-50.0f, 50.0f), 0.0f);
                }
                break;
            default: break;
            }
        };
        // Seen only: simple agents whose animation changes their size.
        auto makeAnimated = [&] {
            AgentHandle made = theAgentManager().CreateSimpleAgent(pick(2, 3), pick(1, 4), pick(1, 3),
                                                                   FilePath("grow.s16", IMAGES_DIR), 4, 0, 500);
            ASSERT_TRUE(made.IsSimpleAgent());
            Agent& agent = made.GetAgent();
            agent.MoveTo(uniform(0.0f, kRooms * kRoomWidth), uniform(0.0f, 1000.0f));
            const std::uint8_t animation[] = {0, 1, 3, 2, 1, 255, 0};
            agent.GetEntityImage()->SetAnimation(animation, static_cast<int>(std::size(animation)));
            setMoving(agent);
            agents.push_back(made);
        };
        auto make = [&] {
            auto* agent = new TestAgent(Classifier(static_cast<uint32_t>(pick(2, 3)), static_cast<uint32_t>(pick(1, 4)),
                                                   static_cast<uint32_t>(pick(1, 3)), 0));
            agent->width = static_cast<float>(pick(0, 40));
            agent->height = static_cast<float>(pick(0, 40));
            agent->position = Vector2D(uniform(-100.0f, kRooms * kRoomWidth + 300.0f), uniform(0.0f, 1000.0f));
            agent->range = pick(0, 3) == 0 ? ranges[pick(0, static_cast<int>(std::size(ranges)) - 1)] : 500.0f;
            switch (pick(0, 40)) {
            case 0: agent->position = Vector2D(kNaN, 500.0f); break;
            case 1: agent->position = Vector2D(2.0e7f, 500.0f); break;
            case 2: agent->position.y = -3.0e8f; break;
            default: break;
            }
            agents.push_back(Register(agent));
            setMoving(*agent);
            return agent;
        };
        for (int i = 0; i < 150; ++i)
            make();
        for (int i = 0; i < 30; ++i)
            makeAnimated();
        // Each agent, in its update: now and then moves itself or another,
        // then looks, and now and then kills another or makes a new one.
        // Its own step moves it afterwards, by physics or as it floats.
        auto look = [&](TestAgent& seer) {
            switch (pick(0, 5)) {
            case 0: seer.MoveTo(seer.position.x + uniform(-700.0f, 700.0f), uniform(0.0f, 1000.0f)); break;
            case 1: seer.MoveBy(uniform(-700.0f, 700.0f), uniform(-200.0f, 200.0f)); break;
            default: break;
            }
            if (pick(0, 3) == 0) {
                AgentHandle other = agents[static_cast<std::size_t>(pick(0, static_cast<int>(agents.size()) - 1))];
                if (other.IsValid()) {
                    Agent& moved = other.GetAgent();
                    // Now and then to the very edge of the seer's range.
                    if (pick(0, 2) == 0 && std::isfinite(seer.range)) {
                        const float cx = seer.position.x + seer.width * 0.5f;
                        const float cy = seer.position.y + seer.height * 0.5f;
                        const float edge = cx + std::fabs(seer.range) - moved.width * 0.5f;
                        moved.MoveTo(pick(0, 1) ? edge : std::nextafter(edge, 1.0e9f), cy - moved.height * 0.5f);
                    } else {
                        moved.MoveBy(uniform(-900.0f, 900.0f), uniform(-300.0f, 300.0f));
                    }
                }
            }
            for (const Classifier& pattern : patterns) {
                std::vector<AgentHandle> found;
                theAgentManager().FindAgentsSeenBy(seer.selfHandle, found, pattern);
                gridded += SightGrid::live != nullptr;
                const std::vector<AgentHandle> expected = EveryAgentTested(seer, pattern);
                ++searches;
                seen += found.size();
                if (Ids(found) != Ids(expected)) {
                    std::ostringstream fault;
                    pattern.Dump(fault);
                    fault << ": agent " << seer.uniqueId << " at " << seer.position.x << ", " << seer.position.y
                          << " with range " << seer.range << " found " << found.size() << ", not " << expected.size();
                    faults.push_back(fault.str());
                }
            }
            if (pick(0, 30) == 0) {
                AgentHandle victim = agents[static_cast<std::size_t>(pick(0, static_cast<int>(agents.size()) - 1))];
                if (victim.IsValid() && victim.GetAgentPointer() != &seer)
                    theAgentManager().KillAgent(victim);
            }
            if (pick(0, 30) == 0)
                make();
            if (pick(0, 60) == 0)
                makeAnimated();
        };
        for (int tick = 0; tick < 4; ++tick) {
            for (AgentHandle& agent : agents)
                if (agent.IsValid() && !agent.IsSimpleAgent())
                    static_cast<TestAgent&>(agent.GetAgent()).duringUpdate = look;
            theAgentManager().UpdateAllAgents();
            ASSERT_TRUE(faults.empty()) << "seed " << seed << ", tick " << tick << ": " << faults.front() << " ("
                                        << faults.size() << " faults)";
        }
        for (AgentHandle& agent : agents)
            if (agent.IsValid() && !agent.IsSimpleAgent())
                static_cast<TestAgent&>(agent.GetAgent()).duringUpdate = nullptr;
        theAgentManager().KillAllAgents();
    }
    // The worlds were looked at, and agents were seen in them.
    EXPECT_GT(searches, 5000u);
    EXPECT_GT(gridded, searches * 3 / 4);
    EXPECT_GT(seen, 20000u);
    EXPECT_EQ(SightGrid::live, nullptr);
}

}  // namespace
