#pragma once
// Our mixer: voices of PCM data summed into 16-bit stereo at 22,050 frames a
// second. Each voice plays its data once or looping, at a volume and a pan
// in hundredths of a decibel (volume 0 full, negative quieter; pan -10000
// full left to 10000 full right). 8-bit samples count as (b - 128) x 256,
// other rates are resampled linearly and mono feeds both sides. A change of
// volume or pan takes effect from the next frame mixed, without smoothing.
// The sum of all voices is rounded to the nearest integer and clamped.
//
// Voices are made and steered on one thread while Mix runs on the device's
// thread; the mixer's lock is held only to swap a voice's parameters, never
// while samples are mixed. Mixing allocates nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/PcmFormat.h"

class AudioStream;

// The samples of one sound, shared by a voice and its duplicates.
struct PcmData {
    PcmFormat format;
    std::vector<std::uint8_t> bytes;

    std::uint32_t FrameCount() const { return static_cast<std::uint32_t>(bytes.size() / format.BytesPerFrame()); }
};

class AudioMixer {
public:
    static constexpr int kOutputRate = 22050;
    static constexpr int kOutputChannels = 2;
    static constexpr int kMinimumLevel = -10000;
    // Voices sounding at once beyond this many are not heard: two sound
    // managers hold 32 channels each.
    static constexpr std::size_t kMostVoicesMixed = 256;

    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // A stopped voice at position 0, full volume, centre pan; its index.
    int CreateVoice(std::shared_ptr<const PcmData> data);
    // A new voice over the same data, stopped at position 0, with the
    // original's volume and pan.
    int DuplicateVoice(int voice);
    void ReleaseVoice(int voice);

    void Play(int voice, bool loop);
    void Stop(int voice);
    void Rewind(int voice);
    bool IsPlaying(int voice) const;
    void SetVolumeAndPan(int voice, int volume, int pan);

    // A stream mixed after the voices from the next block on, until it is
    // detached; detaching waits for a block that mixes it to end.
    void AttachStream(AudioStream* stream);
    void DetachStream(AudioStream* stream);

    // Adds nothing but the playing voices and the streams: writes frames stereo frames of
    // 16-bit samples (left, right) to out. A voice that does not loop stops
    // at its end and rewinds.
    void Mix(std::int16_t* out, int frames);

    // True while no voice plays and no stream is attached: mixing gives
    // silence.
    bool IsSilent() const;
    // Called on the caller's thread, outside the mixer's locks, after a voice
    // is played or a stream attached: an output that stopped for the silence
    // starts again. Set before the mixer is used.
    void SetWakeHandler(std::function<void()> handler) { m_wake = std::move(handler); }

    // Gains of a volume and a pan, left and right.
    static float LeftGain(int volume, int pan);
    static float RightGain(int volume, int pan);

private:
    struct Voice;
    // What mixing a voice needs, taken from it under the lock.
    struct MixState {
        int index = 0;
        std::uint32_t epoch = 0;
        std::shared_ptr<const PcmData> data;
        std::uint64_t position = 0;
        std::uint64_t step = 0;
        bool looping = false;
        bool playing = false;  // false once a voice that does not loop ends
        float gainLeft = 1.0f;
        float gainRight = 1.0f;
    };
    void MixVoice(MixState& voice, float* accumulator, int frames);
    void RemoveFromPlaying(int voice);

    std::function<void()> m_wake;
    mutable std::mutex m_lock;
    std::vector<Voice> m_voices;
    std::vector<int> m_freeVoices;
    std::vector<int> m_playing;       // indices of playing voices; capacity kept at the voice count
    std::vector<MixState> m_mixing;   // the device thread's own, sized once
    mutable std::mutex m_streamLock;  // held while the streams mix and while they change
    std::vector<AudioStream*> m_streams;
};
