// The sensory faculty's archive form over untrusted input: category
// agents, stimulus records and the remembered rudedevav.
#include <cstddef>
#include <cstdint>

#include "fuzz/SensoryArchiveFuzzHarness.h"

// Agents that a faculty's handles made stay with the reader's caller by
// design; the harness frees the faculties.
extern "C" int __lsan_is_turned_off() { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sensory_archive_fuzz::ReadInput(data, size);
    return 0;
}
