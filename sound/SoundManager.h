#pragma once
// Stand-in: lacks audio output, the sound cache, channels, delayed sounds and
// MIDI; it starts and stops with the settings the application gives it.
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

private:
    int m_maxCacheKilobytes = 0;
};

// The effects sound manager and the music's own sound manager, made by the
// application's sound set-up (null until then, and without sound).
extern SoundManager* theSoundManager;
extern SoundManager* theMusicSoundManager;
