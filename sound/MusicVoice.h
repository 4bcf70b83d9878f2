#pragma once
// One voice of an aleatoric layer: the wave it plays, optionally through an
// effect of its own, the interval to wait after it, the conditions under
// which it may be chosen and statements run each time it plays. A voice has
// no variables of its own: its statements assign the layer's, and its
// expressions read the layer, the track and the manager.
#include <memory>
#include <vector>

#include "sound/MusicExpression.h"
#include "sound/MusicStatement.h"

class MngLexer;
class MusicScope;
class MusicTrack;

// An expression and the range, both ends included, its value must lie in.
class MusicCondition : public MusicExpression {
public:
    // "Condition" "(" expression "," number "," number ")".
    int Parse(MngLexer& lexer, MusicScope* a, MusicTrack* b, MusicScope* c);
    bool IsTrue() const {
        const float value = Evaluate();
        return m_minimum <= value && value <= m_maximum;
    }

private:
    float m_minimum = 0.0f;
    float m_maximum = 0.0f;
};

class MusicVoice {
public:
    MusicVoice();
    ~MusicVoice();
    MusicVoice(const MusicVoice&) = delete;
    MusicVoice& operator=(const MusicVoice&) = delete;

    // One "Voice" block, entered with the keyword current; a, b and c are
    // the manager, the track and the layer.
    int Parse(MngLexer& lexer, MusicScope* a, MusicTrack* b, MusicScope* c);
    // Every condition holds (true without conditions).
    bool IsPlayable() const;
    // Runs the voice's statements, then overrides wave, and effect and
    // interval where the voice has its own.
    void GetPlayInfo(int& wave, int& effect, float& interval);

    int GetWave() const { return m_wave; }
    int GetEffect() const { return m_effect; }

private:
    int m_wave = -1;
    int m_effect = -1;  // -1: the layer's
    std::unique_ptr<MusicExpression> m_interval;
    // Parsed for scripts that carry it; its value changes nothing.
    std::unique_ptr<MusicExpression> m_volume;
    std::vector<std::unique_ptr<MusicCondition>> m_conditions;
    std::unique_ptr<MusicStatementList> m_updateStatements;
};
