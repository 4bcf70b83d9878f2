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

void Arithmetic(SKIVMachine& vm, Operation operation) {
    SKIVVar& variable = *vm.FetchVariable();
    // A stale variable is integer 0 from the moment it is read.
    variable.ClearIfStale();
    int operandInteger = 0;
    float operandFloat = 0.0f;
    bool operandIsInteger = true;
    vm.FetchNumericRV(operandInteger, operandFloat, operandIsInteger);
    Number left = ReadVariableNumber(variable, 28);

    if (operation == Operation::Divide) {
        if (operandIsInteger ? operandInteger == 0 : operandFloat == 0.0f)
            ThrowRunError(12);
    }

    Number result;
    if (left.isInteger && operandIsInteger) {
        switch (operation) {
        case Operation::Add: result.integer = WrapAdd(left.integer, operandInteger); break;
        case Operation::Subtract: result.integer = WrapSub(left.integer, operandInteger); break;
        case Operation::Multiply: result.integer = WrapMul(left.integer, operandInteger); break;
        case Operation::Divide:
            // The one quotient that does not fit: a run error like division by 0.
            if (left.integer == std::numeric_limits<int32_t>::min() && operandInteger == -1)
                ThrowRunError(12);
            result.integer = left.integer / operandInteger;
            break;
        }
    } else {
        float a = left.isInteger ? static_cast<float>(left.integer) : left.floating;
        float b = operandIsInteger ? static_cast<float>(operandInteger) : operandFloat;
        result.isInteger = false;
        switch (operation) {
        case Operation::Add: result.floating = a + b; break;
        case Operation::Subtract: result.floating = a - b; break;
        case Operation::Multiply: result.floating = a * b; break;
        case Operation::Divide: result.floating = a / b; break;
        }
    }
    StoreNumber(variable, result);
}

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
    std::string text = variable.GetString();
    text += append;
    variable.SetString(text);
}

void GeneralHandlers::Command_ADDV(SKIVMachine& vm) { Arithmetic(vm, Operation::Add); }
void GeneralHandlers::Command_SUBV(SKIVMachine& vm) { Arithmetic(vm, Operation::Subtract); }
void GeneralHandlers::Command_MULV(SKIVMachine& vm) { Arithmetic(vm, Operation::Multiply); }
void GeneralHandlers::Command_DIVV(SKIVMachine& vm) { Arithmetic(vm, Operation::Divide); }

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
