#pragma once
// Arithmetic on script variables by the kind rules, shared by the
// arithmetic handlers and the machine's run loop, which performs the
// commonest forms in place.
#include <cstdint>

#include "skiv/OperandDecoder.h"
#include "skiv/RunErrorNumbers.h"
#include "skiv/SKIVMachine.h"
#include "skiv/SKIVVar.h"

namespace skiv_arithmetic {

using Number = ScriptNumber;

// The number a variable holds, read for arithmetic: a stale variable becomes
// integer 0 first; a string or agent is the run error given.

inline Number ReadVariableNumber(SKIVVar& variable, RunErrorNumber errorForOtherKinds) {
    Number number;
    if (!operand_decoder::TakeNumber(variable, number))
        ThrowRunError(errorForOtherKinds);
    return number;
}

inline void StoreNumber(SKIVVar& variable, const Number& number) {
    if (number.isInteger)
        variable.SetInteger(number.integer);
    else
        variable.SetFloat(number.floating);
}

// Two's-complement arithmetic that wraps, computed without signed overflow.
inline int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t WrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
// Quotient truncated toward zero and remainder with the sign of a; b is not
// 0. The one quotient that does not fit, the most negative integer by -1,
// wraps to itself, and its remainder is 0.
inline int32_t WrapDiv(int32_t a, int32_t b) { return b == -1 ? WrapNeg(a) : a / b; }
inline int32_t WrapMod(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }

enum class Operation { Add, Subtract, Multiply, Divide };

// The result of var (op) operand by the kind rules: two integers give a
// wrapped integer, anything with a float a float. Division by zero is a run
// error.
template <Operation operation>
OMB_HOT_INLINE Number Compute(const Number& left, int operandInteger, float operandFloat, bool operandIsInteger) {
    if constexpr (operation == Operation::Divide) {
        if (operandIsInteger ? operandInteger == 0 : operandFloat == 0.0f)
            ThrowRunError(runErrorDivisionByZero);
    }
    Number result;
    if (left.isInteger && operandIsInteger) {
        if constexpr (operation == Operation::Add)
            result.integer = WrapAdd(left.integer, operandInteger);
        else if constexpr (operation == Operation::Subtract)
            result.integer = WrapSub(left.integer, operandInteger);
        else if constexpr (operation == Operation::Multiply)
            result.integer = WrapMul(left.integer, operandInteger);
        else
            result.integer = WrapDiv(left.integer, operandInteger);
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
OMB_HOT_INLINE Number Compute(const Number& left, const Number& operand) {
    return Compute<operation>(left, operand.integer, operand.floating, operand.isInteger);
}

template <Operation operation>
OMB_HOT_INLINE void Arithmetic(SKIVMachine& vm) {
    SKIVVar& variable = *vm.FetchVariable();
    int operandInteger = 0;
    float operandFloat = 0.0f;
    bool operandIsInteger = true;
    if (vm.IsOwnLocalVariable(&variable)) {
        // The machine's own variables are plain values: no virtual calls.
        variable.PlainClearIfStale();
        vm.FetchNumericRV(operandInteger, operandFloat, operandIsInteger);
        Number left;
        if (!operand_decoder::TakePlainNumber(variable, left))
            ThrowRunError(runErrorNumberExpected);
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
    Number left = ReadVariableNumber(variable, runErrorNumberExpected);
    StoreNumber(variable, Compute<operation>(left, operandInteger, operandFloat, operandIsInteger));
}

}  // namespace skiv_arithmetic
