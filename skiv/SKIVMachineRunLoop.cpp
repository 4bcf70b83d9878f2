// The run loop: commands performed in place, the whole step around a
// handler call, the budget and the frozen-script count.
#include "skiv/SKIVMachine.h"

#include <cstdint>
#include <iterator>
#include <limits>

#include "skiv/SKIVMachineShared.h"
#include "skiv/ScriptHost.h"
#include "skiv/VariableArithmetic.h"

using namespace skiv_machine;
using operand_decoder::DecodePlainNumber;
using operand_decoder::Load;

namespace {
// Opcodes are 16-bit: the threaded dispatch table has an entry for each.
constexpr size_t kOpcodeCount = size_t{1} << 16;

// The agent the debugger single-steps; none once it is garbaged, as a copy
// of its handle would read.
HandledAgent* SingleSteppedAgent(ScriptHost& host) {
    HandledAgent* agent = host.GetSingleSteppedAgent().GetHandledPointer();
    return agent && !agent->garbaged ? agent : nullptr;
}

// The instructions performed in place since the last settling go into the
// budget (not while INST is on) and the frozen-script count.
template <class Loop>
inline void SettleInPlaceRun(Loop& loop, int fuel, bool inst) {
    if (fuel == loop.fuelAtSettling)
        return;
    const int run = loop.fuelAtSettling - fuel;
    if (loop.budget > 0 && !inst)
        loop.budget -= run;
    if (loop.counter >= 0)
        loop.counter += run;
    loop.fuelAtSettling = fuel;
}
}  // namespace

// The loop's speed depends on where its hot jumps fall in the processor's
// 64-byte fetch blocks: a taken branch straddling a block boundary costs
// about a tenth on the arithmetic loops. Started on a boundary of its own,
// the loop keeps the layout its compiler gave it wherever the linker puts
// it, rather than one that moves with the size of the code linked ahead.
constexpr int kRunLoopAlignment = 64;

#if defined(__GNUC__)
#define OMB_IN_PLACE inline __attribute__((always_inline))
#define OMB_OUT_OF_LOOP __attribute__((noinline))
#define OMB_LOOP_ALIGNED __attribute__((aligned(kRunLoopAlignment)))
#else
#define OMB_IN_PLACE inline
#define OMB_OUT_OF_LOOP
#define OMB_LOOP_ALIGNED
#endif

// Threaded dispatch where the compiler takes the addresses of labels: every
// command ends with its own jump straight to the next command's code,
// through a table indexed by the opcode. Elsewhere (or built with
// OMB_THREADED_DISPATCH=0) one switch dispatches.
#ifndef OMB_THREADED_DISPATCH
#if defined(__GNUC__)
#define OMB_THREADED_DISPATCH 1
#else
#define OMB_THREADED_DISPATCH 0
#endif
#endif

// The commonest arithmetic of all, told by one bound and two tests: an own
// VA variable holding an integer with an integer literal, or one holding a
// float with a float literal. Declines anything else, with nothing changed;
// InlineArithmetic then takes the other forms.
template <int operation>
OMB_IN_PLACE bool InlineLiteralArithmetic(SKIVVar* locals, const unsigned char* code, uint64_t length, uint32_t& ip) {
    using namespace skiv_arithmetic;
    // Variable index, literal tag, literal value.
    constexpr uint32_t kForm = 2 + 2 + 4;
    if (uint64_t{ip} + kForm > length)
        return false;
    // The index and the tag in one little-endian word: below the count of
    // variables only for an integer literal, and one tag up for a float.
    const uint32_t word = Load<uint32_t>(code + ip);
    constexpr uint32_t kFloatTag = uint32_t{ByteCode::tagFloatLiteral} << 16;
    static_assert(ByteCode::tagIntegerLiteral == 0, "the integer literal's tag is 0 in the word");
    if (word < SKIVMachine::kLocalVariableCount) [[likely]] {
        SKIVVar& variable = locals[word];
        if (variable.IsStale() || variable.GetType() != SKIVVar::typeInteger) [[unlikely]]
            return false;
        Number left;
        left.integer = variable.GetInteger();
        variable.PlainSetInteger(
            Compute<static_cast<Operation>(operation)>(left, Load<int32_t>(code + ip + 4), 0.0f, true).integer);
    } else if (word - kFloatTag < SKIVMachine::kLocalVariableCount) {
        SKIVVar& variable = locals[word - kFloatTag];
        if (variable.IsStale() || variable.GetType() != SKIVVar::typeFloat)
            return false;
        Number left;
        left.floating = variable.GetFloat();
        left.isInteger = false;
        variable.PlainSetFloat(
            Compute<static_cast<Operation>(operation)>(left, 0, Load<float>(code + ip + 4), false).floating);
    } else {
        return false;
    }
    ip += kForm;
    return true;
}

// ADDV, SUBV, MULV of an own VA variable holding a number (or stale from a
// number) with a plain number operand.
template <int operation>
OMB_IN_PLACE bool SKIVMachine::InlineArithmetic(const unsigned char* code, uint64_t length, uint32_t& ip) {
    using namespace skiv_arithmetic;
    if (uint64_t{ip} + 2u > length)
        return false;
    const uint16_t index = Load<uint16_t>(code + ip);
    if (index >= kLocalVariableCount)
        return false;
    SKIVVar& variable = m_localVariables[index];
    if (variable.IsStale()) {
        // Out of the loop's code, and given the instruction pointer by
        // value, so that the loop keeps its own in a register.
        const uint32_t next = InlineArithmeticOnStale<operation>(code, length, ip);
        if (next == 0)
            return false;
        ip = next;
        return true;
    }
    uint32_t at = ip + 2;
    ScriptNumber operand;
    if (!DecodePlainNumber(code, length, at, m_localVariables, kLocalVariableCount, operand))
        return false;
    const int type = variable.GetType();
    if (type == SKIVVar::typeInteger && operand.isInteger) {
        // The commonest of all: integers on both sides.
        Number left;
        left.integer = variable.GetInteger();
        variable.PlainSetInteger(Compute<static_cast<Operation>(operation)>(left, operand).integer);
    } else if (type == SKIVVar::typeFloat && !operand.isInteger) {
        // Floats on both sides: the float stays a float.
        Number left;
        left.floating = variable.GetFloat();
        left.isInteger = false;
        variable.PlainSetFloat(Compute<static_cast<Operation>(operation)>(left, operand).floating);
    } else if (type == SKIVVar::typeInteger || type == SKIVVar::typeFloat) {
        Number left;
        if (type == SKIVVar::typeInteger) {
            left.integer = variable.GetInteger();
        } else {
            left.floating = variable.GetFloat();
            left.isInteger = false;
        }
        const Number result = Compute<static_cast<Operation>(operation)>(left, operand);
        if (result.isInteger)
            variable.PlainSetInteger(result.integer);
        else
            variable.PlainSetFloat(result.floating);
    } else {
        return false;
    }
    ip = at;
    return true;
}

// The same on a stale variable, which is integer 0 from the moment it is
// read; rare, so kept out of the loop's own code. The instruction pointer
// after the command, or 0 when declined.
template <int operation>
OMB_OUT_OF_LOOP uint32_t SKIVMachine::InlineArithmeticOnStale(const unsigned char* code, uint64_t length, uint32_t ip) {
    using namespace skiv_arithmetic;
    const uint16_t index = Load<uint16_t>(code + ip);
    SKIVVar& variable = m_localVariables[index];
    if (variable.GetType() != SKIVVar::typeInteger && variable.GetType() != SKIVVar::typeFloat)
        return 0;
    uint32_t at = ip + 2;
    // The operand would read the variable after it became 0: left to the
    // handler.
    if (uint64_t{at} + 2u > length || Load<uint16_t>(code + at) == ByteCode::tagVariable)
        return 0;
    ScriptNumber operand;
    if (!DecodePlainNumber(code, length, at, m_localVariables, kLocalVariableCount, operand))
        return 0;
    const Number result = Compute<static_cast<Operation>(operation)>(Number{}, operand);
    if (result.isInteger)
        variable.PlainSetInteger(result.integer);
    else
        variable.PlainSetFloat(result.floating);
    MarkLocalUsed(index);
    return at;
}

// SETV of an own VA variable holding a number (or stale from one) from an
// integer literal or from an own VA variable holding an integer or stale,
// told by one word with everything held in registers: event scripts start
// with such assignments, often from a variable the last run left stale.
// Declines anything else, with nothing changed; InlineSetNumber then takes
// the other forms.
OMB_IN_PLACE bool SKIVMachine::InlineSetInteger(const unsigned char* code, uint64_t length, uint32_t& ip) {
    // Variable index and operand tag, then a literal or a variable index.
    if (uint64_t{ip} + 6u > length)
        return false;
    const uint32_t word = Load<uint32_t>(code + ip);
    const uint32_t index = word & 0xffffu;
    if (index >= kLocalVariableCount)
        return false;
    SKIVVar& variable = m_localVariables[index];
    if (variable.GetType() > SKIVVar::typeFloat)
        return false;
    int32_t value;
    uint32_t next;
    const uint32_t tag = word >> 16;
    if (tag == ByteCode::tagIntegerLiteral) {
        if (uint64_t{ip} + 8u > length)
            return false;
        value = Load<int32_t>(code + ip + 4);
        next = ip + 8;
    } else if (tag == ByteCode::tagVariable) {
        const uint32_t sourceIndex = Load<uint16_t>(code + ip + 4);
        if (sourceIndex >= kLocalVariableCount)
            return false;
        SKIVVar& source = m_localVariables[sourceIndex];
        if (source.IsStale()) {
            // Read as TakeStaleOperand reads it: integer 0 from now on.
            source.PlainSetInteger(0);
            MarkLocalUsed(static_cast<int>(sourceIndex));
            value = 0;
        } else if (source.GetType() == SKIVVar::typeInteger) {
            value = source.GetInteger();
        } else {
            return false;
        }
        next = ip + 6;
    } else {
        return false;
    }
    if (variable.IsStale())
        MarkLocalUsed(static_cast<int>(index));
    variable.PlainSetInteger(value);
    ip = next;
    return true;
}

// SETV of an own VA variable holding anything but a string or agent.
OMB_IN_PLACE bool SKIVMachine::InlineSetNumber(const unsigned char* code, uint64_t length, uint32_t& ip) {
    if (uint64_t{ip} + 2u > length)
        return false;
    const uint16_t index = Load<uint16_t>(code + ip);
    if (index >= kLocalVariableCount)
        return false;
    SKIVVar& variable = m_localVariables[index];
    if (variable.GetType() > SKIVVar::typeFloat)
        return false;
    uint32_t at = ip + 2;
    ScriptNumber number;
    if (!DecodePlainNumber(code, length, at, m_localVariables, kLocalVariableCount, number) &&
        !TakeStaleOperand(code, length, at, number))
        return false;
    if (variable.IsStale())
        MarkLocalUsed(index);
    if (number.isInteger)
        variable.PlainSetInteger(number.integer);
    else
        variable.PlainSetFloat(number.floating);
    ip = at;
    return true;
}

// A number operand that is an own VA variable left stale by an earlier
// script, as the handler takes it: the variable becomes integer 0, used from
// now on, and 0 is the number. Common where a script starts by reading a
// variable it has not set. Declines anything else, with nothing changed.
OMB_OUT_OF_LOOP bool SKIVMachine::TakeStaleOperand(const unsigned char* code, uint64_t length, uint32_t& at,
                                                   ScriptNumber& number) {
    if (uint64_t{at} + 4u > length || Load<uint16_t>(code + at) != ByteCode::tagVariable)
        return false;
    const uint16_t index = Load<uint16_t>(code + at + 2);
    if (index >= kLocalVariableCount || !m_localVariables[index].IsStale())
        return false;
    m_localVariables[index].PlainSetInteger(0);
    MarkLocalUsed(index);
    number = ScriptNumber{};
    at += 4;
    return true;
}

// One comparison of plain numbers, ended by the end connector.
OMB_IN_PLACE bool SKIVMachine::InlineCondition(const unsigned char* code, uint64_t length, uint32_t& at, bool& result) {
    // The commonest condition, told by one bound and one test: an own VA
    // variable holding an integer against an integer literal, alone.
    // Variable (tag, index), comparison, literal (tag, value), connector.
    constexpr uint32_t kVariableAgainstLiteral = 4 + 2 + 6 + 2;
    if (uint64_t{at} + kVariableAgainstLiteral <= length) {
        const uint16_t leftTag = Load<uint16_t>(code + at);
        const uint16_t index = Load<uint16_t>(code + at + 2);
        const uint16_t rightTag = Load<uint16_t>(code + at + 6);
        const uint16_t connector = Load<uint16_t>(code + at + 12);
        if (((leftTag ^ ByteCode::tagVariable) | (rightTag ^ ByteCode::tagIntegerLiteral) | connector) == 0 &&
            index < kLocalVariableCount) {
            const SKIVVar& variable = m_localVariables[index];
            if (!variable.IsStale() && variable.GetType() == SKIVVar::typeInteger) {
                result =
                    CompareIntegers(Load<uint16_t>(code + at + 4), variable.GetInteger(), Load<int32_t>(code + at + 8));
                at += kVariableAgainstLiteral;
                return true;
            }
        }
    }
    uint32_t next = at;
    ScriptNumber left, right;
    if (!DecodePlainNumber(code, length, next, m_localVariables, kLocalVariableCount, left))
        return false;
    if (uint64_t{next} + 2u > length)
        return false;
    const uint16_t comparison = Load<uint16_t>(code + next);
    next += 2;
    if (!DecodePlainNumber(code, length, next, m_localVariables, kLocalVariableCount, right))
        return false;
    if (uint64_t{next} + 2u > length)
        return false;
    const uint16_t connector = Load<uint16_t>(code + next);
    if (connector == ByteCode::connectAND || connector == ByteCode::connectOR)
        return false;
    next += 2;
    result = CompareNumbers(comparison, left, right);
    at = next;
    return true;
}

// UNTL: the loop's body address stays on the stack while the condition is
// false.
OMB_IN_PLACE bool SKIVMachine::InlineLoopEnd(const unsigned char* code, uint64_t length, uint32_t& ip) {
    if (m_integerStack.empty())
        return false;
    uint32_t at = ip;
    bool result;
    if (!InlineCondition(code, length, at, result))
        return false;
    if (result) {
        m_integerStack.pop_back();
        ip = at;
    } else {
        ip = static_cast<uint32_t>(m_integerStack.back());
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
    m_integerStack.push_back(static_cast<int32_t>(ip + 4));
    ip = static_cast<uint32_t>(target);
    return true;
}

OMB_IN_PLACE bool SKIVMachine::InlineReturn(uint32_t& ip) {
    if (m_integerStack.empty())
        return false;
    ip = static_cast<uint32_t>(m_integerStack.back());
    m_integerStack.pop_back();
    return true;
}

// What UpdateVM and the start of the run loop do before a slice: the owner's
// kill test (a script found stopped cannot be here), then the budget, the
// frozen-script count and the single-stepped agent afresh.
OMB_IN_PLACE bool SKIVMachine::TakeNextSlice(LoopState& loop) {
    NextSlice* next = loop.next;
    if (!next)
        return false;
    loop.next = nullptr;
    if (!next->Proceed())
        return false;
    next->m_taken = true;
    if (m_owner.IsValidInPlace() && m_owner.GetHandledPointer()->toBeKilled)
        return false;
    m_budget = next->GetBudget();
    loop.budget = m_budget < -1 ? 0 : m_budget;
    loop.counter = 0;
    loop.tracked = m_owner.IsNull() ? nullptr : SingleSteppedAgent(theScriptHost());
    return loop.budget != 0;
}

// The instruction that ends the budget, the one that brings the question,
// or the next one while an agent is single-stepped.
OMB_IN_PLACE int SKIVMachine::InstructionsToWholeStep(const LoopState& loop) const {
    int next = std::numeric_limits<int>::max();
    if (loop.budget > 0 && !m_inst)
        next = loop.budget;
    if (loop.counter >= 0 && kFrozenScriptInstructions - loop.counter < next)
        next = kFrozenScriptInstructions - loop.counter;
    if (loop.tracked)
        next = 1;
    return next;
}

// One whole step of the run loop, for a command whose handler is called
// (call: how, see Underway) or one performed in place that needs it
// (underwayNone): the instructions performed in place since the last
// settling go into the budget and the frozen-script count first. False when
// the loop ends. The machine's instruction pointer and current instruction
// are up to date afterwards.
bool SKIVMachine::WholeStep(LoopState& loop, uint32_t ip, uint16_t opcode, int fuel, Underway call) {
    m_iP = static_cast<int>(ip);
    // Before a handler, so that its error leaves the budget right.
    SettleInPlaceRun(loop, fuel, m_inst);
    if (call != underwayNone) {
        m_opcode = opcode;
        m_instructionUnderway = call;
        if (opcode >= ourCommandHandlers.size())
            ThrowFixedRunError("Unknown command number " + std::to_string(opcode) + " in script code");
        ourCommandHandlers[opcode](*this);
        m_instructionUnderway = underwayNone;
    }
    HandledAgent* tracked = loop.tracked;
    if (tracked && tracked == m_owner.GetHandledPointer() && m_owner.IsValid()) {
        ScriptHost& host = theScriptHost();
        host.WaitForDebugStep();
        loop.tracked = SingleSteppedAgent(host);
    }
    if (loop.budget > 0 && !m_inst)
        --loop.budget;
    if (m_runState != stateRunning)
        return false;
    // After Ignore the count stops: the question does not come again in
    // this call, and the counter cannot run past its range.
    if (loop.counter >= 0 && ++loop.counter == kFrozenScriptInstructions)
        loop.counter = AskAboutFrozenScript();
    if (loop.budget == 0 && !TakeNextSlice(loop))
        return false;
    loop.fuel = loop.fuelAtSettling = InstructionsToWholeStep(loop);
    return true;
}

void SKIVMachine::EndOfCode(LoopState& loop, uint32_t ip, int fuel) {
    if (loop.budget > 0 && !m_inst)
        loop.budget -= loop.fuelAtSettling - fuel;
    m_iP = static_cast<int>(ip);
    // Going on after an error in the last instruction: the script has
    // nothing more to run.
    if (m_instructionUnderway == underwayLeftAtEnd && ip >= static_cast<uint32_t>(m_codeLength)) {
        m_instructionUnderway = underwayNone;
        StopScriptExecuting();
        return;
    }
    ThrowCodeOutOfRange();
}

OMB_LOOP_ALIGNED int SKIVMachine::RunLoop(int budget, NextSlice* next) {
    // The budget is counted in the loop's state; the member keeps the budget
    // given, which is what Block asks (-1: no budget), and gets the rest at
    // the end.
    m_budget = budget;
    LoopState loop{budget < -1 ? 0 : budget, 0, 1, 1, nullptr, next};
    // The single-stepped agent, looked at again after every step granted.
    loop.tracked = m_owner.IsNull() ? nullptr : SingleSteppedAgent(theScriptHost());
    struct BudgetKeeper {
        SKIVMachine& machine;
        LoopState& loop;
        ~BudgetKeeper() { machine.m_budget = loop.budget; }
    } keeper{*this, loop};
    if (loop.budget == 0)
        return loop.counter;

#if OMB_THREADED_DISPATCH
    // Where each in-place form starts, in the order of InPlaceForm.
    static const void* const formLabels[] = {&&handlerStep, &&formADDV, &&formSUBV, &&formMULV, &&formSETV, &&formREPE,
                                             &&formUNTL,    &&formDOIF, &&formGSUB, &&formRETN, &&formSTOP};
    static_assert(std::size(formLabels) == kInPlaceFormCount, "a label for every in-place form");
    // One entry for every 16-bit opcode, so that no opcode needs a test of
    // its range first; opcodes past the command table go to the handler
    // step, which reports them.
    static_assert(std::size(ourDispatchTargets) == kOpcodeCount, "a target for every opcode");
    if (ourDispatchGeneration != ourTablesGeneration) {
        for (size_t opcode = 0; opcode < kOpcodeCount; ++opcode)
            ourDispatchTargets[opcode] =
                formLabels[opcode < ourInPlaceForms.size() ? ourInPlaceForms[opcode] : uint8_t{formNone}];
        ourDispatchGeneration = ourTablesGeneration;
    }
#endif

    // The loop's state lives in locals while it performs commands in place;
    // WholeStep puts the instruction pointer back into the machine before
    // anything else can look at it. fuel counts down to the next instruction
    // that needs the whole step (the budget ends, the count reaches the
    // question, or an agent is single-stepped); INST changes only in
    // handlers, so it holds meanwhile.
    // The code's length is read from the machine where a bound is checked:
    // a register of its own would cost the instruction pointer its register.
    const unsigned char* code = m_code;
#define length (static_cast<uint64_t>(static_cast<uint32_t>(m_codeLength)))
    uint32_t ip = static_cast<uint32_t>(m_iP);
    loop.fuel = loop.fuelAtSettling = InstructionsToWholeStep(loop);
    int fuel = loop.fuel;
    Underway call = underwayFromStart;
    // The count of the innermost REPS block, held here while REPE runs in
    // place (0: none held) and written back to the top of the integer stack
    // before anything else uses the stack (a handler, GSUB, RETN, UNTL, the
    // end of the loop or of the code), so that archives and run errors see
    // the stack as the handlers would have left it.
    // The body address is in the high half and the count in the low, so
    // that both take one register and REPE one decrement.
    uint64_t reps = 0;
#define OMB_RELEASE_REPS()                                                             \
    do {                                                                               \
        if (reps != 0) {                                                               \
            m_integerStack.back() = static_cast<int32_t>(static_cast<uint32_t>(reps)); \
            reps = 0;                                                                  \
        }                                                                              \
    } while (0)

#if OMB_THREADED_DISPATCH
#define OMB_NEXT_INSTRUCTION()                                   \
    do {                                                         \
        m_currentInstruction = static_cast<int>(ip);             \
        if (uint64_t{ip} + 2u > length)                          \
            goto endOfCode;                                      \
        ip += 2;                                                 \
        goto* ourDispatchTargets[Load<uint16_t>(code + ip - 2)]; \
    } while (0)
#else
#define OMB_NEXT_INSTRUCTION() goto nextInstruction
#endif
    // After a command done in place: on to the next, or the whole step when
    // the fuel has run out.
#define OMB_DONE_IN_PLACE()         \
    do {                            \
        if (--fuel != 0)            \
            OMB_NEXT_INSTRUCTION(); \
        ++fuel;                     \
        call = underwayNone;        \
        goto wholeStep;             \
    } while (0)

    if (m_runState != stateRunning) {
        // A blocked command is called again. It is still the instruction
        // underway, from where it began; the script stands after its
        // operands, which its first call read.
        if (!WholeStep(loop, ip, m_opcode, fuel, underwayCalledAgain))
            return loop.counter;
        goto resume;
    }
    OMB_NEXT_INSTRUCTION();

#if !OMB_THREADED_DISPATCH
nextInstruction:
    m_currentInstruction = static_cast<int>(ip);
    if (uint64_t{ip} + 2u > length)
        goto endOfCode;
    ip += 2;
    switch (const uint16_t opcode = Load<uint16_t>(code + ip - 2);
            opcode < ourInPlaceForms.size() ? ourInPlaceForms[opcode] : uint8_t{formNone}) {
    case formADDV: goto formADDV;
    case formSUBV: goto formSUBV;
    case formMULV: goto formMULV;
    case formSETV: goto formSETV;
    case formREPE: goto formREPE;
    case formUNTL: goto formUNTL;
    case formDOIF: goto formDOIF;
    case formGSUB: goto formGSUB;
    case formRETN: goto formRETN;
    case formSTOP: goto formSTOP;
    default: goto handlerStep;
    }
#endif

    // A form performed in place, or declined to its handler.
#define OMB_IN_PLACE_OR_HANDLER(performed) \
    do {                                   \
        if (!(performed))                  \
            goto handlerStep;              \
        OMB_DONE_IN_PLACE();               \
    } while (0)

formADDV:
    if (InlineLiteralArithmetic<int(skiv_arithmetic::Operation::Add)>(m_localVariables, code, length, ip))
        OMB_DONE_IN_PLACE();
    OMB_IN_PLACE_OR_HANDLER(InlineArithmetic<int(skiv_arithmetic::Operation::Add)>(code, length, ip));
formSUBV:
    if (InlineLiteralArithmetic<int(skiv_arithmetic::Operation::Subtract)>(m_localVariables, code, length, ip))
        OMB_DONE_IN_PLACE();
    OMB_IN_PLACE_OR_HANDLER(InlineArithmetic<int(skiv_arithmetic::Operation::Subtract)>(code, length, ip));
formMULV:
    if (InlineLiteralArithmetic<int(skiv_arithmetic::Operation::Multiply)>(m_localVariables, code, length, ip))
        OMB_DONE_IN_PLACE();
    OMB_IN_PLACE_OR_HANDLER(InlineArithmetic<int(skiv_arithmetic::Operation::Multiply)>(code, length, ip));
formSETV:
    if (InlineSetInteger(code, length, ip))
        OMB_DONE_IN_PLACE();
    OMB_IN_PLACE_OR_HANDLER(InlineSetNumber(code, length, ip));
formREPE:
    // Unless the count was 1, the count goes down and the loop goes back to
    // its body; the stack holds the body address and the count.
    // The held count first: it is above 1 on all but the last pass.
    if (static_cast<uint32_t>(reps) > 1) {
        --reps;
        ip = static_cast<uint32_t>(reps >> 32);
        OMB_DONE_IN_PLACE();
    }
    if (reps == 0) {
        const size_t size = m_integerStack.size();
        // A count of 0 (only a damaged archive holds one) runs through the
        // handler.
        if (size < 2 || m_integerStack[size - 1] == 0)
            goto handlerStep;
        reps = uint64_t{static_cast<uint32_t>(m_integerStack[size - 2])} << 32 |
               static_cast<uint32_t>(m_integerStack[size - 1]);
        if (static_cast<uint32_t>(reps) != 1) {
            --reps;
            ip = static_cast<uint32_t>(reps >> 32);
            OMB_DONE_IN_PLACE();
        }
    }
    // The last pass.
    m_integerStack.pop_back();
    m_integerStack.pop_back();
    reps = 0;
    OMB_DONE_IN_PLACE();
formUNTL:
    OMB_RELEASE_REPS();
    OMB_IN_PLACE_OR_HANDLER(InlineLoopEnd(code, length, ip));
formDOIF:
    OMB_IN_PLACE_OR_HANDLER(InlineIf(code, length, ip));
formGSUB:
    OMB_RELEASE_REPS();
    OMB_IN_PLACE_OR_HANDLER(InlineSubroutine(code, length, ip));
formRETN:
    OMB_RELEASE_REPS();
    OMB_IN_PLACE_OR_HANDLER(InlineReturn(ip));

formSTOP:
    // The whole step around STOP's handler, without the calls: the budget
    // and count settled for the commands done in place, the stop, then the
    // instruction counted as after any handler (INST is off by then). A
    // stopped script ends the loop before the count goes on.
    OMB_RELEASE_REPS();
    m_iP = static_cast<int>(ip);
    SettleInPlaceRun(loop, fuel, m_inst);
    m_opcode = Load<uint16_t>(code + static_cast<uint32_t>(m_currentInstruction));
    StopScriptExecuting();
    if (loop.budget > 0 && !m_inst)
        --loop.budget;
    return loop.counter;

handlerStep:
    call = underwayFromStart;
wholeStep:
    OMB_RELEASE_REPS();
    // The opcode is read again from the start of the instruction, which the
    // dispatch keeps in the machine.
    if (!WholeStep(loop, ip, Load<uint16_t>(code + static_cast<uint32_t>(m_currentInstruction)), fuel, call))
        return loop.counter;
resume:
    ip = static_cast<uint32_t>(m_iP);
    code = m_code;
    fuel = loop.fuel;
    OMB_NEXT_INSTRUCTION();

endOfCode:
    OMB_RELEASE_REPS();
    EndOfCode(loop, ip, fuel);
    return loop.counter;
#undef length
#undef OMB_RELEASE_REPS
#undef OMB_NEXT_INSTRUCTION
#undef OMB_DONE_IN_PLACE
#undef OMB_IN_PLACE_OR_HANDLER
}
