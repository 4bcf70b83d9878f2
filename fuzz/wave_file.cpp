// Feeds arbitrary bytes to the wave readers, as a WAV file and as a music
// file's waves: every input must end in a sound or a refusal, never a read
// past the file's end or an allocation the file does not back.
#include "fuzz/WaveFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wave_fuzz::ReadInput(data, size);
    return 0;
}
