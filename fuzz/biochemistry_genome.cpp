// The biochemistry's gene readers over untrusted genome files.
#include <cstddef>
#include <cstdint>

#include "fuzz/BiochemistryGenomeFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    biochemistry_genome_fuzz::ReadInput(data, size);
    return 0;
}
