// Agents floating beside an anchor, the move tests of each movement status,
// and the per-pose pick-up points and handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "AgentTestSupport.h"

using agent_test::ManagerTest;
using agent_test::Register;
using agent_test::TestAgent;

namespace {
int CountOf(const std::vector<AgentHandle>& list, const AgentHandle& agent) {
    return static_cast<int>(std::count(list.begin(), list.end(), agent));
}
}  // namespace

TEST_F(ManagerTest, AFloatingAgentFollowsItsAnchorAndOutlivesIt) {
    AgentHandle anchor = Register(new TestAgent);
    AgentHandle floater = Register(new TestAgent);
    Agent& a = *anchor.GetAgentPointer();
    Agent& f = *floater.GetAgentPointer();
    a.MoveTo(100, 100);
    f.MoveTo(130, 90);
    f.SetFloatRelativeTo(anchor);
    f.SetFloatRelativeTo(anchor);
    EXPECT_EQ(CountOf(a.floatingAgents, floater), 1);

    f.SetMovementStatus(movementFloating);
    EXPECT_EQ(f.floatOffset, Vector2D(30, -10));
    // Moving a floating agent moves its offset; moving the anchor carries it.
    f.MoveBy(5, 0);
    EXPECT_EQ(f.floatOffset, Vector2D(35, -10));
    a.MoveTo(200, 50);
    f.UpdateFloatingPosition();
    EXPECT_EQ(f.position, Vector2D(235, 40));
    // Everything passes the move test while floating, even when forced, and
    // nothing is an obstacle.
    EXPECT_TRUE(f.TestMoveTo(-5000, -5000, true));
    EXPECT_EQ(f.GetDistanceToObstacle(0), std::numeric_limits<float>::max());

    // Killed through the manager, which lets go of it: a registered agent
    // killed behind the manager's back would stay listed.
    theAgentManager().KillAgent(anchor);
    EXPECT_TRUE(a.floatingAgents.empty());
    EXPECT_FALSE(f.floatAnchor.IsValid());
    EXPECT_EQ(f.floatOffset, Vector2D(35, -10));
    f.SetMovementStatus(movementAutonomous);
}

TEST_F(ManagerTest, OnlyForcedTestsLookAtAnAgentWithoutCollisions) {
    AgentHandle handle = Register(new TestAgent);
    Agent& agent = *handle.GetAgentPointer();
    agent.width = agent.height = 10;
    agent.MoveTo(-5000, -5000);  // in no room of any map
    struct Case {
        int attributes, status;
        bool forced, passes;
    };
    const Case cases[] = {
        {0, movementAutonomous, false, true},   {0, movementAutonomous, true, false},
        {64, movementAutonomous, false, false}, {64, movementCarried, true, true},
        {64, movementFloating, true, true},
    };
    for (const Case& c : cases) {
        agent.attributes = c.attributes;
        agent.movementStatus = c.status;
        EXPECT_EQ(agent.TestMoveTo(-5000, -5000, c.forced), c.passes) << c.attributes << " " << c.status;
    }
    agent.movementStatus = movementMouseDriven;
    EXPECT_EQ(agent.GetDistanceToObstacle(1), std::numeric_limits<float>::max());
    agent.movementStatus = movementAutonomous;
}

TEST_F(ManagerTest, PickupPointsAndHandlesByPoseWithTheirDefaults) {
    AgentHandle handle = Register(new TestAgent);
    Agent& agent = *handle.GetAgentPointer();
    agent.width = 40;
    agent.height = 80;
    agent.MoveTo(7, 9);
    // Without an image there are no poses: every pose answers its default.
    EXPECT_TRUE(agent.SetPickupPoint(-1, 3, 4));
    EXPECT_FALSE(agent.SetPickupPoint(0, 3, 4));
    EXPECT_FALSE(agent.SetPickupHandle(-2, 3, 4));
    EXPECT_EQ(agent.GetPickupPoint(-1, true), Vector2D());
    EXPECT_EQ(agent.GetPickupPoint(-1, false), Vector2D(7, 9));
    EXPECT_EQ(agent.GetPickupHandle(-1), Vector2D(20, 20));
    // Entries set by pose count only with an image to choose the pose.
    agent.pickupPoints.assign(3, Vector2D(-1, -1));
    EXPECT_TRUE(agent.SetPickupPoint(2, 5, 6));
    EXPECT_EQ(agent.pickupPoints[2], Vector2D(5, 6));
    EXPECT_EQ(agent.pickupPoints[1], Vector2D(-1, -1));
    EXPECT_TRUE(agent.SetPickupPoint(-1, 1, 2));
    EXPECT_EQ(agent.pickupPoints, std::vector<Vector2D>(3, Vector2D(1, 2)));
    EXPECT_FALSE(agent.SetPickupPoint(3, 0, 0));
}
