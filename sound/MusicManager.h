#pragma once
#include <string>

// Stand-in: lacks the music engine (tracks, layers, voices, effects) and
// reading the music file; it finds the file, keeps its enabled flag, the
// requested and current track names and the mood and threat, and its update
// step makes a requested track the current one.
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

    // The pending change: the next update switches to the track.
    virtual void RequestTrack(const std::string& name);
    bool IsChangePending() const { return m_changePending; }
    const std::string& GetRequestedTrackName() const { return m_requestedTrack; }
    // The current track's name; null when none plays.
    virtual const char* GetCurrentTrackName() const;
    // Targets, each clamped to 0..1.
    virtual void SetMoodAndThreat(float mood, float threat);
    float GetMood() const { return m_mood; }
    float GetThreat() const { return m_threat; }
    // The per-tick step: carries out a pending change.
    virtual void Update();

private:
    bool m_enabled = false;
    bool m_changePending = false;
    std::string m_requestedTrack;
    std::string m_currentTrack;
    bool m_playing = false;
    float m_mood = 0.0f;
    float m_threat = 0.0f;
};

// The music manager, made by the application's sound set-up (null without
// music).
extern MusicManager* theMusicManager;
