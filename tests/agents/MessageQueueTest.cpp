// The world's message queue on its own: delivery order of immediate and
// delayed messages, removal of an agent's messages, and the archive form.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "agents/MessageQueue.h"
#include "common/OmbrelianArchive.h"

using namespace agent_test;

namespace {

SKIVVar Int(int value) {
    SKIVVar v;
    v.SetInteger(value);
    return v;
}

class MessageQueueTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        for (int i = 0; i < 3; ++i)
            agents.push_back(RegisterKind(1, 1, static_cast<uint32_t>(i + 1)));
    }
    void TearDown() override {
        queue.Clear();
        agents.clear();
        ManagerTest::TearDown();
    }
    // Posts from agent `from` to agent `to`; p1 carries the label.
    void Post(int from, int to, int label, int delay) {
        queue.Add(from < 0 ? AgentHandle() : agents[from], to < 0 ? AgentHandle() : agents[to], 10, Int(label), Int(0),
                  delay);
    }
    // The labels of every message deliverable now, in delivery order.
    std::vector<int> Drain() {
        std::vector<int> labels;
        AgentMessage message;
        while (queue.GetNextMessage(message))
            labels.push_back(message.p1.GetInteger());
        return labels;
    }

    std::uint32_t clock = 100;
    MessageQueue queue{clock};
    std::vector<AgentHandle> agents;
};

using Labels = std::vector<int>;

TEST_F(MessageQueueTest, ImmediateFirstThenDueDelayedByTickThenPostingOrder) {
    Post(0, 1, 1, 2);  // due 102
    Post(0, 1, 2, 1);  // due 101
    Post(0, 1, 3, 0);
    Post(0, 1, 4, 1);  // due 101, after label 2
    Post(0, 1, 5, 0);
    Post(0, 1, 6, -5);  // due 95: already due
    EXPECT_EQ(Drain(), (Labels{3, 5, 6}));
    clock = 101;
    EXPECT_EQ(Drain(), (Labels{2, 4}));
    clock = 103;  // a late pump still delivers what fell due earlier
    EXPECT_EQ(Drain(), (Labels{1}));
    EXPECT_EQ(queue.GetImmediateCount() + queue.GetDelayedCount(), 0u);
}

TEST_F(MessageQueueTest, EmptyQueueLeavesTheOutputUntouchedAndNothingDueWaits) {
    AgentMessage out(agents[2], agents[1], 77, Int(5), Int(6), 9);
    EXPECT_FALSE(queue.GetNextMessage(out));
    Post(0, 1, 1, 1);
    EXPECT_FALSE(queue.GetNextMessage(out));
    EXPECT_EQ(out.message, 77);
    EXPECT_EQ(out.from, agents[2]);
    EXPECT_EQ(out.p1.GetInteger(), 5);
    EXPECT_EQ(out.tick, 9u);
}

TEST_F(MessageQueueTest, DueTicksWrapAndCompareAsUnsignedNumbers) {
    clock = 0xFFFFFFF0u;
    Post(0, 1, 1, 2);     // due 0xFFFFFFF2
    Post(0, 1, 2, 0x20);  // due 0x10 after the wrap, which reads as passed
    Post(0, 1, 3, -1);    // due 0xFFFFFFEF
    EXPECT_EQ(Drain(), (Labels{2, 3}));
    clock = 0xFFFFFFF2u;
    EXPECT_EQ(Drain(), (Labels{1}));
}

TEST_F(MessageQueueTest, RemovalTakesAnAgentsSentAndReceivedMessagesAndKeepsTheRestInOrder) {
    Post(0, 1, 1, 0);
    Post(1, 2, 2, 0);  // sent by 1
    Post(2, 0, 3, 0);
    Post(0, 1, 4, 3);
    Post(2, 1, 5, 2);  // to 1
    Post(2, 0, 6, 2);
    Post(-1, 2, 7, 0);  // from nobody
    Post(0, 0, 8, 0);
    queue.RemoveMessagesFor(agents[1]);
    EXPECT_EQ(queue.GetImmediateCount(), 3u);
    EXPECT_EQ(queue.GetDelayedCount(), 1u);
    // The handles of the removed messages are released at once.
    const int before = agents[1].GetAgentPointer()->referenceCount;
    queue.RemoveMessagesFor(agents[1]);
    EXPECT_EQ(agents[1].GetAgentPointer()->referenceCount, before);

    queue.RemoveMessagesFor(AgentHandle());  // the world's own messages
    EXPECT_EQ(Drain(), (Labels{3, 8}));
    clock = 110;
    EXPECT_EQ(Drain(), (Labels{6}));
}

// Writes the queue, reads it into a fresh queue and drains that.
TEST_F(MessageQueueTest, ArchiveRoundTripKeepsTicksOrderParametersAndHandles) {
    Post(0, 1, 1, 5);
    Post(1, 2, 2, 5);
    Post(2, 0, 3, 1);
    Post(-1, 2, 4, 0);
    SKIVVar text;
    text.SetString("hello");
    SKIVVar agent;
    agent.SetAgent(agents[2]);
    queue.Add(agents[0], agents[1], 42, text, agent, 0);

    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    {
        OmbrelianArchive archive(stream, OmbrelianArchive::Save);
        WriteMessageQueue(archive, queue);
        archive.Finish();
    }
    MessageQueue copy(clock);
    {
        OmbrelianArchive archive(stream, OmbrelianArchive::Load);
        ReadMessageQueue(archive, copy);
    }
    // The agents come back as new objects with their unique ids; 0 stands
    // for no sender, else the original's number 1-3.
    auto number = [&](const AgentHandle& h) {
        if (h.IsNull())
            return 0;
        for (std::size_t i = 0; i < agents.size(); ++i)
            if (agents[i].GetAgentPointer()->uniqueId == h.GetAgentPointer()->uniqueId)
                return static_cast<int>(i) + 1;
        return -1;
    };
    std::vector<std::string> got;
    std::vector<AgentHandle> readAgents;
    auto drain = [&] {
        AgentMessage m;
        while (copy.GetNextMessage(m)) {
            std::ostringstream line;
            line << m.message << ' ' << m.tick << ' ' << number(m.from) << '>' << number(m.to) << ' ' << m.p1.GetType()
                 << ' ' << m.p2.GetType();
            got.push_back(line.str());
            readAgents.push_back(m.from);
            readAgents.push_back(m.to);
            if (m.p2.GetType() == SKIVVar::typeAgent) {
                EXPECT_EQ(m.p1.GetString(), "hello");
                EXPECT_EQ(number(m.p2.GetAgent()), 3);
                readAgents.push_back(m.p2.GetAgent());
            }
        }
    };
    drain();
    clock = 101;
    drain();
    clock = 105;
    drain();
    EXPECT_EQ(got, (std::vector<std::string>{"10 0 0>3 0 0", "42 0 1>2 2 3", "10 101 3>1 0 0", "10 105 1>2 0 0",
                                             "10 105 2>3 0 0"}));
    // One object per original agent: references to the same agent in the
    // archive come back as the same object.
    for (const AgentHandle& a : readAgents)
        for (const AgentHandle& b : readAgents) {
            if (!a.IsNull() && !b.IsNull()) {
                EXPECT_EQ(number(a) == number(b), a == b);
            }
        }
    for (AgentHandle& a : readAgents)
        if (a.IsValid())
            a.GetAgent().Kill();
}

TEST_F(MessageQueueTest, BadArchivesFailCleanly) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> words;
    } cases[] = {
        {"negative delayed count", {-1}},
        {"negative immediate count", {0, -2}},
        {"count beyond the data", {0x7FFFFFFF}},
        {"truncated message", {1, 0}},
    };
    for (const Case& c : cases) {
        std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
        {
            OmbrelianArchive archive(stream, OmbrelianArchive::Save);
            for (std::int32_t w : c.words)
                archive.WriteInt32(w);
            archive.Finish();
        }
        MessageQueue read(clock);
        OmbrelianArchive archive(stream, OmbrelianArchive::Load);
        EXPECT_THROW(ReadMessageQueue(archive, read), OmbrelianArchive::Exception) << c.what;
        read.Clear();
    }
}

}  // namespace
