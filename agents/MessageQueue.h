#pragma once
// The world's queue of messages between agents: an immediate first-in
// first-out queue and a set of delayed messages ordered by the world tick
// they fall due at (equal ticks in posting order). Immediate messages are
// always handed out before due delayed ones.
//
// Messages live in a pool of reusable slots; the two queues hold references
// to slots, and an index by agent finds every message an agent sent or
// receives, so that removing a killed agent's messages does not scan the
// whole queue. A removed message leaves a stale reference behind, which the
// queues skip (a slot's generation changes whenever it is freed).
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "agents/AgentMessage.h"

class OmbrelianArchive;

class MessageQueue {
public:
    // The queue reads the world tick through clock (which must outlive it)
    // when messages are posted and taken.
    explicit MessageQueue(const std::uint32_t& clock);
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Delay 0 queues at the back of the immediate queue; otherwise the
    // message falls due at the world tick plus delay (32-bit wrap-around).
    void Add(const AgentHandle& from, const AgentHandle& to, int message, const SKIVVar& p1, const SKIVVar& p2,
             int delay);
    // The next deliverable message, removed from the queue; false with out
    // untouched when nothing is deliverable at the current world tick.
    bool GetNextMessage(AgentMessage& out);
    // Drops every message sent by or to the agent (a null handle: every
    // message with a null sender or receiver); the rest keep their order.
    void RemoveMessagesFor(const AgentHandle& agent);
    // Drops everything.
    void Clear();

    std::size_t GetImmediateCount() const { return myImmediateLive; }
    std::size_t GetDelayedCount() const { return myDelayedLive; }
    // The messages in archive order: delayed ones by due tick (posting order
    // among equals), then immediate ones front to back.
    std::vector<const AgentMessage*> GetDelayedMessages() const;
    std::vector<const AgentMessage*> GetImmediateMessages() const;

    // The archive readers put messages back as they were stored.
    void AppendDelayed(AgentMessage&& message);
    void AppendImmediate(AgentMessage&& message);

private:
    struct SlotRef {
        std::uint32_t slot;
        std::uint32_t generation;
    };
    struct Slot {
        AgentMessage message;
        std::uint32_t generation = 0;
        bool live = false;
        bool delayed = false;
    };
    struct DelayedRef {
        std::uint32_t tick;
        std::uint64_t serial;  // posting order among equal ticks
        SlotRef ref;
    };
    // The references that an agent's messages left, live or stale.
    struct AgentRefs {
        std::vector<SlotRef> refs;
        std::size_t compactAt = kFirstCompaction;
    };
    static constexpr std::size_t kFirstCompaction = 16;
    // Stale delayed references are purged once they outnumber live ones by
    // this much.
    static constexpr std::size_t kDelayedSlack = 1024;

    SlotRef Store(AgentMessage&& message, bool delayed);
    bool IsLive(const SlotRef& ref) const;
    // Frees the slot (its handles and values are released at once).
    void Free(std::uint32_t slot);
    void Index(Agent* agent, const SlotRef& ref);
    void PushDelayed(std::uint32_t tick, const SlotRef& ref);
    void PopDelayed();
    void PurgeStaleDelayed();
    std::vector<DelayedRef> SortedDelayed() const;

    const std::uint32_t& myClock;
    std::vector<Slot> mySlots;
    std::vector<std::uint32_t> myFreeSlots;
    std::deque<SlotRef> myImmediate;
    std::vector<DelayedRef> myDelayed;  // a min-heap by (tick, serial)
    std::uint64_t myNextSerial = 0;
    std::size_t myImmediateLive = 0;
    std::size_t myDelayedLive = 0;
    std::unordered_map<Agent*, AgentRefs> myIndex;
};

// The queue's archive form: the delayed messages (count, then each), then
// the immediate ones. Reading refuses negative counts and handles that are
// not agents with the archive's exception.
void WriteMessageQueue(OmbrelianArchive& archive, const MessageQueue& queue);
void ReadMessageQueue(OmbrelianArchive& archive, MessageQueue& queue);
