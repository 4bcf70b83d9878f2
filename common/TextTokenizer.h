#pragma once
// Splits a text stream into quoted strings, numbers and symbols, skipping
// white space and comment lines and counting line ends for error messages.
// The catalogue reader and the resource-file builder read through it.
#include <cstdint>
#include <istream>
#include <string>

class TextTokenizer {
public:
    enum TokenType { EndOfInput = 0, Error = 1, QuotedString = 2, Number = 3, Symbol = 4 };

    explicit TextTokenizer(std::istream& stream) : m_stream(stream) {}

    // Reads the next token into token (cleared first) and answers its type.
    int GetToken(std::string& token);

    // Line ends read so far: the first line of a text is line 0.
    std::int32_t GetLineCount() const { return m_lineCount; }

private:
    std::istream& m_stream;
    std::int32_t m_lineCount = 0;
};
