// Stores into variables, arithmetic in place, and the world's game variables.
#include <cstdint>
#include <string>

#include "skiv/SKIVMachine.h"
#include "skiv/SKIVVar.h"
#include "skiv/handlers/GeneralHandlers.h"
#include "skiv/VariableArithmetic.h"

using namespace skiv_arithmetic;

namespace {

// The integer a variable must hold for MODV, ANDV and ORRV (16 otherwise).
int32_t VariableInteger(SKIVVar& variable) {
    // A stale variable is cleared before its type is read, so the test below judges what it holds
    // afterwards.
    variable.ClearIfStale();
    if (variable.GetType() != SKIVVar::typeInteger)
        ThrowRunError(runErrorIntegersOnly);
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
    // The script's own local variables are written directly by the plain setters; any other
    // variable goes through StoreNumber.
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
    // The variable comes first in the script, so it is fetched before the text. Swapping the two
    // fetches would read the operands in the wrong order.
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
    // Checked before the operand is fetched, so a variable of the wrong type raises its error
    // before the operand can have any side effect.
    if (variable.IsStale() || variable.GetType() != SKIVVar::typeString)
        ThrowRunError(runErrorStringExpected);
    std::string append;
    vm.FetchStringRV(append);
    // The operand may have changed the variable (a function with side effects).
    if (variable.IsStale() || variable.GetType() != SKIVVar::typeString)
        ThrowRunError(runErrorStringExpected);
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
    // Called only for its check; the value is dropped. A variable that is no integer raises its
    // error before the operand is evaluated. The value is read again below, since the operand may
    // have changed the variable. ANDV and ORRV work the same way.
    VariableInteger(variable);
    int32_t divisor = vm.FetchIntegerRV();
    int32_t value = VariableInteger(variable);
    if (divisor == 0)
        ThrowRunError(runErrorDivisionByZero);
    // WrapMod stands in for the plain % operator, which C++ leaves undefined for the lowest 32-bit
    // integer divided by -1. The zero divisor must be ruled out before this call.
    variable.SetInteger(WrapMod(value, divisor));
}

void GeneralHandlers::Command_ANDV(SKIVMachine& vm) {
    SKIVVar& variable = *vm.FetchVariable();
    VariableInteger(variable);
    int32_t operand = vm.FetchIntegerRV();
    // The variable is read after the operand is in hand, so a change made by the operand counts.
    // 12 and 10 give 8 here, and 14 in ORRV.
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
    Number number = ReadVariableNumber(variable, runErrorNumberExpected);
    // Integer and float keep their kind. The integer goes through WrapNeg because plain negation
    // of the lowest 32-bit integer overflows, which is undefined in C++.
    if (number.isInteger)
        number.integer = WrapNeg(number.integer);
    else
        number.floating = -number.floating;
    StoreNumber(variable, number);
}

void GeneralHandlers::Command_ABSV(SKIVMachine& vm) {
    SKIVVar& variable = *vm.FetchVariable();
    Number number = ReadVariableNumber(variable, runErrorNumberExpected);
    if (number.isInteger) {
        // Only negative values are turned round: -5 becomes 5. A float of minus zero or NaN is not
        // below zero, so it keeps its sign.
        if (number.integer < 0)
            number.integer = WrapNeg(number.integer);
    } else if (number.floating < 0.0f) {
        number.floating = -number.floating;
    }
    StoreNumber(variable, number);
}
