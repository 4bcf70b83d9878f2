// Ports: making, removing, joining, breaking and signalling them, reading
// the port tables, and enumerating the agents wired to one agent (ECON).
#include <string>
#include <vector>

#include "agents/Agent.h"
#include "common/Random.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/AgentHandlersSupport.h"
#include "skiv/handlers/ConnectiveSystem.h"
#include "skiv/handlers/PortHandlers.h"

using namespace agent_handlers;

namespace {
// Port ids above this would let one command grow the vectors without bound.
constexpr int kMaxPortId = 65535;
// PRT: BANG draws 1..100 per entry; a port breaks when the draw is below
// the strength.
constexpr int kBangDrawRange = 100;

// FROM's answers for ports it cannot report.
constexpr int kFromNoInput = -1;
constexpr int kFromUnconnected = -2;
constexpr int kFromNoOwner = -3;
// The owner is valid, but none of its output entries is the connected port.
constexpr int kFromNotFound = -4;

// The operands of INEW and ONEW after the id; a bad id creates nothing.
struct NewPort {
    int id;
    std::string name;
    std::string description;
    Vector2D position;
};

// Operands are consumed from the script as they are fetched, so the order id, name, description,
// x, y must match the row; INEW reads its message number after this returns.
NewPort FetchNewPort(SKIVMachine& vm) {
    NewPort port;
    port.id = vm.FetchIntegerRV();
    vm.FetchStringRV(port.name);
    vm.FetchStringRV(port.description);
    const int x = vm.FetchIntegerRV();
    const int y = vm.FetchIntegerRV();
    port.position = Vector2D(static_cast<float>(x), static_cast<float>(y));
    return port;
}

void CheckNewPortId(int id) {
    // The limit itself passes: 65535 is accepted and 65536 raises the run error.
    if (id > kMaxPortId)
        ThrowRunError(runErrorOutOfRange);
}

InputPort* InputOrNull(Agent& agent, int id) {
    // A negative id is answered here, since the cast would turn it into a huge unsigned index.
    return id < 0 ? nullptr : agent.ports.GetInputPort(static_cast<unsigned>(id));
}

OutputPort* OutputOrNull(Agent& agent, int id) {
    return id < 0 ? nullptr : agent.ports.GetOutputPort(static_cast<unsigned>(id));
}

// Draws once for every entry, empty or not; breaks each present port whose
// draw is below strength.
template <class Break>
void BangEntries(int count, int strength, Break breakEntry) {
    for (int i = 0; i < count; ++i) {
        // Drawing before the entry is looked at makes the number of draws depend on the count
        // alone. With strength 50 the draws 1 to 49 break, a chance of 49 in 100; strength 1
        // breaks nothing and 101 breaks every port present.
        const int draw = RandomInt(0, kBangDrawRange - 1) + 1;
        if (draw < strength)
            breakEntry(i);
    }
}
}  // namespace

void PortHandlers::Command_INEW(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const NewPort port = FetchNewPort(vm);
    const int message = vm.FetchIntegerRV();
    // Checked after the last operand has been fetched, so a refused id leaves the ports unchanged
    // with the whole row consumed.
    CheckNewPortId(port.id);
    targ.ports.CreateInputPort(port.id, port.name.c_str(), port.description.c_str(), port.position, message);
}

void PortHandlers::Command_IZAP(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    targ.ports.DestroyInputPort(vm.FetchIntegerRV());
}

void PortHandlers::Command_ONEW(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const NewPort port = FetchNewPort(vm);
    CheckNewPortId(port.id);
    targ.ports.CreateOutputPort(port.id, port.name.c_str(), port.description.c_str(), port.position);
}

void PortHandlers::Command_OZAP(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    targ.ports.DestroyOutputPort(vm.FetchIntegerRV());
}

void PortHandlers::Command_JOIN(SKIVMachine& vm) {
    AgentHandle source = vm.FetchAgentRV();
    const int outputId = vm.FetchIntegerRV();
    // The output is settled before the destination operands are fetched, so a missing output ends
    // the command with those unread.
    OutputPort* output = OutputOrNull(source.GetAgent(), outputId);
    if (!output)
        ThrowRunError(runErrorNoSuchPort);
    AgentHandle dest = vm.FetchAgentRV();
    const int inputId = vm.FetchIntegerRV();
    InputPort* input = InputOrNull(dest.GetAgent(), inputId);
    if (!input)
        ThrowRunError(runErrorNoSuchPort);
    input->Connect(output);
}

void PortHandlers::Command_SEND(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const int id = vm.FetchIntegerRV();
    const SKIVVar data = vm.FetchGenericRV();
    // Looked up after the data operand has been fetched, so that operand is evaluated even when
    // the port turns out to be missing.
    OutputPort* output = OutputOrNull(targ, id);
    if (!output)
        ThrowRunError(runErrorNoSuchPort);
    output->Signal(data);
}

void PortHandlers::Command_BANG(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const int strength = vm.FetchIntegerRV();
    PortBundle& ports = targ.ports;
    BangEntries(ports.GetInputPortCount(), strength, [&ports](int i) {
        if (InputPort* input = ports.GetInputPort(static_cast<unsigned>(i)))
            input->Disconnect();
    });
    // Outputs take fresh draws after the inputs, and one draw below strength drops all of that
    // output's connections at once.
    BangEntries(ports.GetOutputPortCount(), strength, [&ports](int i) {
        if (OutputPort* output = ports.GetOutputPort(static_cast<unsigned>(i)))
            output->DisconnectAll();
    });
}

void PortHandlers::Command_KRAK(SKIVMachine& vm) {
    // The result is unused: the port's owner comes from the agent operand, not from the target.
    Targ(vm);
    AgentHandle agent = vm.FetchAgentRV();
    const int inOrOut = vm.FetchIntegerRV();
    const int index = vm.FetchIntegerRV();
    Agent& owner = agent.GetAgent();
    // Any non-zero value selects the outputs; zero selects the inputs.
    if (inOrOut != 0) {
        OutputPort* output = OutputOrNull(owner, index);
        if (!output)
            ThrowRunError(runErrorNoSuchPort);
        output->DisconnectAll();
    } else {
        InputPort* input = InputOrNull(owner, index);
        if (!input)
            ThrowRunError(runErrorNoSuchPort);
        input->Disconnect();
    }
}

void PortHandlers::Command_ECON(SKIVMachine& vm) {
    // The jump address stands before the agent operand in the script, so it has to be read first.
    const int next = vm.ReadInteger();
    AgentHandle start = vm.FetchAgentRV();
    Operand(start);
    // Kept from call to call, so a walk allocates nothing once as large a
    // system has been walked; the handles are pushed before it is reused.
    thread_local std::vector<Agent*> system;
    GatherConnectiveSystem(start.GetAgentPointer(), system);
    for (Agent* agent : system)
        vm.PushAgent(AgentHandle(agent));
    // The count goes above the agents, and the address of the code after the operand goes on top.
    // Three agents make five entries: the agents, 3, the address. Execution then goes on at next,
    // not at that code.
    vm.PushInteger(static_cast<int32_t>(system.size()));
    vm.PushInteger(vm.GetInstructionPointer());
    vm.SetInstructionPointer(next);
}

int PortHandlers::IntegerRV_ITOT(SKIVMachine& vm) { return Targ(vm).ports.GetInputPortCount(); }

int PortHandlers::IntegerRV_OTOT(SKIVMachine& vm) { return Targ(vm).ports.GetOutputPortCount(); }

int PortHandlers::IntegerRV_FROM(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const InputPort* input = InputOrNull(targ, vm.FetchIntegerRV());
    if (!input)
        return kFromNoInput;
    const OutputPort* output = input->GetConnectedOutput();
    if (!output)
        return kFromUnconnected;
    AgentHandle owner = output->GetOwner();
    if (!owner.IsValid())
        return kFromNoOwner;
    const PortBundle& ports = owner.GetAgentPointer()->ports;
    // The output's id is found by comparing addresses across the owner's entries; an empty entry
    // gives null, which cannot match because output is known to be non-null here.
    for (int i = 0; i < ports.GetOutputPortCount(); ++i) {
        if (ports.GetOutputPort(static_cast<unsigned>(i)) == output)
            return i;
    }
    return kFromNotFound;
}

void PortHandlers::StringRV_NAME(SKIVMachine& vm, std::string& result) {
    AgentHandle agent = vm.FetchAgentRV();
    const int inOrOut = vm.FetchIntegerRV();
    const int index = vm.FetchIntegerRV();
    Agent& owner = Operand(agent);
    const Port* port = inOrOut != 0 ? static_cast<const Port*>(OutputOrNull(owner, index))
                                    : static_cast<const Port*>(InputOrNull(owner, index));
    // A missing port gives an empty name here, where KRAK raises a run error for the same
    // operands.
    result = port ? port->GetName() : std::string();
}

AgentHandle PortHandlers::AgentRV_FRMA(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const InputPort* input = InputOrNull(targ, vm.FetchIntegerRV());
    // Both cases give an empty handle; FROM tells them apart as -1 and -2.
    if (!input || !input->GetConnectedOutput())
        return AgentHandle();
    return input->GetConnectedOutput()->GetOwner();
}
