#pragma once
// The handle's hot operations compiled in place: all they ask of an agent
// is in HandledAgent.
#include "agentvalues/AgentHandle.h"

inline void AgentHandle::AssignInPlace(const AgentHandle& other) {
    HandledAgent* incoming = other.m_agent;
    if (incoming && incoming->garbaged)
        incoming = nullptr;
    // Counted before the old one goes: other may be this handle.
    if (incoming)
        ++incoming->referenceCount;
    ReleaseInPlace();
    m_agent = incoming;
}

inline void AgentHandle::ReleaseInPlace() {
    HandledAgent* old = m_agent;
    m_agent = nullptr;
    if (old && --old->referenceCount == 0)
        delete old;
}

inline bool AgentHandle::IsValidInPlace() {
    if (!m_agent)
        return false;
    if (m_agent->garbaged) {
        ReleaseInPlace();
        return false;
    }
    return true;
}

template <class... Handles>
inline void AgentHandle::AssignToNullsInPlace(const AgentHandle& other, Handles&... nulls) {
    HandledAgent* agent = other.m_agent;
    if (!agent || agent->garbaged)
        return;
    agent->referenceCount += static_cast<int>(sizeof...(nulls));
    ((nulls.m_agent = agent), ...);
}

template <class... Handles>
inline void AgentHandle::ReleaseAllInPlace(Handles&... handles) {
    HandledAgent* held = nullptr;
    int count = 0;
    // The agent of a run goes when its run ends, before the next handle is
    // touched: where the last of the single releases would have deleted it.
    auto settle = [&held, &count] {
        if (held && (held->referenceCount -= count) == 0)
            delete held;
    };
    auto take = [&](AgentHandle& handle) {
        HandledAgent* agent = handle.m_agent;
        if (!agent)
            return;
        if (agent != held) {
            settle();
            held = agent;
            count = 0;
        }
        handle.m_agent = nullptr;
        ++count;
    };
    (take(handles), ...);
    settle();
}
