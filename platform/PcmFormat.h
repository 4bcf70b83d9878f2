#pragma once
// The layout of a block of PCM samples: what a WAV file's format chunk says
// about it, as far as the mixer needs it.
#include <cstdint>

struct PcmFormat {
    std::uint16_t channels = 1;  // 1 mono, 2 stereo (left first)
    std::uint32_t samplesPerSecond = 22050;
    std::uint16_t bitsPerSample = 16;  // 8 unsigned, 16 signed little-endian

    std::uint32_t BytesPerFrame() const { return std::uint32_t{channels} * (bitsPerSample / 8u); }
};
