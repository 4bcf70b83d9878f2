// Feeds arbitrary archive contents to Map::Read: every input must be read or
// refused, leave nothing behind, and a map read must stand up to use.
#include "fuzz/MapFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    map_fuzz::ReadInput(data, size);
    return 0;
}
