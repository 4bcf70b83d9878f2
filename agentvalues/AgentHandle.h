#pragma once
// Reference-counted handle to an agent. The count lives in the agent; once
// the agent is garbaged every handle reads as null as soon as it is copied,
// assigned or tested, and the last release deletes the agent.
#include "agentvalues/HandledAgent.h"
#include "common/BasicException.h"

class Agent;
class Creature;
class PointerAgent;
class CompoundAgent;
class Vehicle;
class OmbrelianArchive;

// Fixed "AHE" texts of the checked accessors.
class AgentHandleException : public BasicException {
public:
    using BasicException::BasicException;
};

class AgentHandle {
public:
    AgentHandle() = default;
    // Takes the pointer without the garbaged test (factories, archive reader).
    explicit AgentHandle(HandledAgent* agent);
    // Null when the agent is garbaged.
    explicit AgentHandle(HandledAgent& agent);
    AgentHandle(const AgentHandle& other);
    AgentHandle(AgentHandle&& other) noexcept : m_agent(other.m_agent) { other.m_agent = nullptr; }
    ~AgentHandle() {
        if (m_agent)
            Release();
    }

    AgentHandle& operator=(const AgentHandle& other);
    AgentHandle& operator=(AgentHandle&& other) noexcept;

    bool operator==(const AgentHandle& other) const { return m_agent == other.m_agent; }
    bool operator!=(const AgentHandle& other) const { return m_agent != other.m_agent; }

    // Each test releases and nulls a handle to a garbaged agent.
    bool IsValid();
    bool IsInvalid() { return !IsValid(); }
    bool IsSimpleAgent();
    bool IsPointerAgent();
    bool IsCompoundAgent();
    bool IsVehicle();
    bool IsCreature();

    // Checked access: throws AgentHandleException, never nulls the handle.
    // GetAgent's test of a live agent is compiled in place, where the whole
    // Agent is known (agents/AgentHandleInline.h, which Agent.h includes);
    // the typed accessors are defined with the agents (agents/).
    inline Agent& GetAgent() const;
    PointerAgent& GetPointerAgent() const;
    CompoundAgent& GetCompoundAgent() const;
    Vehicle& GetVehicle() const;
    Creature& GetCreature() const;

    // Assigning, letting go and IsValid compiled in place, for the paths
    // that start and stop scripts on every agent in every tick.
    inline void AssignInPlace(const AgentHandle& other);
    inline void ReleaseInPlace();
    inline bool IsValidInPlace();
    // Points each of the given null handles at other's agent (they stay
    // null when it is null or garbaged) with one change of the agent's
    // count: a script start hands its owner to three registers at once.
    template <class... Handles>
    static inline void AssignToNullsInPlace(const AgentHandle& other, Handles&... nulls);
    // Lets go of the handles in order, exactly as ReleaseInPlace on each
    // would, but with one change of count per run of handles that hold the
    // same agent (a null handle between them does not end the run).
    template <class... Handles>
    static inline void ReleaseAllInPlace(Handles&... handles);

    // The raw pointer, no test (may name a garbaged agent). The Agent
    // pointer is given where the whole Agent is known (AgentHandleInline.h).
    inline Agent* GetAgentPointer() const;
    HandledAgent* GetHandledPointer() const { return m_agent; }
    bool IsNull() const { return m_agent == nullptr; }

    // The one shared null handle that lookups return.
    static const AgentHandle NullHandle;

private:
    void Release();
    HandledAgent& CheckedAgentAccess() const;
    HandledAgent& CheckedAccess(int typeBit, const char* nullText, const char* garbagedText,
                                const char* typeText) const;

    HandledAgent* m_agent = nullptr;
};

OmbrelianArchive& WriteAgentHandle(OmbrelianArchive& archive, AgentHandle& handle);
OmbrelianArchive& ReadAgentHandle(OmbrelianArchive& archive, AgentHandle& handle);

#include "agentvalues/AgentHandleInPlace.h"
