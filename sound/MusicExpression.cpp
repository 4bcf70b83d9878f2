/*
 * Binds an operator and its operands while the script is parsed, and computes the operators that
 * the inline Evaluate passes on. Parse finds the operator, then ParseOperand turns each operand
 * into a pointer to a scope's variable or to a constant in a pool shared by the whole program. The
 * pool is emptied when the last live expression dies, so a pointer from NewConstant must not be
 * used after that. Evaluating dereferences the operands unchecked and therefore needs a Parse that
 * returned 0.
 */
#include "sound/MusicExpression.h"

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/RuntimeRandom.h"
#include "sound/MngLexer.h"
#include "sound/MusicScope.h"
#include "sound/MusicTrack.h"

namespace {

struct OperatorKeyword {
    const char* keyword;
    MusicOperator op;
};

// Searched in this order; keywords compare exactly, case included.
constexpr OperatorKeyword kOperatorKeywords[] = {
    {"Add", kMusicAdd},
    {"Subtract", kMusicSubtract},
    {"Multiply", kMusicMultiply},
    {"Divide", kMusicDivide},
    {"Mod", kMusicMod},
    {"Div", kMusicDiv},
    {"Random", kMusicRandom},
    {"SineWave", kMusicSineWave},
    {"CosineWave", kMusicCosineWave},
    {"Less", kMusicLess},
    {"LessEquals", kMusicLessEquals},
    {"Greater", kMusicGreater},
    {"GreaterEquals", kMusicGreaterEquals},
    {"Equals", kMusicEquals},
};

constexpr long double kPi = 3.14159265359L;
// The scale from the random source's 0..32767 to 0..1, held as a float.
constexpr float kExpressionRandomScale = 1.0f / 32767.0f;

struct ConstantPool {
    // A deque keeps each constant where it is as the pool grows, and makes
    // room for many at a time.
    std::deque<float> constants;
    std::size_t liveExpressions = 0;
};

// Built on first use. The MusicExpression constructor calls it, so the pool is complete before any
// static expression is and is destroyed after it.
ConstantPool& Pool() {
    static ConstantPool pool;
    return pool;
}

// Steps past a token of the expected type; false when the current one is another.
bool ExpectInExpression(MngLexer& lexer, MngTokenType type) {
    if (lexer.GetTokenType() != type)
        return false;
    lexer.NextToken();
    return true;
}

}  // namespace

MusicExpression::MusicExpression() { ++Pool().liveExpressions; }

MusicExpression::~MusicExpression() {
    ConstantPool& pool = Pool();
    // Constants are not freed one by one: those of a destroyed expression stay in the pool while
    // any other expression lives.
    if (--pool.liveExpressions == 0)
        pool.constants.clear();
}

// Equal values are not merged; each call adds an entry.
const float* MusicExpression::NewConstant(float value) { return &Pool().constants.emplace_back(value); }

std::size_t MusicExpression::GetConstantPoolSize() { return Pool().constants.size(); }

MusicOperator MusicExpression::LookUpOperator(const MngLexer& lexer) {
    for (const auto& entry : kOperatorKeywords) {
        if (lexer.GetTokenText() == entry.keyword)
            return entry.op;
    }
    return kMusicOperand;
}

// A bound variable is read through its scope's own storage, so the scope must outlive the
// expression.
const float* MusicExpression::ParseOperand(MngLexer& lexer, MusicScope* a, MusicTrack* b, MusicScope* c) {
    const MngTokenType type = lexer.GetTokenType();
    if (type == MngTokenType::Word) {
        const std::string name = lexer.GetTokenText();
        lexer.NextToken();
        // The first scope that knows the name wins, so a variable in c hides one of the same name
        // in b or a.
        for (MusicScope* scope : {c, static_cast<MusicScope*>(b), a}) {
            if (scope == nullptr)
                continue;
            if (const float* value = scope->GetVariable(name, false))
                return value;
        }
        return nullptr;
    }
    if (type == MngTokenType::QualifiedWord) {
        const std::string text = lexer.GetTokenText();
        lexer.NextToken();
        // Bass_Volume splits at offset 4 into the layer "Bass" and the variable "Volume". The
        // views point into the local copy, which is why the token text was copied.
        const std::size_t underscore = text.find('_');
        if (b == nullptr)
            return nullptr;
        MusicScope* layer = b->FindLayer(std::string_view(text).substr(0, underscore));
        return layer != nullptr ? layer->GetVariable(std::string_view(text).substr(underscore + 1), false) : nullptr;
    }
    // Punctuation lands here as well: in "Add(, 2)" the comma is taken as the constant 0, and the
    // parse then fails at the 2, where a comma is due.
    const float value = lexer.GetTokenNumber();
    lexer.NextToken();
    return NewConstant(value);
}

int MusicExpression::Parse(MngLexer& lexer, MusicScope* a, MusicTrack* b, MusicScope* c) {
    // The lookup leaves the token current, so a lone operand can still be read from it. Keywords
    // come first: a variable named like an operator can be an argument but not a lone operand.
    m_op = LookUpOperator(lexer);
    if (m_op == kMusicOperand) {
        m_operand1 = ParseOperand(lexer, a, b, c);
        return m_operand1 != nullptr ? 0 : 1;
    }
    lexer.NextToken();
    if (!ExpectInExpression(lexer, MngTokenType::OpenParen))
        return 1;
    m_operand1 = ParseOperand(lexer, a, b, c);
    if (m_operand1 == nullptr || !ExpectInExpression(lexer, MngTokenType::Comma))
        return 1;
    m_operand2 = ParseOperand(lexer, a, b, c);
    if (m_operand2 == nullptr || !ExpectInExpression(lexer, MngTokenType::CloseParen))
        return 1;
    return 0;
}

float MusicExpression::EvaluateInExtendedPrecision() const {
    const long double x = *m_operand1;
    const long double y = *m_operand2;
    switch (m_op) {
    case kMusicMod: {
        if (y == 0)
            return 0.0f;
        // Taking the fraction from the floor gives a result with the sign of y: -1 Mod 4 has q =
        // -0.25, floor -1, fraction 0.75 and result 3.
        const long double q = static_cast<float>(x / y);
        return static_cast<float>((q - std::floor(q)) * y);
    }
    // Rounds towards minus infinity, not towards zero: -7 Div 2 gives -4.
    case kMusicDiv: return y == 0 ? 0.0f : static_cast<float>(std::floor(x / y));
    // Draws anew at each evaluation, from x at a draw of 0 to about y at 32767; x may be the
    // larger.
    case kMusicRandom: return static_cast<float>(x + RuntimeRandom() * (y - x) * kExpressionRandomScale);
    // The second operand is the period, in the units of the first: SineWave(1, 4) is a quarter
    // turn and gives 1.
    case kMusicSineWave: return y == 0 ? 0.0f : static_cast<float>(std::sin(2 * kPi * x / y));
    case kMusicCosineWave: return y == 0 ? 0.0f : static_cast<float>(std::cos(2 * kPi * x / y));
    default: return 0.0f;
    }
}
