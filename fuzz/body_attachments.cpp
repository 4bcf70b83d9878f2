// Feeds arbitrary text to the body's attachment-file reader: every input
// fills the largest table exactly, whatever numbers, signs or other bytes
// it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/BodyAttachmentsFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!body_attachments_fuzz::ReadInput(data, size).empty())
        std::abort();
    return 0;
}
