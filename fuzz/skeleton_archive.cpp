// A creature body's archive form over untrusted input: the skeleton's
// fields, its body part objects, chains and overlays.
#include <cstddef>
#include <cstdint>

#include "fuzz/SkeletonArchiveFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    skeleton_archive_fuzz::ReadInput(data, size);
    return 0;
}
