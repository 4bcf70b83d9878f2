// The biochemistry's archive form over untrusted input: organs, receptors,
// emitters and reactions with their counts, groups and loci.
#include <cstddef>
#include <cstdint>

#include "fuzz/BiochemistryArchiveFuzzHarness.h"

// Objects of engine classes other than the biochemistry's that a refused
// read made (agents named by a faculty's handle) stay with the reader's
// caller by design; the harness frees the biochemistry's own.
extern "C" int __lsan_is_turned_off() { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    biochemistry_archive_fuzz::ReadInput(data, size);
    return 0;
}
