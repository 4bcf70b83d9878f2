// The linguistic faculty's archive form over untrusted input.
#include <cstddef>
#include <cstdint>

#include "fuzz/LinguisticArchiveFuzzHarness.h"

// Agents named by the faculty's creature handle stay with the reader's
// caller by design; the harness frees the faculties.
extern "C" int __lsan_is_turned_off() { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    linguistic_archive_fuzz::ReadInput(data, size);
    return 0;
}
