#pragma once
// Stand-in: lacks the music engine (tracks, layers, voices, effects) and
// reading the music file; it finds the file and keeps its enabled flag.
class MusicManager {
public:
    MusicManager();
    virtual ~MusicManager();
    MusicManager(const MusicManager&) = delete;
    MusicManager& operator=(const MusicManager&) = delete;

    // Finds the music file "music.mng" in the Sounds directory; false when
    // there is none.
    bool LoadScrambled();

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

private:
    bool m_enabled = false;
};

// The music manager, made by the application's sound set-up (null without
// music).
extern MusicManager* theMusicManager;
