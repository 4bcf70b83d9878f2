#pragma once
// One numbered message between two agents, held by value in the world's
// message queue. Its handles keep both agents' objects alive while queued.
#include <cstdint>

#include "agentvalues/AgentHandle.h"
#include "skiv/SKIVVar.h"

class AgentMessage {
public:
    AgentMessage() = default;
    AgentMessage(const AgentHandle& from, const AgentHandle& to, int message, const SKIVVar& p1, const SKIVVar& p2,
                 std::uint32_t tick)
        : from(from), to(to), message(message), p1(p1), p2(p2), tick(tick) {}

    AgentHandle GetFrom() const { return from; }
    AgentHandle GetTo() const { return to; }
    int GetMessage() const { return message; }
    SKIVVar GetP1() const { return p1; }
    SKIVVar GetP2() const { return p2; }
    // 0 for an immediate message, else the world tick it falls due at.
    std::uint32_t GetTick() const { return tick; }

    // Fields in their archive order. Destruction releases them in reverse
    // (p2, p1, to, from), as the declaration order gives.
    AgentHandle from;
    AgentHandle to;
    std::int32_t message = 0;
    SKIVVar p1;
    SKIVVar p2;
    std::uint32_t tick = 0;
};
