// The pointer's default behaviour, its mouse buttons and its name.
#include "agents/PointerAgent.h"
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/AgentHandlersSupport.h"

using namespace agent_handlers;

namespace {
// PURE's value without a pointer.
constexpr int kNoPointer = -1;
// Only this value switches the behaviour on; PURE with any other number switches it off.
constexpr int kEnabled = 1;

// The pointer, or null when the world has none.
PointerAgent* ThePointerAgent() {
    AgentHandle& pointer = thePointer();
    return pointer.IsPointerAgent() ? &pointer.GetPointerAgent() : nullptr;
}
}  // namespace

// The operand is fetched before the pointer is looked up, so the script advances past it even in a
// world without a pointer, where the command then does nothing.
void AgentHandlers::Command_PURE(SKIVMachine& vm) {
    const int value = vm.FetchIntegerRV();
    if (PointerAgent* pointer = ThePointerAgent())
        pointer->EnableDefaultBehaviour(value == kEnabled);
}

// Three answers are possible: -1 without a pointer, otherwise 0 or 1.
int AgentHandlers::IntegerRV_PURE(SKIVMachine& vm) {
    const PointerAgent* pointer = ThePointerAgent();
    if (!pointer)
        return kNoPointer;
    return pointer->IsDefaultBehaviourEnabled() ? 1 : 0;
}

void AgentHandlers::Command_MOUS(SKIVMachine& vm) {
    const int behaviour = vm.FetchIntegerRV();
    // The cast keeps the low 8 bits, so 257 would act as 1. Without a pointer the value is
    // dropped.
    if (PointerAgent* pointer = ThePointerAgent())
        pointer->SetMouseBehaviour(static_cast<uint8_t>(behaviour));
}

void AgentHandlers::Command_HAND(SKIVMachine& vm) {
    std::string name;
    vm.FetchStringRV(name);
    PointerAgent& pointer = thePointer().GetPointerAgent();
    // SetHandName runs only for a real change; repeating the present name has no effect.
    if (name != pointer.GetHandName())
        pointer.SetHandName(name);
}

void AgentHandlers::StringRV_HAND(SKIVMachine& vm, std::string& result) {
    result = thePointer().GetPointerAgent().GetHandName();
}
