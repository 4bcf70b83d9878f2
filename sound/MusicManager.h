#pragma once
// The generated music's top level: loads the music script from a music
// file, keeps its tracks, plays one at a time with fades between them, runs
// the music clock and carries the creatures' mood and threat into the
// script as the read-only values "Mood" and "Threat". The manager is itself
// the script's outermost scope.
//
// Requests made during a tick are carried out by the next Update. A track
// request is "FILE\TRACK" or "TRACK" (the file is then "music.mng");
// "Silence" means no music.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sound/MusicScope.h"
#include "sound/MusicTrack.h"

class MusicManager : public MusicScope {
public:
    static constexpr const char* kDefaultFile = "music.mng";
    static constexpr const char* kSilence = "Silence";

    MusicManager();
    ~MusicManager() override;

    const char* GetClassName() const override { return "MusicManager"; }
    bool Write(OmbrelianArchive& archive) const override;
    // Version 1 only; the saved track is requested for the next Update.
    bool Read(OmbrelianArchive& archive) override;
    // "Mood" and "Threat" (exact case) for reading, then the variables.
    float* GetVariable(std::string_view name, bool forWriting) override;

    // Loads the current music file from the Sounds directory. A missing,
    // empty or truncated file is shown under "MusicManager::LoadScrambled";
    // a script error is not. False on any failure.
    bool LoadScrambled();
    // A whole script into this manager: null on success, else where parsing
    // stopped in text.
    const char* Parse(const char* text);

    void RequestPlay() { m_startStopCommand = kStart; }
    virtual void RequestTrack(const std::string& request);
    // The targets, each clamped to 0..1 (NaN gives 0).
    virtual void SetMoodAndThreat(float mood, float threat);
    // The current track's name; null when none (also while one only fades).
    const char* GetCurrentTrackName() const;
    // Once per application tick.
    void Update();

    MusicTrack* FindTrack(std::string_view name) const;
    // Stops, then deletes every track.
    void Clear();
    void Play();
    void Stop();

    // When |target - value| <= maxStep the value becomes the target, else it
    // moves by maxStep toward it.
    static void MoveToward(float& value, float target, float maxStep);

    bool IsPlaying() const { return m_playing != 0; }
    float GetTime() const { return m_time; }
    float GetMood() const { return m_mood; }
    float GetThreat() const { return m_threat; }
    float GetTargetMood() const { return m_targetMood; }
    float GetTargetThreat() const { return m_targetThreat; }
    float GetVolume() const { return m_volume; }
    const std::string& GetMNGFile() const { return m_mngFileName; }
    // The music file the next LoadScrambled reads, for tools that play a
    // file of another name.
    void SetMNGFile(const std::string& name) { m_mngFileName = name; }
    const std::vector<std::unique_ptr<MusicTrack>>& GetTracks() const { return m_tracks; }
    const MusicTrack* GetCurrentTrack() const { return m_currentTrack; }
    const MusicTrack* GetFadingTrack() const { return m_fadingTrack; }
    const std::string& GetPendingFileRequest() const { return m_pendingFileRequest; }

private:
    enum StartStop : int { kNoStartStop = 0, kStart = 1, kStop = 2 };
    enum TrackCommand : int { kNoTrackCommand = 0, kBeginTrack = 1, kBeginTrackQuickly = 2, kFadeOut = 3 };
    static constexpr int kLayoutVersion = 1;
    static constexpr float kMoodStep = 0.05f;
    static constexpr float kThreatStep = 0.1f;
    static constexpr float kQuickFadeSeconds = 1.0f;

    int ParseDeclarations(MngLexer& lexer);
    int ParseDefinitions(MngLexer& lexer);
    // The definitions of the tracks, and the "Effect"s.
    int ParseOwnClause(const std::string& clause, MngLexer& lexer, MusicScope* a, MusicTrack* track) override;
    // quickly: the old track fades over a second, and an immediate file
    // switch drops the request whether or not it found the track.
    void BeginTrack(const std::string& request, bool quickly);
    void FadeOutTrack();
    // Reloads the scripts for the pending request's file and makes its track
    // current.
    void SwitchFile();
    void FadeOutCurrent(bool quickly);

    int m_playing = 0;
    int m_startStopCommand = kNoStartStop;
    int m_trackCommand = kNoTrackCommand;
    std::string m_requestedTrack;
    float m_volume = 1.0f;
    float m_mood = 0.0f;
    float m_targetMood = 0.0f;
    float m_threat = 0.0f;
    float m_targetThreat = 0.0f;
    std::vector<std::unique_ptr<MusicTrack>> m_tracks;
    // Each track name in lower case to the first track of that name.
    std::unordered_map<std::string, MusicTrack*> m_trackIndex;
    std::string m_pendingFileRequest;
    std::string m_mngFileName = kDefaultFile;
    MusicTrack* m_currentTrack = nullptr;  // one of m_tracks
    MusicTrack* m_fadingTrack = nullptr;   // one of m_tracks
    float m_time = 0.0f;
};

// The generated music, made by the application's sound set-up; null when
// the music file could not be loaded or MIDI music is chosen.
extern std::unique_ptr<MusicManager> theMusicManager;
