#pragma once
// The world's queue of messages between agents: an immediate first-in
// first-out queue and a set of delayed messages ordered by the world tick
// they fall due at (equal ticks in posting order). Immediate messages are
// always handed out before due delayed ones.
//
// A killed agent's messages are dropped lazily: a message holding a handle
// to a killed agent can only have been queued before the kill (a copied
// handle of a killed agent reads as null), so such messages are skipped
// when they come up and swept out once kills have piled up against the
// size of the queue. No kill rescans the whole queue, and what is handed
// out or archived is the same as if every kill had removed its messages
// at once.
#include <cstdint>
#include <deque>
#include <set>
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
    // For a killed agent the messages are dropped lazily (see above).
    void RemoveMessagesFor(const AgentHandle& agent);
    // Drops everything.
    void Clear();

    // The messages in archive order, those of killed agents left out:
    // delayed ones by due tick (posting order among equals), then immediate
    // ones front to back. The counts walk the queue.
    std::vector<const AgentMessage*> GetDelayedMessages() const;
    std::vector<const AgentMessage*> GetImmediateMessages() const;
    std::size_t GetDelayedCount() const { return GetDelayedMessages().size(); }
    std::size_t GetImmediateCount() const { return GetImmediateMessages().size(); }

    // The archive readers put messages back as they were stored.
    void AppendDelayed(AgentMessage&& message);
    void AppendImmediate(AgentMessage&& message);

private:
    struct ByTick {
        bool operator()(const AgentMessage& a, const AgentMessage& b) const { return a.tick < b.tick; }
    };
    // Kills are swept out once they reach this many plus one per this many
    // queued messages.
    static constexpr std::size_t kSweepBase = 16;
    static constexpr std::size_t kSweepPerMessages = 1024;

    // True when the message names an agent that has been killed.
    static bool NamesKilledAgent(const AgentMessage& message);
    void Sweep();

    const std::uint32_t& m_clock;
    std::deque<AgentMessage> m_immediate;
    // Insertion places a message after those with an equal tick.
    std::multiset<AgentMessage, ByTick> m_delayed;
    std::size_t m_killsSinceSweep = 0;
};

// The queue's archive form: the delayed messages (count, then each), then
// the immediate ones. Reading refuses negative counts and handles that are
// not agents with the archive's exception.
void WriteMessageQueue(OmbrelianArchive& archive, const MessageQueue& queue);
void ReadMessageQueue(OmbrelianArchive& archive, MessageQueue& queue);
