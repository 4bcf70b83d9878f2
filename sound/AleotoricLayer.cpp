/*
 * Parses and plays a layer that picks one of its voices at each play time. Parsing fills m_voices,
 * which owns the voices, and keeps the starting interval apart from the running one. Begin
 * restores that interval and the schedule; Update runs the base layer first, then plays at most
 * one voice per call. m_candidates and m_lastVoice only point into m_voices.
 */
#include "sound/AleotoricLayer.h"

#include <string>

#include "common/RuntimeRandom.h"
#include "sound/MngLexer.h"
#include "sound/MusicTick.h"

AleotoricLayer::AleotoricLayer() = default;

AleotoricLayer::~AleotoricLayer() { MusicLayer::Stop(); }

float* AleotoricLayer::GetVariable(std::string_view name, bool forWriting) {
    if (name == "Interval")
        return &m_interval;
    return MusicLayer::GetVariable(name, forWriting);
}

int AleotoricLayer::ParseDefinitions(MngLexer& lexer, MusicScope* a, MusicTrack* track) {
    const int error = MusicLayer::ParseDefinitions(lexer, a, track);
    if (error == 0)
        m_candidates.assign(m_voices.size(), nullptr);
    return error;
}

// Returns 0 on success and nonzero on error. The current token is the clause word, so each
// argument clause steps past it before parsing. An unknown effect name is an error too.
int AleotoricLayer::ParseOwnClause(const std::string& clause, MngLexer& lexer, MusicScope* a, MusicTrack* track) {
    if (clause == "Effect") {
        lexer.NextToken();
        std::string name;
        const int error = lexer.ParseNameArgument(name);
        if (error != 0)
            return error;
        m_effect = FindEffect(name);
        return m_effect == -1 ? 1 : 0;
    }
    if (clause == "Interval") {
        lexer.NextToken();
        const int error = lexer.ParseNumberArgument(m_initialInterval);
        // The running interval can be changed through GetVariable; the initial one is kept so that
        // Begin can restore it.
        m_interval = m_initialInterval;
        return error;
    }
    if (clause == "BeatSynch") {
        lexer.NextToken();
        return lexer.ParseNumberArgument(m_beatSynch);
    }
    if (clause == "Voice") {
        auto voice = std::make_unique<MusicVoice>();
        const int error = voice->Parse(lexer, a, track, this);
        if (error == 0)
            m_voices.push_back(std::move(voice));
        return error;
    }
    return MusicLayer::ParseOwnClause(clause, lexer, a, track);
}

void AleotoricLayer::Begin(float volume, float time) {
    m_interval = m_initialInterval;
    m_nextPlayTime = time;
    m_nextBeat = 0.0f;
    MusicLayer::Begin(volume, time);
}

void AleotoricLayer::Update(float volume, float time, float beatLength, float beatCount) {
    MusicLayer::Update(volume, time, beatLength, beatCount);
    // Above 0 the layer plays by beats, at 0 by seconds; a negative value leaves only the base
    // update.
    const bool beatMode = m_beatSynch > 0.0f;
    if (m_beatSynch < 0.0f)
        return;
    if (beatMode ? !(beatCount >= m_nextBeat) : !(time + kMusicTickSeconds >= m_nextPlayTime))
        return;

    // A layer whose definition failed part way has more voices than slots.
    if (m_candidates.size() < m_voices.size())
        m_candidates.resize(m_voices.size());
    std::size_t count = 0;
    for (const auto& voice : m_voices) {
        if (voice->IsPlayable())
            m_candidates[count++] = voice.get();
    }

    float step = kMusicTickSeconds;
    if (count != 0) {
        std::size_t choice = static_cast<std::size_t>(RuntimeRandom()) % count;
        // Each voice is listed once, so with two or more candidates a different one exists and the
        // redraw can end. A sole candidate may repeat.
        while (count > 1 && m_candidates[choice] == m_lastVoice)
            choice = static_cast<std::size_t>(RuntimeRandom()) % count;
        MusicVoice& voice = *m_candidates[choice];
        int wave = -1;
        int effect = m_effect;
        float interval = m_interval;
        voice.GetPlayInfo(wave, effect, interval);
        PlayWave(volume, time, beatLength, wave, effect);
        m_lastVoice = &voice;
        step = interval;
    }
    // Counted from the planned time, not the present one, so late updates add no drift: due at 10
    // with interval 2, the next is 12 even when handled at 10.3. With no playable voice the step
    // is one tick.
    m_nextPlayTime += step;
    if (beatMode)
        m_nextBeat += m_beatSynch;
}
