/*
 * Parses a voice's block and later answers whether the voice may be chosen and what it plays.
 * Parsing hands the manager, track and layer on to each expression and statement list, which are
 * kept for play time. IsPlayable then only evaluates the conditions, while GetPlayInfo runs the
 * statements and so can change script values: it belongs to a voice that is about to play.
 */
#include "sound/MusicVoice.h"

#include <string>

#include "sound/MngLexer.h"
#include "sound/MusicLayer.h"

namespace {

bool ExpectInVoice(MngLexer& lexer, MngTokenType type) {
    if (lexer.GetTokenType() != type)
        return false;
    lexer.NextToken();
    return true;
}

bool ExpectVoiceNumber(MngLexer& lexer, float& value) {
    if (lexer.GetTokenType() != MngTokenType::Number)
        return false;
    value = lexer.GetTokenNumber();
    lexer.NextToken();
    return true;
}

}  // namespace

// Steps over the keyword unchecked, since the caller has matched it, then lets the base class read
// the expression. The bounds are literal numbers, lower first: 2 and 4 accept 2, 3.5 and 4, while
// 4 and 2 accept nothing.
int MusicCondition::Parse(MngLexer& lexer, MusicScope* a, MusicTrack* b, MusicScope* c) {
    lexer.NextToken();
    if (!ExpectInVoice(lexer, MngTokenType::OpenParen))
        return 1;
    if (const int error = MusicExpression::Parse(lexer, a, b, c); error != 0)
        return error;
    if (!ExpectInVoice(lexer, MngTokenType::Comma) || !ExpectVoiceNumber(lexer, m_minimum) ||
        !ExpectInVoice(lexer, MngTokenType::Comma) || !ExpectVoiceNumber(lexer, m_maximum) ||
        !ExpectInVoice(lexer, MngTokenType::CloseParen))
        return 1;
    return 0;
}

MusicVoice::MusicVoice() = default;

MusicVoice::~MusicVoice() = default;

int MusicVoice::Parse(MngLexer& lexer, MusicScope* a, MusicTrack* b, MusicScope* c) {
    if (lexer.GetTokenType() != MngTokenType::Word || lexer.GetTokenText() != "Voice")
        return 1;
    lexer.NextToken();
    if (!ExpectInVoice(lexer, MngTokenType::OpenBrace))
        return 1;
    // The test itself consumes the closing brace, so the loop leaves the lexer just past the
    // block. Clauses may come in any order; a repeated one replaces the earlier, except
    // conditions, which add up.
    while (!ExpectInVoice(lexer, MngTokenType::CloseBrace)) {
        if (lexer.GetTokenType() != MngTokenType::Word)
            return 1;
        const std::string clause = lexer.GetTokenText();
        if (clause == "Wave" || clause == "Effect") {
            lexer.NextToken();
            std::string name;
            if (const int error = lexer.ParseNameArgument(name); error != 0)
                return error;
            if (clause == "Wave") {
                m_wave = MusicLayer::GetWaveIndex(name);
            } else {
                m_effect = MusicLayer::FindEffect(name);
                // -1 in m_effect already means the layer's effect, so an unknown name has to end
                // the parse or it would pass for that.
                if (m_effect == -1)
                    return 1;
            }
        } else if (clause == "Interval" || clause == "Volume") {
            lexer.NextToken();
            if (!ExpectInVoice(lexer, MngTokenType::OpenParen))
                return 1;
            auto& expression = clause == "Interval" ? m_interval : m_volume;
            expression = std::make_unique<MusicExpression>();
            if (const int error = expression->Parse(lexer, a, b, c); error != 0)
                return error;
            // The volume clause steps over one token unseen before its
            // closing parenthesis, as the scripts written for it expect.
            if (clause == "Volume")
                lexer.NextToken();
            if (!ExpectInVoice(lexer, MngTokenType::CloseParen))
                return 1;
        } else if (clause == "Condition") {
            // No NextToken here, unlike the other branches: MusicCondition::Parse steps over the
            // keyword itself.
            auto condition = std::make_unique<MusicCondition>();
            if (const int error = condition->Parse(lexer, a, b, c); error != 0)
                return error;
            m_conditions.push_back(std::move(condition));
        } else if (clause == "Update") {
            lexer.NextToken();
            m_updateStatements = std::make_unique<MusicStatementList>();
            if (const int error = m_updateStatements->Parse(lexer, a, b, c); error != 0)
                return error;
        } else {
            return 1;
        }
    }
    return 0;
}

bool MusicVoice::IsPlayable() const {
    for (const auto& condition : m_conditions) {
        if (!condition->IsTrue())
            return false;
    }
    return true;
}

void MusicVoice::GetPlayInfo(int& wave, int& effect, float& interval) {
    // The statements run before the interval is evaluated, so an interval that reads a variable
    // they assign gets the new value.
    if (m_updateStatements)
        m_updateStatements->Execute();
    wave = m_wave;
    if (m_effect != -1)
        effect = m_effect;
    if (m_interval)
        interval = m_interval->Evaluate();
    if (m_volume)
        m_volume->Evaluate();
}
