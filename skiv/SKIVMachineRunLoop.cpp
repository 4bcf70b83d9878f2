// The run loop: commands performed in place, the whole step around a
// handler call, the budget and the frozen-script count.
#include "skiv/SKIVMachine.h"

#include <cstdint>
#include <limits>

#include "agents/Agent.h"
#include "app/OmbrelianMain.h"
#include "skiv/SKIVMachineShared.h"
#include "skiv/handlers/VariableArithmetic.h"

using namespace skiv_machine;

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
