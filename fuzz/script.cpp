// Arbitrary script source, compiled and run in the headless world with a
// bounded budget: a crash, a sanitizer report, a hang past the budget or
// memory growing without bound is a finding. Its libFuzzer dictionary,
// tests/fixtures/fuzz/script.dict, holds the language's names.
#include <cstddef>
#include <cstdint>

#include "fuzz/ScriptFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    script_fuzz::Run(data, size);
    return 0;
}
