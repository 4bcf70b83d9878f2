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

int LoopLayer::ParseDefinitions(MngLexer& lexer, MusicScope* a, MusicTrack* track) {
    if (lexer.GetTokenType() != MngTokenType::OpenBrace)
        return 1;
    lexer.NextToken();
    while (lexer.GetTokenType() != MngTokenType::CloseBrace) {
        if (lexer.GetTokenType() != MngTokenType::Word)
            return 1;
        const std::string clause = lexer.GetTokenText();
        int error = 0;
        if (clause == "Variable") {
            error = SkipVariable(lexer);
        } else if (clause == "Initialise") {
            error = ParseInitialise(lexer, a, track, this);
        } else if (clause == "Update") {
            error = ParseUpdate(lexer, a, track, this);
        } else if (clause == "UpdateRate") {
            error = ParseUpdateRate(lexer);
        } else if (clause == "Pan") {
            lexer.NextToken();
            error = lexer.ParseNumberArgument(m_initialPan);
            m_pan = m_initialPan;
        } else if (clause == "Volume") {
            lexer.NextToken();
            float volume = 1.0f;
            error = lexer.ParseNumberArgument(volume);
            if (error == 0)
                SetInitialVolume(volume);
        } else if (clause == "Rate") {
            lexer.NextToken();
            error = lexer.ParseNumberArgument(m_refreshRate);
        } else if (clause == "Wave") {
            lexer.NextToken();
            std::string name;
            error = lexer.ParseNameArgument(name);
            if (error == 0)
                m_wave = GetWaveIndex(name);
        } else {
            return 1;
        }
        if (error != 0)
            return error;
    }
    lexer.NextToken();
    return 0;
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
    if (m_channel != -1) {
        StopLoop(m_channel);
        m_channel = -1;
    }
    MusicLayer::Begin(volume, time);
    m_pan = m_initialPan;
    m_channel = PlayLoop(volume * GetVolume(), m_wave, m_pan);
    m_nextRefreshTime = 0.0f;
}

void LoopLayer::Stop() {
    MusicLayer::Stop();
    if (m_channel != -1) {
        StopLoop(m_channel);
        m_channel = -1;
    }
}
