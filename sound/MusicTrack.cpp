/*
 * Plays one track: its script values, its beat and bar counters, its fades and its layers.
 * ParseDeclarations creates the layers and ParseDefinitions later fills them in. Begin resets the
 * track and starts it; each Update then runs the script, counts beats, works out the fade and
 * passes volume and beat on to the layers. The end of a fade-out, or Stop, leaves the track
 * finished, and Update does nothing more until the next Begin.
 */
#include "sound/MusicTrack.h"

#include <string>

#include "common/AsciiCase.h"
#include "sound/AleotoricLayer.h"
#include "sound/LoopLayer.h"
#include "sound/MngLexer.h"
#include "sound/MusicTick.h"

MusicTrack::MusicTrack() = default;

MusicTrack::~MusicTrack() = default;

// Built-in names match in exact case and hide declared variables. The bar values are read-only:
// for writing, their names reach only the declared variables.
float* MusicTrack::GetVariable(std::string_view name, bool forWriting) {
    if (name == "Volume")
        return &m_volume;
    if (name == "BeatLength")
        return &m_beatLength;
    if (!forWriting) {
        if (name == "BarCount")
            return &m_barCount;
        if (name == "BarLength")
            return &m_barLength;
        if (name == "CurrentBeat")
            return &m_beatInBar;
    }
    return MusicScope::GetVariable(name, forWriting);
}

int MusicTrack::ParseDeclarations(MngLexer& lexer) {
    lexer.NextToken();
    std::string name;
    if (lexer.ParseNameArgument(name) != 0)
        return 1;
    SetName(name);
    if (lexer.GetTokenType() != MngTokenType::OpenBrace)
        return 1;
    lexer.NextToken();
    // Counts the track's own brace as 1, so the braces of statement lists do not end the track: "{
    // Update { } }" goes 1, 2, 1, 0.
    int depth = 1;
    for (;;) {
        const MngTokenType type = lexer.GetTokenType();
        if (type == MngTokenType::End)
            return 1;
        if (type == MngTokenType::Word) {
            const std::string& word = lexer.GetTokenText();
            std::unique_ptr<MusicLayer> layer;
            if (word == "LoopLayer")
                layer = std::make_unique<LoopLayer>();
            else if (word == "AleotoricLayer")
                layer = std::make_unique<AleotoricLayer>();
            if (layer) {
                if (const int error = layer->ParseDeclarations(lexer); error != 0)
                    return error;
                m_layers.push_back(std::move(layer));
                continue;
            }
            if (word == "Variable") {
                if (const int error = ParseVariable(lexer); error != 0)
                    return error;
                continue;
            }
        } else if (type == MngTokenType::OpenBrace) {
            ++depth;
        } else if (type == MngTokenType::CloseBrace && --depth == 0) {
            lexer.NextToken();
            return 0;
        }
        lexer.NextToken();
    }
}

int MusicTrack::ParseDefinitions(MngLexer& lexer, MusicScope* a) { return ParseClauses(lexer, a, this, nullptr, true); }

int MusicTrack::ParseOwnClause(const std::string& clause, MngLexer& lexer, MusicScope* a, MusicTrack*) {
    if (clause == "Volume" || clause == "BeatLength") {
        lexer.NextToken();
        // Kept twice: the initial value is what Begin restores, the other is the one scripts may
        // change while the track plays.
        float& initial = clause == "Volume" ? m_initialVolume : m_initialBeatLength;
        const int error = lexer.ParseNumberArgument(initial);
        (clause == "Volume" ? m_volume : m_beatLength) = initial;
        return error;
    }
    if (clause == "BarLength" || clause == "FadeIn" || clause == "FadeOut") {
        lexer.NextToken();
        float& field = clause == "BarLength" ? m_barLength : clause == "FadeIn" ? m_fadeIn : m_fadeOut;
        return lexer.ParseNumberArgument(field);
    }
    if (clause == "AleotoricLayer" || clause == "LoopLayer") {
        lexer.NextToken();
        std::string name;
        if (const int nameError = lexer.ParseNameArgument(name); nameError != 0)
            return nameError;
        // The first pass settled the kind of layer; here it is found by name alone.
        MusicLayer* layer = FindLayer(name);
        if (layer == nullptr)
            return 1;
        return layer->ParseDefinitions(lexer, a, this);
    }
    return 1;
}

void MusicTrack::Begin(float, float time) {
    m_beatLength = m_initialBeatLength;
    m_volume = m_initialVolume;
    // Variables go back to their declared values before "Initialise" runs, so its results are not
    // overwritten and each start is alike.
    ResetVariables();
    RunInitialise();
    if (m_fadeIn > 0.0f) {
        m_state = kTrackFadingIn;
        m_fadeEndTime = time + m_fadeIn;
        m_fadeLength = m_fadeIn;
    } else {
        m_state = kTrackPlaying;
    }
    m_beatCount = 0.0f;
    m_barCount = 0.0f;
    m_beatInBar = 0.0f;
    // Worked out after "Initialise", so a BeatLength set there already times the first beat.
    m_nextBeatTime = time + m_beatLength;
    ResetUpdateTime(time);
    for (const auto& layer : m_layers)
        layer->Begin(0.0f, time);
}

void MusicTrack::Update(float volume, float time) {
    if (m_state == kTrackFinished)
        return;
    MusicScope::Update(time);
    // A beat counts in the tick whose end passes it: one due at 0.52 counts at 0.50, as 0.55 lies
    // beyond it. At most one beat is counted per tick.
    if (m_beatLength > 0.0f && time + kMusicTickSeconds > m_nextBeatTime) {
        m_beatCount += 1.0f;
        if (m_barLength > 0.0f) {
            m_beatInBar += 1.0f;
            // With a BarLength of 4 the beat runs 1, 2, 3, and the fourth beat sets it to 0 and
            // adds a bar.
            if (m_beatInBar >= m_barLength) {
                m_barCount += 1.0f;
                m_beatInBar = 0.0f;
            }
        }
        m_nextBeatTime += m_beatLength;
    }
    float layerVolume = volume * m_volume;
    // The level rises in a straight line: half a second into a fade-in of 2 seconds, 1 - 1.5 / 2
    // gives 0.25.
    if (m_state == kTrackFadingIn) {
        if (time >= m_fadeEndTime)
            m_state = kTrackPlaying;
        else
            layerVolume *= 1.0f - (m_fadeEndTime - time) / m_fadeLength;
    } else if (m_state == kTrackFadingOut) {
        if (time >= m_fadeEndTime) {
            m_state = kTrackFinished;
            // Returning at once keeps the stopped layers from being updated again.
            Stop();
            return;
        }
        layerVolume *= (m_fadeEndTime - time) / m_fadeLength;
    }
    for (const auto& layer : m_layers)
        layer->Update(layerVolume, time, m_beatLength, m_beatCount);
}

void MusicTrack::BeginFadeOut(float time) { BeginFadeOutOver(time, m_fadeOut); }

void MusicTrack::BeginFadeOutOver(float time, float seconds) {
    // A second call does not restart or shorten a fade-out under way.
    if (m_state == kTrackFadingOut || m_state == kTrackFinished)
        return;
    // Stopping here also keeps a zero length out of the division in Update.
    if (seconds <= 0.0f) {
        Stop();
        return;
    }
    if (m_state == kTrackFadingIn) {
        // Fall on from the level the fade-in has reached, without a jump.
        const float reached = 1.0f - (m_fadeEndTime - time) / m_fadeIn;
        // If a 2-second fade-in has reached 0.25 and the fade-out takes 4 seconds, the end is set
        // 1 second ahead. The length stays 4, so the fall starts at 1 / 4, the same 0.25.
        m_fadeEndTime = time + reached * seconds;
    } else {
        m_fadeEndTime = time + seconds;
    }
    m_fadeLength = seconds;
    m_state = kTrackFadingOut;
}

void MusicTrack::Stop() {
    for (const auto& layer : m_layers)
        layer->Stop();
    m_state = kTrackFinished;
}

// Of several layers with the same name, the first declared is found.
MusicLayer* MusicTrack::FindLayer(std::string_view name) const {
    for (const auto& layer : m_layers) {
        if (EqualNoCaseAscii(layer->GetName(), name))
            return layer.get();
    }
    return nullptr;
}
