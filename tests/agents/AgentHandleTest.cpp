// Agent handles over the stand-in agent: counting, the garbaged rule, the
// checked accessors' texts and the archive form.
#include <gtest/gtest.h>

#include <sstream>

#include "agents/Agent.h"
#include "agentvalues/AgentHandle.h"
#include "agents/CompoundAgent.h"
#include "agents/PointerAgent.h"
#include "agents/SimpleAgent.h"
#include "agents/Vehicle.h"
#include "common/OmbrelianArchive.h"
#include "support/ArchiveBytes.h"

namespace {

// Counts deletions of the agents it makes.
struct CountedAgent : Agent {
    explicit CountedAgent(int& deleted) : deleted(deleted) {}
    ~CountedAgent() override { ++deleted; }
    int& deleted;
};

TEST(AgentHandle, CountsAndDeletesWithTheLastHandle) {
    int deleted = 0;
    Agent* agent = new CountedAgent(deleted);
    EXPECT_EQ(agent->referenceCount, 1) << "the agent's own handle";
    {
        AgentHandle a(agent);
        AgentHandle b = a;
        EXPECT_EQ(agent->referenceCount, 3);
        b = b;  // self-assignment of a live agent changes nothing
        EXPECT_EQ(agent->referenceCount, 3);
        EXPECT_TRUE(a == b);
        agent->Kill();
        EXPECT_EQ(agent->referenceCount, 2);
        EXPECT_EQ(deleted, 0);
        // A copy of a garbaged agent's handle is null; the source keeps it.
        AgentHandle c = a;
        EXPECT_TRUE(c.IsNull());
        EXPECT_FALSE(a.IsNull());
        EXPECT_TRUE(a != c);
        EXPECT_FALSE(a.IsValid());
        EXPECT_TRUE(a.IsNull());
        EXPECT_EQ(deleted, 0);
        b = AgentHandle();
    }
    EXPECT_EQ(deleted, 1);
}

// An agent read as killed from an archive still holds its own handle; a
// kill then gives that handle up, whichever kind the agent is, so the last
// outside handle frees it.
template <class Kind>
class AgentReadAsKilled : public ::testing::Test {};
using AgentKinds = ::testing::Types<Agent, SimpleAgent, CompoundAgent, Vehicle, PointerAgent>;
TYPED_TEST_SUITE(AgentReadAsKilled, AgentKinds);

TYPED_TEST(AgentReadAsKilled, AKillGivesUpItsOwnHandle) {
    struct Counted : TypeParam {
        explicit Counted(int& deleted) : deleted(deleted) {}
        ~Counted() override { ++deleted; }
        int& deleted;
    };
    int deleted = 0;
    Agent* agent = new Counted(deleted);
    {
        AgentHandle held(agent);
        agent->garbaged = true;  // as Read leaves it
        agent->Kill();
        EXPECT_EQ(agent->referenceCount, 1) << "only the outside handle";
        agent->Kill();
        EXPECT_EQ(agent->referenceCount, 1);
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);
}

// Several handles given one agent, or let go of together, change its count
// once per run yet leave every count and deletion as single operations would.
TEST(AgentHandle, GroupAssignAndReleaseCountAsSingleOperations) {
    int deleted = 0;
    Agent* a = new CountedAgent(deleted);
    Agent* b = new CountedAgent(deleted);
    AgentHandle holdA(a), holdB(b);
    AgentHandle h1, h2, h3, h4;
    AgentHandle::AssignToNullsInPlace(holdA, h1, h2, h4);
    AgentHandle::AssignToNullsInPlace(holdB, h3);
    EXPECT_EQ(a->referenceCount, 5);
    EXPECT_EQ(b->referenceCount, 3);
    EXPECT_TRUE(h1 == holdA && h2 == holdA && h4 == holdA && h3 == holdB);

    // Runs A A B A: A's count falls by two, B's by one, then A's by one.
    AgentHandle::ReleaseAllInPlace(h1, h2, h3, h4);
    EXPECT_TRUE(h1.IsNull() && h2.IsNull() && h3.IsNull() && h4.IsNull());
    EXPECT_EQ(a->referenceCount, 2);
    EXPECT_EQ(b->referenceCount, 2);

    // A garbaged agent is given to no handle.
    b->Kill();
    AgentHandle::AssignToNullsInPlace(holdB, h1, h2);
    EXPECT_TRUE(h1.IsNull() && h2.IsNull());
    EXPECT_EQ(b->referenceCount, 1);

    // The group release deletes an agent whose last handles it holds, a
    // null handle between them not ending the run, and only then.
    AgentHandle::AssignToNullsInPlace(holdA, h1, h3);
    a->Kill();
    holdA = AgentHandle();
    EXPECT_EQ(a->referenceCount, 2);
    EXPECT_EQ(deleted, 0);
    AgentHandle::ReleaseAllInPlace(holdB, h1, h2, h3);
    EXPECT_EQ(deleted, 2);
}

TEST(AgentHandle, CheckedAccessReportsItsFixedTexts) {
    AgentHandle null;
    try {
        null.GetAgent();
        FAIL();
    } catch (const AgentHandleException& error) {
        EXPECT_STREQ(error.what(), "AHE0001: Attempt to access NULL handle");
    }
    Agent* agent = new Agent;
    AgentHandle handle(agent);
    EXPECT_EQ(&handle.GetAgent(), agent);
    EXPECT_FALSE(handle.IsCreature());
    try {
        handle.GetCreature();
        FAIL();
    } catch (const AgentHandleException& error) {
        EXPECT_STREQ(error.what(), "AHE0021: Attempt to access incorrect type (creature expected)");
    }
    agent->Kill();
    try {
        handle.GetAgent();
        FAIL();
    } catch (const AgentHandleException& error) {
        EXPECT_STREQ(error.what(), "AHE0002: Attempt to access garbaged handle");
    }
}

TEST(AgentHandle, ArchiveWritesDeadAgentsAsNull) {
    Agent* live = new Agent;
    live->uniqueId = 77;
    Agent* dead = new Agent;
    AgentHandle liveHandle(live), deadHandle(dead), again(live);
    dead->Kill();
    const std::string bytes = archive_bytes::Saved([&](OmbrelianArchive& archive) {
        WriteAgentHandle(archive, liveHandle);
        WriteAgentHandle(archive, deadHandle);
        WriteAgentHandle(archive, again);
    });
    EXPECT_TRUE(deadHandle.IsNull());
    AgentHandle a, b, c;
    archive_bytes::ReadBack(bytes, [&](OmbrelianArchive& archive) {
        ReadAgentHandle(archive, a);
        ReadAgentHandle(archive, b);
        ReadAgentHandle(archive, c);
        return true;
    });
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(a.GetAgent().uniqueId, 77);
    EXPECT_TRUE(b.IsNull());
    EXPECT_TRUE(a == c);
    a.GetAgent().Kill();
    live->Kill();
}

}  // namespace
