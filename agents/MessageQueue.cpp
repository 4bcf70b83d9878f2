#include "agents/MessageQueue.h"

#include <algorithm>
#include <utility>

#include "agents/Agent.h"
#include "common/OmbrelianArchive.h"

MessageQueue::MessageQueue(const std::uint32_t& clock) : myClock(clock) {}

MessageQueue::~MessageQueue() = default;

bool MessageQueue::NamesKilledAgent(const AgentMessage& message) {
    const Agent* from = message.from.GetAgentPointer();
    const Agent* to = message.to.GetAgentPointer();
    return (from && from->garbaged) || (to && to->garbaged);
}

void MessageQueue::Add(const AgentHandle& from, const AgentHandle& to, int message, const SKIVVar& p1,
                       const SKIVVar& p2, int delay) {
    if (delay == 0) {
        myImmediate.emplace_back(from, to, message, p1, p2, 0);
        return;
    }
    myDelayed.emplace(from, to, message, p1, p2, myClock + static_cast<std::uint32_t>(delay));
}

bool MessageQueue::GetNextMessage(AgentMessage& out) {
    while (!myImmediate.empty()) {
        if (NamesKilledAgent(myImmediate.front())) {
            myImmediate.pop_front();
            continue;
        }
        out = std::move(myImmediate.front());
        myImmediate.pop_front();
        return true;
    }
    while (!myDelayed.empty()) {
        auto first = myDelayed.begin();
        if (NamesKilledAgent(*first)) {
            myDelayed.erase(first);
            continue;
        }
        if (first->tick > myClock)
            return false;
        out = std::move(myDelayed.extract(first).value());
        return true;
    }
    return false;
}

void MessageQueue::RemoveMessagesFor(const AgentHandle& agent) {
    const Agent* target = agent.GetAgentPointer();
    if (target && target->garbaged) {
        if (++myKillsSinceSweep >= kSweepBase + (myImmediate.size() + myDelayed.size()) / kSweepPerMessages)
            Sweep();
        return;
    }
    auto involves = [target](const AgentMessage& m) {
        return m.from.GetAgentPointer() == target || m.to.GetAgentPointer() == target;
    };
    std::erase_if(myImmediate, involves);
    std::erase_if(myDelayed, involves);
}

void MessageQueue::Sweep() {
    std::erase_if(myImmediate, NamesKilledAgent);
    std::erase_if(myDelayed, NamesKilledAgent);
    myKillsSinceSweep = 0;
}

void MessageQueue::Clear() {
    myImmediate.clear();
    myDelayed.clear();
    myKillsSinceSweep = 0;
}

std::vector<const AgentMessage*> MessageQueue::GetDelayedMessages() const {
    std::vector<const AgentMessage*> messages;
    for (const AgentMessage& m : myDelayed)
        if (!NamesKilledAgent(m))
            messages.push_back(&m);
    return messages;
}

std::vector<const AgentMessage*> MessageQueue::GetImmediateMessages() const {
    std::vector<const AgentMessage*> messages;
    for (const AgentMessage& m : myImmediate)
        if (!NamesKilledAgent(m))
            messages.push_back(&m);
    return messages;
}

void MessageQueue::AppendDelayed(AgentMessage&& message) { myDelayed.insert(std::move(message)); }

void MessageQueue::AppendImmediate(AgentMessage&& message) { myImmediate.push_back(std::move(message)); }

namespace {

void WriteMessage(OmbrelianArchive& archive, const AgentMessage& message) {
    AgentHandle from = message.from;
    AgentHandle to = message.to;
    WriteAgentHandle(archive, from);
    WriteAgentHandle(archive, to);
    archive.WriteInt32(message.message);
    message.p1.Write(archive);
    message.p2.Write(archive);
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
    if (count < 0)
        throw OmbrelianArchive::Exception("OBQ0016: Archive holds a negative message count");
    return count;
}

}  // namespace

void WriteMessageQueue(OmbrelianArchive& archive, const MessageQueue& queue) {
    WriteMessages(archive, queue.GetDelayedMessages());
    WriteMessages(archive, queue.GetImmediateMessages());
}

void ReadMessageQueue(OmbrelianArchive& archive, MessageQueue& queue) {
    for (std::int32_t i = ReadCount(archive); i > 0; --i)
        queue.AppendDelayed(ReadMessage(archive));
    for (std::int32_t i = ReadCount(archive); i > 0; --i)
        queue.AppendImmediate(ReadMessage(archive));
}
