// The music script's lexer, statement and expression parsers over arbitrary
// text, and the statements they build run for a few ticks.
#include "fuzz/MngFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mng_fuzz::ParseMusicScript(data, size);
    return 0;
}
