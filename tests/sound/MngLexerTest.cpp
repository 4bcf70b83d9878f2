/*
 * Checks how music script text is cut into tokens, how numbers get their float values, and where
 * the argument parsers leave the lexer. A lexer stands on its first token as soon as it is built,
 * and NextToken moves it on, so a token's type, text and number are read before advancing. Text
 * that fits no rule becomes an Invalid token and reading goes on behind it, which lets the tables
 * show where the lexer picks up again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sound/MngLexer.h"

namespace {

using T = MngTokenType;

// A copy of what the lexer reports for one token. The number defaults to 0, so table entries that
// leave it out also check that such tokens carry no value, as with the Invalid "1.2".
struct Token {
    T type;
    std::string text;
    float number = 0.0f;
    bool operator==(const Token&) const = default;
};

// Lets a failed comparison print its tokens in readable form.
std::ostream& operator<<(std::ostream& out, const Token& token) {
    return out << MngTokenTypeName(token.type) << " \"" << token.text << "\" " << token.number;
}

// Every token up to and including the first End.
std::vector<Token> Tokens(std::string_view text) {
    MngLexer lexer(text);
    std::vector<Token> tokens;
    for (;;) {
        // The token is stored before the test for End, so each list closes with End and empty text
        // still gives one entry.
        tokens.push_back({lexer.GetTokenType(), lexer.GetTokenText(), lexer.GetTokenNumber()});
        if (lexer.GetTokenType() == T::End)
            return tokens;
        lexer.NextToken();
    }
}

const Token kEnd{T::End, ""};

}  // namespace

TEST(MngLexer, CutsTextIntoTokens) {
    struct Case {
        std::string text;
        std::vector<Token> tokens;
    };
    // A token that breaks off keeps what it had as Invalid, and the character that broke it starts
    // the next one: "5.x" gives "5." and then x. A minus sign must touch its digits, and a
    // qualified word joins exactly two words, so the second underscore in "a_b_c" stands alone.
    const Case cases[] = {
        {"Volume=-0.5", {{T::Word, "Volume"}, {T::EqualsSign, "="}, {T::Number, "-0.5", -0.5f}, kEnd}},
        {"1.2.3", {{T::Invalid, "1.2"}, {T::Invalid, "."}, {T::Number, "3", 3.0f}, kEnd}},
        {"- 5", {{T::Invalid, "-"}, {T::Number, "5", 5.0f}, kEnd}},
        {"5.", {{T::Invalid, "5."}, kEnd}},
        {"5.x", {{T::Invalid, "5."}, {T::Word, "x"}, kEnd}},
        {"-x", {{T::Invalid, "-"}, {T::Word, "x"}, kEnd}},
        {"Bass_Volume", {{T::QualifiedWord, "Bass_Volume"}, kEnd}},
        {"Bass_ x", {{T::Invalid, "Bass_"}, {T::Word, "x"}, kEnd}},
        {"Bass_1", {{T::Invalid, "Bass_"}, {T::Number, "1", 1.0f}, kEnd}},
        {"a_b_c", {{T::QualifiedWord, "a_b"}, {T::Invalid, "_"}, {T::Word, "c"}, kEnd}},
        {"3x", {{T::Number, "3", 3.0f}, {T::Word, "x"}, kEnd}},
        {"1e5", {{T::Number, "1", 1.0f}, {T::Word, "e5"}, kEnd}},
        {"x9y(){},=",
         {{T::Word, "x9y"},
          {T::OpenParen, "("},
          {T::CloseParen, ")"},
          {T::OpenBrace, "{"},
          {T::CloseBrace, "}"},
          {T::Comma, ","},
          {T::EqualsSign, "="},
          kEnd}},
        {"+*\"/ _",
         {{T::Invalid, "+"}, {T::Invalid, "*"}, {T::Invalid, "\""}, {T::Invalid, "/"}, {T::Invalid, "_"}, kEnd}},
        // Only CR LF ends a comment; a lone CR is a token of its own.
        {"// x\nTrack", {kEnd}},
        {"// x\r\nTrack", {{T::Word, "Track"}, kEnd}},
        {"a // x", {{T::Word, "a"}, kEnd}},
        {"a\rb", {{T::Word, "a"}, {T::Invalid, "\r"}, {T::Word, "b"}, kEnd}},
        {" \t\n\r\n a", {{T::Word, "a"}, kEnd}},
        {"", {kEnd}},
        // The text ends at its first zero byte.
        {std::string("a\0b", 3), {{T::Word, "a"}, kEnd}},
        // Bytes outside ASCII are not letters, whatever the locale.
        {"\xE9t\xE9", {{T::Invalid, "\xE9"}, {T::Word, "t"}, {T::Invalid, "\xE9"}, kEnd}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(c.text), c.tokens) << "text: " << c.text;
}

TEST(MngLexer, ReadsNumbersInThirtyTwoBitSteps) {
    // Each step rounds to a float, so 0.3 is 0.1f x 3 added to 0, and the
    // scale shrinks by a float 0.1 each digit.
    float scale = 0.1f;
    float expected = 0.0f + 1.0f * scale;
    scale = scale * 0.1f;
    // Two statements: within one expression a compiler may fuse the multiply
    // and add into one rounding, which the lexer's loop never does.
    const float step = 7.0f * scale;
    expected = expected + step;
    EXPECT_EQ(Tokens("0.17")[0].number, expected);
    // 16777217 is 2^24 + 1, which a float cannot hold. Adding the last digit, 16777210 + 7, lands
    // midway between 16777216 and 16777218 and rounds to the even one.
    EXPECT_EQ(Tokens("16777217")[0].number, 16777216.0f);
    EXPECT_EQ(Tokens("-0")[0], (Token{T::Number, "-0", -0.0f}));
    // The comparison above takes -0 and 0 as equal, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(Tokens("-0")[0].number));
}

TEST(MngLexer, EndRepeatsAndRewindStartsAgain) {
    MngLexer lexer("a");
    lexer.NextToken();
    // Asking for more tokens at the end must change nothing: the position stays at 1, the length
    // of the text.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lexer.GetTokenType(), T::End);
        EXPECT_EQ(lexer.GetTokenText(), "");
        EXPECT_EQ(lexer.GetTokenNumber(), 0.0f);
        EXPECT_EQ(lexer.GetPosition(), 1u);
        lexer.NextToken();
    }
    lexer.Rewind();
    EXPECT_EQ(lexer.GetTokenText(), "a");
    // The cast picks the character pointer constructor. A null text reads as an empty one.
    EXPECT_EQ(MngLexer(static_cast<const char*>(nullptr)).GetTokenType(), T::End);
}

TEST(MngLexer, PositionIsWhereTheNextTokenBegins) {
    MngLexer lexer("  ab = 12");
    // The position is just behind the current token, with blanks not yet skipped. "ab" fills 2 and
    // 3, which gives 4; the equals sign is at 5, which gives 6.
    EXPECT_EQ(lexer.GetPosition(), 4u);
    lexer.NextToken();
    EXPECT_EQ(lexer.GetPosition(), 6u);
}

TEST(MngLexer, ParsesArgumentsInParentheses) {
    struct Case {
        std::string text;
        int result;
        float number;         // as left in the result
        std::string current;  // the token current afterwards
    };
    // A result of 0 leaves the lexer behind the closing parenthesis; 1 leaves it on the token that
    // did not fit. "(2.5 x" fails only at the missing parenthesis, so its number has already been
    // stored.
    const Case numberCases[] = {
        {"(2.5) x", 0, 2.5f, "x"}, {"( -1 )", 0, -1.0f, ""}, {"(2.5 x", 1, 2.5f, "x"},
        {"(x)", 1, 9.0f, "x"},     {"x", 1, 9.0f, "x"},
    };
    for (const Case& c : numberCases) {
        MngLexer lexer(c.text);
        // No case contains 9, so finding it afterwards shows that the parser left the result
        // alone.
        float result = 9.0f;
        EXPECT_EQ(lexer.ParseNumberArgument(result), c.result) << c.text;
        EXPECT_EQ(result, c.number) << c.text;
        EXPECT_EQ(lexer.GetTokenText(), c.current) << c.text;
    }
    struct NameCase {
        std::string text;
        int result;
        std::string name, current;
    };
    // A qualified word is not accepted as a name. "(Bass," fails after the name has been stored,
    // so callers must go by the return value and not by whether the name is empty.
    const NameCase nameCases[] = {
        {"(Bass) {", 0, "Bass", "{"},
        {"(Bass_Volume)", 1, "", "Bass_Volume"},
        {"(3)", 1, "", "3"},
        {"(Bass,", 1, "Bass", ","},
    };
    for (const NameCase& c : nameCases) {
        MngLexer lexer(c.text);
        std::string name;
        EXPECT_EQ(lexer.ParseNameArgument(name), c.result) << c.text;
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(lexer.GetTokenText(), c.current) << c.text;
    }
}
