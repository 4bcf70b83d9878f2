#pragma once
// One piece of generated music: its layers, which make the sound, and what
// they share: a volume (the track's own times its fade), the beat length and
// a running count of beats, so that all layers keep time together. The
// manager begins a track, updates it once per tick with the music clock,
// fades it out and stops it.
//
// Built-in values for the script: "Volume" and "BeatLength" (read and
// written), "BarLength", "BarCount" and "CurrentBeat" (read only).
#include <memory>
#include <string_view>
#include <vector>

#include "sound/MusicLayer.h"
#include "sound/MusicScope.h"

enum MusicTrackState : int {
    kTrackFadingIn = 0,
    kTrackPlaying = 1,
    kTrackFadingOut = 2,
    kTrackFinished = 3,
};

class MusicTrack : public MusicScope {
public:
    MusicTrack();
    ~MusicTrack() override;

    float* GetVariable(std::string_view name, bool forWriting) override;

    // The first pass, entered with "Track" current: the name, the layers and
    // the variables. 0 on success.
    int ParseDeclarations(MngLexer& lexer);
    // The second pass, entered with the track's "{" current; a is the manager.
    int ParseDefinitions(MngLexer& lexer, MusicScope* a);

    // Starts or restarts the track at the clock time.
    void Begin(float volume, float time);
    // One tick: the statements, the beat, the fade, then every layer.
    void Update(float volume, float time);
    // A fade-out over the track's own "FadeOut" seconds, or over seconds.
    void BeginFadeOut(float time);
    void BeginFadeOutOver(float time, float seconds);
    // Every layer stops at once.
    void Stop();
    bool IsFinished() const { return m_state == kTrackFinished; }

    // The first layer of that name, ignoring case; null when none.
    MusicLayer* FindLayer(std::string_view name) const;

    const std::vector<std::unique_ptr<MusicLayer>>& GetLayers() const { return m_layers; }
    MusicTrackState GetState() const { return m_state; }
    float GetBeatLength() const { return m_beatLength; }
    float GetBeatCount() const { return m_beatCount; }
    float GetFadeIn() const { return m_fadeIn; }
    float GetFadeOut() const { return m_fadeOut; }

private:
    // "Volume", "BeatLength", "BarLength", "FadeIn", "FadeOut" and the
    // definitions of the track's layers.
    int ParseOwnClause(const std::string& clause, MngLexer& lexer, MusicScope* a, MusicTrack* track) override;
    static constexpr float kDefaultFadeSeconds = 2.0f;
    static constexpr float kDefaultBarLength = 4.0f;

    std::vector<std::unique_ptr<MusicLayer>> m_layers;
    float m_volume = 1.0f;
    float m_initialVolume = 1.0f;
    float m_fadeIn = kDefaultFadeSeconds;
    float m_fadeOut = kDefaultFadeSeconds;
    MusicTrackState m_state = kTrackFadingIn;
    float m_fadeEndTime = 0.0f;
    float m_fadeLength = 0.0f;
    float m_beatLength = 0.0f;
    float m_initialBeatLength = 0.0f;
    float m_barLength = kDefaultBarLength;
    float m_beatCount = 0.0f;
    float m_barCount = 0.0f;
    float m_beatInBar = 0.0f;
    float m_nextBeatTime = 0.0f;
};
