#pragma once
// Cuts a music script into tokens for every parser of the music engine. It
// never fails: bad input gives Invalid tokens and the end of the text gives
// End for ever. Parsers share one lexer and move it forward themselves.
#include <cstddef>
#include <string>
#include <string_view>

enum class MngTokenType {
    Word,           // a letter, then letters and digits
    QualifiedWord,  // a word, one underscore, then a word (Bass_Volume)
    OpenParen,
    CloseParen,
    OpenBrace,
    CloseBrace,
    Comma,
    EqualsSign,
    Number,   // an optional "-", digits, at most one "." with digits after it
    End,      // the end of the text
    Invalid,  // anything else
};

// The type's name as it is written above ("QualifiedWord").
const char* MngTokenTypeName(MngTokenType type);

class MngLexer {
public:
    // Copies the text up to its first zero byte (null: an empty text) and
    // reads the first token.
    explicit MngLexer(const char* text);
    explicit MngLexer(std::string_view text);

    // Back to the start of the text, with its first token read again.
    void Rewind();
    // Reads the token that begins at the position and moves past it.
    void NextToken();

    const std::string& GetTokenText() const { return m_tokenText; }
    MngTokenType GetTokenType() const { return m_tokenType; }
    // The value of a Number; 0 for every other token.
    float GetTokenNumber() const { return m_tokenNumber; }
    // The byte offset in the text where the next token begins.
    std::size_t GetPosition() const { return m_position; }

    // "(" Number ")": stores the number, then makes the token after ")"
    // current. 0 on success; 1 at the first token that does not fit, which
    // stays current (the result may already hold the number).
    int ParseNumberArgument(float& result);
    // "(" Word ")" the same way, copying the word's text.
    int ParseNameArgument(std::string& result);

private:
    // "(" then a token of type middle, which is left current; 1 otherwise.
    int EnterArgument(MngTokenType middle);
    // Past the middle token and the ")" after it; 1 when there is none.
    int LeaveArgument();

    std::string m_text;
    std::size_t m_position = 0;
    std::string m_tokenText;
    MngTokenType m_tokenType = MngTokenType::End;
    float m_tokenNumber = 0.0f;
};
