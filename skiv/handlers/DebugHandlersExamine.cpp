// Debug commands that look inside: the debug log a tool polls, assertions,
// memory and agent counts, and the script, registers and variables of TARG.
#include <sstream>
#include <string>
#include <vector>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "common/Catalogue.h"
#include "platform/MemoryStatus.h"
#include "skiv/DebugInfo.h"
#include "skiv/MacroScript.h"
#include "skiv/handlers/AgentHandlersSupport.h"
#include "skiv/handlers/DebugHandlers.h"
#include "skiv/handlers/DebugHandlersSupport.h"

using agent_handlers::Targ;
using debug_handlers::OutputStream;

namespace {

// HEAP's indexes.
constexpr int kHeapAgents = 1;
// Creatures are counted by the agent manager and the total of agents by Agent itself. Any index
// other than these two makes HEAP return -1.
constexpr int kHeapCreatures = 2;

// The register numbers of DBG# below the VA variables.
enum MachineRegister {
    // The values run downwards from -1 so that they cannot meet a VA index, which starts at 0.
    // Callers pass these numbers to DBG#, so renumbering an entry changes what an existing query
    // returns.
    registerInst = -1,
    registerLock = -2,
    registerTarg = -3,
    registerOwner = -4,
    registerFrom = -5,
    registerIt = -6,
    registerPart = -7,
    registerP1 = -8,
    registerP2 = -9,
};
// DBGA's one index below the object variables: -1 reads the agent's timer count.
constexpr int kTimerCountIndex = -1;

// The one debug log of the process, filled by OUTS and OUTV, emptied by POLL.
std::vector<std::string>& DebugLog() {
    // Built on the first call and kept until the process ends. All machines add to the same log,
    // and it grows with each OUTS and OUTV until a POLL empties it.
    static std::vector<std::string> log;
    return log;
}

// The handle is tested before its pointer is followed, so a handle whose agent is gone gives the
// text NULL instead of a bad read.
std::string AgentText(AgentHandle agent) {
    return agent.IsValid() ? std::to_string(agent.GetAgentPointer()->uniqueId) : std::string("NULL");
}

// A variable as DBG# and DBGA write it; a stale one becomes integer 0 first.
std::string ValueText(SKIVVar& variable) {
    // The clearing acts on the variable passed in, which is why the parameter is not const. It
    // must come before the type is read, since it can change the type to integer.
    variable.ClearIfStale();
    std::ostringstream text;
    switch (variable.GetType()) {
    case SKIVVar::typeInteger: text << variable.GetInteger(); break;
    // The stream's default format keeps six significant digits, so 0.1234567 is written as
    // 0.123457.
    case SKIVVar::typeFloat: text << variable.GetFloat(); break;
    case SKIVVar::typeString: text << variable.GetString(); break;
    // Every type other than the three above is read as an agent, so a new variable type needs its
    // own case here.
    default: return AgentText(variable.GetAgent());
    }
    return text.str();
}

// The index is appended to the catalogue text, so the caller of DBG# or DBGA gets a readable
// answer as its string and no run error is raised.
std::string UnknownIndexText(int index) {
    return theCatalogue().Get("skiv", runErrorUnknownDebugIndex) + std::to_string(index);
}

// A field of the script TARG's machine runs, or -1 when it runs none.
template <class Field>
int ScriptField(SKIVMachine& vm, Field field) {
    // The machine examined belongs to the TARG agent and need not be the vm that runs the query.
    Agent& agent = Targ(vm);
    // The script is asked for only while the machine runs; otherwise the pointer stays null and
    // the answer is -1.
    const MacroScript* script = agent.machine.IsRunning() ? agent.machine.GetScript() : nullptr;
    // The field function also gets the machine, because CODP needs its instruction pointer as well
    // as the script.
    return script ? field(agent.machine, *script) : -1;
}

}  // namespace

void DebugHandlers::Command_OUTS(SKIVMachine& vm) {
    std::string text;
    vm.FetchStringRV(text);
    DebugLog().push_back(std::move(text));
}

void DebugHandlers::Command_OUTV(SKIVMachine& vm) {
    int integerValue = 0;
    float floatValue = 0.0f;
    bool isInteger = true;
    // The fetch sets isInteger to tell which of the two values holds the result, and the other one
    // must not be used.
    vm.FetchNumericRV(integerValue, floatValue, isInteger);
    std::ostringstream text;
    if (isInteger)
        text << integerValue;
    else
        text << floatValue;
    DebugLog().push_back(text.str());
}

void DebugHandlers::Command_POLL(SKIVMachine& vm) {
    // The stream is fetched before the log is touched. If the machine has none, the run error
    // leaves here and the entries stay for a later POLL.
    std::ostream& out = OutputStream(vm);
    for (const std::string& entry : DebugLog())
        out << entry << '\n';
    // Emptied once all entries are written, so a second POLL straight after writes nothing.
    DebugLog().clear();
}

void DebugHandlers::Command_ASRT(SKIVMachine& vm) {
    // A true condition lets the script go on; a false one raises a run error in the script that
    // made the assertion.
    if (!vm.EvaluateCondition())
        ThrowRunError(runErrorAssertionFailed);
}

void DebugHandlers::Command_MEMX(SKIVMachine& vm) {
    platform::MemoryStatus status;
    platform::GetMemoryStatus(status);
    // Seven values on one line with commas and no newline at the end. A tool that splits the line
    // relies on this order: load, then total and available for physical memory, page file and
    // virtual memory.
    OutputStream(vm) << status.loadPercent << ',' << status.totalPhysical << ',' << status.availablePhysical << ','
                     << status.totalPageFile << ',' << status.availablePageFile << ',' << status.totalVirtual << ','
                     << status.availableVirtual;
}

int DebugHandlers::IntegerRV_HEAP(SKIVMachine& vm) {
    switch (vm.FetchIntegerRV()) {
    case kHeapAgents: return Agent::GetObjectCount();
    case kHeapCreatures: return static_cast<int>(theAgentManager().GetCreatureCount());
    default: return -1;
    }
}

int DebugHandlers::IntegerRV_CODF(SKIVMachine& vm) {
    // The mask keeps the low 8 bits, so the result lies in 0 to 255 and cannot be mistaken for the
    // -1 of an idle machine. A family of 258 would read as 2.
    return ScriptField(vm, [](SKIVMachine&, const MacroScript& s) { return int(s.GetClassifier().Family() & 0xFF); });
}

int DebugHandlers::IntegerRV_CODG(SKIVMachine& vm) {
    return ScriptField(vm, [](SKIVMachine&, const MacroScript& s) { return int(s.GetClassifier().Genus() & 0xFF); });
}

int DebugHandlers::IntegerRV_CODS(SKIVMachine& vm) {
    // Species and event keep 16 bits where family and genus keep 8, giving 0 to 65535.
    return ScriptField(vm,
                       [](SKIVMachine&, const MacroScript& s) { return int(s.GetClassifier().Species() & 0xFFFF); });
}

int DebugHandlers::IntegerRV_CODE(SKIVMachine& vm) {
    return ScriptField(vm, [](SKIVMachine&, const MacroScript& s) { return int(s.GetClassifier().Event() & 0xFFFF); });
}

int DebugHandlers::IntegerRV_CODP(SKIVMachine& vm) {
    return ScriptField(vm, [](SKIVMachine& machine, const MacroScript& s) {
        // A script may carry no debug information, and then the result is -1, the same as when no
        // script runs. With it, the current instruction is turned into a position in the source.
        const DebugInfo* debug = s.GetDebugInfo();
        return debug ? debug->GetSourcePos(machine.GetInstructionPointer()) : -1;
    });
}

void DebugHandlers::StringRV_DBGHash(SKIVMachine& vm, std::string& result) {
    // From here on, machine is the one being examined, while vm still supplies the operand.
    SKIVMachine& machine = Targ(vm).machine;
    const int index = vm.FetchIntegerRV();
    // Indexes from 0 to kLocalVariableCount - 1 are VA variables; the rest fall through to the
    // registers or to the unknown index text.
    if (index >= 0 && index < SKIVMachine::kLocalVariableCount) {
        result = ValueText(machine.GetLocalVariable(index));
        return;
    }
    switch (index) {
    case registerInst: result = machine.GetInst() ? "1" : "0"; break;
    case registerLock: result = machine.GetLock() ? "1" : "0"; break;
    // This is the TARG held by the examined machine, which can differ from the agent the query
    // itself targets.
    case registerTarg: result = AgentText(machine.GetTarg()); break;
    case registerOwner: result = AgentText(machine.GetOwner()); break;
    case registerFrom: result = AgentText(machine.GetFrom()); break;
    case registerIt: result = AgentText(machine.GetIt()); break;
    case registerPart: result = std::to_string(machine.GetPart()); break;
    case registerP1: result = ValueText(machine.GetP1()); break;
    case registerP2: result = ValueText(machine.GetP2()); break;
    default: result = UnknownIndexText(index); break;
    }
}

void DebugHandlers::StringRV_DBGA(SKIVMachine& vm, std::string& result) {
    Agent& agent = Targ(vm);
    const int index = vm.FetchIntegerRV();
    // The range is tested before the array is read, so a bad index from a script ends in the text
    // of the last branch.
    if (index >= 0 && index < Agent::kObjectVariableCount)
        result = ValueText(agent.objectVariables[index]);
    else if (index == kTimerCountIndex)
        result = std::to_string(agent.timerCount);
    else
        result = UnknownIndexText(index);
}
