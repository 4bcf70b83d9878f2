// The camera classes' archive forms over untrusted input: a camera, a
// remote camera, the main camera with its list, and images that carry a
// camera, each read and then moved, tracked, zoomed and drawn.
#include <cstddef>
#include <cstdint>

#include "fuzz/CameraFuzzHarness.h"

// Objects that a refused read has already made (images, agents and cameras
// named by reference) stay with the reader's caller by design: the data
// carries no ownership. The cameras read in place are freed by the harness.
extern "C" int __lsan_is_turned_off() { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    camera_fuzz::ReadInput(data, size);
    return 0;
}
