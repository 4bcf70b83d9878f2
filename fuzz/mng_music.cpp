// The music manager's loading of a whole script (tracks, layers, voices,
// effects) over arbitrary text, and the music it builds played for a while.
#include "fuzz/MngFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mng_fuzz::PlayMusicScript(data, size);
    return 0;
}
