#include "agents/MessageQueue.h"

#include <algorithm>
#include <utility>

#include "common/OmbrelianArchive.h"

namespace {

// The heap keeps the smallest (tick, serial) on top.
struct LaterFirst {
    template <class Ref>
    bool operator()(const Ref& a, const Ref& b) const {
        return a.tick != b.tick ? a.tick > b.tick : a.serial > b.serial;
    }
};

}  // namespace

MessageQueue::MessageQueue(const std::uint32_t& clock) : myClock(clock) {}

MessageQueue::~MessageQueue() = default;

MessageQueue::SlotRef MessageQueue::Store(AgentMessage&& message, bool delayed) {
    std::uint32_t index;
    if (!myFreeSlots.empty()) {
        index = myFreeSlots.back();
        myFreeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(mySlots.size());
        mySlots.emplace_back();
    }
    Slot& slot = mySlots[index];
    slot.message = std::move(message);
    slot.live = true;
    slot.delayed = delayed;
    const SlotRef ref{index, slot.generation};
    Agent* from = slot.message.from.GetAgentPointer();
    Agent* to = slot.message.to.GetAgentPointer();
    Index(from, ref);
    if (to != from)
        Index(to, ref);
    if (delayed)
        ++myDelayedLive;
    else
        ++myImmediateLive;
    return ref;
}

bool MessageQueue::IsLive(const SlotRef& ref) const {
    const Slot& slot = mySlots[ref.slot];
    return slot.live && slot.generation == ref.generation;
}

void MessageQueue::Free(std::uint32_t index) {
    Slot& slot = mySlots[index];
    if (slot.delayed)
        --myDelayedLive;
    else
        --myImmediateLive;
    slot.live = false;
    ++slot.generation;
    // Releases both handles and values now, not when the slot is reused.
    slot.message = AgentMessage();
    myFreeSlots.push_back(index);
}

void MessageQueue::Index(Agent* agent, const SlotRef& ref) {
    AgentRefs& entry = myIndex[agent];
    if (entry.refs.size() >= entry.compactAt) {
        // Delivered messages leave stale references; dropping them here keeps
        // the list within twice the agent's queued messages.
        std::erase_if(entry.refs, [this](const SlotRef& r) { return !IsLive(r); });
        entry.compactAt = std::max(kFirstCompaction, entry.refs.size() * 2);
    }
    entry.refs.push_back(ref);
}

void MessageQueue::PushDelayed(std::uint32_t tick, const SlotRef& ref) {
    myDelayed.push_back(DelayedRef{tick, myNextSerial++, ref});
    std::push_heap(myDelayed.begin(), myDelayed.end(), LaterFirst());
}

void MessageQueue::PopDelayed() {
    std::pop_heap(myDelayed.begin(), myDelayed.end(), LaterFirst());
    myDelayed.pop_back();
}

void MessageQueue::PurgeStaleDelayed() {
    if (myDelayed.size() < myDelayedLive + kDelayedSlack)
        return;
    std::erase_if(myDelayed, [this](const DelayedRef& r) { return !IsLive(r.ref); });
    std::make_heap(myDelayed.begin(), myDelayed.end(), LaterFirst());
}

void MessageQueue::Add(const AgentHandle& from, const AgentHandle& to, int message, const SKIVVar& p1,
                       const SKIVVar& p2, int delay) {
    if (delay == 0) {
        myImmediate.push_back(Store(AgentMessage(from, to, message, p1, p2, 0), false));
        return;
    }
    const std::uint32_t tick = myClock + static_cast<std::uint32_t>(delay);
    PushDelayed(tick, Store(AgentMessage(from, to, message, p1, p2, tick), true));
}

bool MessageQueue::GetNextMessage(AgentMessage& out) {
    while (!myImmediate.empty()) {
        const SlotRef ref = myImmediate.front();
        myImmediate.pop_front();
        if (!IsLive(ref))
            continue;
        out = std::move(mySlots[ref.slot].message);
        Free(ref.slot);
        return true;
    }
    while (!myDelayed.empty()) {
        const DelayedRef& first = myDelayed.front();
        if (!IsLive(first.ref)) {
            PopDelayed();
            continue;
        }
        if (first.tick > myClock)
            return false;
        const std::uint32_t slot = first.ref.slot;
        PopDelayed();
        out = std::move(mySlots[slot].message);
        Free(slot);
        return true;
    }
    return false;
}

void MessageQueue::RemoveMessagesFor(const AgentHandle& agent) {
    Agent* target = agent.GetAgentPointer();
    auto found = myIndex.find(target);
    if (found == myIndex.end())
        return;
    for (const SlotRef& ref : found->second.refs) {
        if (!IsLive(ref))
            continue;
        const AgentMessage& message = mySlots[ref.slot].message;
        if (message.from.GetAgentPointer() == target || message.to.GetAgentPointer() == target)
            Free(ref.slot);
    }
    myIndex.erase(found);
    PurgeStaleDelayed();
}

void MessageQueue::Clear() {
    myImmediate.clear();
    myDelayed.clear();
    myIndex.clear();
    mySlots.clear();
    myFreeSlots.clear();
    myImmediateLive = 0;
    myDelayedLive = 0;
}

std::vector<MessageQueue::DelayedRef> MessageQueue::SortedDelayed() const {
    std::vector<DelayedRef> sorted;
    for (const DelayedRef& r : myDelayed)
        if (IsLive(r.ref))
            sorted.push_back(r);
    std::sort(sorted.begin(), sorted.end(), [](const DelayedRef& a, const DelayedRef& b) { return LaterFirst()(b, a); });
    return sorted;
}

std::vector<const AgentMessage*> MessageQueue::GetDelayedMessages() const {
    std::vector<const AgentMessage*> messages;
    for (const DelayedRef& r : SortedDelayed())
        messages.push_back(&mySlots[r.ref.slot].message);
    return messages;
}

std::vector<const AgentMessage*> MessageQueue::GetImmediateMessages() const {
    std::vector<const AgentMessage*> messages;
    for (const SlotRef& ref : myImmediate)
        if (IsLive(ref))
            messages.push_back(&mySlots[ref.slot].message);
    return messages;
}

void MessageQueue::AppendDelayed(AgentMessage&& message) {
    const std::uint32_t tick = message.tick;
    PushDelayed(tick, Store(std::move(message), true));
}

void MessageQueue::AppendImmediate(AgentMessage&& message) {
    myImmediate.push_back(Store(std::move(message), false));
}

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
