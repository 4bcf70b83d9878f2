// Feeds arbitrary text to the script compiler: every input ends in a script
// or an error text with a position inside the source, never a crash, a hang
// or unbounded growth, and a compiled script is well formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/CompilerFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!compiler_fuzz::Compile(data, size).fault.empty())
        std::abort();
    return 0;
}
