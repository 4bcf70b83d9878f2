// Stores into variables, arithmetic in place, and the world's game variables.
#include <cstdint>
#include <limits>
#include <string>

#include "skiv/SKIVMachine.h"
#include "skiv/SKIVVar.h"
#include "skiv/handlers/GeneralHandlers.h"

namespace {

// The number a variable holds, read for arithmetic: a stale variable becomes
// integer 0 first; a string or agent is run error 28.
struct Number {
    int32_t integer = 0;
    float floating = 0.0f;
    bool isInteger = true;
};

Number ReadVariableNumber(SKIVVar& variable, int errorForOtherKinds) {
    variable.ClearIfStale();
    Number number;
    if (variable.GetType() == SKIVVar::typeInteger) {
        variable.Get(SKIVVar::typeInteger, &number.integer);
    } else if (variable.GetType() == SKIVVar::typeFloat) {
        variable.Get(SKIVVar::typeFloat, &number.floating);
        number.isInteger = false;
    } else {
        ThrowRunError(errorForOtherKinds);
    }
    return number;
}

void StoreNumber(SKIVVar& variable, const Number& number) {
    if (number.isInteger)
        variable.SetInteger(number.integer);
    else
        variable.SetFloat(number.floating);
}

// Two's-complement arithmetic that wraps, computed without signed overflow.
int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t WrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t WrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
int32_t WrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

enum class Operation { Add, Subtract, Multiply, Divide };

// The result of var (op) operand by the kind rules: two integers give a
// wrapped integer, anything with a float a float. Division by zero and the
// one integer quotient that does not fit are run error 12.
template <Operation operation>
inline Number Compute(const Number& left, int operandInteger, float operandFloat, bool operandIsInteger) {
    if constexpr (operation == Operation::Divide) {
        if (operandIsInteger ? operandInteger == 0 : operandFloat == 0.0f)
            ThrowRunError(12);
    }
    Number result;
    if (left.isInteger && operandIsInteger) {
        if constexpr (operation == Operation::Add)
            result.integer = WrapAdd(left.integer, operandInteger);
        else if constexpr (operation == Operation::Subtract)
            result.integer = WrapSub(left.integer, operandInteger);
        else if constexpr (operation == Operation::Multiply)
            result.integer = WrapMul(left.integer, operandInteger);
        else {
            if (left.integer == std::numeric_limits<int32_t>::min() && operandInteger == -1)
                ThrowRunError(12);
            result.integer = left.integer / operandInteger;
        }
        return result;
    }
    float a = left.isInteger ? static_cast<float>(left.integer) : left.floating;
    float b = operandIsInteger ? static_cast<float>(operandInteger) : operandFloat;
    result.isInteger = false;
    if constexpr (operation == Operation::Add)
        result.floating = a + b;
    else if constexpr (operation == Operation::Subtract)
        result.floating = a - b;
    else if constexpr (operation == Operation::Multiply)
        result.floating = a * b;
    else
        result.floating = a / b;
    return result;
}

template <Operation operation>
void Arithmetic(SKIVMachine& vm) {
    SKIVVar& variable = *vm.FetchVariable();
    int operandInteger = 0;
    float operandFloat = 0.0f;
    bool operandIsInteger = true;
    if (vm.IsOwnLocalVariable(&variable)) {
        // The machine's own variables are plain values: no virtual calls.
        variable.PlainClearIfStale();
        vm.FetchNumericRV(operandInteger, operandFloat, operandIsInteger);
        Number left;
        if (variable.GetType() == SKIVVar::typeInteger)
            left.integer = variable.GetInteger();
        else if (variable.GetType() == SKIVVar::typeFloat) {
            left.floating = variable.GetFloat();
            left.isInteger = false;
        } else {
            ThrowRunError(28);
        }
        Number result = Compute<operation>(left, operandInteger, operandFloat, operandIsInteger);
        if (result.isInteger)
            variable.PlainSetInteger(result.integer);
        else
            variable.PlainSetFloat(result.floating);
        return;
    }
    // A stale variable is integer 0 from the moment it is read.
    variable.ClearIfStale();
    vm.FetchNumericRV(operandInteger, operandFloat, operandIsInteger);
    Number left = ReadVariableNumber(variable, 28);
    StoreNumber(variable, Compute<operation>(left, operandInteger, operandFloat, operandIsInteger));
}

}  // namespace

namespace {

// The integer a variable must hold for MODV, ANDV and ORRV (16 otherwise).
int32_t VariableInteger(SKIVVar& variable) {
    variable.ClearIfStale();
    if (variable.GetType() != SKIVVar::typeInteger)
        ThrowRunError(16);
    int32_t value;
    variable.Get(SKIVVar::typeInteger, &value);
    return value;
}

}  // namespace

void GeneralHandlers::Command_SETV(SKIVMachine& vm) {
    SKIVVar& variable = *vm.FetchVariable();
    Number number;
    int integerValue = 0;
    vm.FetchNumericRV(integerValue, number.floating, number.isInteger);
    number.integer = integerValue;
    if (vm.IsOwnLocalVariable(&variable)) {
        if (number.isInteger)
            variable.PlainSetInteger(number.integer);
        else
            variable.PlainSetFloat(number.floating);
        return;
    }
    StoreNumber(variable, number);
}

void GeneralHandlers::Command_SETS(SKIVMachine& vm) {
    SKIVVar& variable = *vm.FetchVariable();
    std::string text;
    vm.FetchStringRV(text);
    variable.SetString(text);
}

void GeneralHandlers::Command_SETA(SKIVMachine& vm) {
    SKIVVar& variable = *vm.FetchVariable();
    AgentHandle agent = vm.FetchAgentRV();
    variable.SetAgent(agent);
}

void GeneralHandlers::Command_ADDS(SKIVMachine& vm) {
    SKIVVar& variable = *vm.FetchVariable();
    if (variable.IsStale() || variable.GetType() != SKIVVar::typeString)
        ThrowRunError(18);
    std::string append;
    vm.FetchStringRV(append);
    // The operand may have changed the variable (a function with side effects).
    if (variable.IsStale() || variable.GetType() != SKIVVar::typeString)
        ThrowRunError(18);
    // A string is held only by variables that take strings, so the append
    // can happen in place.
    variable.PlainAppendString(append);
}

void GeneralHandlers::Command_ADDV(SKIVMachine& vm) { Arithmetic<Operation::Add>(vm); }
void GeneralHandlers::Command_SUBV(SKIVMachine& vm) { Arithmetic<Operation::Subtract>(vm); }
void GeneralHandlers::Command_MULV(SKIVMachine& vm) { Arithmetic<Operation::Multiply>(vm); }
void GeneralHandlers::Command_DIVV(SKIVMachine& vm) { Arithmetic<Operation::Divide>(vm); }

void GeneralHandlers::Command_MODV(SKIVMachine& vm) {
    SKIVVar& variable = *vm.FetchVariable();
    VariableInteger(variable);
    int32_t divisor = vm.FetchIntegerRV();
    int32_t value = VariableInteger(variable);
    if (divisor == 0)
        ThrowRunError(12);
    if (value == std::numeric_limits<int32_t>::min() && divisor == -1)
        ThrowRunError(12);
    variable.SetInteger(value % divisor);
}

void GeneralHandlers::Command_ANDV(SKIVMachine& vm) {
    SKIVVar& variable = *vm.FetchVariable();
    VariableInteger(variable);
    int32_t operand = vm.FetchIntegerRV();
    variable.SetInteger(VariableInteger(variable) & operand);
}

void GeneralHandlers::Command_ORRV(SKIVMachine& vm) {
    SKIVVar& variable = *vm.FetchVariable();
    VariableInteger(variable);
    int32_t operand = vm.FetchIntegerRV();
    variable.SetInteger(VariableInteger(variable) | operand);
}

void GeneralHandlers::Command_NEGV(SKIVMachine& vm) {
    SKIVVar& variable = *vm.FetchVariable();
    Number number = ReadVariableNumber(variable, 28);
    if (number.isInteger)
        number.integer = WrapNeg(number.integer);
    else
        number.floating = -number.floating;
    StoreNumber(variable, number);
}

void GeneralHandlers::Command_ABSV(SKIVMachine& vm) {
    SKIVVar& variable = *vm.FetchVariable();
    Number number = ReadVariableNumber(variable, 28);
    if (number.isInteger) {
        if (number.integer < 0)
            number.integer = WrapNeg(number.integer);
    } else if (number.floating < 0.0f) {
        number.floating = -number.floating;
    }
    StoreNumber(variable, number);
}
