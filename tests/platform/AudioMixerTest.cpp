// The mixer and its memory output: levels, pans, formats, looping, the end
// of a voice, duplicates and the rounding and clamping of the sum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/AudioVoice.h"
#include "platform/OfflineAudioOutput.h"

namespace {

// Plays short hand-made samples through voices on an offline output's mixer and compares the
// rendered values with exact expected ones. Pcm16 and Pcm8 build the sample data, the former
// storing each value low byte first. Left and Right each render new frames and return one channel
// of those alone, so every call moves the playing voices on and the order of calls in a test
// matters. At the default rate of 22050 one frame uses up one sample. The last test also mixes
// from a second thread while voices come and go.
std::shared_ptr<const PcmData> Pcm16(std::vector<std::int16_t> samples, std::uint16_t channels = 1,
                                     std::uint32_t rate = 22050) {
    auto data = std::make_shared<PcmData>();
    data->format = {channels, rate, 16};
    for (std::int16_t s : samples) {
        data->bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
        data->bytes.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    return data;
}

// The bytes are unsigned, with 128 as the level of silence.
std::shared_ptr<const PcmData> Pcm8(std::vector<std::uint8_t> samples) {
    auto data = std::make_shared<PcmData>();
    data->format = {1, 22050, 8};
    data->bytes = std::move(samples);
    return data;
}

class AudioMixerTest : public ::testing::Test {
protected:
    // The left samples of the next frames frames.
    std::vector<int> Left(int frames) {
        // Render appends to the samples already kept, so the old size must be read first to tell
        // the new frames from earlier ones. Frames are interleaved pairs, left at the even places.
        const std::size_t start = output.GetSamples().size();
        output.Render(frames);
        std::vector<int> left;
        for (std::size_t i = start; i < output.GetSamples().size(); i += 2)
            left.push_back(output.GetSamples()[i]);
        return left;
    }
    std::vector<int> Right(int frames) {
        const std::size_t start = output.GetSamples().size();
        output.Render(frames);
        std::vector<int> right;
        // Starts one place later than Left does, on the right sample of the first new pair.
        for (std::size_t i = start + 1; i < output.GetSamples().size(); i += 2)
            right.push_back(output.GetSamples()[i]);
        return right;
    }
    // A member of the fixture, so it outlives the voices declared in a test's body, which are tied
    // to its mixer.
    OfflineAudioOutput output;
};

TEST_F(AudioMixerTest, GainsFollowVolumeAndPanInHundredthsOfADecibel) {
    // A positive pan lowers only the left side and a negative one only the right, on top of the
    // volume. For volume -600 and pan 2500 the left is at -3100, or 10^(-3100/2000) = 0.02818, and
    // the right at -600, or 0.50119.
    struct Case {
        int volume, pan;
        float left, right;
    } cases[] = {
        {0, 0, 1.0f, 1.0f},
        {-2000, 0, 0.1f, 0.1f},
        {0, 2000, 0.1f, 1.0f},
        {0, -4000, 1.0f, 0.01f},
        {-600, 2500, 0.0281838f, 0.5011872f},
        {-5000, 10000, 0.000000031623f, 0.0031623f},
    };
    for (const Case& c : cases) {
        // The tolerance is a ten-thousandth of the expected gain; a fixed one would accept zero
        // for the smallest case.
        EXPECT_NEAR(AudioMixer::LeftGain(c.volume, c.pan), c.left, c.left * 1e-4f) << c.volume << ' ' << c.pan;
        EXPECT_NEAR(AudioMixer::RightGain(c.volume, c.pan), c.right, c.right * 1e-4f) << c.volume << ' ' << c.pan;
    }
}

TEST_F(AudioMixerTest, NothingPlayingIsSilence) {
    // The voice has samples but is never played, so merely existing must add nothing to the mix.
    AudioVoice voice(output.GetMixer(), Pcm16({1000, 1000}));
    EXPECT_EQ(Left(4), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(AudioMixerTest, AVoiceThatDoesNotLoopStopsAtItsEndAndRewinds) {
    AudioVoice voice(output.GetMixer(), Pcm16({1, 2, 3}));
    voice.Play(false);
    EXPECT_TRUE(voice.IsPlaying());
    EXPECT_EQ(Left(5), (std::vector<int>{1, 2, 3, 0, 0}));
    EXPECT_FALSE(voice.IsPlaying());
    // No Rewind is called here, so hearing 1 and 2 again shows that reaching the end put the
    // position back.
    voice.Play(false);
    EXPECT_EQ(Left(2), (std::vector<int>{1, 2}));
}

TEST_F(AudioMixerTest, ALoopingVoiceWrapsUntilStopped) {
    AudioVoice voice(output.GetMixer(), Pcm16({1, 2, 3}));
    voice.Play(true);
    // Seven frames are two whole passes and one sample more, which leaves the position on the 2
    // that is heard first after the stop.
    EXPECT_EQ(Left(7), (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
    voice.Stop();
    EXPECT_EQ(Left(2), (std::vector<int>{0, 0}));
    voice.Play(true);  // stopping does not rewind
    EXPECT_EQ(Left(2), (std::vector<int>{2, 3}));
    voice.Stop();
    voice.Rewind();
    voice.Play(false);
    EXPECT_EQ(Left(1), (std::vector<int>{1}));
}

TEST_F(AudioMixerTest, FormatsBecomeSixteenBitStereo) {
    {
        AudioVoice eight(output.GetMixer(), Pcm8({0, 128, 192, 255}));
        eight.Play(false);
        // Each byte becomes (value - 128) x 256, so 192 gives 16384, and 255 gives 32512 rather
        // than the full 32767.
        EXPECT_EQ(Left(4), (std::vector<int>{-32768, 0, 16384, 32512}));
    }
    {
        AudioVoice stereo(output.GetMixer(), Pcm16({100, -200, 300, -400}, 2));
        stereo.Play(false);
        output.Render(2);
        const std::vector<std::int16_t>& s = output.GetSamples();
        // The output still holds the frames of the block above, so only the last four values, two
        // stereo frames, are compared.
        EXPECT_EQ(std::vector<int>(s.end() - 4, s.end()), (std::vector<int>{100, -200, 300, -400}));
    }
    {
        // Half the rate: every other frame lies halfway between two samples;
        // the last leans on itself.
        AudioVoice slow(output.GetMixer(), Pcm16({0, 1000, 3000}, 1, 11025));
        slow.Play(false);
        // The position moves half a sample a frame, from 0 to 2.5 in six frames; the seventh is
        // past the end and silent.
        EXPECT_EQ(Left(7), (std::vector<int>{0, 500, 1000, 2000, 3000, 3000, 0}));
    }
    {
        // Double the rate: every other sample.
        AudioVoice fast(output.GetMixer(), Pcm16({1, 2, 3, 4, 5}, 1, 44100));
        fast.Play(false);
        // Positions 0, 2 and 4 are read; the next, 6, is past the five samples.
        EXPECT_EQ(Left(4), (std::vector<int>{1, 3, 5, 0}));
    }
}

TEST_F(AudioMixerTest, LevelsChangeFromTheNextFrameAndTheSumIsRoundedAndClamped) {
    // Eight samples outlast the three frames rendered below, so neither voice ends during the
    // test.
    AudioVoice a(output.GetMixer(), Pcm16(std::vector<std::int16_t>(8, 30000)));
    AudioVoice b(output.GetMixer(), Pcm16(std::vector<std::int16_t>(8, 30000)));
    a.Play(false);
    b.Play(false);
    // The sum is 60000, which must stop at the 16-bit limit and not wrap to a negative value.
    EXPECT_EQ(Left(1), (std::vector<int>{32767}));
    a.SetVolume(-2000);
    b.SetVolume(-2000);
    a.SetPan(-2000);  // the right side drops another 20 dB
    EXPECT_EQ(Right(1), (std::vector<int>{3000 + 300}));
    a.SetVolume(-10);  // 30000 x 10^(-0.005) = 29655.6
    b.SetVolume(-6000);
    a.SetPan(0);
    // The sum of 29686.6 goes up to 29687; dropping the fraction would give 29686.
    EXPECT_EQ(Left(1), (std::vector<int>{29687}));  // 29656.6 + 30.0, rounded once
}

TEST_F(AudioMixerTest, ADuplicateSharesTheSamplesButPlaysOnItsOwn) {
    auto data = Pcm16({10, 20, 30, 40});
    AudioVoice voice(output.GetMixer(), data);
    voice.SetVolume(-2000);
    voice.Play(false);
    EXPECT_EQ(Left(2), (std::vector<int>{1, 2}));
    // Taken while the original is playing its third sample onwards: the copy takes over the
    // volume, but neither the playing state nor the position, as its first samples below are 10
    // and 20.
    std::unique_ptr<AudioVoice> copy = voice.Duplicate();
    EXPECT_FALSE(copy->IsPlaying());
    EXPECT_EQ(copy->GetVolume(), -2000);
    copy->SetVolume(0);
    copy->Play(false);
    EXPECT_EQ(Left(2), (std::vector<int>{3 + 10, 4 + 20}));
    // The three owners are the local variable and one for each voice; had the samples been copied,
    // the count would be lower.
    EXPECT_EQ(data.use_count(), 3);
    copy.reset();
    EXPECT_EQ(data.use_count(), 2);
    EXPECT_FALSE(voice.IsPlaying());
}

TEST_F(AudioMixerTest, AReleasedVoiceFallsSilentAndItsPlaceIsUsedAgain) {
    // Looping, so the silence after the reset can only come from the release and not from the
    // samples running out.
    auto first = std::make_unique<AudioVoice>(output.GetMixer(), Pcm16({5, 5, 5, 5}));
    first->Play(true);
    EXPECT_EQ(Left(1), (std::vector<int>{5}));
    first.reset();
    EXPECT_EQ(Left(1), (std::vector<int>{0}));
    AudioVoice second(output.GetMixer(), Pcm16({7}));
    EXPECT_FALSE(second.IsPlaying());
    second.Play(false);
    // A single 7 and then silence: the first voice's looping has not passed to the second.
    EXPECT_EQ(Left(2), (std::vector<int>{7, 0}));
}

TEST_F(AudioMixerTest, VoicesMadeSteeredAndReleasedWhileTheDeviceMixesStayWhole) {
    AudioMixer& mixer = output.GetMixer();
    std::atomic<bool> done{false};
    // Mixes into a buffer of its own, two values a frame, instead of calling Render, so the
    // output's kept samples are not touched by this thread.
    std::thread device([&] {
        std::vector<std::int16_t> frames(2 * 512);
        while (!done)
            mixer.Mix(frames.data(), 512);
    });
    for (int round = 0; round < 300; ++round) {
        std::vector<std::unique_ptr<AudioVoice>> voices;
        for (int v = 0; v < 8; ++v) {
            // With 300 to 307 samples against blocks of 512 frames, voices can end or wrap within
            // one block; the even ones loop.
            voices.push_back(std::make_unique<AudioVoice>(mixer, Pcm16(std::vector<std::int16_t>(300 + v, 50))));
            voices.back()->Play(v % 2 == 0);
            voices.back()->SetVolume(-100 * v);
        }
        std::unique_ptr<AudioVoice> copy = voices[0]->Duplicate();
        copy->Play(true);
        voices[1]->Stop();
        voices[2]->Rewind();
        voices[3]->SetPan(round * 10);
        // Destroys a looping voice in mid-play; the others and the copy go at the end of the
        // round, also while the device thread mixes.
        voices.erase(voices.begin() + 4);
    }
    // The thread must be joined before its captured locals go, and before Left mixes on this
    // thread.
    done = true;
    device.join();
    // Every voice is gone: silence.
    EXPECT_EQ(Left(600), std::vector<int>(600, 0));
}

}  // namespace
