#pragma once
// Plays short digitised sounds: the agents' effects and speech syllables and
// the waves of the generated music. Up to 32 sounds sound at once on fixed
// channels; sounds are loaded into a cache limited by a byte budget, played
// at once or after a delay in ticks, and a caller may hold a channel and
// steer its volume and pan (controlled sounds). A master volume moves
// towards its target 200 a tick; muting moves it to the floor. Volumes are
// in hundredths of a decibel (0 full, never below -5000 here), pans from
// -10000 (left) to 10000 (right).
//
// Sound ids below SoundLib::kFirstMusicWave are four-character tokens naming
// ".wav" files; from there on they are waves of the current music file.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/BasicException.h"
#include "common/PersistantObject.h"
#include "sound/CachedSound.h"

class AudioOutput;
class AudioVoice;
class MidiModule;

class SoundManager : public PersistantObject {
public:
    class SoundException : public BasicException {
    public:
        SoundException(std::string message, std::uint16_t number = 0)
            : BasicException(std::move(message)), m_number(number) {}
        std::uint16_t GetNumber() const { return m_number; }

    private:
        std::uint16_t m_number;
    };

    // Result codes.
    static constexpr int kDone = 0;
    static constexpr int kNoRoom = 2;
    static constexpr int kNoSound = 3;
    static constexpr int kBadChannel = 4;

    static constexpr int kChannelCount = 32;
    static constexpr int kMinimumVolume = -5000;
    static constexpr int kVolumeStepPerTick = 200;
    static constexpr int kFadeTicks = 15;

    // On the audio device, which every manager made this way shares; the
    // first one opens it and throws SoundException ("sound_error", 8) when
    // it cannot.
    SoundManager();
    // On an output of the caller's, which must outlive the manager.
    explicit SoundManager(AudioOutput& output);
    ~SoundManager() override;
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    const char* GetClassName() const override { return "SoundManager"; }
    bool Write(OmbrelianArchive&) const override { return false; }
    bool Read(OmbrelianArchive&) override { return false; }

    // The manager that stands in when there is no sound: every request
    // answers as if no sound could be found, nothing is ever muted.
    static std::unique_ptr<SoundManager> MakeAbsent();
    // False only for the manager of MakeAbsent.
    bool IsPresent() const { return m_output != nullptr; }

    // Empties the cache and sets its budget.
    virtual void SetMaxCacheSize(int kilobytes);
    // The music file whose waves ids from SoundLib::kFirstMusicWave name; a
    // new name flushes the cache.
    virtual void SetMNGFile(const std::string& name);
    // The per-tick step: delayed sounds, the master volume, finished and
    // fading channels.
    virtual void Update();

    virtual int PlaySoundEffect(std::uint32_t id, int delay, int volume, int pan);
    virtual int PreloadSound(std::uint32_t id);
    // The channel goes to channel (-1 when none was free); code 0 or 3.
    virtual int PlayControlledSound(std::uint32_t id, int& channel, int volume, int pan, bool loop);
    virtual int UpdateControlledSound(int channel, int volume, int pan);
    virtual bool FinishedControlledSound(int channel);
    virtual int StopControlledSound(int channel, bool fade);

    virtual int SetVolume(int volume);
    virtual int Mute();
    virtual int Unmute();
    virtual bool IsMuted() const { return m_muted; }

    // MIDI, where it is available (a synthesizer with its soundfont):
    // plays the file name + ".mid" of the Sounds directory, looping. False
    // where MIDI is not available, without a message.
    virtual bool PlayMidiFile(const std::string& name);
    // These pass on to the MIDI player when there is one.
    virtual void StopMidiPlayer();
    virtual void SetVolumeOnMidiPlayer(int volume);
    virtual void MuteMidiPlayer(bool mute);
    // Makes the MIDI player now (MIDI music chosen) where MIDI is available.
    void CreateMidiPlayer();
    MidiModule* GetMidiPlayer() const { return m_midi.get(); }

    // The cache.
    CachedSound* GetCachedSound(std::uint32_t id);
    int MakeRoomInCache(int bytes);
    int RemoveFromCache(CachedSound* sound);
    void DeleteCachedSound(CachedSound* sound);
    int FlushCache();
    void UpdateDelayedSounds();
    void ClearDelayedSounds();
    // Loads a sound; null when it cannot (reported as it happens).
    std::unique_ptr<CachedSound> OpenSound(std::uint32_t id);

    void StopAllSounds();

    // State, for tests and tools.
    int GetMaxCacheBytes() const { return m_cacheBudget; }
    int GetCacheBytesInUse() const { return m_cacheBytesInUse; }
    int GetCachedSoundCount() const { return static_cast<int>(m_cache.size()); }
    bool IsCached(std::uint32_t id) const;
    int GetCurrentVolume() const { return m_currentVolume; }
    int GetTargetVolume() const { return m_targetVolume; }
    int GetActiveChannelCount() const { return m_activeChannels; }
    int GetQueuedSoundCount() const { return static_cast<int>(m_queue.size()); }
    bool IsChannelInUse(int channel) const;
    int GetChannelVolume(int channel) const;
    const std::string& GetMNGFile() const { return m_mngFile; }

protected:
    struct AbsentTag {};
    explicit SoundManager(AbsentTag);

private:
    struct SoundChannel {
        AudioVoice* buffer = nullptr;           // null when free, or held after its sound went
        std::unique_ptr<AudioVoice> duplicate;  // the buffer when it is a duplicate
        int playNumber = 0;                     // 0: free
        int controlled = 0;
        int fadeStep = 0;
        CachedSound* owner = nullptr;  // set when the buffer is a duplicate
        int volume = 0;
    };

    int PlayOnChannel(CachedSound& sound, int volume, int pan, bool loop);
    // True while a channel in use plays the sound's own buffer.
    bool OwnBufferOnChannel(const CachedSound& sound) const;
    // Stops the channel's voice and lets go of it; the channel keeps its
    // state otherwise.
    static void DropVoice(SoundChannel& channel);
    void ReleaseChannel(int channel);
    // What the manager does to a channel when it takes its sound away: a
    // channel a caller holds stays the caller's, silent, until given back;
    // any other is released.
    void SilenceOrRelease(int channel);
    int LevelWithMaster(int volume) const;

    AudioOutput* m_output = nullptr;
    bool m_sharesDevice = false;
    std::string m_mngFile = "music.mng";
    int m_cacheBudget = 0;
    int m_cacheBytesInUse = 0;
    int m_useStamp = 0;
    std::vector<std::unique_ptr<CachedSound>> m_cache;
    int m_activeChannels = 0;
    std::array<SoundChannel, kChannelCount> m_channels;
    int m_playCounter = 1;
    std::vector<SoundQueueItem> m_queue;
    int m_setVolume = 0;
    int m_targetVolume = 0;
    int m_currentVolume = 0;
    bool m_muted = false;
    std::unique_ptr<MidiModule> m_midi;
    bool m_midiUnavailable = false;  // looked for once, not found
};

// The effects manager and the generated music's own manager, made by the
// application's sound set-up; without sound each is the absent manager.
extern std::unique_ptr<SoundManager> theSoundManager;
extern std::unique_ptr<SoundManager> theMusicSoundManager;
