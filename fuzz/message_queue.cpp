// Feeds arbitrary archive contents to ReadMessageQueue: every input must be
// read or refused with the archive's error, and leave nothing behind.
#include "fuzz/MessageQueueFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    message_queue_fuzz::ReadInput(data, size);
    return 0;
}
