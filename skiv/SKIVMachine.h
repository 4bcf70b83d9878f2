#pragma once
// Runs one compiled script at a time: registers, stacks, operand fetching,
// the instruction budget, blocking and run errors. Dispatch goes through
// static tables built once from the command dictionary.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "agentvalues/AgentHandle.h"
#include "common/BasicException.h"
#include "common/PersistantObject.h"
#include "skiv/OpDescription.h"
#include "skiv/OperandDecoder.h"
#include "skiv/RunErrorNumbers.h"
#include "skiv/SKIVVar.h"

class MacroScript;
class OmbrelianArchive;

// Float to integer, rounded to nearest with halves to the even neighbour.
// NaN, infinities and values outside the integer range give the most
// negative integer, as the processor's own conversion does. Inline: the
// port upkeep rounds four ends per line in every tick.
inline int RoundFloatToInteger(float value) {
    // The range test is false for NaN as well.
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return std::numeric_limits<int>::min();
    // rint rounds as nearbyint does, in the current (nearest, halves to
    // even) mode, and compiles to a few instructions instead of a call.
    return static_cast<int>(std::rint(value));
}

class SKIVMachine : public PersistantObject {
public:
    // The run-time error of a script; its text is the formatted message.
    class RunError : public BasicException {
    public:
        RunError() = default;
        explicit RunError(std::string text) : BasicException(std::move(text)) {}
    };
    // A script used a null or dead agent.
    class InvalidAgentHandle : public RunError {
    public:
        InvalidAgentHandle() = default;
        explicit InvalidAgentHandle(std::string text) : RunError(std::move(text)) {}
    };

    enum RunState { stateStopped = 0, stateRunning = 1, stateBlocked = 2 };

    // Instructions run in one call before the frozen-script question.
    static constexpr int kFrozenScriptInstructions = 1000000;
    // Machines that may run inside one another on a thread: a script that
    // runs scripts at once (instant scripts, events started by a command)
    // runs them inside its own instruction (NestedScriptRun). One more is a
    // run error, and so is one that would start with less than half of the
    // thread's stack left, which then holds the deepest instruction of the
    // last machine even with the sanitizers' larger frames. 64 instant
    // scripts running themselves take about 6 KB each (several times that
    // with the sanitizers), so on a stack of a few MB the count ends them.
    static constexpr int kDeepestNesting = 64;

    SKIVMachine();
    ~SKIVMachine() override;
    SKIVMachine(const SKIVMachine&) = delete;
    SKIVMachine& operator=(const SKIVMachine&) = delete;

    const char* GetClassName() const override { return "SKIVMachine"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // Builds the dispatch vectors from tables 0-5 of the dictionary; once,
    // after the dictionary is registered.
    static void InitialiseHandlerTables();
    static bool HandlerTablesReady() { return !ourCommandHandlers.empty(); }
    // Whether the run loop performs the commonest commands in place (on by
    // default). Off, every command goes through its handler: the reference
    // the in-place forms are checked against. For all machines, from their
    // next run loop; it only rebuilds the tables, so the loop pays nothing.
    static void SetInPlaceForms(bool on);
    static bool InPlaceFormsOn() { return ourInPlaceFormsOn; }
    static const std::vector<std::string>& GetCommandNames() { return ourCommandNames; }

    // Life cycle and running.
    void StartScriptExecuting(MacroScript* script, const AgentHandle& owner, const AgentHandle& from, const SKIVVar& p1,
                              const SKIVVar& p2);
    void StopScriptExecuting();
    // What an agent does between the first instruction of a script, run as
    // the script starts, and the instructions of its update that follow
    // straight after. UpdateVM(first, &next) runs both in one call, exactly
    // as UpdateVM(first) and then, when Proceed answers true,
    // UpdateVM(next budget) would: the second slice begins only where a
    // second call would have found the script running.
    class NextSlice {
    public:
        explicit NextSlice(int budget) : m_budget(budget) {}
        // Asked once, when the first slice has used its budget up and the
        // script is still running; true to go on with the next slice.
        virtual bool Proceed() = 0;
        int GetBudget() const { return m_budget; }
        // Whether Proceed answered true: the next slice then counts as run,
        // whatever it found to do, and an error thrown after is its error.
        bool Taken() const { return m_taken; }

    protected:
        ~NextSlice() = default;

    private:
        friend class SKIVMachine;
        int m_budget;
        bool m_taken = false;
    };

    // Runs up to budget instructions (-1 unlimited), then next's slice when
    // it is given and proceeds; true when no script is running afterwards.
    bool UpdateVM(int budget, NextSlice* next = nullptr);
    void Block();
    void Unblock() { m_runState = stateRunning; }
    void CopyBasicState(SKIVMachine& other);

    std::ostream* SetOutputStream(std::ostream* stream, bool owned);
    std::ostream* GetOutputStream() const { return m_outputStream; }
    void SetInputStream(std::istream* stream);
    std::istream* GetInputStream() const { return m_inputStream; }

    int GetRunState() const { return m_runState; }
    bool IsRunning() const { return m_runState != stateStopped; }
    MacroScript* GetScript() const { return m_script; }
    bool GetLock() const { return m_lock; }
    void SetLock(bool lock) { m_lock = lock; }
    bool GetInst() const { return m_inst; }
    void SetInst(bool inst) { m_inst = inst; }
    int GetBudget() const { return m_budget; }
    int GetPart() const { return m_part; }
    void SetPart(int part) { m_part = part; }
    // The camera chosen with SCAM: an agent and its camera part, found again
    // at each use (the handlers' ChosenCamera), so a killed agent or a
    // destroyed part leaves the main camera rather than a freed camera.
    const AgentHandle& GetCameraAgent() const { return m_cameraAgent; }
    int GetCameraPart() const { return m_cameraPart; }
    void SetCamera(const AgentHandle& agent, int part);
    void ClearCamera();
    uint16_t GetOpcode() const { return m_opcode; }

    // Registers.
    AgentHandle GetTarg() const { return m_targ; }
    AgentHandle GetOwner() const { return m_owner; }
    AgentHandle GetFrom() const { return m_from; }
    AgentHandle GetIt() const { return m_it; }
    void SetTarg(const AgentHandle& targ) { m_targ = targ; }
    // The handles themselves, for tests that must not copy (validity tests).
    AgentHandle& TargSlot() { return m_targ; }
    AgentHandle& OwnerSlot() { return m_owner; }
    // A VA variable to read or write (it counts as used by the script).
    SKIVVar& GetLocalVariable(int number) {
        MarkLocalUsed(number);
        return m_localVariables[number];
    }
    const SKIVVar& GetLocalVariable(int number) const { return m_localVariables[number]; }
    // Whoever holds P1 or P2 may change them: the stop resets them then.
    SKIVVar& GetP1() {
        m_parametersSet = true;
        return m_p1;
    }
    SKIVVar& GetP2() {
        m_parametersSet = true;
        return m_p2;
    }
    uint16_t GetCurrentIndex() const { return m_currentIndex; }

    // The two stacks; popping an empty stack is a run error.
    void PushInteger(int32_t value) { m_integerStack.push_back(value); }
    int32_t PopInteger() {
        if (m_integerStack.empty())
            ThrowEmptyStack();
        int32_t value = m_integerStack.back();
        m_integerStack.pop_back();
        return value;
    }
    const std::vector<int32_t>& GetIntegerStack() const { return m_integerStack; }
    void PushAgent(const AgentHandle& agent) { m_agentStack.push_back(agent); }
    void PushAgent(AgentHandle&& agent) { m_agentStack.push_back(std::move(agent)); }
    AgentHandle PopAgent();
    const std::vector<AgentHandle>& GetAgentStack() const { return m_agentStack; }

    // The code stream at the instruction pointer. Reads past the end of the
    // code are run errors.
    int GetInstructionPointer() const { return m_iP; }
    void SetInstructionPointer(int ip) { m_iP = ip; }
    int GetCurrentInstruction() const { return m_currentInstruction; }
    uint16_t ReadOp() { return ReadCodeValue<uint16_t>(); }
    int32_t ReadInteger() { return ReadCodeValue<int32_t>(); }
    float ReadFloat() { return ReadCodeValue<float>(); }
    void ReadString(std::string& out);

    // Operand fetchers: each reads one operand and moves past it, calling
    // the functions it names on the way.
    int FetchIntegerRV() {
        const ScriptNumber number = FetchNumber();
        return number.isInteger ? number.integer : RoundFloatToInteger(number.floating);
    }
    float FetchFloatRV() {
        const ScriptNumber number = FetchNumber();
        return number.isInteger ? static_cast<float>(number.integer) : number.floating;
    }
    // A number operand: literals and own VA variables through the one
    // decoder without a call, anything else through the full fetch.
    ScriptNumber FetchNumber() {
        ScriptNumber number;
        uint32_t at = static_cast<uint32_t>(m_iP);
        if (operand_decoder::DecodePlainNumber(m_code, static_cast<uint32_t>(m_codeLength), at,
                                               ourDirectLocalVariables ? m_localVariables : nullptr,
                                               kLocalVariableCount, number)) {
            m_iP = static_cast<int>(at);
            return number;
        }
        FetchNumberInFull(number);
        return number;
    }
    // The same, into the value of its kind; the other value is left as it was.
    void FetchNumericRV(int& integerValue, float& floatValue, bool& isInteger) {
        const ScriptNumber number = FetchNumber();
        isInteger = number.isInteger;
        if (number.isInteger)
            integerValue = number.integer;
        else
            floatValue = number.floating;
    }
    void FetchStringRV(std::string& out);
    AgentHandle FetchAgentRV();
    // Whether the variable is one of this machine's VA variables, which are
    // plain values (no bound variable class) that handlers may store into
    // without the virtual Set.
    bool IsOwnLocalVariable(const SKIVVar* variable) const {
        return !std::less<const SKIVVar*>()(variable, m_localVariables) &&
               std::less<const SKIVVar*>()(variable, m_localVariables + kLocalVariableCount);
    }
    // The last count entries of the integer stack, bottom first; a run error
    // when there are fewer.
    int32_t* PeekIntegers(size_t count) {
        if (m_integerStack.size() < count)
            ThrowEmptyStack();
        return m_integerStack.data() + (m_integerStack.size() - count);
    }
    void DropIntegers(size_t count) { m_integerStack.resize(m_integerStack.size() - count); }

    SKIVVar* FetchVariable() {
        uint16_t index = ReadOp();
        if (index < kLocalVariableCount && ourDirectLocalVariables) {
            MarkLocalUsed(index);
            return &m_localVariables[index];
        }
        return CallVariableHandler(index);
    }
    SKIVVar FetchGenericRV();
    const unsigned char* FetchRawData(int count, int size);
    bool EvaluateCondition();

    // Writes the running script's classifier with its event.
    void WriteScriptClassifier(std::ostream& stream) const;
    // Writes the source excerpt around the current instruction.
    void WriteCurrentSourceExcerpt(std::ostream& stream) const;

    // Out of line: only creatures' scripts take their owner's attention.
    [[gnu::noinline]] void TakeCreatureAttention(const AgentHandle& owner);

    // Handlers: the machine's own rows.
    static void Command_TARG(SKIVMachine& vm);
    static void Command_LOCK(SKIVMachine& vm);
    static void Command_UNLK(SKIVMachine& vm);
    // STOP, and SUBR reached in the normal flow.
    static void Command_STOP(SKIVMachine& vm);
    static AgentHandle AgentRV_TARG(SKIVMachine& vm);
    static AgentHandle AgentRV_OWNR(SKIVMachine& vm);
    static AgentHandle AgentRV_FROM(SKIVMachine& vm);
    static AgentHandle AgentRV__IT_(SKIVMachine& vm);
    static SKIVVar* Variable_VAxx(SKIVMachine& vm);
    static SKIVVar* Variable_P1_(SKIVMachine& vm);
    static SKIVVar* Variable_P2_(SKIVMachine& vm);

    static constexpr int kLocalVariableCount = 100;

private:
    // VA variables handed out since the last stop: only these can need the
    // stop's reset, so stopping touches only what a script used (event
    // scripts start and stop every tick on thousands of agents).
    void MarkLocalUsed(int number) { m_usedLocals[number >> 6] |= uint64_t{1} << (number & 63); }
    void MarkAllLocalsUsed() { m_usedLocals[0] = m_usedLocals[1] = ~uint64_t{0}; }

    void CheckRead(int bytes) const {
        if (static_cast<uint64_t>(static_cast<uint32_t>(m_iP)) + static_cast<uint64_t>(bytes) >
            static_cast<uint64_t>(m_codeLength))
            ThrowCodeOutOfRange();
    }
    // The value at the instruction pointer, which then steps past it.
    template <class T>
    T ReadCodeValue() {
        CheckRead(static_cast<int>(sizeof(T)));
        T value;
        std::memcpy(&value, m_code + m_iP, sizeof(T));
        m_iP += static_cast<int>(sizeof(T));
        return value;
    }
    [[noreturn]] void ThrowCodeOutOfRange() const;
    [[noreturn]] static void ThrowEmptyStack();
    // After a run error inside an instruction: the script is left at the
    // start of the next one, so that going on after the error runs no part
    // of the failed one. Code that cannot be read that far leaves it at the
    // end, where the script ends.
    void LeaveFailedInstruction();
    // For a script whose code nests too deeply to be run: the nesting's run
    // error, after which going on stops the script. True: it has stopped.
    [[gnu::cold, gnu::noinline]] bool RefuseDeepScript();
    int RunLoop(int budget, NextSlice* next);
    // The run loop's bookkeeping between the instructions performed in place.
    struct LoopState {
        int budget;
        int counter;
        int fuel;               // down to the next instruction that needs the whole step
        int fuelAtSettling;     // fuel when the budget and count were last brought up to date
        HandledAgent* tracked;  // the single-stepped agent
        NextSlice* next;        // the slice to run when the budget is used up
    };
    // At the end of a slice's budget: whether the next one begins, set up
    // as a new call of UpdateVM would set it up.
    bool TakeNextSlice(LoopState& loop);
    // How the handler of the instruction underway was called: an error then
    // leaves the instruction part done, and the script goes on after it.
    enum Underway : uint8_t {
        underwayNone,
        underwayFromStart,    // its operands are read from the start of the instruction
        underwayCalledAgain,  // a blocked command, whose first call read its operands
        underwayLeftAtEnd,    // none: an error left the script at the end of its code
    };
    bool WholeStep(LoopState& loop, uint32_t ip, uint16_t opcode, int fuel, Underway call);
    // How many instructions on the next one needs the whole step.
    int InstructionsToWholeStep(const LoopState& loop) const;
    // The code ends where an instruction should begin: a run error, unless
    // the script was left there after an error, when it stops.
    void EndOfCode(LoopState& loop, uint32_t ip, int fuel);
    // The commonest commands in their commonest forms (own VA variables and
    // literals), performed by the run loop in place with the instruction
    // pointer held in a register. Each returns false, having changed
    // nothing, when the instruction is not in that form; the loop then calls
    // the handler. length is the code length; ip is just after the opcode.
    template <int operation>
    bool InlineArithmetic(const unsigned char* code, uint64_t length, uint32_t& ip);
    template <int operation>
    uint32_t InlineArithmeticOnStale(const unsigned char* code, uint64_t length, uint32_t ip);
    bool InlineSetInteger(const unsigned char* code, uint64_t length, uint32_t& ip);
    bool InlineSetNumber(const unsigned char* code, uint64_t length, uint32_t& ip);
    bool TakeStaleOperand(const unsigned char* code, uint64_t length, uint32_t& at, ScriptNumber& number);
    bool InlineLoopEnd(const unsigned char* code, uint64_t length, uint32_t& ip);
    bool InlineIf(const unsigned char* code, uint64_t length, uint32_t& ip);
    bool InlineSubroutine(const unsigned char* code, uint64_t length, uint32_t& ip);
    bool InlineReturn(uint32_t& ip);
    bool InlineCondition(const unsigned char* code, uint64_t length, uint32_t& at, bool& result);
    // The host's question after a million instructions: the new count (0
    // after Retry, -1 after Ignore); Abort is run error 101.
    int AskAboutFrozenScript();
    SKIVVar* CallVariableHandler(uint16_t index);
    int CallIntegerHandler(uint16_t index);
    float CallFloatHandler(uint16_t index);
    void CallStringHandler(uint16_t index, std::string& out);
    AgentHandle CallAgentHandler(uint16_t index);
    bool FetchNumericVariable(ScriptNumber& number);
    void FetchNumberInFull(ScriptNumber& number);

    // What starting, running and stopping a script touch comes first and
    // together, in as few cache lines as may be: event scripts start and
    // stop on thousands of agents every tick, each agent far from the last.
    MacroScript* m_script = nullptr;
    const unsigned char* m_code = nullptr;
    int m_codeLength = 0;
    int m_iP = 0;
    int m_currentInstruction = 0;
    int m_runState = stateStopped;
    int m_budget = 0;
    int m_part = 0;
    uint16_t m_opcode = 0;
    uint16_t m_currentIndex = 0;
    bool m_inst = false;
    bool m_lock = false;
    // Set while a command's handler runs.
    Underway m_instructionUnderway = underwayNone;
    // Whether m_cameraAgent holds an agent: the stop looks no further when not.
    bool m_cameraChosen = false;
    // False while P1 and P2 hold the plain integer 0 that a stop leaves:
    // scripts started without parameters then leave them alone.
    bool m_parametersSet = false;
    uint64_t m_usedLocals[2] = {~uint64_t{0}, ~uint64_t{0}};
    AgentHandle m_targ;
    AgentHandle m_owner;
    AgentHandle m_from;
    AgentHandle m_it;
    std::vector<int32_t> m_integerStack;
    std::vector<AgentHandle> m_agentStack;
    SKIVVar m_localVariables[kLocalVariableCount];
    // Behind the variables: only some commands and scripts given parameters
    // reach these.
    SKIVVar m_p1;
    SKIVVar m_p2;
    AgentHandle m_cameraAgent;
    int m_cameraPart = 0;
    bool m_outputOwned = false;
    std::ostream* m_outputStream = nullptr;
    std::istream* m_inputStream = nullptr;

    static std::vector<CommandHandler> ourCommandHandlers;
    static std::vector<std::string> ourCommandNames;
    static std::vector<IntegerRVHandler> ourIntegerRVHandlers;
    static std::vector<VariableHandler> ourVariableHandlers;
    static std::vector<FloatRVHandler> ourFloatRVHandlers;
    static std::vector<StringRVHandler> ourStringRVHandlers;
    static std::vector<AgentRVHandler> ourAgentRVHandlers;
    // Per opcode of the command table: the form in which the run loop
    // performs the command in place (SKIVMachineShared.h); 0 calls the handler.
    static std::vector<uint8_t> ourInPlaceForms;
    static bool ourInPlaceFormsOn;
    static void ChooseInPlaceForms();
    // Per 16-bit opcode: where the threaded run loop goes for the command,
    // made from ourInPlaceForms by the loop itself (only it knows its
    // labels) whenever the tables have been built again since. A fixed
    // array, so that the loop finds it without holding its address.
    static const void* ourDispatchTargets[1 << 16];
    static unsigned ourTablesGeneration;
    static unsigned ourDispatchGeneration;
    // Names of tables 1-5, for the text of a missing handler.
    static std::vector<std::string> ourValueNames[6];
    // VA00-VA99 sit at positions 0-99 of the variables table with the
    // machine's own handler, so their fetch skips the call.
    static bool ourDirectLocalVariables;

    friend class SKIVMachineTestAccess;
};

// Writes the excerpt of source around position: at most 20 characters
// before it and 50 in all, "{@}" at the position.
void WriteSourceExcerpt(std::ostream& stream, int position, const std::string& source);

// Argument of a run-error text, formatted by the checked formatter.
using RunErrorArgument = std::variant<int, long long, double, std::string>;

// Throws RunError with message index of catalogue tag "skiv" formatted with
// the arguments; never returns.
[[noreturn]] void ThrowRunErrorWith(RunErrorNumber index, std::initializer_list<RunErrorArgument> arguments);
[[noreturn]] void ThrowInvalidAgentHandleWith(RunErrorNumber index, std::initializer_list<RunErrorArgument> arguments);

namespace skiv_detail {
template <typename T>
RunErrorArgument ToRunErrorArgument(const T& value) {
    if constexpr (std::is_floating_point_v<T>) {
        return RunErrorArgument(static_cast<double>(value));
    } else if constexpr (std::is_integral_v<T> && sizeof(T) <= sizeof(int) && std::is_signed_v<T>) {
        return RunErrorArgument(static_cast<int>(value));
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return RunErrorArgument(static_cast<long long>(value));
    } else {
        return RunErrorArgument(std::string(value));
    }
}
}  // namespace skiv_detail

template <typename... Args>
[[noreturn]] void ThrowRunError(RunErrorNumber index, const Args&... args) {
    ThrowRunErrorWith(index, {skiv_detail::ToRunErrorArgument(args)...});
}
template <typename... Args>
[[noreturn]] void ThrowInvalidAgentHandle(RunErrorNumber index, const Args&... args) {
    ThrowInvalidAgentHandleWith(index, {skiv_detail::ToRunErrorArgument(args)...});
}
// Throws RunError carrying the caught exception's text.
[[noreturn]] void RethrowAsRunError(const BasicException& error);
