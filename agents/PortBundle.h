#pragma once
// An agent's numbered input and output ports. Port numbers are vector
// indices; entries may be null in the middle, never at the end after a
// destroy. The bundle owns its ports.
#include <vector>

#include "agentvalues/AgentHandle.h"
#include "agents/Port.h"
#include "common/PersistantObject.h"

class PortBundle : public PersistantObject {
public:
    // Most entries an archived bundle may hold on either side: port ids
    // stop at 65,535.
    static constexpr int kMaxArchivedEntries = 65536;

    PortBundle() = default;
    ~PortBundle() override;
    PortBundle(const PortBundle&) = delete;
    PortBundle& operator=(const PortBundle&) = delete;

    const char* GetClassName() const override { return "PortBundle"; }
    bool IsAgent() const override { return false; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    void SetOwner(const AgentHandle& owner) { m_owner = owner.GetAgentPointer(); }
    // Null once the owner is dying.
    AgentHandle GetOwner() const;

    // Null when index is not below the vector's size.
    InputPort* GetInputPort(unsigned index) const { return index < m_inputs.size() ? m_inputs[index] : nullptr; }
    OutputPort* GetOutputPort(unsigned index) const;
    // Where the input ports' list lies, to be asked for ahead of the update.
    const void* InputList() const { return m_inputs.data(); }
    int GetInputPortCount() const { return static_cast<int>(m_inputs.size()); }
    int GetOutputPortCount() const { return static_cast<int>(m_outputs.size()); }

    // Grow the vector to hold index, replace any port there (which breaks
    // its connections). A negative index creates nothing.
    void CreateInputPort(int index, const char* name, const char* description, const Vector2D& relativePosition,
                         int messageNumber);
    void CreateOutputPort(int index, const char* name, const char* description, const Vector2D& relativePosition);
    // Delete the port, then trim null entries off the end. An index outside
    // the vector changes nothing.
    void DestroyInputPort(int index);
    void DestroyOutputPort(int index);

    void DisconnectAll();
    // The bundle and every port let go of the owner (the owner is dying).
    void ClearOwners();

private:
    template <class P>
    bool ReadEntries(OmbrelianArchive& archive, std::vector<P*>& entries);

    // The bundle lives inside its owner, so it names the owner without a
    // counted handle: a second handle of the agent on itself would outlive
    // the agent's own. Ports hold counted handles, as everyone else does.
    Agent* m_owner = nullptr;
    std::vector<InputPort*> m_inputs;
    std::vector<OutputPort*> m_outputs;
};
