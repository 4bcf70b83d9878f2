#pragma once
// The handle's hot operations compiled in place, where the whole Agent is
// known.
#include "agents/Agent.h"
#include "agents/AgentHandle.h"

inline void AgentHandle::AssignInPlace(const AgentHandle& other) {
    Agent* incoming = other.m_agent;
    if (incoming && incoming->garbaged)
        incoming = nullptr;
    // Counted before the old one goes: other may be this handle.
    if (incoming)
        ++incoming->referenceCount;
    ReleaseInPlace();
    m_agent = incoming;
}

inline void AgentHandle::ReleaseInPlace() {
    Agent* old = m_agent;
    m_agent = nullptr;
    if (old && --old->referenceCount == 0)
        delete old;
}

inline Agent& AgentHandle::GetAgent() const {
    if (m_agent && !m_agent->garbaged && (m_agent->typeWord & agentTypeAgent)) [[likely]]
        return *m_agent;
    return CheckedAgentAccess();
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
    Agent* agent = other.m_agent;
    if (!agent || agent->garbaged)
        return;
    agent->referenceCount += static_cast<int>(sizeof...(nulls));
    ((nulls.m_agent = agent), ...);
}

template <class... Handles>
inline void AgentHandle::ReleaseAllInPlace(Handles&... handles) {
    Agent* held = nullptr;
    int count = 0;
    // The agent of a run goes when its run ends, before the next handle is
    // touched: where the last of the single releases would have deleted it.
    auto settle = [&held, &count] {
        if (held && (held->referenceCount -= count) == 0)
            delete held;
    };
    auto take = [&](AgentHandle& handle) {
        Agent* agent = handle.m_agent;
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
