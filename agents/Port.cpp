// Ports and their connections at run time; their archive forms are in
// PortArchive.cpp.
#include "agents/Port.h"

#include <algorithm>

#include "agents/Agent.h"
#include "common/AppHost.h"
#include "skiv/SKIVVar.h"
#include "world/World.h"

Port::Port(const AgentHandle& owner, const std::string& name, const std::string& description,
           const Vector2D& relativePosition)
    : m_name(name), m_description(description), m_owner(owner), m_relativePosition(relativePosition) {}

Port::~Port() = default;

Vector2D Port::GetWorldPosition() const {
    // Read in place when the owner is a live agent, as it is for every port
    // the ports' upkeep asks about in every tick; the checked access reports
    // anything else.
    const Agent* live = m_owner.GetAgentPointer();
    const Agent& owner = live && !live->garbaged && (live->typeWord & agentTypeAgent) ? *live : m_owner.GetAgent();
    return Vector2D(owner.position.x + m_relativePosition.x, owner.position.y + m_relativePosition.y);
}

InputPort::InputPort(const AgentHandle& owner, const std::string& name, const std::string& description,
                     const Vector2D& relativePosition, int messageNumber)
    : Port(owner, name, description, relativePosition), m_messageNumber(messageNumber) {}

InputPort::~InputPort() { Disconnect(); }

void InputPort::Connect(OutputPort* output) {
    Disconnect();
    heldTest = HeldTest();
    if (!output)
        return;
    m_connectedOutput = output;
    output->m_inputs.push_back(this);
}

void InputPort::Disconnect() {
    if (!m_connectedOutput)
        return;
    m_connectedOutput->RemoveInput(this);
    m_connectedOutput = nullptr;
    heldTest = HeldTest();
}

OutputPort::OutputPort(const AgentHandle& owner, const std::string& name, const std::string& description,
                       const Vector2D& relativePosition)
    : Port(owner, name, description, relativePosition) {}

OutputPort::~OutputPort() { DisconnectAll(); }

void OutputPort::Signal(const SKIVVar& data) {
    World* world = theAppHost().GetWorld();
    const SKIVVar zero;
    // Messages are only queued here, so no script runs during the walk.
    for (InputPort* input : m_inputs) {
        input->m_activity = InputPort::kSignalledActivity;
        if (world)
            world->WriteMessage(GetOwner(), input->GetOwner(), input->m_messageNumber, data, zero, 0);
    }
}

void OutputPort::DisconnectAll() {
    while (!m_inputs.empty())
        m_inputs.front()->Disconnect();
}

void OutputPort::RemoveInput(InputPort* input) {
    const auto found = std::find(m_inputs.begin(), m_inputs.end(), input);
    if (found != m_inputs.end())
        m_inputs.erase(found);
}

void OutputPort::RelinkFromRecord() {
    m_inputs.clear();
    for (InputPort* input : archivedInputs) {
        if (input->m_connectedOutput == this)
            m_inputs.push_back(input);
    }
}
