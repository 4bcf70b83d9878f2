#pragma once
// What the machine's own source files share: the fixed run errors, the
// little-endian loads of the run loop and the comparison of two numbers.
#include <cstdint>
#include <cstring>
#include <string>

#include "skiv/SKIVMachine.h"

namespace skiv_machine {

// Our own run errors that have no catalogue message: fixed texts, so that a
// damaged script or world needs nothing new in the content's catalogue.
[[noreturn]] inline void ThrowFixedRunError(const std::string& text) { throw SKIVMachine::RunError(text); }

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

}  // namespace skiv_machine
