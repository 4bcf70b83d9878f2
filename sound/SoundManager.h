#pragma once
// Stand-in: lacks audio output, the sound cache, channels, delayed sounds and
// MIDI; it keeps the settings the application and the world give it (cache
// size, volumes, the muted flags) and counts its update steps.
#include <string>

#include "common/BasicException.h"

class SoundManager {
public:
    class SoundException : public BasicException {
    public:
        using BasicException::BasicException;
    };

    SoundManager();
    virtual ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Empties the cache and sets its limit in kilobytes.
    void SetMaxCacheSize(int kilobytes) { m_maxCacheKilobytes = kilobytes; }
    int GetMaxCacheSize() const { return m_maxCacheKilobytes; }

    // The per-tick step.
    void Update() { ++m_updates; }
    int GetUpdateCount() const { return m_updates; }

    void SetVolume(int volume) { m_volume = volume; }
    int GetVolume() const { return m_volume; }
    void Mute() { m_muted = true; }
    void Unmute() { m_muted = false; }
    bool IsMuted() const { return m_muted; }

    // MIDI: there is no MIDI player, so nothing plays; the last name asked
    // for is kept.
    bool PlayMidiFile(const std::string& name);
    const std::string& GetLastMidiFile() const { return m_lastMidiFile; }
    void SetVolumeOnMidiPlayer(int volume) { m_midiVolume = volume; }
    void MuteMidiPlayer(bool mute) { m_midiMuted = mute; }
    bool IsMidiPlayerMuted() const { return m_midiMuted; }

private:
    int m_maxCacheKilobytes = 0;
    int m_updates = 0;
    int m_volume = 0;
    bool m_muted = false;
    std::string m_lastMidiFile;
    int m_midiVolume = 0;
    bool m_midiMuted = false;
};

// The effects sound manager and the music's own sound manager, made by the
// application's sound set-up (null until then, and without sound).
extern SoundManager* theSoundManager;
extern SoundManager* theMusicSoundManager;
