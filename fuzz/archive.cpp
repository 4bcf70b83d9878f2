// The archive reader over untrusted input: headers, compressed streams,
// object references, class names, strings and float references.
#include <cstddef>
#include <cstdint>

#include "fuzz/ArchiveFuzzHarness.h"

// A refused read frees what no surviving object owns; the harness owns and
// frees whatever a read hands it new, so the leak checker stays on.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    archive_fuzz::ReadInput(data, size);
    return 0;
}
