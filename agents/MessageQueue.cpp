/*
 * Holds messages between agents until they may be delivered, and writes them to and from an
 * archive. Add sorts a message by its delay into one of two containers, and GetNextMessage empties
 * the immediate one before it looks at the delayed one. Messages naming a killed agent may stay in
 * either container for a while, so whatever hands messages out or lists them has to filter with
 * NamesKilledAgent. The world tick is read through a reference, so the queue follows the clock
 * without being told of each tick.
 */
#include "agents/MessageQueue.h"

#include <algorithm>
#include <utility>

#include "agents/Agent.h"
#include "common/OmbrelianArchive.h"

MessageQueue::MessageQueue(const std::uint32_t& clock) : m_clock(clock) {}

MessageQueue::~MessageQueue() = default;

bool MessageQueue::NamesKilledAgent(const AgentMessage& message) {
    // A null sender or receiver does not count as killed, so such a message stays deliverable.
    const Agent* from = message.from.GetAgentPointer();
    const Agent* to = message.to.GetAgentPointer();
    return (from && from->garbaged) || (to && to->garbaged);
}

void MessageQueue::Add(const AgentHandle& from, const AgentHandle& to, int message, const SKIVVar& p1,
                       const SKIVVar& p2, int delay) {
    if (delay == 0) {
        m_immediate.emplace_back(from, to, message, p1, p2, 0);
        return;
    }
    // The due tick is absolute: at tick 100 a delay of 5 is stored as 105.
    m_delayed.emplace(from, to, message, p1, p2, m_clock + static_cast<std::uint32_t>(delay));
}

bool MessageQueue::GetNextMessage(AgentMessage& out) {
    while (!m_immediate.empty()) {
        if (NamesKilledAgent(m_immediate.front())) {
            m_immediate.pop_front();
            continue;
        }
        out = std::move(m_immediate.front());
        m_immediate.pop_front();
        return true;
    }
    while (!m_delayed.empty()) {
        // The set is ordered by tick, so if its first live message is not due yet, none behind it
        // is.
        auto first = m_delayed.begin();
        if (NamesKilledAgent(*first)) {
            m_delayed.erase(first);
            continue;
        }
        if (first->tick > m_clock)
            return false;
        // Elements of a set are const in place; extracting the node allows the message to be moved
        // out rather than copied.
        out = std::move(m_delayed.extract(first).value());
        return true;
    }
    return false;
}

void MessageQueue::RemoveMessagesFor(const AgentHandle& agent) {
    const Agent* target = agent.GetAgentPointer();
    if (target && target->garbaged) {
        // With 3000 messages queued the limit is 16 + 3000 / 1024 = 18, so the 18th kill since the
        // last sweep walks the queue. The limit grows with the queue, which spreads the cost of a
        // walk over more kills.
        if (++m_killsSinceSweep >= kSweepBase + (m_immediate.size() + m_delayed.size()) / kSweepPerMessages)
            Sweep();
        return;
    }
    // A live agent's messages must go at once, since no garbaged flag would cause them to be
    // skipped later. A null target matches messages with a null at either end.
    auto involves = [target](const AgentMessage& m) {
        return m.from.GetAgentPointer() == target || m.to.GetAgentPointer() == target;
    };
    std::erase_if(m_immediate, involves);
    std::erase_if(m_delayed, involves);
}

void MessageQueue::Sweep() {
    std::erase_if(m_immediate, NamesKilledAgent);
    std::erase_if(m_delayed, NamesKilledAgent);
    m_killsSinceSweep = 0;
}

void MessageQueue::Clear() {
    m_immediate.clear();
    m_delayed.clear();
    m_killsSinceSweep = 0;
}

// The pointers lead into the queue itself, so they must be used before the messages they name are
// taken or removed.
std::vector<const AgentMessage*> MessageQueue::GetDelayedMessages() const {
    std::vector<const AgentMessage*> messages;
    for (const AgentMessage& m : m_delayed)
        if (!NamesKilledAgent(m))
            messages.push_back(&m);
    return messages;
}

std::vector<const AgentMessage*> MessageQueue::GetImmediateMessages() const {
    std::vector<const AgentMessage*> messages;
    for (const AgentMessage& m : m_immediate)
        if (!NamesKilledAgent(m))
            messages.push_back(&m);
    return messages;
}

// Equal ticks are inserted behind one another, so adding messages in archive order restores their
// posting order.
void MessageQueue::AppendDelayed(AgentMessage&& message) { m_delayed.insert(std::move(message)); }

void MessageQueue::AppendImmediate(AgentMessage&& message) { m_immediate.push_back(std::move(message)); }

namespace {

void WriteMessage(OmbrelianArchive& archive, const AgentMessage& message) {
    AgentHandle from = message.from;
    AgentHandle to = message.to;
    WriteAgentHandle(archive, from);
    WriteAgentHandle(archive, to);
    archive.WriteInt32(message.message);
    message.p1.Write(archive);
    message.p2.Write(archive);
    // This is the absolute due tick and not the delay that remains, so it means something only
    // against the same world clock.
    archive.WriteInt32(message.tick);
}

void WriteMessages(OmbrelianArchive& archive, const std::vector<const AgentMessage*>& messages) {
    archive.WriteInt32(static_cast<std::int32_t>(messages.size()));
    for (const AgentMessage* message : messages)
        WriteMessage(archive, *message);
}

AgentMessage ReadMessage(OmbrelianArchive& archive) {
    AgentMessage message;
    ReadAgentHandle(archive, message.from);
    ReadAgentHandle(archive, message.to);
    archive.ReadInt32(message.message);
    message.p1.Read(archive);
    message.p2.Read(archive);
    archive.ReadInt32(message.tick);
    return message;
}

// Counts size no allocation: messages are read one at a time, so a count
// larger than the data runs into the archive's end-of-data error.
std::int32_t ReadCount(OmbrelianArchive& archive) {
    std::int32_t count = 0;
    archive.ReadInt32(count);
    // The reading loops would take a negative count as no messages at all; refusing it turns a
    // damaged archive into an error.
    if (count < 0)
        throw OmbrelianArchive::Exception("OBQ0016: Archive holds a negative message count");
    return count;
}

}  // namespace

void WriteMessageQueue(OmbrelianArchive& archive, const MessageQueue& queue) {
    // The delayed messages must come first, as ReadMessageQueue tells the two lists apart by their
    // order alone.
    WriteMessages(archive, queue.GetDelayedMessages());
    WriteMessages(archive, queue.GetImmediateMessages());
}

void ReadMessageQueue(OmbrelianArchive& archive, MessageQueue& queue) {
    for (std::int32_t i = ReadCount(archive); i > 0; --i)
        queue.AppendDelayed(ReadMessage(archive));
    for (std::int32_t i = ReadCount(archive); i > 0; --i)
        queue.AppendImmediate(ReadMessage(archive));
}
