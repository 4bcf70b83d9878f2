#pragma once
// Cuts SKIV source text into tokens, one per call, and can step back by one
// token. The source is a zero-terminated text that must stay alive and
// unchanged while tokens are read. Tokens may be of any length.
#include <cstdint>
#include <string>

class ScriptLexer {
public:
    enum TokenKind {
        tokenMalformed = 0,
        tokenEnd = 1,
        tokenWord = 2,
        tokenInteger = 3,
        tokenFloat = 4,
        tokenString = 5,
        tokenComparison = 6,
        tokenConnector = 7,
        tokenOpenBracket = 8,
        tokenCloseBracket = 9,
    };

    ScriptLexer() = default;

    void SetSource(const char* text);
    int NextToken();
    // The last token is read again by the next NextToken.
    void PutBack() { m_cursor = m_tokenStart; }

    const std::string& GetToken() const { return m_token; }
    // Value of an integer token, or the code of a comparison or connector.
    std::int32_t GetIntegerValue() const { return m_integerValue; }
    float GetFloatValue() const { return m_floatValue; }
    const char* GetTokenStart() const { return m_tokenStart; }
    const char* GetSourceStart() const { return m_sourceStart; }
    // Offset of the current token in the source.
    int GetTokenOffset() const { return static_cast<int>(m_tokenStart - m_sourceStart); }

private:
    int ReadNumber();
    int ReadString();
    int ReadBinary();
    int ReadCharacter();
    int ReadComparison();
    int ReadWord();
    // Decodes one character (an escape included) at the cursor; false when
    // it may not appear in a literal.
    bool DecodeCharacter(char& out);

    std::string m_token;
    std::int32_t m_integerValue = 0;
    float m_floatValue = 0.0f;
    const char* m_sourceStart = "";
    const char* m_cursor = m_sourceStart;
    const char* m_tokenStart = m_sourceStart;
};
