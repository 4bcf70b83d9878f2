/*
 * Keeps the count of handles on an agent and lets go of agents that are garbaged. The checks and
 * the hot assignments go through the in-place versions, so testing a handle can null it and delete
 * the agent behind it. Checked access throws instead and leaves the handle as it was. The archive
 * pair at the end stores a handle as its agent object, or as null.
 */
#include "agentvalues/AgentHandle.h"

#include "common/OmbrelianArchive.h"

const AgentHandle AgentHandle::NullHandle;

AgentHandle::AgentHandle(HandledAgent* agent) : m_agent(agent) {
    if (m_agent)
        ++m_agent->referenceCount;
}

AgentHandle::AgentHandle(HandledAgent& agent) {
    if (!agent.garbaged) {
        m_agent = &agent;
        ++agent.referenceCount;
    }
}

// Copying a garbaged handle yields null, while the source keeps its own count until it is tested
// or let go.
AgentHandle::AgentHandle(const AgentHandle& other) {
    if (other.m_agent && !other.m_agent->garbaged) {
        m_agent = other.m_agent;
        ++m_agent->referenceCount;
    }
}

AgentHandle& AgentHandle::operator=(const AgentHandle& other) {
    AssignInPlace(other);
    return *this;
}

AgentHandle& AgentHandle::operator=(AgentHandle&& other) noexcept {
    if (this == &other)
        return *this;
    HandledAgent* incoming = other.m_agent;
    other.m_agent = nullptr;
    // A live agent's count moves over unchanged: three handles stay three. A garbaged agent gives
    // up the count that other held, and is deleted if it was the last.
    if (incoming && incoming->garbaged) {
        if (--incoming->referenceCount == 0)
            delete incoming;
        incoming = nullptr;
    }
    if (m_agent)
        Release();
    m_agent = incoming;
    return *this;
}

void AgentHandle::Release() { ReleaseInPlace(); }

bool AgentHandle::IsValid() { return IsValidInPlace(); }

bool AgentHandle::IsSimpleAgent() { return IsValid() && (m_agent->typeWord & 0x02); }
bool AgentHandle::IsPointerAgent() { return IsValid() && (m_agent->typeWord & 0x04); }
bool AgentHandle::IsCompoundAgent() { return IsValid() && (m_agent->typeWord & 0x08); }
bool AgentHandle::IsVehicle() { return IsValid() && (m_agent->typeWord & 0x10); }
bool AgentHandle::IsCreature() { return IsValid() && (m_agent->typeWord & 0x40); }

HandledAgent& AgentHandle::CheckedAccess(int typeBit, const char* nullText, const char* garbagedText,
                                         const char* typeText) const {
    if (!m_agent)
        throw AgentHandleException(nullText);
    if (m_agent->garbaged)
        throw AgentHandleException(garbagedText);
    // typeBit is one flag, so a word of 0x41 passes both the 0x01 and the 0x40 test.
    if (!(m_agent->typeWord & typeBit))
        throw AgentHandleException(typeText);
    return *m_agent;
}

HandledAgent& AgentHandle::CheckedAgentAccess() const {
    return CheckedAccess(0x01, "AHE0001: Attempt to access NULL handle", "AHE0002: Attempt to access garbaged handle",
                         "AHE0003: Attempt to access incorrect type (raw agent expected)");
}

OmbrelianArchive& WriteAgentHandle(OmbrelianArchive& archive, AgentHandle& handle) {
    if (handle.IsValid())
        archive.WriteObject(handle.GetHandledPointer());
    else
        archive.WriteObject(nullptr);
    return archive;
}

OmbrelianArchive& ReadAgentHandle(OmbrelianArchive& archive, AgentHandle& handle) {
    PersistantObject* object = nullptr;
    archive.ReadObject(object);
    // Only agents may stand behind a handle: another class read here is an
    // archive error rather than a cast to the wrong type.
    HandledAgent* agent = nullptr;
    if (object) {
        agent = dynamic_cast<HandledAgent*>(object);
        if (!agent)
            archive.ThrowWrongClass(*object, "Agent");
    }
    // For an agent without other handles the count goes 0 to 1 here, 2 after the assignment, and
    // back to 1 when the temporary ends.
    AgentHandle temporary(agent);
    handle = temporary;
    return archive;
}
