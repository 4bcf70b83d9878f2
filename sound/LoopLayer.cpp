/*
 * Keeps one looping wave on a channel and renews its volume and pan as time passes. Parsing sets
 * the wave, the starting pan and the refresh rate; Begin starts the loop, Update refreshes it and
 * Stop releases it. A channel of -1 means there is no loop to refresh or stop.
 */
#include "sound/LoopLayer.h"

#include <string>

#include "sound/MngLexer.h"
#include "sound/MusicTick.h"

LoopLayer::LoopLayer() = default;

LoopLayer::~LoopLayer() { LoopLayer::Stop(); }

float* LoopLayer::GetVariable(std::string_view name, bool forWriting) {
    if (name == "Pan")
        return &m_pan;
    return MusicLayer::GetVariable(name, forWriting);
}

int LoopLayer::ParseOwnClause(const std::string& clause, MngLexer& lexer, MusicScope* a, MusicTrack* track) {
    if (clause == "Pan") {
        lexer.NextToken();
        const int error = lexer.ParseNumberArgument(m_initialPan);
        m_pan = m_initialPan;
        return error;
    }
    if (clause == "Rate") {
        lexer.NextToken();
        return lexer.ParseNumberArgument(m_refreshRate);
    }
    if (clause == "Wave") {
        lexer.NextToken();
        std::string name;
        const int error = lexer.ParseNameArgument(name);
        if (error == 0)
            m_wave = GetWaveIndex(name);
        return error;
    }
    return MusicLayer::ParseOwnClause(clause, lexer, a, track);
}

void LoopLayer::Update(float volume, float time, float beatLength, float beatCount) {
    MusicLayer::Update(volume, time, beatLength, beatCount);
    if (time + kMusicTickSeconds >= m_nextRefreshTime) {
        if (m_channel != -1)
            UpdateLoop(volume * GetVolume(), m_channel, m_pan);
        m_nextRefreshTime += m_refreshRate;
    }
}

void LoopLayer::Begin(float volume, float time) {
    // A loop still held from an earlier Begin is stopped first; otherwise its channel number would
    // be overwritten and could no longer be stopped.
    if (m_channel != -1) {
        StopLoop(m_channel);
        m_channel = -1;
    }
    MusicLayer::Begin(volume, time);
    m_pan = m_initialPan;
    m_channel = PlayLoop(volume * GetVolume(), m_wave, m_pan);
    // Zero makes the refresh due at the first Update for any time from 0 up.
    m_nextRefreshTime = 0.0f;
}

void LoopLayer::Stop() {
    MusicLayer::Stop();
    if (m_channel != -1) {
        StopLoop(m_channel);
        m_channel = -1;
    }
}
