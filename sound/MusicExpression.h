#pragma once
// One operand, or one named operator applied to two operands. Operands are
// bound when the script is parsed, to the storage of a variable or built-in
// value or to a pooled constant, so evaluating reads two floats and
// allocates nothing. Expressions do not nest.
#include <cstddef>

class MngLexer;
class MusicScope;
class MusicTrack;

enum MusicOperator : int {
    kMusicOperand = 0,  // a lone operand
    kMusicAdd,
    kMusicSubtract,
    kMusicMultiply,
    kMusicDivide,
    kMusicMod,
    kMusicDiv,
    kMusicRandom,
    kMusicSineWave,
    kMusicCosineWave,
    kMusicLess,
    kMusicLessEquals,
    kMusicGreater,
    kMusicGreaterEquals,
    kMusicEquals,
};

class MusicExpression {
public:
    // Counts one live expression; the pooled constants are freed together
    // when the count falls back to 0.
    MusicExpression();
    ~MusicExpression();
    MusicExpression(const MusicExpression&) = delete;
    MusicExpression& operator=(const MusicExpression&) = delete;

    // An operand, or an operator keyword and "(" operand "," operand ")".
    // The scopes are those of MusicScope's parsers. 0 on success, else 1.
    int Parse(MngLexer& lexer, MusicScope* a, MusicTrack* b, MusicScope* c);
    // The value for the operands' current values; division-like operators
    // give 0 for a second operand of 0. Computed in more than float
    // precision; the caller stores the float. The four arithmetic operators
    // and the comparisons give the correctly rounded float in double
    // precision already, so they stay inline; the rest use long double.
    float Evaluate() const {
        const double x = *m_operand1;
        switch (m_op) {
        case kMusicOperand: return static_cast<float>(x);
        case kMusicAdd: return static_cast<float>(x + *m_operand2);
        case kMusicSubtract: return static_cast<float>(x - *m_operand2);
        case kMusicMultiply: return static_cast<float>(x * *m_operand2);
        case kMusicDivide: return *m_operand2 == 0 ? 0.0f : static_cast<float>(x / *m_operand2);
        case kMusicLess: return x < *m_operand2 ? 1.0f : 0.0f;
        case kMusicLessEquals: return x <= *m_operand2 ? 1.0f : 0.0f;
        case kMusicGreater: return x > *m_operand2 ? 1.0f : 0.0f;
        case kMusicGreaterEquals: return x >= *m_operand2 ? 1.0f : 0.0f;
        case kMusicEquals: return x == *m_operand2 ? 1.0f : 0.0f;
        default: return EvaluateInExtendedPrecision();
        }
    }

    MusicOperator GetOperator() const { return m_op; }

    // The operator the current token names exactly; kMusicOperand for none.
    static MusicOperator LookUpOperator(const MngLexer& lexer);
    // A Word read from c, then b, then a; a QualifiedWord layer_variable from
    // the layer of track b; any other token as a constant of its number (0
    // unless it is a Number). The token is consumed; null on failure.
    static const float* ParseOperand(MngLexer& lexer, MusicScope* a, MusicTrack* b, MusicScope* c);
    // A pooled constant holding value.
    static const float* NewConstant(float value);
    static std::size_t GetConstantPoolSize();

private:
    // Mod, Div, Random, SineWave, CosineWave; 0 for an unknown operator.
    float EvaluateInExtendedPrecision() const;

    MusicOperator m_op = kMusicOperand;
    const float* m_operand1 = nullptr;  // not owned
    const float* m_operand2 = nullptr;  // not owned; null for a lone operand
};
