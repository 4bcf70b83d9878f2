// Feeds arbitrary bytes to the resource-file reader as a file: scan it, load
// every chunk, read each as a tag block. Refusals are fine; crashes, leaks
// and oversized allocations are not.
#include "fuzz/PrayFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pray_fuzz::ReadPrayInput(data, size);
    return 0;
}
