#include "skiv/SKIVMachine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <ostream>
#include <istream>

#include "common/ErrorMessageHandler.h"
#include "common/Catalogue.h"
#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "common/TextFormat.h"
#include "skiv/CreatureAttention.h"
#include "skiv/DebugInfo.h"
#include "skiv/InstructionExtent.h"
#include "skiv/MacroScript.h"
#include "skiv/SKIVDescription.h"
#include "skiv/SKIVMachineShared.h"
#include "skiv/ScriptHost.h"
#include "skiv/VariableArithmetic.h"

static_assert(std::endian::native == std::endian::little, "byte code is read in the host's byte order");

std::vector<CommandHandler> SKIVMachine::ourCommandHandlers;
std::vector<std::string> SKIVMachine::ourCommandNames;
std::vector<IntegerRVHandler> SKIVMachine::ourIntegerRVHandlers;
std::vector<VariableHandler> SKIVMachine::ourVariableHandlers;
std::vector<FloatRVHandler> SKIVMachine::ourFloatRVHandlers;
std::vector<StringRVHandler> SKIVMachine::ourStringRVHandlers;
std::vector<AgentRVHandler> SKIVMachine::ourAgentRVHandlers;
std::vector<uint8_t> SKIVMachine::ourInPlaceForms;
bool SKIVMachine::ourInPlaceFormsOn = true;
const void* SKIVMachine::ourDispatchTargets[1 << 16];
unsigned SKIVMachine::ourTablesGeneration = 0;
unsigned SKIVMachine::ourDispatchGeneration = ~0u;
std::vector<std::string> SKIVMachine::ourValueNames[6];
bool SKIVMachine::ourDirectLocalVariables = false;

using namespace skiv_machine;

namespace {

PersistantObject* MakeMachine() { return new SKIVMachine; }
const int machineRegistration = ClassRegistry::Register("SKIVMachine", MakeMachine);

// The in-place form of the command of that name, if it has one.
InPlaceForm InPlaceFormOf(const std::string& name) {
    for (const InPlaceCommand& command : kInPlaceCommands) {
        if (name == command.name)
            return command.form;
    }
    return formNone;
}

// Stand-ins for the handler slots that the dictionary leaves empty: they
// report which row has no handler instead of calling through null.
void MissingCommand(SKIVMachine& vm) {
    const auto& names = SKIVMachine::GetCommandNames();
    std::string name = vm.GetOpcode() < names.size() ? names[vm.GetOpcode()] : std::to_string(vm.GetOpcode());
    ThrowFixedRunError("No handler for the command " + name);
}

}  // namespace

// ---------------------------------------------------------------------------
// Run errors

namespace {

std::vector<FormatArg> ToFormatArgs(std::initializer_list<RunErrorArgument> arguments) {
    std::vector<FormatArg> list;
    list.reserve(arguments.size());
    for (const RunErrorArgument& argument : arguments) {
        if (const int* i = std::get_if<int>(&argument))
            list.emplace_back(*i);
        else if (const long long* l = std::get_if<long long>(&argument))
            list.emplace_back(*l);
        else if (const double* d = std::get_if<double>(&argument))
            list.emplace_back(*d);
        else
            list.emplace_back(std::get<std::string>(argument));
    }
    return list;
}

// Message index of tag "skiv" formatted with the arguments, at most 4,095
// characters. The catalogue's own errors (missing tag, count -1, index out
// of range) are thrown as they are.
std::string RunErrorText(RunErrorNumber index, std::initializer_list<RunErrorArgument> arguments) {
    const char* format = theCatalogue().Get("skiv", index);
    std::vector<FormatArg> list = ToFormatArgs(arguments);
    return FormatTextArgs(format, std::span<const FormatArg>(list.data(), list.size()), 4095);
}

}  // namespace

void ThrowRunErrorWith(RunErrorNumber index, std::initializer_list<RunErrorArgument> arguments) {
    throw SKIVMachine::RunError(RunErrorText(index, arguments));
}

void ThrowInvalidAgentHandleWith(RunErrorNumber index, std::initializer_list<RunErrorArgument> arguments) {
    throw SKIVMachine::InvalidAgentHandle(RunErrorText(index, arguments));
}

void RethrowAsRunError(const BasicException& error) { throw SKIVMachine::RunError(error.message()); }

void SKIVMachine::ThrowCodeOutOfRange() const {
    ThrowFixedRunError("Script code ends unexpectedly at offset " + std::to_string(m_iP));
}

void SKIVMachine::ThrowEmptyStack() {
    ThrowFixedRunError("Script stack is empty (a block was left or entered out of order)");
}

// ---------------------------------------------------------------------------
// Construction and streams

SKIVMachine::SKIVMachine() = default;

SKIVMachine::~SKIVMachine() {
    StopScriptExecuting();
    if (m_outputOwned)
        delete m_outputStream;
    delete m_inputStream;
}

std::ostream* SKIVMachine::SetOutputStream(std::ostream* stream, bool owned) {
    if (m_outputOwned && m_outputStream != stream)
        delete m_outputStream;
    m_outputStream = stream;
    m_outputOwned = owned;
    return stream;
}

void SKIVMachine::SetInputStream(std::istream* stream) {
    if (m_inputStream != stream)
        delete m_inputStream;
    m_inputStream = stream;
}

// ---------------------------------------------------------------------------
// Handler tables

void SKIVMachine::InitialiseHandlerTables() {
    ourCommandHandlers.clear();
    ourCommandNames.clear();
    ourIntegerRVHandlers.clear();
    ourVariableHandlers.clear();
    ourFloatRVHandlers.clear();
    ourStringRVHandlers.clear();
    ourAgentRVHandlers.clear();
    ourInPlaceForms.clear();
    for (auto& names : ourValueNames)
        names.clear();

    for (int table = 0; table <= 5 && table < SKIVDescription::GetTableCount(); ++table) {
        for (const OpSpec& spec : SKIVDescription::GetTable(table)) {
            const OpSpecHandlers& handlers = spec.GetHandlers();
            ourValueNames[table].push_back(spec.GetName());
            switch (table) {
            case 0: {
                ourCommandHandlers.push_back(handlers.commandHandler ? handlers.commandHandler : MissingCommand);
                ourCommandNames.push_back(spec.GetName());
                break;
            }
            case 1: ourIntegerRVHandlers.push_back(handlers.integerRVHandler); break;
            case 2: ourVariableHandlers.push_back(handlers.variableHandler); break;
            case 3: ourFloatRVHandlers.push_back(handlers.floatRVHandler); break;
            case 4: ourStringRVHandlers.push_back(handlers.stringRVHandler); break;
            case 5: ourAgentRVHandlers.push_back(handlers.agentRVHandler); break;
            }
        }
    }

    ourDirectLocalVariables = ourVariableHandlers.size() >= kLocalVariableCount;
    for (int i = 0; i < kLocalVariableCount && ourDirectLocalVariables; ++i)
        ourDirectLocalVariables = ourVariableHandlers[i] == &SKIVMachine::Variable_VAxx;
    ChooseInPlaceForms();
}

void SKIVMachine::SetInPlaceForms(bool on) {
    ourInPlaceFormsOn = on;
    ChooseInPlaceForms();
}

void SKIVMachine::ChooseInPlaceForms() {
    ourInPlaceForms.assign(ourCommandNames.size(), uint8_t{formNone});
    // The in-place forms read VA variables directly: without that, every
    // command goes through its handler.
    if (ourInPlaceFormsOn && ourDirectLocalVariables) {
        for (size_t opcode = 0; opcode < ourCommandNames.size(); ++opcode) {
            const CommandHandler handler = ourCommandHandlers[opcode];
            if (handler == &MissingCommand)
                continue;
            InPlaceForm form = InPlaceFormOf(ourCommandNames[opcode]);
            // STOP in place is the machine's own stop: only for the handler that does just that.
            if (form == formSTOP && handler != &SKIVMachine::Command_STOP)
                form = formNone;
            ourInPlaceForms[opcode] = form;
        }
    }
    // The threaded loop makes its dispatch table again.
    ++ourTablesGeneration;
}

namespace {
[[noreturn]] void ThrowMissingValueHandler(const std::vector<std::string>& names, const char* kind, uint16_t index) {
    if (index < names.size())
        ThrowFixedRunError(std::string("No handler for the ") + kind + " " + names[index]);
    ThrowFixedRunError(std::string("Unknown ") + kind + " number " + std::to_string(index) + " in script code");
}
}  // namespace

SKIVVar* SKIVMachine::CallVariableHandler(uint16_t index) {
    if (index >= ourVariableHandlers.size() || !ourVariableHandlers[index])
        ThrowMissingValueHandler(ourValueNames[2], "variable", index);
    m_currentIndex = index;
    return ourVariableHandlers[index](*this);
}

int SKIVMachine::CallIntegerHandler(uint16_t index) {
    if (index >= ourIntegerRVHandlers.size() || !ourIntegerRVHandlers[index])
        ThrowMissingValueHandler(ourValueNames[1], "integer function", index);
    m_currentIndex = index;
    return ourIntegerRVHandlers[index](*this);
}

float SKIVMachine::CallFloatHandler(uint16_t index) {
    if (index >= ourFloatRVHandlers.size() || !ourFloatRVHandlers[index])
        ThrowMissingValueHandler(ourValueNames[3], "float function", index);
    m_currentIndex = index;
    return ourFloatRVHandlers[index](*this);
}

void SKIVMachine::CallStringHandler(uint16_t index, std::string& out) {
    if (index >= ourStringRVHandlers.size() || !ourStringRVHandlers[index])
        ThrowMissingValueHandler(ourValueNames[4], "string function", index);
    m_currentIndex = index;
    out.clear();
    ourStringRVHandlers[index](*this, out);
}

AgentHandle SKIVMachine::CallAgentHandler(uint16_t index) {
    if (index >= ourAgentRVHandlers.size() || !ourAgentRVHandlers[index])
        ThrowMissingValueHandler(ourValueNames[5], "agent function", index);
    m_currentIndex = index;
    return ourAgentRVHandlers[index](*this);
}

// ---------------------------------------------------------------------------
// Starting, stopping and running

namespace {

// P1 and P2 take the parameters as values: numbers without the virtual Set.
void AssignParameter(SKIVVar& parameter, const SKIVVar& value) {
    if (value.GetType() == SKIVVar::typeInteger) {
        parameter.PlainSetInteger(value.GetInteger());
        parameter.SetStale(value.IsStale());
    } else if (value.GetType() == SKIVVar::typeFloat) {
        parameter.PlainSetFloat(value.GetFloat());
        parameter.SetStale(value.IsStale());
    } else {
        parameter = value;
    }
}

// What P1 and P2 hold while no parameter is set.
bool IsPlainZero(const SKIVVar& value) {
    return value.GetType() == SKIVVar::typeInteger && !value.IsStale() && value.GetInteger() == 0;
}

// Lets go of the agent a register holds; a null register is left alone.
void DropHandle(AgentHandle& handle) {
    if (!handle.IsNull())
        handle.ReleaseInPlace();
}

}  // namespace

void SKIVMachine::StartScriptExecuting(MacroScript* script, const AgentHandle& owner, const AgentHandle& from,
                                       const SKIVVar& p1, const SKIVVar& p2) {
    if (m_runState != stateStopped)
        StopScriptExecuting();
    m_script = script;
    script->Lock();
    m_code = reinterpret_cast<const unsigned char*>(script->GetCode());
    m_codeLength = script->GetCodeLength();
    m_runState = stateRunning;
    // A script started by the instruction that runs now is not that
    // instruction's: an error of the instruction leaves it where it is.
    m_instructionUnderway = underwayNone;
    if (m_parametersSet || !IsPlainZero(p1) || !IsPlainZero(p2)) {
        AssignParameter(m_p1, p1);
        AssignParameter(m_p2, p2);
        m_parametersSet = true;
    }
    if (m_owner.IsNull() && m_targ.IsNull() && m_from.IsNull()) {
        // The registers of a stopped machine are empty: each agent is
        // counted once for all the registers it goes to (an agent's own
        // scripts come from itself, so then once for OWNR, TARG and FROM).
        if (from.GetHandledPointer() == owner.GetHandledPointer()) {
            AgentHandle::AssignToNullsInPlace(owner, m_owner, m_targ, m_from);
        } else {
            AgentHandle::AssignToNullsInPlace(owner, m_owner, m_targ);
            AgentHandle::AssignToNullsInPlace(from, m_from);
        }
    } else {
        m_owner.AssignInPlace(owner);
        m_targ.AssignInPlace(owner);
        // Most scripts come from no agent: a null FROM stays as it is.
        if (!from.IsNull() || !m_from.IsNull())
            m_from.AssignInPlace(from);
    }
    // A creature's scripts see, as _IT_, the agent its attention was on when
    // they began; the type test keeps every other owner off the slow path.
    if (!owner.IsNull() && (owner.GetHandledPointer()->typeWord & agentTypeCreature))
        TakeCreatureAttention(owner);
}

void SKIVMachine::TakeCreatureAttention(const AgentHandle& owner) {
    if (AttentionReader reader = GetAttentionReader())
        reader(owner, m_it);
}

void SKIVMachine::StopScriptExecuting() {
    if (m_runState == stateStopped)
        return;
    m_runState = stateStopped;
    MacroScript* script = m_script;
    m_script = nullptr;
    m_code = nullptr;
    m_codeLength = 0;
    if (script)
        script->Unlock();
    m_integerStack.clear();
    m_agentStack.clear();
    m_inst = false;
    m_budget = 0;
    m_lock = false;
    // OWNR, TARG and often FROM hold one agent: one change of its count.
    AgentHandle::ReleaseAllInPlace(m_owner, m_targ, m_from, m_it);
    if (m_cameraChosen) {
        DropHandle(m_cameraAgent);
        m_cameraChosen = false;
    }
    // P1 and P2 are plain values of their own class: no virtual Set.
    if (m_parametersSet) {
        m_p1.PlainSetInteger(0);
        m_p2.PlainSetInteger(0);
        m_parametersSet = false;
    }
    m_part = 0;
    // Each VA variable used since the last stop: marked stale, or, holding an
    // agent, set to integer 0 at once. The others are stale already, except
    // those reset from an agent, which stay marked to be made stale next time.
    uint64_t stillUsed[2] = {0, 0};
    for (int word = 0; word < 2; ++word) {
        uint64_t bits = m_usedLocals[word];
        while (bits) {
            int number = word * 64 + std::countr_zero(bits);
            bits &= bits - 1;
            if (number >= kLocalVariableCount)
                break;
            SKIVVar& variable = m_localVariables[number];
            if (variable.IsStale() || variable.GetType() != SKIVVar::typeAgent) {
                variable.SetStale(true);
            } else {
                variable.SetInteger(0);
                stillUsed[word] |= uint64_t{1} << (number & 63);
            }
        }
    }
    m_usedLocals[0] = stillUsed[0];
    m_usedLocals[1] = stillUsed[1];
    m_iP = 0;
}

void SKIVMachine::Block() {
    if (m_budget == -1)
        ThrowRunError(runErrorCannotWait);
    m_runState = stateBlocked;
    m_inst = false;
}

bool SKIVMachine::UpdateVM(int budget, NextSlice* next) {
    if (m_owner.IsValidInPlace() && m_owner.GetHandledPointer()->toBeKilled)
        return true;
    if (m_runState == stateStopped)
        return true;

    // The script and its owner stay alive for the whole call, even when a
    // request served from the single-step wait stops this machine; the
    // script is unlocked first, then the owner let go of.
    MacroScript* script = m_script;
    script->Lock();
    struct Hold {
        MacroScript* script;
        AgentHandle owner;
        ~Hold() {
            script->Unlock();
            owner.ReleaseInPlace();
        }
    } hold{script, AgentHandle()};
    hold.owner.AssignInPlace(m_owner);
    if (script->NestsTooDeeply()) [[unlikely]]
        return RefuseDeepScript();

    try {
        RunLoop(budget, next);
    } catch (const InvalidAgentHandle& error) {
        LeaveFailedInstruction();
        throw InvalidAgentHandle(error.message());
    } catch (const RunError&) {
        LeaveFailedInstruction();
        throw;
    } catch (const BasicException& error) {
        LeaveFailedInstruction();
        throw RunError(error.message());
    }
    return m_runState == stateStopped;
}

bool SKIVMachine::RefuseDeepScript() {
    // Once: going on after the error ends the script.
    if (m_instructionUnderway == underwayLeftAtEnd) {
        m_instructionUnderway = underwayNone;
        StopScriptExecuting();
        return true;
    }
    m_instructionUnderway = underwayLeftAtEnd;
    m_iP = m_codeLength;
    m_runState = stateRunning;
    ThrowRunError(runErrorNestedTooDeeply);
}

void SKIVMachine::LeaveFailedInstruction() {
    const Underway underway = m_instructionUnderway;
    if (underway != underwayFromStart && underway != underwayCalledAgain)
        return;
    m_instructionUnderway = underwayNone;
    // A handler may have stopped the script before it failed.
    if (m_runState == stateStopped || !m_code)
        return;
    // A blocked command called again reads nothing: the script stands at
    // the next instruction already.
    std::size_t end = static_cast<std::size_t>(static_cast<uint32_t>(m_iP));
    if (underway == underwayFromStart && !FindInstructionEnd(m_code, static_cast<std::size_t>(m_codeLength),
                                                             static_cast<std::size_t>(m_currentInstruction), end))
        end = static_cast<std::size_t>(m_codeLength);
    if (end >= static_cast<std::size_t>(m_codeLength)) {
        // Nothing follows: going on ends the script.
        end = static_cast<std::size_t>(m_codeLength);
        m_instructionUnderway = underwayLeftAtEnd;
    }
    m_iP = static_cast<int>(end);
    // A command that failed while it waited waits no longer.
    m_runState = stateRunning;
}

int SKIVMachine::AskAboutFrozenScript() {
    const ScriptHost::FrozenScriptAnswer answer = theScriptHost().AskAboutFrozenScript();
    if (answer == ScriptHost::FrozenScriptAnswer::Retry)
        return 0;
    if (answer == ScriptHost::FrozenScriptAnswer::Ignore)
        return -1;
    ThrowRunError(runErrorStoppedByUser);
}

void SKIVMachine::CopyBasicState(SKIVMachine& other) {
    MarkAllLocalsUsed();
    other.MarkAllLocalsUsed();
    other.m_part = m_part;
    other.m_targ = m_targ;
    for (int i = 0; i < kLocalVariableCount; ++i) {
        SKIVVar& from = m_localVariables[i];
        SKIVVar& to = other.m_localVariables[i];
        from.ClearIfStale();
        switch (from.GetType()) {
        case SKIVVar::typeInteger: to.SetInteger(from.GetInteger()); break;
        case SKIVVar::typeFloat: to.SetFloat(from.GetFloat()); break;
        case SKIVVar::typeString: to.SetString(from.GetString()); break;
        case SKIVVar::typeAgent: to.SetAgent(from.AgentSlot()); break;
        default: throw SKIVVar::TypeErr("Attempt to copy unknown variable type in SKIVMachine::CopyBasicState");
        }
    }
}

AgentHandle SKIVMachine::PopAgent() {
    if (m_agentStack.empty())
        ThrowEmptyStack();
    AgentHandle agent = std::move(m_agentStack.back());
    m_agentStack.pop_back();
    return agent;
}

// ---------------------------------------------------------------------------
// Source excerpts

void WriteSourceExcerpt(std::ostream& stream, int position, const std::string& source) {
    const int length = static_cast<int>(source.size());
    if (position < 0)
        position = 0;
    if (position > length)
        position = length;
    int start = position - 20;
    const char* prefix = " ... ";
    if (start < 0) {
        start = 0;
        prefix = " [";
    }
    int count = 50;
    const char* suffix = " ... ";
    if (start + 50 > length) {
        count = length - start;
        suffix = "]";
    }
    stream << prefix;
    stream.write(source.data() + start, position - start);
    stream << "{@}";
    if (start + count > position)
        stream.write(source.data() + position, start + count - position);
    stream << suffix;
}

void SKIVMachine::WriteCurrentSourceExcerpt(std::ostream& stream) const {
    if (!m_script || !m_script->GetDebugInfo())
        return;
    const DebugInfo& debug = *m_script->GetDebugInfo();
    std::string source;
    debug.GetSourceCode(source);
    WriteSourceExcerpt(stream, debug.GetSourcePos(m_currentInstruction), source);
}

void SKIVMachine::WriteScriptClassifier(std::ostream& stream) const {
    if (m_script)
        m_script->GetClassifier().Dump(stream, true);
}

// ---------------------------------------------------------------------------
// The machine's own rows

void SKIVMachine::Command_TARG(SKIVMachine& vm) { vm.m_targ = vm.FetchAgentRV(); }
void SKIVMachine::Command_LOCK(SKIVMachine& vm) { vm.m_lock = true; }
void SKIVMachine::Command_UNLK(SKIVMachine& vm) { vm.m_lock = false; }
void SKIVMachine::Command_STOP(SKIVMachine& vm) { vm.StopScriptExecuting(); }
AgentHandle SKIVMachine::AgentRV_TARG(SKIVMachine& vm) { return vm.m_targ; }
AgentHandle SKIVMachine::AgentRV_OWNR(SKIVMachine& vm) { return vm.m_owner; }
AgentHandle SKIVMachine::AgentRV_FROM(SKIVMachine& vm) { return vm.m_from; }
AgentHandle SKIVMachine::AgentRV__IT_(SKIVMachine& vm) { return vm.m_it; }
SKIVVar* SKIVMachine::Variable_VAxx(SKIVMachine& vm) {
    if (vm.m_currentIndex >= kLocalVariableCount)
        ThrowFixedRunError("Unknown local variable number " + std::to_string(vm.m_currentIndex));
    vm.MarkLocalUsed(vm.m_currentIndex);
    return &vm.m_localVariables[vm.m_currentIndex];
}
SKIVVar* SKIVMachine::Variable_P1_(SKIVMachine& vm) { return &vm.GetP1(); }
SKIVVar* SKIVMachine::Variable_P2_(SKIVMachine& vm) { return &vm.GetP2(); }

// ---------------------------------------------------------------------------
