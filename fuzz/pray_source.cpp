// Feeds arbitrary bytes to the builder as PRAY source, with a few data files
// beside it; whatever it builds is read back.
#include "fuzz/PrayFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pray_fuzz::BuildPraySource(data, size);
    return 0;
}
