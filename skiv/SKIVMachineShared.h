#pragma once
// What the machine's own source files share: the fixed run errors, the
// commands the run loop performs in place, and comparisons by the codes of
// a condition.
#include <cstdint>
#include <iterator>
#include <string>

#include "skiv/ByteCode.h"
#include "skiv/OperandDecoder.h"
#include "skiv/SKIVMachine.h"

namespace skiv_machine {

// Our own run errors that have no catalogue message: fixed texts, so that a
// damaged script or world needs nothing new in the content's catalogue.
[[noreturn]] inline void ThrowFixedRunError(const std::string& text) { throw SKIVMachine::RunError(text); }

// The forms in which the run loop performs a command in place: the same
// work as the command's handler, without the call, for the commonest
// operands. Each form declines anything else, which goes to the handler.
enum InPlaceForm : uint8_t {
    formNone,  // the handler is called
    formADDV,
    formSUBV,
    formMULV,
    formSETV,
    formREPE,
    formUNTL,
    formDOIF,  // DOIF and ELIF
    formGSUB,
    formRETN,
    formSTOP,
    kInPlaceFormCount
};

// The commands performed in place, by their names in the command table.
struct InPlaceCommand {
    const char* name;
    InPlaceForm form;
};
inline constexpr InPlaceCommand kInPlaceCommands[] = {
    {"ADDV", formADDV}, {"SUBV", formSUBV}, {"MULV", formMULV}, {"SETV", formSETV},
    {"REPE", formREPE}, {"UNTL", formUNTL}, {"DOIF", formDOIF}, {"ELIF", formDOIF},
    {"GSUB", formGSUB}, {"RETN", formRETN}, {"STOP", formSTOP},
};

// Two values compared by the comparison code of a condition; an unknown
// code is false.
template <typename T>
OMB_HOT_INLINE bool Compare(uint16_t code, const T& left, const T& right) {
    switch (code) {
    case ByteCode::compareEQ: return left == right;
    case ByteCode::compareNE: return left != right;
    case ByteCode::compareGT: return left > right;
    case ByteCode::compareLT: return left < right;
    case ByteCode::compareGE: return left >= right;
    case ByteCode::compareLE: return left <= right;
    default: return false;
    }
}

// Two integers compared by the comparison code of a condition, without a
// branch on the code: bit n of a code's row is its answer when the left
// side is less (n = 0), equal (1) or greater (2). Unknown codes are false.
OMB_HOT_INLINE bool CompareIntegers(uint16_t code, int32_t left, int32_t right) {
    static constexpr uint8_t kAnswers[8] = {
        0b000,  // no comparison
        0b010,  // EQ
        0b101,  // NE
        0b100,  // GT
        0b001,  // LT
        0b110,  // GE
        0b011,  // LE
        0b000,
    };
    const int outcome = (left > right) - (left < right) + 1;
    return code < std::size(kAnswers) && ((kAnswers[code] >> outcome) & 1u);
}

// Two numbers compared: two integers exactly, anything with a float as
// 32-bit floats.
OMB_HOT_INLINE bool CompareNumbers(uint16_t code, const ScriptNumber& left, const ScriptNumber& right) {
    if (left.isInteger && right.isInteger)
        return Compare(code, left.integer, right.integer);
    const float a = left.isInteger ? static_cast<float>(left.integer) : left.floating;
    const float b = right.isInteger ? static_cast<float>(right.integer) : right.floating;
    return Compare(code, a, b);
}

}  // namespace skiv_machine
