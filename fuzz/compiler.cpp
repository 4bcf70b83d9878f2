// Feeds arbitrary text to the script compiler: every input ends in a script
// or an error text with a position inside the source, never a crash, a hang
// or unbounded growth. A compiled script must also be well formed: even
// length, ending in STOP, its source map inside the code and the source.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/CompilerTexts.h"
#include "skiv/ByteCode.h"
#include "skiv/DebugInfo.h"
#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "skiv/SKIVDescription.h"

namespace {

void SetUp() {
    SKIVDescription::RegisterTables();
    fuzz_texts::ReadCompilerTexts();
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (SetUp(), true);
    (void)ready;
    const std::string source(reinterpret_cast<const char*>(data), size);
    const std::size_t length = source.find('\0') == std::string::npos ? source.size() : source.find('\0');

    static Orderiser orderiser;  // one compiler for many scripts, as callers use it
    std::unique_ptr<MacroScript> script(orderiser.Compile(source.c_str()));
    if (!script) {
        Check(orderiser.GetErrorPosition() >= 0 && static_cast<std::size_t>(orderiser.GetErrorPosition()) <= length);
        Check(!orderiser.GetErrorText().empty() && orderiser.GetErrorText().size() <= 1023);
        return 0;
    }
    const int codeLength = script->GetCodeLength();
    Check(codeLength >= 2 && codeLength % 2 == 0);
    Check(ByteCode::GetU16(script->GetCode() + codeLength - 2) == ByteCode::kOpcodeSTOP);
    for (const auto& [codeOffset, sourceOffset] : script->GetDebugInfo()->GetMap()) {
        Check(codeOffset >= 0 && codeOffset < codeLength && codeOffset % 2 == 0);
        Check(sourceOffset >= 0 && static_cast<std::size_t>(sourceOffset) < length);
    }
    int cursor = codeLength - 2;
    Check(script->ReadOp(cursor) == ByteCode::kOpcodeSTOP);
    return 0;
}
