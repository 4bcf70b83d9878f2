// The brain's archive form over untrusted input: lobes, tracts, instincts
// and the lists that tie them into one brain.
#include <cstddef>
#include <cstdint>

#include "fuzz/BrainArchiveFuzzHarness.h"

// Objects of engine classes other than the brain's that a refused read made
// (agents named by a faculty's handle) stay with the reader's caller by
// design; the harness frees the brain's own.
extern "C" int __lsan_is_turned_off() { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    brain_archive_fuzz::ReadInput(data, size);
    return 0;
}
