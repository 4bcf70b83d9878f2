/*
 * Sums playing PCM voices and attached streams into clamped 16-bit stereo. Control calls change a
 * table of voices under m_lock. Mix copies what the playing voices need into m_mixing, mixes a
 * block from the copies without that lock, then takes it again to store each position. A per-voice
 * epoch ties the two halves together: a position is stored only if the epoch is the one copied.
 * Streams have their own lock and are added after the voices, before the sum is rounded.
 */
#include "platform/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/AudioStream.h"

namespace {
// Positions within a voice's data are in frames with 32 fraction bits.
constexpr int kFractionBits = 32;
constexpr std::uint64_t kOneFrame = std::uint64_t{1} << kFractionBits;
// One over 2^32, which turns the low 32 bits of a position into a fraction of a frame.
constexpr float kFractionScale = 1.0f / 4294967296.0f;
// Frames mixed at a time: the float sums stay in the first-level cache.
constexpr int kBlockFrames = 512;
// Levels in hundredths of a decibel.
constexpr int kMaximumLevel = 0;
constexpr int kPanLimit = 10000;
// Dividing hundredths of a decibel by 2000 gives the power of ten of an amplitude: -2000 (20 dB
// down) becomes 0.1.
constexpr float kLevelsPerDecade = 2000.0f;
constexpr float kEightBitCentre = 128.0f;
constexpr float kEightBitScale = 256.0f;
constexpr float kSampleMinimum = -32768.0f;
constexpr float kSampleMaximum = 32767.0f;

// Joins two little-endian bytes and reads them as signed, so FF FF gives -1. Working by bytes
// needs no alignment of the data.
inline float Sample16(const std::uint8_t* at) {
    return static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8))));
}
// Brings unsigned 8-bit samples to the 16-bit scale: 128 gives 0, 0 gives -32768 and 255 gives
// 32512.
inline float Sample8(const std::uint8_t* at) { return (static_cast<float>(at[0]) - kEightBitCentre) * kEightBitScale; }

template <int Bits>
inline float SampleAt(const std::uint8_t* at) {
    if constexpr (Bits == 16)
        return Sample16(at);
    else
        return Sample8(at);
}

// Frames at the output rate: straight copies, scaled.
template <int Channels, int Bits>
void MixSameRate(const std::uint8_t* data, std::uint32_t first, int count, float gainLeft, float gainRight,
                 float* accumulator) {
    constexpr int kBytesPerFrame = Channels * Bits / 8;
    const std::uint8_t* at = data + std::size_t{first} * kBytesPerFrame;
    for (int i = 0; i < count; ++i, at += kBytesPerFrame) {
        const float left = SampleAt<Bits>(at);
        // Mono data has no second sample in the frame, so the left one serves both sides.
        const float right = Channels == 2 ? SampleAt<Bits>(at + Bits / 8) : left;
        accumulator[2 * i] += left * gainLeft;
        accumulator[2 * i + 1] += right * gainRight;
    }
}

template <int Channels, int Bits>
float InterpolatedSample(const std::uint8_t* data, std::uint32_t index, std::uint32_t next, float fraction,
                         int channel) {
    constexpr int kBytesPerFrame = Channels * Bits / 8;
    const float a = SampleAt<Bits>(data + std::size_t{index} * kBytesPerFrame + channel * (Bits / 8));
    const float b = SampleAt<Bits>(data + std::size_t{next} * kBytesPerFrame + channel * (Bits / 8));
    return a + (b - a) * fraction;
}

// Frames at another rate, interpolated linearly between neighbours; the
// last frame leans on the first when looping, else on itself. Gives the
// frames written; stops at the end of the data.
template <int Channels, int Bits>
int MixResampled(const std::uint8_t* data, std::uint32_t frameCount, bool looping, std::uint64_t& position,
                 std::uint64_t step, int count, float gainLeft, float gainRight, float* accumulator) {
    const std::uint64_t end = std::uint64_t{frameCount} << kFractionBits;
    int i = 0;
    // The position is the caller's own and moves on with each frame. With a step of two frames it
    // can end beyond the data, and MixVoice deals with that overshoot.
    for (; i < count && position < end; ++i, position += step) {
        const auto index = static_cast<std::uint32_t>(position >> kFractionBits);
        const std::uint32_t next = index + 1 < frameCount ? index + 1 : (looping ? 0 : index);
        // The low 32 bits say how far the position lies between two frames. At 11025 frames a
        // second the step is half a frame, so every second output frame is the mean of two
        // neighbours: 100 and 200 give 150.
        const float fraction = static_cast<float>(position & (kOneFrame - 1)) * kFractionScale;
        const float left = InterpolatedSample<Channels, Bits>(data, index, next, fraction, 0);
        const float right = Channels == 2 ? InterpolatedSample<Channels, Bits>(data, index, next, fraction, 1) : left;
        accumulator[2 * i] += left * gainLeft;
        accumulator[2 * i + 1] += right * gainRight;
    }
    return i;
}
}  // namespace

// A slot in the voice table, reused after release. The gains are kept beside the volume and pan
// they come from, so mixing needs no powers. All fields are guarded by m_lock once the voice is in
// the table.
struct AudioMixer::Voice {
    std::shared_ptr<const PcmData> data;
    // Advanced whenever this thread moves the voice's place in its data or
    // stops it, so that a block mixed meanwhile does not undo that.
    std::uint32_t epoch = 0;
    bool used = false;
    bool playing = false;
    bool looping = false;
    std::uint64_t position = 0;
    std::uint64_t step = kOneFrame;
    int volume = 0;
    int pan = 0;
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
};

// The mixing states are sized here once, so that Mix can fill them without allocating on the
// device's thread.
AudioMixer::AudioMixer() : m_mixing(kMostVoicesMixed) {}
AudioMixer::~AudioMixer() = default;

// A pan to the right quietens only the left side: volume 0 with pan 10000 gives 10^-5 here, while
// RightGain stays at 1.
float AudioMixer::LeftGain(int volume, int pan) {
    return std::pow(10.0f, static_cast<float>(volume - std::max(0, pan)) / kLevelsPerDecade);
}

float AudioMixer::RightGain(int volume, int pan) {
    return std::pow(10.0f, static_cast<float>(volume + std::min(0, pan)) / kLevelsPerDecade);
}

// The data must not be null, as its format is read at once. A free slot is taken before the table
// grows, so an index may come back for a new voice after its release.
int AudioMixer::CreateVoice(std::shared_ptr<const PcmData> data) {
    Voice voice;
    // Source frames per output frame, in 32.32 fixed point: 44100 gives two frames, and 22050
    // gives exactly kOneFrame, which selects the straight copy in MixVoice.
    voice.step = (std::uint64_t{data->format.samplesPerSecond} << kFractionBits) / kOutputRate;
    voice.data = std::move(data);
    voice.used = true;
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_freeVoices.empty()) {
        const int index = m_freeVoices.back();
        m_freeVoices.pop_back();
        // Going on from the slot's old epoch keeps a block still being mixed for the former voice
        // from storing its position in the new one.
        voice.epoch = m_voices[index].epoch + 1;
        m_voices[index] = std::move(voice);
        return index;
    }
    m_voices.push_back(std::move(voice));
    // With room for every voice in both lists, Play and ReleaseVoice can add an index under the
    // lock without allocating.
    m_playing.reserve(m_voices.size());
    m_freeVoices.reserve(m_voices.size());
    return static_cast<int>(m_voices.size()) - 1;
}

int AudioMixer::DuplicateVoice(int original) {
    std::shared_ptr<const PcmData> data;
    int volume = 0, pan = 0;
    {
        // The lock must be let go before CreateVoice and SetVolumeAndPan, which take it
        // themselves; a std::mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> hold(m_lock);
        data = m_voices.at(original).data;
        volume = m_voices[original].volume;
        pan = m_voices[original].pan;
    }
    const int copy = CreateVoice(std::move(data));
    SetVolumeAndPan(copy, volume, pan);
    return copy;
}

// Releasing a voice twice does nothing the second time, so its index enters the free list once. A
// block being mixed holds its own reference to the data and can finish.
void AudioMixer::ReleaseVoice(int voice) {
    std::shared_ptr<const PcmData> data;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        Voice& released = m_voices.at(voice);
        if (!released.used)
            return;
        if (released.playing)
            RemoveFromPlaying(voice);
        data = std::move(released.data);  // freed outside the lock
        // Resetting the slot would put the epoch back to 0, which could match a copy taken
        // earlier, so it is carried over and advanced.
        const std::uint32_t epoch = released.epoch + 1;
        released = Voice();
        released.epoch = epoch;
        m_freeVoices.push_back(voice);
    }
}

void AudioMixer::Play(int voice, bool loop) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        Voice& played = m_voices.at(voice);
        played.looping = loop;
        // A voice already playing only has its looping changed; a second entry in m_playing would
        // mix it twice.
        if (!played.playing) {
            played.playing = true;
            m_playing.push_back(voice);
        }
    }
    if (m_wake)
        m_wake();
}

// The position stays where the last stored block left it. A block being mixed meanwhile is still
// heard but not counted, so a later Play goes over it again.
void AudioMixer::Stop(int voice) {
    std::lock_guard<std::mutex> hold(m_lock);
    Voice& stopped = m_voices.at(voice);
    ++stopped.epoch;
    if (stopped.playing) {
        stopped.playing = false;
        RemoveFromPlaying(voice);
    }
}

// Does not stop the voice: if it is playing, the next block starts from the first frame.
void AudioMixer::Rewind(int voice) {
    std::lock_guard<std::mutex> hold(m_lock);
    Voice& rewound = m_voices.at(voice);
    rewound.position = 0;
    ++rewound.epoch;
}

bool AudioMixer::IsPlaying(int voice) const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_voices.at(voice).playing;
}

void AudioMixer::SetVolumeAndPan(int voice, int volume, int pan) {
    // Levels as a device takes them: never louder than full, never past
    // the sides.
    volume = std::clamp(volume, kMinimumLevel, kMaximumLevel);
    pan = std::clamp(pan, -kPanLimit, kPanLimit);
    // The powers are worked out before locking to keep the lock short. A block already being mixed
    // keeps the gains it copied.
    const float left = LeftGain(volume, pan);
    const float right = RightGain(volume, pan);
    std::lock_guard<std::mutex> hold(m_lock);
    Voice& changed = m_voices.at(voice);
    changed.volume = volume;
    changed.pan = pan;
    changed.gainLeft = left;
    changed.gainRight = right;
}

// The caller must hold m_lock. The last index fills the gap, so the order of the list is not kept.
void AudioMixer::RemoveFromPlaying(int voice) {
    const auto at = std::find(m_playing.begin(), m_playing.end(), voice);
    if (at == m_playing.end())
        return;
    *at = m_playing.back();
    m_playing.pop_back();
}

// Works on the copied state alone and so needs no lock. On entry the position lies before the end
// of the data, which the wrap and the rewind below preserve, so each pass writes at least one
// frame.
void AudioMixer::MixVoice(MixState& voice, float* accumulator, int frames) {
    const PcmData& data = *voice.data;
    voice.playing = true;
    const std::uint32_t frameCount = data.FrameCount();
    const std::uint64_t end = std::uint64_t{frameCount} << kFractionBits;
    const std::uint8_t* bytes = data.bytes.data();
    const int channels = data.format.channels;
    const int bits = data.format.bitsPerSample;
    // Data without one whole frame stops the voice even when looping; otherwise the loop would
    // make no progress and the wrap would divide by zero.
    if (end == 0) {
        voice.playing = false;
        voice.position = 0;
        return;
    }
    int done = 0;
    while (done < frames) {
        float* into = accumulator + 2 * done;
        const int wanted = frames - done;
        int written = 0;
        if (voice.step == kOneFrame) {
            const auto first = static_cast<std::uint32_t>(voice.position >> kFractionBits);
            written = static_cast<int>(std::min<std::uint64_t>(wanted, frameCount - first));
            // Channels and sample size become template arguments, so the inner loops do not test
            // them. The chain relies on one or two channels of 8 or 16 bits.
            if (channels == 1 && bits == 16)
                MixSameRate<1, 16>(bytes, first, written, voice.gainLeft, voice.gainRight, into);
            else if (channels == 2 && bits == 16)
                MixSameRate<2, 16>(bytes, first, written, voice.gainLeft, voice.gainRight, into);
            else if (channels == 1)
                MixSameRate<1, 8>(bytes, first, written, voice.gainLeft, voice.gainRight, into);
            else
                MixSameRate<2, 8>(bytes, first, written, voice.gainLeft, voice.gainRight, into);
            voice.position += std::uint64_t(written) << kFractionBits;
        } else if (channels == 1 && bits == 16) {
            written = MixResampled<1, 16>(bytes, frameCount, voice.looping, voice.position, voice.step, wanted,
                                          voice.gainLeft, voice.gainRight, into);
        } else if (channels == 2 && bits == 16) {
            written = MixResampled<2, 16>(bytes, frameCount, voice.looping, voice.position, voice.step, wanted,
                                          voice.gainLeft, voice.gainRight, into);
        } else if (channels == 1) {
            written = MixResampled<1, 8>(bytes, frameCount, voice.looping, voice.position, voice.step, wanted,
                                         voice.gainLeft, voice.gainRight, into);
        } else {
            written = MixResampled<2, 8>(bytes, frameCount, voice.looping, voice.position, voice.step, wanted,
                                         voice.gainLeft, voice.gainRight, into);
        }
        done += written;
        // At the end: round again, or stop and rewind.
        if (voice.position >= end) {
            if (voice.looping) {
                // The remainder keeps the overshoot, so the loop's rhythm holds: in three frames
                // with a step of two, position 4 goes on at 1, not 0.
                voice.position %= end;
            } else {
                voice.playing = false;
                voice.position = 0;
                return;
            }
        }
    }
}

// The pointer is not owned: the stream must live until DetachStream has returned.
void AudioMixer::AttachStream(AudioStream* stream) {
    {
        std::lock_guard<std::mutex> hold(m_streamLock);
        m_streams.push_back(stream);
    }
    if (m_wake)
        m_wake();
}

bool AudioMixer::IsSilent() const {
    {
        // The two locks are taken in turn, not together, so the answer may be out of date once
        // another thread plays or attaches something.
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_playing.empty())
            return false;
    }
    std::lock_guard<std::mutex> hold(m_streamLock);
    return m_streams.empty();
}

void AudioMixer::DetachStream(AudioStream* stream) {
    std::lock_guard<std::mutex> hold(m_streamLock);
    std::erase(m_streams, stream);
}

void AudioMixer::Mix(std::int16_t* out, int frames) {
    float accumulator[kBlockFrames * kOutputChannels];
    while (frames > 0) {
        const int block = std::min(frames, kBlockFrames);
        // The playing voices' parameters are taken under the lock, the block
        // is mixed without it, and where each voice has got to is written
        // back unless it was stopped, rewound or released meanwhile.
        std::size_t count = 0;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            for (const int index : m_playing) {
                // Playing voices beyond the limit are left out of this block and keep their
                // position.
                if (count == m_mixing.size())
                    break;
                const Voice& voice = m_voices[index];
                MixState& state = m_mixing[count++];
                state.index = index;
                state.epoch = voice.epoch;
                // The shared reference keeps the samples alive while they are mixed unlocked, even
                // if the voice is released.
                state.data = voice.data;
                state.position = voice.position;
                state.step = voice.step;
                state.looping = voice.looping;
                state.gainLeft = voice.gainLeft;
                state.gainRight = voice.gainRight;
            }
        }
        std::fill(accumulator, accumulator + block * kOutputChannels, 0.0f);
        for (std::size_t i = 0; i < count; ++i)
            MixVoice(m_mixing[i], accumulator, block);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            for (std::size_t i = 0; i < count; ++i) {
                const MixState& state = m_mixing[i];
                // Looked up again by index, because CreateVoice may have moved the table's
                // elements while the lock was free.
                Voice& voice = m_voices[state.index];
                if (!voice.used || !voice.playing || voice.epoch != state.epoch)
                    continue;
                voice.position = state.position;
                if (!state.playing) {
                    voice.playing = false;
                    RemoveFromPlaying(state.index);
                }
            }
        }
        // Drops the references so that a released sound is not held until the next Mix. If one was
        // the last, the samples are freed here, outside the lock.
        for (std::size_t i = 0; i < count; ++i)
            m_mixing[i].data.reset();
        {
            // Held through the whole mixing of the streams, so DetachStream returns only when none
            // is in use. A stream must not attach or detach from within MixInto, as that would
            // deadlock.
            std::lock_guard<std::mutex> hold(m_streamLock);
            for (AudioStream* stream : m_streams)
                stream->MixInto(accumulator, block);
        }
        // Clamping comes before the conversion, since a sum such as 40000 does not fit 16 bits; it
        // becomes 32767.
        for (int i = 0; i < block * kOutputChannels; ++i)
            out[i] = static_cast<std::int16_t>(std::lrint(std::clamp(accumulator[i], kSampleMinimum, kSampleMaximum)));
        out += block * kOutputChannels;
        frames -= block;
    }
}
