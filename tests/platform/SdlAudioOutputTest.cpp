// The audio device runs only while something is to be heard: it closes after
// a while of silence and opens again for the next sound or stream.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "platform/AudioStream.h"
#include "platform/SdlAudioOutput.h"

namespace {

constexpr auto kDeadline = std::chrono::seconds(10);

bool WaitFor(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

struct CountingStream : AudioStream {
    void MixInto(float*, int frames) override { mixed += frames; }
    std::atomic<long> mixed{0};
};

TEST(SdlAudioOutput, TheDeviceRunsOnlyWhileSomethingIsToBeHeard) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudioOutput output;
    AudioMixer& mixer = output.GetMixer();
    EXPECT_TRUE(output.IsDeviceOpen()) << "opened, so that a device that cannot open is known at once";
    EXPECT_TRUE(WaitFor([&] { return !output.IsDeviceOpen(); })) << "nothing plays: closed";

    // A tenth of a second of sound opens the device, which plays it to its end.
    auto data = std::make_shared<PcmData>();
    data->bytes.assign(AudioMixer::kOutputRate / 10 * 2, 0x10);
    const int voice = mixer.CreateVoice(data);
    mixer.Play(voice, false);
    EXPECT_TRUE(output.IsDeviceOpen());
    EXPECT_TRUE(WaitFor([&] { return !mixer.IsPlaying(voice); })) << "mixed to its end";
    EXPECT_TRUE(WaitFor([&] { return !output.IsDeviceOpen(); })) << "closed once silent again";

    // A stream is heard from the moment it is attached until it is detached.
    CountingStream stream;
    mixer.AttachStream(&stream);
    EXPECT_TRUE(output.IsDeviceOpen());
    EXPECT_TRUE(WaitFor([&] { return stream.mixed > AudioMixer::kOutputRate; })) << "a second of it mixed";
    EXPECT_TRUE(output.IsDeviceOpen());
    mixer.DetachStream(&stream);
    EXPECT_TRUE(WaitFor([&] { return !output.IsDeviceOpen(); }));
    mixer.ReleaseVoice(voice);
}

}  // namespace
