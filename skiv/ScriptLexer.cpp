/*
 * Turns script text into tokens by walking one cursor forward through the caller's buffer.
 * NextToken skips blanks and comments, marks where the token starts and picks a reader by the
 * first character. That reader moves the cursor past the token, leaves text or a number in the
 * shared members and returns the kind. Those members hold one token at a time, so callers take
 * what they need before asking for the next. PutBack merely returns the cursor to the marked
 * start, which is why it can undo a single token.
 */
#include "skiv/ScriptLexer.h"

#include "common/AsciiCase.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

void ScriptLexer::SetSource(const char* text) {
    // A null text becomes the empty string, so the first NextToken answers tokenEnd instead of
    // reading through null.
    m_sourceStart = m_cursor = m_tokenStart = text ? text : "";
    m_token.clear();
    m_integerValue = 0;
    m_floatValue = 0.0f;
}

int ScriptLexer::NextToken() {
    // Cleared on every call, so a token that sets no number or text shows zero or an empty string,
    // not leftovers from the token before.
    m_token.clear();
    m_integerValue = 0;
    m_floatValue = 0.0f;

    for (;;) {
        unsigned char c = static_cast<unsigned char>(*m_cursor);
        if (IsBlank(c)) {
            ++m_cursor;
        } else if (c == '*') {
            // Stops on the line feed without taking it; the next turn of the loop skips it as a
            // blank. An asterisk opens a comment only where a token could begin, so one inside a
            // word stays in that word.
            while (*m_cursor != '\0' && *m_cursor != '\n')
                ++m_cursor;
        } else {
            break;
        }
    }

    m_tokenStart = m_cursor;
    unsigned char c = static_cast<unsigned char>(*m_cursor);
    switch (c) {
    // The cursor stays on the terminator, so further calls keep answering tokenEnd.
    case '\0': return tokenEnd;
    case '-':
    case '.': return ReadNumber();
    case '"': return ReadString();
    case '%': return ReadBinary();
    case '\'': return ReadCharacter();
    case '<':
    case '=':
    case '>': return ReadComparison();
    case '[': ++m_cursor; return tokenOpenBracket;
    case ']': ++m_cursor; return tokenCloseBracket;
    default:
        if (IsDigit(c))
            return ReadNumber();
        return ReadWord();
    }
}

// Collects an optional minus, digits and at most one point. With a point the result is a float,
// without one a 32-bit integer; a second point makes the token malformed.
int ScriptLexer::ReadNumber() {
    bool negative = false;
    if (*m_cursor == '-') {
        negative = true;
        m_token += *m_cursor++;
    }
    const char* digitsStart = m_cursor;
    const char* point = nullptr;
    while (IsDigit(static_cast<unsigned char>(*m_cursor)) || *m_cursor == '.') {
        if (*m_cursor == '.') {
            if (point)
                return tokenMalformed;
            point = m_cursor;
        }
        m_token += *m_cursor++;
    }
    const char* digitsEnd = m_cursor;

    if (point) {
        // sign, integer part, fraction; an empty part counts as 0.
        std::string text;
        // The text is rebuilt so that a number always has a digit before the point: "-.5" is
        // converted as "-0.5", and "5." as "5".
        if (negative)
            text += '-';
        if (point == digitsStart)
            text += '0';
        else
            text.append(digitsStart, point);
        if (point + 1 < digitsEnd) {
            text += '.';
            text.append(point + 1, digitsEnd);
        }
        float value = 0.0f;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc::result_out_of_range) {
            // Beyond the float range: rounds to infinity when the integer
            // part is not zero, else to zero.
            bool large = false;
            for (const char* p = digitsStart; p < point; ++p)
                large = large || *p != '0';
            value = large ? std::numeric_limits<float>::infinity() : 0.0f;
            if (negative)
                value = -value;
        } else if (error != std::errc()) {
            return tokenMalformed;
        }
        m_floatValue = value;
        return tokenFloat;
    }

    // A magnitude up to 2^32 - 1 is taken modulo 2^32 with its sign; a larger
    // one cannot be meant as a 32-bit value and is refused.
    std::uint64_t magnitude = 0;
    for (const char* p = digitsStart; p < digitsEnd; ++p) {
        magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
        // Tested after each digit, so the 64-bit sum cannot overflow however many digits follow.
        if (magnitude > 0xFFFFFFFFull)
            return tokenMalformed;
    }
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    // Unsigned negation wraps by definition. Thus 4294967295 and -1 both give the bits 0xFFFFFFFF
    // and read as -1.
    if (negative)
        bits = 0u - bits;
    m_integerValue = static_cast<std::int32_t>(bits);
    return tokenInteger;
}

bool ScriptLexer::DecodeCharacter(char& out) {
    unsigned char c = static_cast<unsigned char>(*m_cursor);
    // Refusing codes below 32 also refuses the terminator, so the cursor cannot run past the end
    // of the text. Bytes from 128 up are accepted because the test is made on an unsigned value.
    if (c < 32 || c == 127 || c == '"' || c == '\'')
        return false;
    ++m_cursor;
    if (c != '\\') {
        out = static_cast<char>(c);
        return true;
    }
    char escaped = *m_cursor;
    switch (escaped) {
    case '"':
    case '\'':
    case '\\': out = escaped; break;
    case '0': out = '\0'; break;
    case 'n': out = '\n'; break;
    case 'r': out = '\r'; break;
    case 't': out = '\t'; break;
    // Reached as well when the text ends right after the backslash, since the terminator matches
    // no case.
    default: return false;
    }
    ++m_cursor;
    return true;
}

int ScriptLexer::ReadString() {
    ++m_cursor;  // the opening quote
    for (;;) {
        char c = *m_cursor;
        if (c == '"') {
            ++m_cursor;
            return tokenString;
        }
        if (c == '\0' || c == '\n')
            return tokenMalformed;
        // An apostrophe needs no escape between double quotes. It is taken here because
        // DecodeCharacter would refuse it.
        if (c == '\'') {
            m_token += c;
            ++m_cursor;
            continue;
        }
        char decoded;
        if (!DecodeCharacter(decoded))
            return tokenMalformed;
        m_token += decoded;
    }
}

int ScriptLexer::ReadBinary() {
    ++m_cursor;  // the '%'
    std::uint32_t value = 0;
    int digits = 0;
    while (*m_cursor == '0' || *m_cursor == '1') {
        // At most 31 digits, so the value stays below the sign bit and is never negative. For
        // example, %101 builds up as 1, 2, 5.
        if (++digits > 31)
            return tokenMalformed;
        value = (value << 1) | static_cast<std::uint32_t>(*m_cursor - '0');
        ++m_cursor;
    }
    m_integerValue = static_cast<std::int32_t>(value);
    return tokenInteger;
}

int ScriptLexer::ReadCharacter() {
    ++m_cursor;  // the opening quote
    char value;
    // The mirror of the apostrophe in ReadString: a bare double quote is allowed between single
    // quotes.
    if (*m_cursor == '"') {
        value = '"';
        ++m_cursor;
    } else if (!DecodeCharacter(value)) {
        return tokenMalformed;
    }
    if (*m_cursor != '\'')
        return tokenMalformed;
    ++m_cursor;
    // Bytes above 127 come out negative on every platform, whatever the sign of plain char: byte
    // 200 gives -56.
    m_integerValue = static_cast<signed char>(value);
    return tokenInteger;
}

int ScriptLexer::ReadComparison() {
    char first = *m_cursor++;
    // Reading one ahead stays inside the text, as at worst this is the terminator.
    char second = *m_cursor;
    m_token += first;
    if (first == '=') {
        m_integerValue = 1;
    } else if (first == '<' && second == '>') {
        m_token += *m_cursor++;
        m_integerValue = 2;
    } else if (first == '<' && second == '=') {
        m_token += *m_cursor++;
        m_integerValue = 6;
    } else if (first == '>' && second == '=') {
        m_token += *m_cursor++;
        m_integerValue = 5;
    } else if (first == '>') {
        m_integerValue = 3;
    } else {
        m_integerValue = 4;
    }
    return tokenComparison;
}

// Ends only at a blank, a comparison sign or the end of the text, so brackets, quotes and digits
// inside a word belong to it. "a<>b" gives a word, a comparison and a word.
int ScriptLexer::ReadWord() {
    const char* start = m_cursor;
    for (;;) {
        unsigned char c = static_cast<unsigned char>(*m_cursor);
        if (c == '\0' || IsBlank(c) || c == '<' || c == '=' || c == '>')
            break;
        ++m_cursor;
    }
    m_token.assign(start, m_cursor);
    // Comparison words and connectors have two or three letters.
    if (m_token.size() > 3)
        return tokenWord;
    // The order fixes the codes: position plus one must equal what ReadComparison gives for the
    // matching sign, so "ge" and ">=" both yield 5.
    static const char* const comparisons[] = {"eq", "ne", "gt", "lt", "ge", "le"};
    for (int i = 0; i < 6; ++i) {
        if (EqualNoCaseAscii(m_token, comparisons[i])) {
            m_integerValue = i + 1;
            return tokenComparison;
        }
    }
    if (EqualNoCaseAscii(m_token, "and")) {
        m_integerValue = 1;
        return tokenConnector;
    }
    if (EqualNoCaseAscii(m_token, "or")) {
        m_integerValue = 2;
        return tokenConnector;
    }
    return tokenWord;
}
