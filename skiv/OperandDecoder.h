#pragma once
// The one decoder of number operands in byte code. The machine's fetchers
// (and through them every handler) and the run loop's in-place commands all
// read a number operand through DecodePlainNumber; only what it declines
// goes on to the full fetch, which calls functions and reports errors.
#include <cstdint>
#include <cstring>

#include "skiv/ByteCode.h"
#include "skiv/SKIVVar.h"

#if defined(__GNUC__)
#define OMB_HOT_INLINE inline __attribute__((always_inline))
#else
#define OMB_HOT_INLINE inline
#endif

// A number of a script: an integer, or a float when isInteger is false.
struct ScriptNumber {
    int32_t integer = 0;
    float floating = 0.0f;
    bool isInteger = true;
};

namespace operand_decoder {

// The value at any offset of the code, in the host's (little-endian) order.
template <typename T>
OMB_HOT_INLINE T Load(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// A number operand at `at` in one of its plain forms: an integer or float
// literal, or one of the VA variables `locals` (localCount of them; null for
// none) holding a number and not stale, which therefore counts as used
// already. On success `at` moves past the operand. Any other form, or an
// operand that would pass the end of the code (length bytes), is declined
// with nothing read.
OMB_HOT_INLINE bool DecodePlainNumber(const unsigned char* code, uint64_t length, uint32_t& at, const SKIVVar* locals,
                                      unsigned localCount, ScriptNumber& number) {
    // The shortest operand, a variable, takes 4 bytes; a literal takes 6.
    if (uint64_t{at} + 4u > length)
        return false;
    const uint16_t tag = Load<uint16_t>(code + at);
    if (tag == ByteCode::tagIntegerLiteral || tag == ByteCode::tagFloatLiteral) {
        if (uint64_t{at} + 6u > length)
            return false;
        if (tag == ByteCode::tagIntegerLiteral) {
            number.integer = Load<int32_t>(code + at + 2);
            number.isInteger = true;
        } else {
            number.floating = Load<float>(code + at + 2);
            number.isInteger = false;
        }
        at += 6;
        return true;
    }
    if (tag != ByteCode::tagVariable || !locals)
        return false;
    const uint16_t index = Load<uint16_t>(code + at + 2);
    if (index >= localCount)
        return false;
    const SKIVVar& variable = locals[index];
    if (variable.IsStale())
        return false;
    if (variable.GetType() == SKIVVar::typeInteger) {
        number.integer = variable.GetInteger();
        number.isInteger = true;
    } else if (variable.GetType() == SKIVVar::typeFloat) {
        number.floating = variable.GetFloat();
        number.isInteger = false;
    } else {
        return false;
    }
    at += 4;
    return true;
}

// The number a variable of SKIVVar's own class holds, read without the
// virtual accessors; a stale variable becomes integer 0 first. False for a
// string or an agent, which is left as it was.
OMB_HOT_INLINE bool TakePlainNumber(SKIVVar& variable, ScriptNumber& number) {
    variable.PlainClearIfStale();
    if (variable.GetType() == SKIVVar::typeInteger) {
        number.integer = variable.GetInteger();
        number.isInteger = true;
        return true;
    }
    if (variable.GetType() == SKIVVar::typeFloat) {
        number.floating = variable.GetFloat();
        number.isInteger = false;
        return true;
    }
    return false;
}

// The same through the virtual accessors, for a variable of any class.
inline bool TakeNumber(SKIVVar& variable, ScriptNumber& number) {
    variable.ClearIfStale();
    if (variable.GetType() == SKIVVar::typeInteger) {
        variable.Get(SKIVVar::typeInteger, &number.integer);
        number.isInteger = true;
        return true;
    }
    if (variable.GetType() == SKIVVar::typeFloat) {
        variable.Get(SKIVVar::typeFloat, &number.floating);
        number.isInteger = false;
        return true;
    }
    return false;
}

}  // namespace operand_decoder
