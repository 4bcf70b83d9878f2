// The genome reader over untrusted files: loading, the gene walker's
// searches, and crossover of the input with itself.
#include <cstddef>
#include <cstdint>

#include "fuzz/GenomeFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    genome_fuzz::ReadInput(data, size);
    return 0;
}
