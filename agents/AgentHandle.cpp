/*
 * Counts the references that handles hold on agents and guards the way from a handle to the agent
 * behind it. A garbaged agent stays allocated while handles still count on it, and the move
 * assignment shows the rule for its end: whoever takes away the last reference deletes it. The
 * type questions answer false for an invalid handle, while the typed accessors go through
 * CheckedAccess and throw an AgentHandleException. The archive functions store an invalid handle
 * as a null object and read null back as an empty handle.
 */
#include "agents/AgentHandle.h"

#include "agents/Agent.h"
#include "agents/PointerAgent.h"
#include "agents/Vehicle.h"
#include "common/OmbrelianArchive.h"
#include "creature/Creature.h"

const AgentHandle AgentHandle::NullHandle;

// Counts a reference on whatever agent it is given, garbaged or not, and accepts null. The
// constructors from a reference and from another handle stay empty for a garbaged agent.
AgentHandle::AgentHandle(Agent* agent) : m_agent(agent) {
    if (m_agent)
        ++m_agent->referenceCount;
}

AgentHandle::AgentHandle(Agent& agent) {
    if (!agent.garbaged) {
        m_agent = &agent;
        ++agent.referenceCount;
    }
}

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

// Takes over the other handle's reference instead of adding one: an agent counted 3 times is still
// counted 3 times afterwards.
AgentHandle& AgentHandle::operator=(AgentHandle&& other) noexcept {
    // Without this test a move onto itself would empty the handle and lose its reference
    // uncounted.
    if (this == &other)
        return *this;
    Agent* incoming = other.m_agent;
    other.m_agent = nullptr;
    // A garbaged agent is not taken over. The reference that came with it is given up here, and
    // this handle ends up empty.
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

// The bits are tested one by one, so several answers can be true together: a typeWord of 0x18
// passes both the compound and the vehicle test.
bool AgentHandle::IsSimpleAgent() { return IsValid() && (m_agent->typeWord & 0x02); }
bool AgentHandle::IsPointerAgent() { return IsValid() && (m_agent->typeWord & 0x04); }
bool AgentHandle::IsCompoundAgent() { return IsValid() && (m_agent->typeWord & 0x08); }
bool AgentHandle::IsVehicle() { return IsValid() && (m_agent->typeWord & 0x10); }
bool AgentHandle::IsCreature() { return IsValid() && (m_agent->typeWord & 0x40); }

// The order matters: null must be ruled out before the agent is read, and a garbaged agent is
// reported as such whatever its type. The caller passes its own three texts, so the error number
// tells which accessor failed and why.
Agent& AgentHandle::CheckedAccess(int typeBit, const char* nullText, const char* garbagedText,
                                  const char* typeText) const {
    if (!m_agent)
        throw AgentHandleException(nullText);
    if (m_agent->garbaged)
        throw AgentHandleException(garbagedText);
    if (!(m_agent->typeWord & typeBit))
        throw AgentHandleException(typeText);
    return *m_agent;
}

Agent& AgentHandle::CheckedAgentAccess() const {
    return CheckedAccess(0x01, "AHE0001: Attempt to access NULL handle", "AHE0002: Attempt to access garbaged handle",
                         "AHE0003: Attempt to access incorrect type (raw agent expected)");
}

PointerAgent& AgentHandle::GetPointerAgent() const {
    static const char* const typeText = "AHE0009: Attempt to access incorrect type (pointer agent expected)";
    Agent& agent = CheckedAccess(0x04, "AHE0007: Attempt to access NULL handle",
                                 "AHE0008: Attempt to access garbaged handle", typeText);
    // The type bit alone is not enough here: the object's class must agree, and a mismatch throws
    // the same text as a missing bit.
    auto* pointer = dynamic_cast<PointerAgent*>(&agent);
    if (!pointer)
        throw AgentHandleException(typeText);
    return *pointer;
}

// The static_cast relies wholly on the type bit, so bit 0x08 may be set only on objects that
// really are a CompoundAgent.
CompoundAgent& AgentHandle::GetCompoundAgent() const {
    return static_cast<CompoundAgent&>(CheckedAccess(0x08, "AHE0010: Attempt to access NULL handle", "AHE0011: Attempt to access garbaged handle",
                      "AHE0012: Attempt to access incorrect type (compound agent expected)"));
}

Vehicle& AgentHandle::GetVehicle() const {
    return static_cast<Vehicle&>(CheckedAccess(0x10, "AHE0013: Attempt to access NULL handle", "AHE0014: Attempt to access garbaged handle",
                      "AHE0015: Attempt to access incorrect type (vehicle expected)"));
}

Creature& AgentHandle::GetCreature() const {
    Agent& agent = CheckedAccess(0x40, "AHE0019: Attempt to access NULL handle",
                                 "AHE0020: Attempt to access garbaged handle",
                                 "AHE0021: Attempt to access incorrect type (creature expected)");
    Creature* creature = dynamic_cast<Creature*>(&agent);
    if (!creature)
        throw AgentHandleException("AHE0021: Attempt to access incorrect type (creature expected)");
    return *creature;
}

OmbrelianArchive& WriteAgentHandle(OmbrelianArchive& archive, AgentHandle& handle) {
    if (handle.IsValid())
        archive.WriteObject(handle.GetAgentPointer());
    else
        archive.WriteObject(nullptr);
    return archive;
}

OmbrelianArchive& ReadAgentHandle(OmbrelianArchive& archive, AgentHandle& handle) {
    PersistantObject* object = nullptr;
    archive.ReadObject(object);
    // Only agents may stand behind a handle: another class read here is an
    // archive error rather than a cast to the wrong type.
    Agent* agent = nullptr;
    if (object) {
        agent = dynamic_cast<Agent*>(object);
        if (!agent)
            archive.ThrowWrongClass(*object, "Agent");
    }
    // The temporary holds its own reference until the return, so the agent's count cannot fall to
    // zero during the assignment.
    AgentHandle temporary(agent);
    handle = temporary;
    return archive;
}
