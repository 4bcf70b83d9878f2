#pragma once
// Compiles one untrusted input as script source and checks what came out:
// a script or an error text with a position inside the source. A compiled
// script must be well formed: even length, ending in STOP, its source map
// inside the code and the source. Shared by the fuzz target and the test
// that reads every kept input.
#include <cstddef>
#include <memory>
#include <string>

#include "fuzz/CompilerTexts.h"
#include "skiv/ByteCode.h"
#include "skiv/DebugInfo.h"
#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "skiv/SKIVDescription.h"

namespace compiler_fuzz {

// Longest error text the compiler writes.
constexpr std::size_t kMaxErrorText = 1023;

struct Outcome {
    bool compiled = false;
    std::string fault;  // "" when the result was well formed
};

inline Outcome Compile(const unsigned char* data, std::size_t size) {
    static const bool ready = (SKIVDescription::RegisterTables(), fuzz_texts::ReadCompilerTexts(), true);
    (void)ready;
    const std::string source(reinterpret_cast<const char*>(data), size);
    const std::size_t length = source.find('\0') == std::string::npos ? source.size() : source.find('\0');

    static Orderiser orderiser;  // one compiler for many scripts, as callers use it
    std::unique_ptr<MacroScript> script(orderiser.Compile(source.c_str()));
    Outcome outcome;
    if (!script) {
        const int at = orderiser.GetErrorPosition();
        if (at < 0 || static_cast<std::size_t>(at) > length)
            outcome.fault = "error position outside the source";
        else if (orderiser.GetErrorText().empty() || orderiser.GetErrorText().size() > kMaxErrorText)
            outcome.fault = "error text empty or too long";
        return outcome;
    }
    outcome.compiled = true;
    const int codeLength = script->GetCodeLength();
    if (codeLength < 2 || codeLength % 2 != 0)
        outcome.fault = "code length " + std::to_string(codeLength);
    else if (ByteCode::GetU16(script->GetCode() + codeLength - 2) != ByteCode::kOpcodeSTOP)
        outcome.fault = "no final STOP";
    if (!outcome.fault.empty())
        return outcome;
    for (const auto& [codeOffset, sourceOffset] : script->GetDebugInfo()->GetMap()) {
        if (codeOffset < 0 || codeOffset >= codeLength || codeOffset % 2 != 0)
            outcome.fault = "source map code offset " + std::to_string(codeOffset);
        else if (sourceOffset < 0 || static_cast<std::size_t>(sourceOffset) >= length)
            outcome.fault = "source map source offset " + std::to_string(sourceOffset);
        if (!outcome.fault.empty())
            return outcome;
    }
    int cursor = codeLength - 2;
    if (script->ReadOp(cursor) != ByteCode::kOpcodeSTOP)
        outcome.fault = "the last operation read is not STOP";
    return outcome;
}

}  // namespace compiler_fuzz
