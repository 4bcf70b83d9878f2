// Making, replacing and destroying an agent's ports.
#include "agents/PortBundle.h"

#include "agents/Agent.h"
#include "agents/PointerAgent.h"
#include "common/ClassRegistry.h"

namespace {
// Filling this array during static initialisation is what enters the four factories in the
// registry; the stored ints are not used here. Each factory makes a default-constructed object.
const int registrations[] = {
    ClassRegistry::Register("Port", []() -> PersistantObject* { return new Port; }),
    ClassRegistry::Register("InputPort", []() -> PersistantObject* { return new InputPort; }),
    ClassRegistry::Register("OutputPort", []() -> PersistantObject* { return new OutputPort; }),
    ClassRegistry::Register("PortBundle", []() -> PersistantObject* { return new PortBundle; }),
};

// Other ports keep their numbers, because the slot is nulled and not erased. From {A, null, B},
// destroying 2 trims back to {A}, while destroying 0 leaves {null, null, B}, still three long.
template <class P>
void Destroy(std::vector<P*>& entries, int index) {
    if (index < 0 || static_cast<size_t>(index) >= entries.size())
        return;
    // Must come before the delete, while the pointer still names a live port.
    PointerAgent::ForgetPort(entries[static_cast<size_t>(index)]);
    delete entries[static_cast<size_t>(index)];
    entries[static_cast<size_t>(index)] = nullptr;
    while (!entries.empty() && entries.back() == nullptr)
        entries.pop_back();
}

// Grows entries to hold index and frees the port there; false for a
// negative index.
template <class P>
bool MakeRoom(std::vector<P*>& entries, int index) {
    if (index < 0)
        return false;
    const size_t at = static_cast<size_t>(index);
    // With two entries and index 5 the vector grows to six, and slots 2 to 4 stay null until ports
    // are made there.
    if (at >= entries.size())
        entries.resize(at + 1, nullptr);
    PointerAgent::ForgetPort(entries[at]);
    delete entries[at];
    // Keeps the slot from dangling if making the new port throws.
    entries[at] = nullptr;
    return true;
}
}  // namespace

// Null entries need no test for the delete, which ignores them.
PortBundle::~PortBundle() {
    for (InputPort* input : m_inputs) {
        PointerAgent::ForgetPort(input);
        delete input;
    }
    for (OutputPort* output : m_outputs) {
        PointerAgent::ForgetPort(output);
        delete output;
    }
}

AgentHandle PortBundle::GetOwner() const { return m_owner ? AgentHandle(*m_owner) : AgentHandle(); }

OutputPort* PortBundle::GetOutputPort(unsigned index) const {
    return index < m_outputs.size() ? m_outputs[index] : nullptr;
}

void PortBundle::CreateInputPort(int index, const char* name, const char* description, const Vector2D& relativePosition,
                                 int messageNumber) {
    // The port takes the owner the bundle has now; a later SetOwner on the bundle does not reach
    // ports already made.
    if (MakeRoom(m_inputs, index))
        m_inputs[static_cast<size_t>(index)] =
            new InputPort(GetOwner(), name, description, relativePosition, messageNumber);
}

void PortBundle::CreateOutputPort(int index, const char* name, const char* description,
                                  const Vector2D& relativePosition) {
    if (MakeRoom(m_outputs, index))
        m_outputs[static_cast<size_t>(index)] = new OutputPort(GetOwner(), name, description, relativePosition);
}

void PortBundle::DestroyInputPort(int index) { Destroy(m_inputs, index); }

void PortBundle::DestroyOutputPort(int index) { Destroy(m_outputs, index); }

void PortBundle::DisconnectAll() {
    // Ports stay in their slots with their numbers; the null gaps are skipped.
    for (InputPort* input : m_inputs) {
        if (input)
            input->Disconnect();
    }
    for (OutputPort* output : m_outputs) {
        if (output)
            output->DisconnectAll();
    }
}

void PortBundle::ClearOwners() {
    // From here GetOwner gives an empty handle, so a port created later has no owner either.
    m_owner = nullptr;
    // A pointer wiring one of these ports lets go first: they are about to
    // lose their owner, and with it their place in the world.
    for (InputPort* input : m_inputs) {
        PointerAgent::ForgetPort(input);
        if (input)
            input->SetOwner(AgentHandle());
    }
    for (OutputPort* output : m_outputs) {
        PointerAgent::ForgetPort(output);
        if (output)
            output->SetOwner(AgentHandle());
    }
}
