// Feeds arbitrary archive contents to World::Read: every input must be read
// or refused whole, and what a refused read made must be freed.
#include "fuzz/WorldArchiveFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    world_archive_fuzz::ReadInput(data, size);
    return 0;
}
