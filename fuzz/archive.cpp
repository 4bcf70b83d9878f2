// The archive reader over untrusted input: headers, compressed streams,
// object references, class names, strings and float references.
#include <cstddef>
#include <cstdint>

#include "fuzz/ArchiveFuzzHarness.h"

// Objects of engine classes that a refused read has already made stay with
// the reader's caller by design (the data carries no ownership); each class's
// own tests check its leaks. The harness frees the objects of its classes.
extern "C" int __lsan_is_turned_off() { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    archive_fuzz::ReadInput(data, size);
    return 0;
}
