// Feeds arbitrary archive contents to the port bundles' reader: every input
// must be read or refused, leave each link held from both ends, and leave
// nothing behind.
#include "fuzz/PortArchiveFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    port_archive_fuzz::ReadInput(data, size);
    return 0;
}
