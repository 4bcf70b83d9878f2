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

inline bool AgentHandle::IsValidInPlace() {
    if (!m_agent)
        return false;
    if (m_agent->garbaged) {
        ReleaseInPlace();
        return false;
    }
    return true;
}
