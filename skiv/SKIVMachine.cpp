#include "skiv/SKIVMachine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <ostream>
#include <istream>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "app/OmbrelianMain.h"
#include "common/ErrorMessageHandler.h"
#include "display/MainCamera.h"
#include "platform/MessageBox.h"
#include "common/Catalogue.h"
#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "common/TextFormat.h"
#include "skiv/DebugInfo.h"
#include "skiv/MacroScript.h"
#include "skiv/SKIVDescription.h"
#include "skiv/handlers/GeneralHandlers.h"
#include "skiv/handlers/VariableArithmetic.h"

static_assert(std::endian::native == std::endian::little, "byte code is read in the host's byte order");

std::vector<CommandHandler> SKIVMachine::ourCommandHandlers;
std::vector<std::string> SKIVMachine::ourCommandNames;
std::vector<IntegerRVHandler> SKIVMachine::ourIntegerRVHandlers;
std::vector<VariableHandler> SKIVMachine::ourVariableHandlers;
std::vector<FloatRVHandler> SKIVMachine::ourFloatRVHandlers;
std::vector<StringRVHandler> SKIVMachine::ourStringRVHandlers;
std::vector<AgentRVHandler> SKIVMachine::ourAgentRVHandlers;
uint8_t SKIVMachine::ourInlineCommands[65536];
std::vector<std::string> SKIVMachine::ourValueNames[6];
bool SKIVMachine::ourDirectLocalVariables = false;
SKIVMachine::FrozenScriptQuestion SKIVMachine::ourFrozenScriptQuestion = nullptr;

namespace {

PersistantObject* MakeMachine() { return new SKIVMachine; }
const int machineRegistration = ClassRegistry::Register("SKIVMachine", MakeMachine);

// Our own run errors that have no catalogue message: fixed texts, so that a
// damaged script or world needs nothing new in the content's catalogue.
[[noreturn]] void ThrowFixedRunError(const std::string& text) { throw SKIVMachine::RunError(text); }

// The commands the run loop performs in place: the same code as their
// handlers, without the call.
enum InlineCommand : uint8_t {
    inlineNone,  // the handler is called
    inlineADDV,
    inlineSUBV,
    inlineMULV,
    inlineSETV,
    inlineREPE,
    inlineUNTL,
    inlineDOIF,
    inlineGSUB,
    inlineRETN
};

uint8_t InlineCommandOf(CommandHandler handler) {
    if (handler == &GeneralHandlers::Command_ADDV) return inlineADDV;
    if (handler == &GeneralHandlers::Command_SUBV) return inlineSUBV;
    if (handler == &GeneralHandlers::Command_MULV) return inlineMULV;
    if (handler == &GeneralHandlers::Command_SETV) return inlineSETV;
    if (handler == &GeneralHandlers::Command_REPE) return inlineREPE;
    if (handler == &GeneralHandlers::Command_UNTL) return inlineUNTL;
    if (handler == &GeneralHandlers::Command_DOIF || handler == &GeneralHandlers::Command_ELIF) return inlineDOIF;
    if (handler == &GeneralHandlers::Command_GSUB) return inlineGSUB;
    if (handler == &GeneralHandlers::Command_RETN) return inlineRETN;
    return inlineNone;
}

template <typename T>
inline T Load(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Two plain numbers compared: two integers exactly, anything with a float
// as 32-bit floats.
inline bool CompareNumbers(int code, bool integers, int leftInteger, float leftFloat, int rightInteger, float rightFloat) {
    if (integers) {
        switch (code) {
        case 1: return leftInteger == rightInteger;
        case 2: return leftInteger != rightInteger;
        case 3: return leftInteger > rightInteger;
        case 4: return leftInteger < rightInteger;
        case 5: return leftInteger >= rightInteger;
        case 6: return leftInteger <= rightInteger;
        default: return false;
        }
    }
    switch (code) {
    case 1: return leftFloat == rightFloat;
    case 2: return leftFloat != rightFloat;
    case 3: return leftFloat > rightFloat;
    case 4: return leftFloat < rightFloat;
    case 5: return leftFloat >= rightFloat;
    case 6: return leftFloat <= rightFloat;
    default: return false;
    }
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
std::string RunErrorText(int index, std::initializer_list<RunErrorArgument> arguments) {
    const char* format = theCatalogue().Get("skiv", index);
    std::vector<FormatArg> list = ToFormatArgs(arguments);
    return FormatTextArgs(format, std::span<const FormatArg>(list.data(), list.size()), 4095);
}

}  // namespace

void ThrowRunErrorWith(int index, std::initializer_list<RunErrorArgument> arguments) {
    throw SKIVMachine::RunError(RunErrorText(index, arguments));
}

void ThrowInvalidAgentHandleWith(int index, std::initializer_list<RunErrorArgument> arguments) {
    throw SKIVMachine::InvalidAgentHandle(RunErrorText(index, arguments));
}

void RethrowAsRunError(const BasicException& error) { throw SKIVMachine::RunError(error.message()); }

void SKIVMachine::ThrowCodeOutOfRange() const {
    ThrowFixedRunError("Script code ends unexpectedly at offset " + std::to_string(myIP));
}

void SKIVMachine::ThrowEmptyStack() {
    ThrowFixedRunError("Script stack is empty (a block was left or entered out of order)");
}

// ---------------------------------------------------------------------------
// Numbers

int RoundFloatToInteger(float value) {
    // The range test is false for NaN as well.
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return std::numeric_limits<int>::min();
    return static_cast<int>(std::nearbyint(value));
}

// ---------------------------------------------------------------------------
// Construction and streams

SKIVMachine::SKIVMachine() = default;

SKIVMachine::~SKIVMachine() {
    StopScriptExecuting();
    if (myOutputOwned)
        delete myOutputStream;
    delete myInputStream;
}

std::ostream* SKIVMachine::SetOutputStream(std::ostream* stream, bool owned) {
    if (myOutputOwned && myOutputStream != stream)
        delete myOutputStream;
    myOutputStream = stream;
    myOutputOwned = owned;
    return stream;
}

void SKIVMachine::SetInputStream(std::istream* stream) {
    if (myInputStream != stream)
        delete myInputStream;
    myInputStream = stream;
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
    std::fill(std::begin(ourInlineCommands), std::end(ourInlineCommands), uint8_t{inlineNone});
    for (auto& names : ourValueNames)
        names.clear();

    for (int table = 0; table <= 5 && table < SKIVDescription::GetTableCount(); ++table) {
        for (const OpSpec& spec : SKIVDescription::GetTable(table)) {
            const OpSpecHandlers& handlers = spec.GetHandlers();
            ourValueNames[table].push_back(spec.GetName());
            switch (table) {
            case 0:
                ourCommandHandlers.push_back(handlers.commandHandler ? handlers.commandHandler : MissingCommand);
                ourCommandNames.push_back(spec.GetName());
                if (ourCommandHandlers.size() <= std::size(ourInlineCommands) && handlers.commandHandler)
                    ourInlineCommands[ourCommandHandlers.size() - 1] = InlineCommandOf(handlers.commandHandler);
                break;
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
    // The in-place forms read VA variables directly: without that, every
    // command goes through its handler.
    if (!ourDirectLocalVariables)
        std::fill(std::begin(ourInlineCommands), std::end(ourInlineCommands), uint8_t{inlineNone});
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
    myCurrentIndex = index;
    return ourVariableHandlers[index](*this);
}

int SKIVMachine::CallIntegerHandler(uint16_t index) {
    if (index >= ourIntegerRVHandlers.size() || !ourIntegerRVHandlers[index])
        ThrowMissingValueHandler(ourValueNames[1], "integer function", index);
    myCurrentIndex = index;
    return ourIntegerRVHandlers[index](*this);
}

float SKIVMachine::CallFloatHandler(uint16_t index) {
    if (index >= ourFloatRVHandlers.size() || !ourFloatRVHandlers[index])
        ThrowMissingValueHandler(ourValueNames[3], "float function", index);
    myCurrentIndex = index;
    return ourFloatRVHandlers[index](*this);
}

void SKIVMachine::CallStringHandler(uint16_t index, std::string& out) {
    if (index >= ourStringRVHandlers.size() || !ourStringRVHandlers[index])
        ThrowMissingValueHandler(ourValueNames[4], "string function", index);
    myCurrentIndex = index;
    out.clear();
    ourStringRVHandlers[index](*this, out);
}

AgentHandle SKIVMachine::CallAgentHandler(uint16_t index) {
    if (index >= ourAgentRVHandlers.size() || !ourAgentRVHandlers[index])
        ThrowMissingValueHandler(ourValueNames[5], "agent function", index);
    myCurrentIndex = index;
    return ourAgentRVHandlers[index](*this);
}

// ---------------------------------------------------------------------------
// Starting, stopping and running

void SKIVMachine::StartScriptExecuting(MacroScript* script, const AgentHandle& owner, const AgentHandle& from,
                                       const SKIVVar& p1, const SKIVVar& p2) {
    if (myRunState != stateStopped)
        StopScriptExecuting();
    myScript = script;
    script->Lock();
    myCode = reinterpret_cast<const unsigned char*>(script->GetCode());
    myCodeLength = script->GetCodeLength();
    myRunState = stateRunning;
    myP1 = p1;
    myP2 = p2;
    myOwner = owner;
    myTarg = owner;
    myFrom = from;
    // _IT_ is a creature owner's agent of attention; the stand-in agents
    // include no creatures, so it stays null.
}

void SKIVMachine::StopScriptExecuting() {
    if (myRunState == stateStopped)
        return;
    myRunState = stateStopped;
    MacroScript* script = myScript;
    myScript = nullptr;
    myCode = nullptr;
    myCodeLength = 0;
    if (script)
        script->Unlock();
    myIntegerStack.clear();
    myAgentStack.clear();
    myInst = false;
    myBudget = 0;
    myLock = false;
    myOwner = AgentHandle();
    myTarg = AgentHandle();
    myFrom = AgentHandle();
    myIt = AgentHandle();
    myCamera = nullptr;
    myP1.SetInteger(0);
    myP2.SetInteger(0);
    myPart = 0;
    // Each VA variable used since the last stop: marked stale, or, holding an
    // agent, set to integer 0 at once. The others are stale already, except
    // those reset from an agent, which stay marked to be made stale next time.
    uint64_t stillUsed[2] = {0, 0};
    for (int word = 0; word < 2; ++word) {
        uint64_t bits = myUsedLocals[word];
        while (bits) {
            int number = word * 64 + std::countr_zero(bits);
            bits &= bits - 1;
            if (number >= kLocalVariableCount)
                break;
            SKIVVar& variable = myLocalVariables[number];
            if (variable.IsStale() || variable.GetType() != SKIVVar::typeAgent) {
                variable.SetStale(true);
            } else {
                variable.SetInteger(0);
                stillUsed[word] |= uint64_t{1} << (number & 63);
            }
        }
    }
    myUsedLocals[0] = stillUsed[0];
    myUsedLocals[1] = stillUsed[1];
    myIP = 0;
}

void SKIVMachine::Block() {
    if (myBudget == -1)
        ThrowRunError(6);
    myRunState = stateBlocked;
    myInst = false;
}

bool SKIVMachine::UpdateVM(int budget) {
    if (myOwner.IsValid() && myOwner.GetAgentPointer()->toBeKilled)
        return true;
    if (myRunState == stateStopped)
        return true;

    // The script and its owner stay alive for the whole call, even when a
    // request served from the single-step wait stops this machine.
    MacroScript* script = myScript;
    script->Lock();
    AgentHandle keepOwner(myOwner.GetAgentPointer());
    struct Unlocker {
        MacroScript* script;
        ~Unlocker() { script->Unlock(); }
    } unlocker{script};

    try {
        RunLoop(budget);
    } catch (const InvalidAgentHandle& error) {
        throw InvalidAgentHandle(error.message());
    } catch (const RunError&) {
        throw;
    } catch (const BasicException& error) {
        throw RunError(error.message());
    }
    return myRunState == stateStopped;
}

#if defined(__GNUC__)
#define OMB_IN_PLACE inline __attribute__((always_inline))
#else
#define OMB_IN_PLACE inline
#endif

// A number operand in its plain forms: an integer or float literal, or an
// own VA variable holding a number and not stale.
OMB_IN_PLACE bool SKIVMachine::InlineNumber(const unsigned char* code, uint64_t length, uint32_t& at,
                                            int& integerValue, float& floatValue, bool& isInteger) {
    if (uint64_t{at} + 4u > length)
        return false;
    const uint16_t tag = Load<uint16_t>(code + at);
    if (tag <= 1) {
        if (uint64_t{at} + 6u > length)
            return false;
        if (tag == 0) {
            integerValue = Load<int32_t>(code + at + 2);
            isInteger = true;
        } else {
            floatValue = Load<float>(code + at + 2);
            isInteger = false;
        }
        at += 6;
        return true;
    }
    if (tag != 3)
        return false;
    const uint16_t index = Load<uint16_t>(code + at + 2);
    if (index >= kLocalVariableCount)
        return false;
    // Not stale, so already counted as used.
    const SKIVVar& variable = myLocalVariables[index];
    if (variable.IsStale())
        return false;
    if (variable.GetType() == SKIVVar::typeInteger) {
        integerValue = variable.GetInteger();
        isInteger = true;
    } else if (variable.GetType() == SKIVVar::typeFloat) {
        floatValue = variable.GetFloat();
        isInteger = false;
    } else {
        return false;
    }
    at += 4;
    return true;
}

// ADDV, SUBV, MULV of an own VA variable holding a number (or stale from a
// number) with a plain number.
template <int operation>
OMB_IN_PLACE bool SKIVMachine::InlineArithmetic(const unsigned char* code, uint64_t length, uint32_t& ip) {
    using namespace skiv_arithmetic;
    if (uint64_t{ip} + 4u > length)
        return false;
    const uint16_t index = Load<uint16_t>(code + ip);
    if (index >= kLocalVariableCount)
        return false;
    SKIVVar& variable = myLocalVariables[index];
    const int type = variable.GetType();
    // The commonest of all: an integer variable and an integer literal.
    if (type == SKIVVar::typeInteger && !variable.IsStale() && Load<uint16_t>(code + ip + 2) == 0 &&
        uint64_t{ip} + 8u <= length) {
        const int32_t operand = Load<int32_t>(code + ip + 4);
        Number left;
        left.integer = variable.GetInteger();
        // A variable that is not stale counts as used already.
        variable.PlainSetInteger(Compute<static_cast<Operation>(operation)>(left, operand, 0.0f, true).integer);
        ip += 8;
        return true;
    }
    // And a float variable with a float literal.
    if (type == SKIVVar::typeFloat && !variable.IsStale() && Load<uint16_t>(code + ip + 2) == 1 &&
        uint64_t{ip} + 8u <= length) {
        const float operand = Load<float>(code + ip + 4);
        Number left;
        left.floating = variable.GetFloat();
        left.isInteger = false;
        variable.PlainSetFloat(Compute<static_cast<Operation>(operation)>(left, 0, operand, false).floating);
        ip += 8;
        return true;
    }
    Number left;
    if (type == SKIVVar::typeInteger) {
        left.integer = variable.IsStale() ? 0 : variable.GetInteger();
    } else if (type == SKIVVar::typeFloat) {
        if (variable.IsStale()) {
            left.integer = 0;
        } else {
            left.floating = variable.GetFloat();
            left.isInteger = false;
        }
    } else {
        return false;
    }
    uint32_t at = ip + 2;
    // The operand would read the variable after a stale one became 0: left
    // to the handler.
    if (variable.IsStale() && Load<uint16_t>(code + at) == 3)
        return false;
    int operandInteger = 0;
    float operandFloat = 0.0f;
    bool operandIsInteger = true;
    if (!InlineNumber(code, length, at, operandInteger, operandFloat, operandIsInteger))
        return false;
    Number result = Compute<static_cast<Operation>(operation)>(left, operandInteger, operandFloat, operandIsInteger);
    if (result.isInteger)
        variable.PlainSetInteger(result.integer);
    else
        variable.PlainSetFloat(result.floating);
    MarkLocalUsed(index);
    ip = at;
    return true;
}

// SETV of an own VA variable holding anything but a string or agent.
OMB_IN_PLACE bool SKIVMachine::InlineSetNumber(const unsigned char* code, uint64_t length, uint32_t& ip) {
    if (uint64_t{ip} + 2u > length)
        return false;
    const uint16_t index = Load<uint16_t>(code + ip);
    if (index >= kLocalVariableCount)
        return false;
    SKIVVar& variable = myLocalVariables[index];
    if (variable.GetType() > SKIVVar::typeFloat)
        return false;
    uint32_t at = ip + 2;
    int integerValue = 0;
    float floatValue = 0.0f;
    bool isInteger = true;
    if (!InlineNumber(code, length, at, integerValue, floatValue, isInteger))
        return false;
    if (isInteger)
        variable.PlainSetInteger(integerValue);
    else
        variable.PlainSetFloat(floatValue);
    MarkLocalUsed(index);
    ip = at;
    return true;
}

// REPE: unless the count was 1, the count goes down in place on the stack
// and the loop goes back to its body.
OMB_IN_PLACE bool SKIVMachine::InlineRepeatEnd(uint32_t& ip) {
    const size_t size = myIntegerStack.size();
    if (size < 2)
        return false;
    int32_t* entries = myIntegerStack.data() + (size - 2);  // body address, count
    if (entries[1] == 1) {
        myIntegerStack.resize(size - 2);
        return true;
    }
    entries[1] = static_cast<int32_t>(static_cast<uint32_t>(entries[1]) - 1u);
    ip = static_cast<uint32_t>(entries[0]);
    return true;
}

// One comparison of plain numbers, ended by connector 0.
OMB_IN_PLACE bool SKIVMachine::InlineCondition(const unsigned char* code, uint64_t length, uint32_t& at,
                                               bool& result) {
    uint32_t next = at;
    int leftInteger = 0, rightInteger = 0;
    float leftFloat = 0.0f, rightFloat = 0.0f;
    bool leftIsInteger = true, rightIsInteger = true;
    if (!InlineNumber(code, length, next, leftInteger, leftFloat, leftIsInteger))
        return false;
    if (uint64_t{next} + 2u > length)
        return false;
    const uint16_t comparison = Load<uint16_t>(code + next);
    next += 2;
    if (!InlineNumber(code, length, next, rightInteger, rightFloat, rightIsInteger))
        return false;
    if (uint64_t{next} + 2u > length)
        return false;
    const uint16_t connector = Load<uint16_t>(code + next);
    if (connector == 1 || connector == 2)
        return false;
    next += 2;
    const bool integers = leftIsInteger && rightIsInteger;
    if (!integers) {
        if (leftIsInteger)
            leftFloat = static_cast<float>(leftInteger);
        if (rightIsInteger)
            rightFloat = static_cast<float>(rightInteger);
    }
    result = CompareNumbers(comparison, integers, leftInteger, leftFloat, rightInteger, rightFloat);
    at = next;
    return true;
}

// UNTL: the loop's body address stays on the stack while the condition is
// false.
OMB_IN_PLACE bool SKIVMachine::InlineLoopEnd(const unsigned char* code, uint64_t length, uint32_t& ip) {
    if (myIntegerStack.empty())
        return false;
    uint32_t at = ip;
    bool result;
    if (!InlineCondition(code, length, at, result))
        return false;
    if (result) {
        myIntegerStack.pop_back();
        ip = at;
    } else {
        ip = static_cast<uint32_t>(myIntegerStack.back());
    }
    return true;
}

// DOIF and ELIF: on to the target when the condition is false.
OMB_IN_PLACE bool SKIVMachine::InlineIf(const unsigned char* code, uint64_t length, uint32_t& ip) {
    if (uint64_t{ip} + 4u > length)
        return false;
    const int32_t target = Load<int32_t>(code + ip);
    uint32_t at = ip + 4;
    bool result;
    if (!InlineCondition(code, length, at, result))
        return false;
    ip = result ? at : static_cast<uint32_t>(target);
    return true;
}

OMB_IN_PLACE bool SKIVMachine::InlineSubroutine(const unsigned char* code, uint64_t length, uint32_t& ip) {
    if (uint64_t{ip} + 4u > length)
        return false;
    const int32_t target = Load<int32_t>(code + ip);
    myIntegerStack.push_back(static_cast<int32_t>(ip + 4));
    ip = static_cast<uint32_t>(target);
    return true;
}

OMB_IN_PLACE bool SKIVMachine::InlineReturn(uint32_t& ip) {
    if (myIntegerStack.empty())
        return false;
    ip = static_cast<uint32_t>(myIntegerStack.back());
    myIntegerStack.pop_back();
    return true;
}

// One whole step of the run loop, for a command whose handler is called
// (callHandler) or one performed in place that needs it: the instructions
// performed in place since the last settling go into the budget and the
// frozen-script count first. False when the loop ends. The machine's
// instruction pointer and current instruction are up to date afterwards.
bool SKIVMachine::WholeStep(LoopState& loop, uint32_t ip, uint32_t current, uint16_t opcode, int fuel,
                            bool callHandler) {
    myIP = static_cast<int>(ip);
    myCurrentInstruction = static_cast<int>(current);
    if (fuel != loop.fuelAtSettling) {
        // Before a handler, so that its error leaves the budget right.
        const int run = loop.fuelAtSettling - fuel;
        if (loop.budget > 0 && !myInst)
            loop.budget -= run;
        if (loop.counter >= 0)
            loop.counter += run;
        loop.fuelAtSettling = fuel;
    }
    if (callHandler) {
        myOpcode = opcode;
        if (opcode >= ourCommandHandlers.size())
            ThrowFixedRunError("Unknown command number " + std::to_string(opcode) + " in script code");
        ourCommandHandlers[opcode](*this);
    }
    Agent* tracked = loop.tracked;
    if (tracked && tracked == myOwner.GetAgentPointer() && myOwner.IsValid()) {
        WaitForDebugStep();
        loop.tracked = GetDebugTrackedAgent().GetAgentPointer();
    }
    if (loop.budget > 0 && !myInst)
        --loop.budget;
    if (myRunState != stateRunning)
        return false;
    // After Ignore the count stops: the question does not come again in
    // this call, and the counter cannot run past its range.
    if (loop.counter >= 0 && ++loop.counter == kFrozenScriptInstructions)
        loop.counter = AskAboutFrozenScript();
    if (loop.budget == 0)
        return false;
    // The next instruction that needs the whole step.
    int next = std::numeric_limits<int>::max();
    if (loop.budget > 0 && !myInst)
        next = loop.budget;
    if (loop.counter >= 0 && kFrozenScriptInstructions - loop.counter < next)
        next = kFrozenScriptInstructions - loop.counter;
    if (loop.tracked)
        next = 1;
    loop.fuel = loop.fuelAtSettling = next;
    return true;
}

void SKIVMachine::EndOfCode(LoopState& loop, uint32_t ip, uint32_t current, int fuel) {
    if (loop.budget > 0 && !myInst)
        loop.budget -= loop.fuelAtSettling - fuel;
    myIP = static_cast<int>(ip);
    myCurrentInstruction = static_cast<int>(current);
    ThrowCodeOutOfRange();
}

int SKIVMachine::RunLoop(int budget) {
    // The budget is counted in the loop's state; the member keeps the budget
    // given, which is what Block asks (-1: no budget), and gets the rest at
    // the end.
    myBudget = budget;
    LoopState loop{budget < -1 ? 0 : budget, 0, 1, 1, nullptr};
    // The single-stepped agent, looked at again after every step granted.
    loop.tracked = myOwner.IsNull() ? nullptr : GetDebugTrackedAgent().GetAgentPointer();
    struct BudgetKeeper {
        SKIVMachine& machine;
        LoopState& loop;
        ~BudgetKeeper() { machine.myBudget = loop.budget; }
    } keeper{*this, loop};
    if (loop.budget == 0)
        return loop.counter;

    // The instruction pointer and the code live in registers while the loop
    // performs commands in place; WholeStep puts them back into the machine
    // before anything else can look at them. fuel counts down to the next
    // instruction that needs the whole step (the budget ends, the count
    // reaches the question, or an agent is single-stepped); INST changes
    // only in handlers, so it holds meanwhile. The first instruction always
    // takes the whole step.
    const unsigned char* code = myCode;
    uint64_t length = static_cast<uint64_t>(static_cast<uint32_t>(myCodeLength));
    uint32_t ip = static_cast<uint32_t>(myIP);
    uint32_t current = ip;
    int fuel = 1;
    uint16_t opcode = myOpcode;
    bool callHandler;
    if (myRunState != stateRunning) {
        // A blocked command is called again.
        callHandler = true;
        goto wholeStep;
    }
    for (;;) {
        current = ip;
        if (uint64_t{ip} + 2u > length)
            EndOfCode(loop, ip, current, fuel);
        opcode = Load<uint16_t>(code + ip);
        ip += 2;
        callHandler = true;
        switch (ourInlineCommands[opcode]) {
        case inlineADDV:
            callHandler = !InlineArithmetic<int(skiv_arithmetic::Operation::Add)>(code, length, ip);
            break;
        case inlineSUBV:
            callHandler = !InlineArithmetic<int(skiv_arithmetic::Operation::Subtract)>(code, length, ip);
            break;
        case inlineMULV:
            callHandler = !InlineArithmetic<int(skiv_arithmetic::Operation::Multiply)>(code, length, ip);
            break;
        case inlineSETV: callHandler = !InlineSetNumber(code, length, ip); break;
        case inlineREPE: callHandler = !InlineRepeatEnd(ip); break;
        case inlineUNTL: callHandler = !InlineLoopEnd(code, length, ip); break;
        case inlineDOIF: callHandler = !InlineIf(code, length, ip); break;
        case inlineGSUB: callHandler = !InlineSubroutine(code, length, ip); break;
        case inlineRETN: callHandler = !InlineReturn(ip); break;
        default: break;
        }
        if (!callHandler) {
            if (--fuel != 0)
                continue;
            ++fuel;  // this one takes the whole step
        }
    wholeStep:
        if (!WholeStep(loop, ip, current, opcode, fuel, callHandler))
            break;
        ip = static_cast<uint32_t>(myIP);
        code = myCode;
        length = static_cast<uint64_t>(static_cast<uint32_t>(myCodeLength));
        fuel = loop.fuel;
    }
    return loop.counter;
}

namespace {

// The system-modal Abort/Retry/Ignore box over a display made fit for it;
// headless it answers Abort, so a runaway script ends with its run error.
int AskFrozenScriptQuestion() {
    platform::MessageBoxRequest request;
    request.caption = "SKIVMachine::UpdateVM";
    request.text = theCatalogue().Get("skiv_user_abort_frozen_script", 0);
    request.icon = platform::MessageBoxIcon::Warning;
    request.buttons = {{platform::DialogAnswer::Abort, "&Abort", true, false},
                       {platform::DialogAnswer::Retry, "&Retry", false, false},
                       {platform::DialogAnswer::Ignore, "&Ignore", false, true}};
    request.headlessAnswer = platform::DialogAnswer::Abort;
    theMainCamera().PrepareForMessageBox();
    platform::DialogAnswer answer = ShowLoggedMessageBox(request);
    theMainCamera().EndMessageBox();
    if (answer == platform::DialogAnswer::Retry)
        return SKIVMachine::frozenRetry;
    if (answer == platform::DialogAnswer::Ignore)
        return SKIVMachine::frozenIgnore;
    return SKIVMachine::frozenAbort;
}

}  // namespace

int SKIVMachine::AskAboutFrozenScript() {
    int answer = ourFrozenScriptQuestion ? ourFrozenScriptQuestion() : AskFrozenScriptQuestion();
    if (answer == frozenRetry)
        return 0;
    if (answer == frozenIgnore)
        return -1;
    ThrowRunError(101);
}

void SKIVMachine::CopyBasicState(SKIVMachine& other) {
    MarkAllLocalsUsed();
    other.MarkAllLocalsUsed();
    other.myPart = myPart;
    other.myTarg = myTarg;
    for (int i = 0; i < kLocalVariableCount; ++i) {
        SKIVVar& from = myLocalVariables[i];
        SKIVVar& to = other.myLocalVariables[i];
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
    if (myAgentStack.empty())
        ThrowEmptyStack();
    AgentHandle agent = std::move(myAgentStack.back());
    myAgentStack.pop_back();
    return agent;
}

Creature& SKIVMachine::GetCreatureTarg() {
    if (myTarg.IsInvalid())
        ThrowInvalidAgentHandle(7);
    if (!myTarg.IsCreature())
        ThrowInvalidAgentHandle(62);
    return myTarg.GetCreature();
}

AgentHandle SKIVMachine::GetAgentByUniqueID(int id) { return theAgentManager().FindAgentByUniqueId(id); }

// ---------------------------------------------------------------------------
// Operand fetching

void SKIVMachine::ReadString(std::string& out) {
    CheckRead(1);
    const unsigned char* start = myCode + myIP;
    size_t remaining = static_cast<size_t>(myCodeLength - myIP);
    const void* end = std::memchr(start, 0, remaining);
    if (!end)
        ThrowCodeOutOfRange();
    size_t length = static_cast<const unsigned char*>(end) - start;
    out.assign(reinterpret_cast<const char*>(start), length);
    myIP += static_cast<int>((length + 2) & ~size_t(1));
}

// A numeric variable operand (tag 3): the machine's own VA variables are
// read directly, any other through its virtual Get. A stale variable reads as
// integer 0 once it is read as a number. False for a string or an agent.
bool SKIVMachine::FetchNumericVariable(int& integerValue, float& floatValue, bool& isInteger) {
    uint16_t index = ReadOp();
    if (index < kLocalVariableCount && ourDirectLocalVariables) {
        MarkLocalUsed(index);
        SKIVVar& variable = myLocalVariables[index];
        variable.PlainClearIfStale();
        if (variable.GetType() == SKIVVar::typeInteger) {
            integerValue = variable.GetInteger();
            isInteger = true;
            return true;
        }
        if (variable.GetType() == SKIVVar::typeFloat) {
            floatValue = variable.GetFloat();
            isInteger = false;
            return true;
        }
        return false;
    }
    SKIVVar* variable = CallVariableHandler(index);
    variable->ClearIfStale();
    if (variable->GetType() == SKIVVar::typeInteger) {
        variable->Get(SKIVVar::typeInteger, &integerValue);
        isInteger = true;
        return true;
    }
    if (variable->GetType() == SKIVVar::typeFloat) {
        variable->Get(SKIVVar::typeFloat, &floatValue);
        isInteger = false;
        return true;
    }
    return false;
}

int SKIVMachine::FetchIntegerRV() {
    switch (ReadOp()) {
    case 0: return ReadInteger();
    case 1: return RoundFloatToInteger(ReadFloat());
    case 3: {
        int integerValue = 0;
        float floatValue = 0.0f;
        bool isInteger = true;
        if (FetchNumericVariable(integerValue, floatValue, isInteger))
            return isInteger ? integerValue : RoundFloatToInteger(floatValue);
        break;
    }
    case 4: return CallIntegerHandler(ReadOp());
    case 7: return RoundFloatToInteger(CallFloatHandler(ReadOp()));
    default: break;
    }
    ThrowRunError(28);
}

float SKIVMachine::FetchFloatRV() {
    switch (ReadOp()) {
    case 0: return static_cast<float>(ReadInteger());
    case 1: return ReadFloat();
    case 3: {
        int integerValue = 0;
        float floatValue = 0.0f;
        bool isInteger = true;
        if (FetchNumericVariable(integerValue, floatValue, isInteger))
            return isInteger ? static_cast<float>(integerValue) : floatValue;
        break;
    }
    case 4: return static_cast<float>(CallIntegerHandler(ReadOp()));
    case 7: return CallFloatHandler(ReadOp());
    default: break;
    }
    ThrowRunError(28);
}

void SKIVMachine::FetchNumericRVSlow(int& integerValue, float& floatValue, bool& isInteger) {
    switch (ReadOp()) {
    case 0:
        integerValue = ReadInteger();
        isInteger = true;
        return;
    case 1:
        floatValue = ReadFloat();
        isInteger = false;
        return;
    case 3:
        if (FetchNumericVariable(integerValue, floatValue, isInteger))
            return;
        break;
    case 4:
        integerValue = CallIntegerHandler(ReadOp());
        isInteger = true;
        return;
    case 7:
        floatValue = CallFloatHandler(ReadOp());
        isInteger = false;
        return;
    default: break;
    }
    ThrowRunError(28);
}

void SKIVMachine::FetchStringRV(std::string& out) {
    switch (ReadOp()) {
    case 2: ReadString(out); return;
    case 3: {
        SKIVVar* variable = FetchVariable();
        if (!variable->IsStale() && variable->GetType() == SKIVVar::typeString) {
            std::string* text = nullptr;
            variable->Get(SKIVVar::typeString, &text);
            out = *text;
            return;
        }
        break;
    }
    case 5: CallStringHandler(ReadOp(), out); return;
    default: break;
    }
    ThrowRunError(18);
}

AgentHandle SKIVMachine::FetchAgentRV() {
    switch (ReadOp()) {
    case 3: {
        SKIVVar* variable = FetchVariable();
        if (!variable->IsStale() && variable->GetType() == SKIVVar::typeAgent)
            return variable->GetAgent();
        break;
    }
    case 6: return CallAgentHandler(ReadOp());
    default: break;
    }
    ThrowRunError(19);
}

SKIVVar SKIVMachine::FetchGenericRV() {
    SKIVVar result;
    switch (ReadOp()) {
    case 0: result.SetInteger(ReadInteger()); break;
    case 1: result.SetFloat(ReadFloat()); break;
    case 2: {
        std::string text;
        ReadString(text);
        result.SetString(text);
        break;
    }
    case 3: result = *FetchVariable(); break;
    case 4: result.SetInteger(CallIntegerHandler(ReadOp())); break;
    case 5: {
        std::string text;
        CallStringHandler(ReadOp(), text);
        result.SetString(text);
        break;
    }
    case 6: result.SetAgent(CallAgentHandler(ReadOp())); break;
    case 7: result.SetFloat(CallFloatHandler(ReadOp())); break;
    default: ThrowRunError(29);
    }
    return result;
}

const unsigned char* SKIVMachine::FetchRawData(int count, int size) {
    if (count < 0 || size < 0)
        ThrowCodeOutOfRange();
    uint64_t bytes = static_cast<uint64_t>(count) * static_cast<uint64_t>(size);
    if ((count & 1) && (size & 1))
        ++bytes;
    if (static_cast<uint64_t>(static_cast<uint32_t>(myIP)) + bytes > static_cast<uint64_t>(myCodeLength))
        ThrowCodeOutOfRange();
    const unsigned char* data = myCode + myIP;
    myIP += static_cast<int>(bytes);
    return data;
}

namespace {

bool CompareStrings(int code, const std::string& left, const std::string& right) {
    int order = left.compare(right);
    switch (code) {
    case 1: return order == 0;
    case 2: return order != 0;
    case 3: return order > 0;
    case 4: return order < 0;
    case 5: return order >= 0;
    case 6: return order <= 0;
    default: return false;
    }
}

bool CompareAgents(int code, const AgentHandle& left, const AgentHandle& right) {
    if (code == 1)
        return left == right;
    if (code == 2)
        return left != right;
    ThrowRunError(27);
}

}  // namespace

bool SKIVMachine::EvaluateCondition() {
    bool result = false;
    int connector = 0;
    do {
        bool comparison;
        // The tag of the left operand, looked at without taking it.
        CheckRead(2);
        uint16_t tag;
        std::memcpy(&tag, myCode + myIP, 2);
        if (tag == 0 || tag == 1 || tag == 4 || tag == 7 || tag == 3) {
            SKIVVar* variable = nullptr;
            int leftInteger = 0;
            float leftFloat = 0.0f;
            bool leftIsInteger = true;
            if (tag == 3) {
                myIP += 2;
                variable = FetchVariable();
                if (IsOwnLocalVariable(variable)) {
                    // The machine's own variables are read without virtual calls.
                    variable->PlainClearIfStale();
                    if (variable->GetType() == SKIVVar::typeInteger) {
                        leftInteger = variable->GetInteger();
                        variable = nullptr;
                    } else if (variable->GetType() == SKIVVar::typeFloat) {
                        leftFloat = variable->GetFloat();
                        leftIsInteger = false;
                        variable = nullptr;
                    }
                } else if (variable->IsStale() || variable->GetType() == SKIVVar::typeInteger ||
                           variable->GetType() == SKIVVar::typeFloat) {
                    variable->ClearIfStale();
                    leftIsInteger = variable->GetType() == SKIVVar::typeInteger;
                    if (leftIsInteger)
                        variable->Get(SKIVVar::typeInteger, &leftInteger);
                    else
                        variable->Get(SKIVVar::typeFloat, &leftFloat);
                    variable = nullptr;
                }
            } else {
                FetchNumericRV(leftInteger, leftFloat, leftIsInteger);
            }
            uint16_t code = ReadOp();
            if (variable && variable->GetType() == SKIVVar::typeString) {
                std::string left = variable->GetString();
                std::string right;
                FetchStringRV(right);
                comparison = CompareStrings(code, left, right);
            } else if (variable) {
                AgentHandle left = variable->GetAgent();
                comparison = CompareAgents(code, left, FetchAgentRV());
            } else {
                int rightInteger = 0;
                float rightFloat = 0.0f;
                bool rightIsInteger = true;
                FetchNumericRV(rightInteger, rightFloat, rightIsInteger);
                // Two integers compare exactly; anything with a float compares
                // as 32-bit floats.
                bool integers = leftIsInteger && rightIsInteger;
                if (!integers) {
                    if (leftIsInteger)
                        leftFloat = static_cast<float>(leftInteger);
                    if (rightIsInteger)
                        rightFloat = static_cast<float>(rightInteger);
                }
                comparison = CompareNumbers(code, integers, leftInteger, leftFloat, rightInteger, rightFloat);
            }
        } else if (tag == 2 || tag == 5) {
            std::string left, right;
            FetchStringRV(left);
            uint16_t code = ReadOp();
            FetchStringRV(right);
            comparison = CompareStrings(code, left, right);
        } else if (tag == 6) {
            AgentHandle left = FetchAgentRV();
            uint16_t code = ReadOp();
            comparison = CompareAgents(code, left, FetchAgentRV());
        } else {
            ThrowRunError(29);
        }

        if (connector == 0)
            result = comparison;
        else if (connector == 1)
            result = result && comparison;
        else
            result = result || comparison;
        connector = ReadOp();
    } while (connector == 1 || connector == 2);
    return result;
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
    if (!myScript || !myScript->GetDebugInfo())
        return;
    const DebugInfo& debug = *myScript->GetDebugInfo();
    std::string source;
    debug.GetSourceCode(source);
    WriteSourceExcerpt(stream, debug.GetSourcePos(myCurrentInstruction), source);
}

void SKIVMachine::WriteScriptClassifier(std::ostream& stream) const {
    if (myScript)
        myScript->GetClassifier().Dump(stream, true);
}

// ---------------------------------------------------------------------------
// The machine's own rows

void SKIVMachine::Command_TARG(SKIVMachine& vm) { vm.myTarg = vm.FetchAgentRV(); }
void SKIVMachine::Command_LOCK(SKIVMachine& vm) { vm.myLock = true; }
void SKIVMachine::Command_UNLK(SKIVMachine& vm) { vm.myLock = false; }
AgentHandle SKIVMachine::AgentRV_TARG(SKIVMachine& vm) { return vm.myTarg; }
AgentHandle SKIVMachine::AgentRV_OWNR(SKIVMachine& vm) { return vm.myOwner; }
AgentHandle SKIVMachine::AgentRV_FROM(SKIVMachine& vm) { return vm.myFrom; }
AgentHandle SKIVMachine::AgentRV__IT_(SKIVMachine& vm) { return vm.myIt; }
SKIVVar* SKIVMachine::Variable_VAxx(SKIVMachine& vm) {
    if (vm.myCurrentIndex >= kLocalVariableCount)
        ThrowFixedRunError("Unknown local variable number " + std::to_string(vm.myCurrentIndex));
    vm.MarkLocalUsed(vm.myCurrentIndex);
    return &vm.myLocalVariables[vm.myCurrentIndex];
}
SKIVVar* SKIVMachine::Variable_P1_(SKIVMachine& vm) { return &vm.myP1; }
SKIVVar* SKIVMachine::Variable_P2_(SKIVMachine& vm) { return &vm.myP2; }

// ---------------------------------------------------------------------------
// Archive form

bool SKIVMachine::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(static_cast<int32_t>(myIP));
    archive.WriteInt32(static_cast<int32_t>(myCurrentInstruction));
    archive.WriteInt32(static_cast<int32_t>(myRunState));
    archive.WriteInt32(static_cast<int32_t>(myLock ? 1 : 0));
    WriteAgentHandle(archive, const_cast<AgentHandle&>(myTarg));
    WriteAgentHandle(archive, const_cast<AgentHandle&>(myOwner));
    WriteAgentHandle(archive, const_cast<AgentHandle&>(myFrom));
    WriteAgentHandle(archive, const_cast<AgentHandle&>(myIt));
    // Cameras are not persistent objects yet: the reference is always null.
    archive.WriteObject(nullptr);
    archive.WriteInt32(static_cast<int32_t>(myPart));
    myP1.Write(archive);
    myP2.Write(archive);
    archive.WriteObject(myScript);
    archive.WriteInt32(static_cast<int32_t>(myIntegerStack.size()));
    for (int32_t value : myIntegerStack)
        archive.WriteInt32(value);
    archive.WriteInt32(static_cast<int32_t>(myAgentStack.size()));
    for (const AgentHandle& agent : myAgentStack)
        WriteAgentHandle(archive, const_cast<AgentHandle&>(agent));
    archive.WriteInt32(static_cast<int32_t>(kLocalVariableCount));
    for (const SKIVVar& variable : myLocalVariables)
        variable.Write(archive);
    if (myRunState == stateBlocked && myOpcode < ourCommandNames.size())
        archive.WriteString(ourCommandNames[myOpcode]);
    else
        archive.WriteString(ourCommandNames.empty() ? std::string() : ourCommandNames[0]);
    return true;
}

bool SKIVMachine::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < 3)
        return false;
    if (myRunState != stateStopped)
        StopScriptExecuting();

    int32_t ip = 0, current = 0, state = 0, lock = 0, part = 0;
    archive.ReadInt32(ip);
    archive.ReadInt32(current);
    archive.ReadInt32(state);
    archive.ReadInt32(lock);
    if (state < stateStopped || state > stateBlocked)
        return false;
    ReadAgentHandle(archive, myTarg);
    ReadAgentHandle(archive, myOwner);
    ReadAgentHandle(archive, myFrom);
    ReadAgentHandle(archive, myIt);
    // Cameras are not persistent objects yet: the machine keeps none.
    PersistantObject* camera = nullptr;
    archive.ReadObject(camera);
    myCamera = nullptr;
    archive.ReadInt32(part);
    if (!myP1.Read(archive) || !myP2.Read(archive))
        return false;
    MacroScript* script = nullptr;
    ReadObjectPointer(archive, script);

    int32_t count = 0;
    archive.ReadInt32(count);
    if (count < 0)
        return false;
    myIntegerStack.clear();
    // Entries arrive one by one, so a damaged count never sizes memory.
    for (int32_t i = 0; i < count; ++i) {
        int32_t value = 0;
        archive.ReadInt32(value);
        myIntegerStack.push_back(value);
    }
    archive.ReadInt32(count);
    if (count < 0)
        return false;
    myAgentStack.clear();
    for (int32_t i = 0; i < count; ++i) {
        AgentHandle agent;
        ReadAgentHandle(archive, agent);
        myAgentStack.push_back(agent);
    }
    archive.ReadInt32(count);
    if (count < 0 || count > kLocalVariableCount)
        return false;
    MarkAllLocalsUsed();
    for (int32_t i = 0; i < count; ++i) {
        if (!myLocalVariables[i].Read(archive))
            return false;
    }
    std::string blockedName;
    archive.ReadString(blockedName);
    for (size_t i = 0; i < ourCommandNames.size(); ++i) {
        if (ourCommandNames[i] == blockedName) {
            myOpcode = static_cast<uint16_t>(i);
            break;
        }
    }

    myIP = ip;
    myCurrentInstruction = current;
    myLock = lock != 0;
    myPart = part;
    // The script's lock count travels with the script itself.
    myScript = script;
    if (script) {
        myCode = reinterpret_cast<const unsigned char*>(script->GetCode());
        myCodeLength = script->GetCodeLength();
        myRunState = state;
    } else {
        // Nothing to run: a machine without its script is stopped.
        myCode = nullptr;
        myCodeLength = 0;
        myRunState = stateStopped;
        myIP = 0;
    }
    return true;
}
