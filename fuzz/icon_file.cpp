// Feeds arbitrary bytes to the icon reader: every input must end in an image
// of the size it claims or in no icon, never a read past the bytes or an
// allocation they do not back.
#include "fuzz/IconFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    icon_fuzz::ReadInput(data, size);
    return 0;
}
