/*
 * Splits music script text into tokens and reads clause arguments in parentheses. The constructors
 * and Rewind load the first token, so there is always a current one; NextToken replaces it and
 * moves m_position past it. The argument parsers start on the open parenthesis and, on success,
 * leave the token after the closing one current. They return 0 for success and 1 for an error.
 */
#include "sound/MngLexer.h"

#include <cstring>

namespace {

// Letters and digits of ASCII only, whatever the locale.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) { return IsLetter(c) || IsDigit(c); }

// A CR counts as white space only just before an LF.
bool IsLineEnd(const char* p) { return p[0] == '\r' && p[1] == '\n'; }

// Past white space and comments; a comment runs from "//" up to and
// including the next CR LF, so a lone LF does not end it.
const char* SkipSpaceAndComments(const char* p) {
    for (;;) {
        if (IsLineEnd(p)) {
            p += 2;
        } else if (*p == ' ' || *p == '\t' || *p == '\n') {
            ++p;
        } else if (p[0] == '/' && p[1] == '/') {
            p += 2;
            while (*p != '\0' && !IsLineEnd(p))
                ++p;
            // A comment may also end with the text; the terminator is then left for the caller to
            // see.
            if (*p != '\0')
                p += 2;
        } else {
            return p;
        }
    }
}

MngTokenType PunctuationType(char c) {
    switch (c) {
    case '(': return MngTokenType::OpenParen;
    case ')': return MngTokenType::CloseParen;
    case '{': return MngTokenType::OpenBrace;
    case '}': return MngTokenType::CloseBrace;
    case ',': return MngTokenType::Comma;
    case '=': return MngTokenType::EqualsSign;
    default: return MngTokenType::Invalid;
    }
}

}  // namespace

const char* MngTokenTypeName(MngTokenType type) {
    // Indexed by the token type's value, so the names must keep the order of the enumeration.
    static const char* const names[] = {"Word",  "QualifiedWord", "OpenParen", "CloseParen", "OpenBrace", "CloseBrace",
                                        "Comma", "EqualsSign",    "Number",    "End",        "Invalid"};
    const auto index = static_cast<std::size_t>(type);
    return index < std::size(names) ? names[index] : "Invalid";
}

MngLexer::MngLexer(const char* text) : m_text(text != nullptr ? text : "") { NextToken(); }

// Scanning stops at a zero byte, so the text is cut there; without one, find gives npos and the
// whole view is kept.
MngLexer::MngLexer(std::string_view text) : m_text(text.substr(0, text.find('\0'))) { NextToken(); }

void MngLexer::Rewind() {
    m_position = 0;
    NextToken();
}

void MngLexer::NextToken() {
    m_tokenText.clear();
    m_tokenNumber = 0.0f;
    m_tokenType = MngTokenType::Invalid;

    const char* const text = m_text.c_str();
    const char* p = SkipSpaceAndComments(text + m_position);
    const char* const start = p;

    // The position stays on the terminator, so further calls keep giving End.
    if (*p == '\0') {
        m_tokenType = MngTokenType::End;
    } else if (IsLetter(*p)) {
        while (IsLetterOrDigit(*p))
            ++p;
        m_tokenType = MngTokenType::Word;
        // One underscore may join two words: "ab_cd" is a QualifiedWord, while "ab_" and the "ab_"
        // of "ab_1" are Invalid. A second underscore is left for the next token.
        if (*p == '_') {
            ++p;
            m_tokenType = MngTokenType::Invalid;
            if (IsLetter(*p)) {
                while (IsLetterOrDigit(*p))
                    ++p;
                m_tokenType = MngTokenType::QualifiedWord;
            }
        }
    } else if (IsDigit(*p) || (*p == '-' && IsDigit(p[1]))) {
        const bool negative = *p == '-';
        if (negative)
            ++p;
        // Every step in 32-bit floats, as the music engine has always read them.
        float value = 0.0f;
        // The weight of the next decimal digit. "12.5" builds 1, then 12, then adds 5 * 0.1.
        float scale = 0.1f;
        bool inFraction = false;
        bool secondPoint = false;
        for (; IsDigit(*p) || *p == '.'; ++p) {
            const float digit = static_cast<float>(*p - '0');
            if (*p == '.') {
                if (inFraction) {
                    // The scan stops before the second point, so "1.2.3" gives an Invalid token
                    // with the text "1.2".
                    secondPoint = true;
                    break;
                }
                inFraction = true;
            } else if (!inFraction) {
                value = value * 10.0f + digit;
            } else {
                value = value + digit * scale;
                scale = scale * 0.1f;
            }
        }
        // A number may not end in its point: "3." is Invalid. At least one digit has been passed
        // here, so p[-1] is within the text.
        if (!secondPoint && p[-1] != '.') {
            m_tokenType = MngTokenType::Number;
            m_tokenNumber = negative ? -value : value;
        }
    } else {
        // One character: punctuation, or Invalid (a "-" without a digit too).
        m_tokenType = PunctuationType(*p);
        ++p;
    }
    m_tokenText.assign(start, p);
    m_position = static_cast<std::size_t>(p - text);
}

// On success the current token is the argument itself, whose value must be taken before
// LeaveArgument moves on.
int MngLexer::EnterArgument(MngTokenType middle) {
    if (m_tokenType != MngTokenType::OpenParen)
        return 1;
    NextToken();
    return m_tokenType == middle ? 0 : 1;
}

int MngLexer::LeaveArgument() {
    NextToken();
    if (m_tokenType != MngTokenType::CloseParen)
        return 1;
    NextToken();
    return 0;
}

int MngLexer::ParseNumberArgument(float& result) {
    if (EnterArgument(MngTokenType::Number) != 0)
        return 1;
    // Stored before the closing parenthesis is checked, so the result can change even when 1 is
    // returned; with no number inside the parentheses it keeps its old value.
    result = m_tokenNumber;
    return LeaveArgument();
}

int MngLexer::ParseNameArgument(std::string& result) {
    // Only a plain Word is accepted; a name with an underscore is a QualifiedWord and gives 1.
    if (EnterArgument(MngTokenType::Word) != 0)
        return 1;
    result = m_tokenText;
    return LeaveArgument();
}
