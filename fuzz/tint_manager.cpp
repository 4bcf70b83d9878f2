// Feeds arbitrary archive contents to TintManager::Read: every input must
// end in a table (stored or rebuilt), false or an archive error.
#include "fuzz/TintFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tint_fuzz::ReadInput(data, size);
    return 0;
}
