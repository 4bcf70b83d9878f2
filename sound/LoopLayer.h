#pragma once
// A layer that plays one wave in an endless loop and refreshes the loop's
// volume and pan every "Rate" seconds.
#include <string>

#include "sound/MusicLayer.h"

class LoopLayer : public MusicLayer {
public:
    LoopLayer();
    ~LoopLayer() override;

    // "Pan" (exact case) for reading and writing, then the layer's names.
    float* GetVariable(std::string_view name, bool forWriting) override;
    void Update(float volume, float time, float beatLength, float beatCount) override;
    // Restarts the loop at volume x the layer's volume: the track begins its
    // layers at 0, so a loop takes its level at its first refresh.
    void Begin(float volume, float time) override;
    // Cuts the one-shot waves and lets the loop fade away.
    void Stop() override;

    int GetWave() const { return m_wave; }
    int GetChannel() const { return m_channel; }
    float GetRefreshRate() const { return m_refreshRate; }

protected:
    // "Pan", "Rate" and "Wave", then the layers' own.
    int ParseOwnClause(const std::string& clause, MngLexer& lexer, MusicScope* a, MusicTrack* track) override;

private:
    static constexpr float kDefaultRefreshRate = 0.2f;

    int m_wave = -1;
    int m_channel = -1;
    float m_pan = 0.0f;
    float m_initialPan = 0.0f;
    float m_nextRefreshTime = 0.0f;
    float m_refreshRate = kDefaultRefreshRate;
};
