#include "platform/FluidMidiSynth.h"

#ifdef OMB_HAVE_FLUIDSYNTH

#include <fluidsynth.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/AudioMixer.h"
#include "platform/AudioStream.h"

namespace {

// The synthesizer's float output, -1 to 1, at the mixer's 16-bit scale.
constexpr float kSampleScale = 32768.0f;
constexpr int kSynthBlockFrames = 512;

void SilenceLibraryLog() {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
}

// One synthesizer and at most one player. The player is driven by the
// synthesizer's own sample clock, so it advances exactly as far as the mixer
// renders; the lock keeps the main thread's player changes out of a block
// being rendered.
class FluidMidiSynth : public MidiSynth, public AudioStream {
public:
    FluidMidiSynth(AudioMixer& mixer, const std::string& soundfont) : m_mixer(mixer), m_scratch(2 * kSynthBlockFrames) {
        SilenceLibraryLog();
        m_settings = new_fluid_settings();
        if (m_settings == nullptr)
            return;
        fluid_settings_setnum(m_settings, "synth.sample-rate", AudioMixer::kOutputRate);
        fluid_settings_setstr(m_settings, "player.timing-source", "sample");
        fluid_settings_setint(m_settings, "synth.threadsafe-api", 1);
        // Without reverb and chorus a stopped player is silent at once.
        fluid_settings_setint(m_settings, "synth.reverb.active", 0);
        fluid_settings_setint(m_settings, "synth.chorus.active", 0);
        m_synth = new_fluid_synth(m_settings);
        if (m_synth == nullptr)
            return;
        m_available = fluid_synth_sfload(m_synth, soundfont.c_str(), 1) != FLUID_FAILED;
    }
    ~FluidMidiSynth() override {
        if (m_attached)
            m_mixer.DetachStream(this);
        if (m_player != nullptr)
            delete_fluid_player(m_player);
        if (m_synth != nullptr)
            delete_fluid_synth(m_synth);
        if (m_settings != nullptr)
            delete_fluid_settings(m_settings);
    }
    FluidMidiSynth(const FluidMidiSynth&) = delete;
    FluidMidiSynth& operator=(const FluidMidiSynth&) = delete;

    bool IsAvailable() const override { return m_available; }

    bool Play(const std::string& path) override {
        if (!m_available)
            return false;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            DropPlayer();
            if (fluid_is_midifile(path.c_str()) == 0)
                return false;
            m_player = new_fluid_player(m_synth);
            if (m_player == nullptr)
                return false;
            if (fluid_player_add(m_player, path.c_str()) != FLUID_OK) {
                DropPlayer();
                return false;
            }
            fluid_player_set_loop(m_player, -1);
            fluid_player_play(m_player);
        }
        if (!m_attached) {
            m_mixer.AttachStream(this);
            m_attached = true;
        }
        return true;
    }

    void Stop() override {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            DropPlayer();
        }
        // Stopped, the synthesizer is silent: the audio device need not run
        // for it until the next Play.
        if (m_attached) {
            m_mixer.DetachStream(this);
            m_attached = false;
        }
    }

    void SetGain(float gain) override { m_gain.store(gain); }

    void MixInto(float* accumulator, int frames) override {
        std::lock_guard<std::mutex> hold(m_lock);
        const float gain = m_gain.load() * kSampleScale;
        while (frames > 0) {
            const int block = frames < kSynthBlockFrames ? frames : kSynthBlockFrames;
            float* samples = m_scratch.data();
            fluid_synth_write_float(m_synth, block, samples, 0, 2, samples, 1, 2);
            for (int i = 0; i < 2 * block; ++i)
                accumulator[i] += samples[i] * gain;
            accumulator += 2 * block;
            frames -= block;
        }
    }

private:
    // Stops the player and every note at once.
    void DropPlayer() {
        if (m_player != nullptr) {
            fluid_player_stop(m_player);
            delete_fluid_player(m_player);
            m_player = nullptr;
        }
        fluid_synth_all_sounds_off(m_synth, -1);
    }

    AudioMixer& m_mixer;
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    fluid_player_t* m_player = nullptr;
    bool m_available = false;
    bool m_attached = false;
    std::atomic<float> m_gain{1.0f};
    std::mutex m_lock;
    std::vector<float> m_scratch;
};

}  // namespace

std::unique_ptr<MidiSynth> MakeFluidMidiSynth(AudioMixer& mixer, const std::string& soundfont) {
    return std::make_unique<FluidMidiSynth>(mixer, soundfont);
}

#else

std::unique_ptr<MidiSynth> MakeFluidMidiSynth(AudioMixer&, const std::string&) { return nullptr; }

#endif
