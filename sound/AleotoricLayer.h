#pragma once
// The layer that makes the music vary: at every play time, after an
// interval in seconds or on a count of the track's beats, it picks at random
// one of its voices whose conditions hold (never the one it played last
// while there is a choice), runs the voice's statements and plays its wave,
// alone or through an effect.
#include <memory>
#include <string>
#include <vector>

#include "sound/MusicLayer.h"
#include "sound/MusicVoice.h"

class AleotoricLayer : public MusicLayer {
public:
    AleotoricLayer();
    ~AleotoricLayer() override;

    // "Interval" (exact case) for reading and writing, then the layer's names.
    float* GetVariable(std::string_view name, bool forWriting) override;
    int ParseDefinitions(MngLexer& lexer, MusicScope* a, MusicTrack* track) override;
    void Update(float volume, float time, float beatLength, float beatCount) override;
    void Begin(float volume, float time) override;

    std::size_t GetVoiceCount() const { return m_voices.size(); }
    const MusicVoice* GetLastVoice() const { return m_lastVoice; }
    float GetInterval() const { return m_interval; }
    float GetBeatSynch() const { return m_beatSynch; }
    int GetEffect() const { return m_effect; }

protected:
    // "Effect", "Interval", "BeatSynch" and "Voice", then the layers' own.
    int ParseOwnClause(const std::string& clause, MngLexer& lexer, MusicScope* a, MusicTrack* track) override;

private:
    float m_interval = 1.0f;
    float m_initialInterval = 1.0f;
    float m_nextPlayTime = 0.0f;
    int m_effect = -1;
    std::vector<std::unique_ptr<MusicVoice>> m_voices;
    // The playable voices of one play time; as many slots as voices.
    std::vector<MusicVoice*> m_candidates;
    const MusicVoice* m_lastVoice = nullptr;
    float m_beatSynch = 0.0f;
    float m_nextBeat = 0.0f;
};
