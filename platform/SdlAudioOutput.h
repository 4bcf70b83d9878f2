#pragma once
// The audio device: SDL's default output at 22,050 Hz, signed 16-bit,
// stereo, fed by the mixer from SDL's audio thread. The device runs only
// while something plays: once the mixer has been silent for a while it is
// closed (an open device wakes its thread for every block, silent or not),
// and the next sound or stream opens it again.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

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

    // The device is open and mixing.
    bool IsDeviceOpen() const;

private:
    static void Callback(void* self, std::uint8_t* stream, int length);
    // Opens and starts the device; the reason when it cannot ("" when open).
    std::string OpenDevice();
    // Something is to be heard: the device opens if it was closed.
    void Wake();
    // Closes the device once the mixer has stayed silent for a while.
    void KeepDevice();

    mutable std::mutex m_deviceLock;  // never taken on the audio thread
    std::condition_variable m_changed;
    std::uint32_t m_device = 0;
    bool m_stopping = false;
    // Something was mixed, or asked to play, since the keeper last looked.
    std::atomic<bool> m_heard{true};
    std::thread m_keeper;
};
