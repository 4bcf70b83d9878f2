#pragma once
// The audio device: SDL's default output opened at 22,050 Hz, signed 16-bit,
// stereo, fed by the mixer from SDL's audio thread.
#include <cstdint>
#include <stdexcept>

#include "platform/AudioOutput.h"

class SdlAudioOutput : public AudioOutput {
public:
    // Why the device could not start.
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Opens and starts the device; throws Error when it cannot.
    SdlAudioOutput();
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

private:
    static void Callback(void* self, std::uint8_t* stream, int length);
    std::uint32_t m_device = 0;
};
