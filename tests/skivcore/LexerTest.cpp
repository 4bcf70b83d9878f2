// Tokens of the script lexer, as a table of sources and the tokens they give.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "skiv/ScriptLexer.h"

namespace {

// One token in the form the tests compare. A double holds every 32-bit integer exactly, so
// integers, codes and floats can share one field and be compared with == without rounding.
struct Tok {
    int kind;
    std::string text;
    double value = 0;  // integer value, comparison code, or float value
};

// Renders a token list for the failure message of the table test, with the kind as its plain enum
// number.
std::string Describe(const std::vector<Tok>& tokens) {
    std::string out;
    for (const auto& t : tokens)
        out += "(" + std::to_string(t.kind) + " '" + t.text + "' " + std::to_string(t.value) + ") ";
    return out;
}

// Reads tokens up to the end or the first malformed token (which is kept).
std::vector<Tok> Lex(const std::string& source) {
    ScriptLexer lexer;
    lexer.SetSource(source.c_str());
    std::vector<Tok> out;
    // The bound turns a lexer that never reaches its end into a failed comparison instead of a
    // hang. It also means that a source of more than 100 tokens would be cut short here.
    for (int guard = 0; guard < 100; ++guard) {
        int kind = lexer.NextToken();
        if (kind == ScriptLexer::tokenEnd)
            break;
        // The float value is read for float tokens alone. Every other kind goes through
        // GetIntegerValue, which carries the comparison or connector code too and is expected to
        // be 0 for words, strings and brackets.
        double value =
            kind == ScriptLexer::tokenFloat ? double(lexer.GetFloatValue()) : double(lexer.GetIntegerValue());
        out.push_back({kind, lexer.GetToken(), value});
        if (kind == ScriptLexer::tokenMalformed)
            break;
    }
    return out;
}

// Short names for the token kinds, which keep each row of the table readable. X marks a refusal
// and can only be the last token of a row, since Lex stops there.
constexpr int W = ScriptLexer::tokenWord, I = ScriptLexer::tokenInteger, F = ScriptLexer::tokenFloat,
              S = ScriptLexer::tokenString, C = ScriptLexer::tokenComparison, J = ScriptLexer::tokenConnector,
              X = ScriptLexer::tokenMalformed, LB = ScriptLexer::tokenOpenBracket, RB = ScriptLexer::tokenCloseBracket;

struct Case {
    const char* name;
    std::string source;
    std::vector<Tok> tokens;
};

const std::vector<Case>& Cases() {
    // Decimal integers are kept in 32 bits: 4294967295 becomes -1, its negation 1, and 2147483648
    // becomes -2147483648, while 4294967296 no longer fits and is refused. Binary numbers are
    // limited by digit count instead, so 32 zeros are refused although 40 leading zeros in a
    // decimal are not. The character 0xE9 is 233, which reads as a signed byte: 233 - 256 = -23.
    static const std::vector<Case> cases = {
        {"binary four digits", "%1010", {{I, "", 10}}},
        {"binary 31 digits", "%" + std::string(31, '1'), {{I, "", 2147483647.0}}},
        {"binary 32 digits refused", "%" + std::string(32, '0'), {{X, "", 0}}},
        {"percent alone is zero", "% a", {{I, "", 0}, {W, "a", 0}}},
        {"character above 127 is negative", "'\xE9'", {{I, "", -23}}},
        {"character double quote needs no escape", "'\"'", {{I, "", 34}}},
        {"character escapes", "'\\n' '\\0' '\\''", {{I, "", 10}, {I, "", 0}, {I, "", 39}}},
        {"empty character refused", "''", {{X, "", 0}}},
        {"unclosed character refused", "'ab'", {{X, "", 0}}},
        {"not equal is one comparison", "a<>b", {{W, "a", 0}, {C, "<>", 2}, {W, "b", 0}}},
        {"comparison symbols",
         "= <> > < >= <=",
         {{C, "=", 1}, {C, "<>", 2}, {C, ">", 3}, {C, "<", 4}, {C, ">=", 5}, {C, "<=", 6}}},
        {"comparison words in any case",
         "Eq nE GT lt gE LE",
         {{C, "Eq", 1}, {C, "nE", 2}, {C, "GT", 3}, {C, "lt", 4}, {C, "gE", 5}, {C, "LE", 6}}},
        {"connectors in any case", "AND or Or", {{J, "AND", 1}, {J, "or", 2}, {J, "Or", 2}}},
        {"no exponent form", "1e5", {{I, "1", 1}, {W, "e5", 0}}},
        {"minus alone is zero", "- a", {{I, "-", 0}, {W, "a", 0}}},
        {"point alone is float zero", ".", {{F, ".", 0}}},
        {"floats with empty parts", "-.5 3. 2.25", {{F, "-.5", -0.5}, {F, "3.", 3}, {F, "2.25", 2.25}}},
        {"two points refused", "1.2.3", {{X, "1.2", 0}}},
        {"negative integer", "-17", {{I, "-17", -17}}},
        {"largest magnitude wraps",
         "4294967295 -4294967295 2147483648",
         {{I, "4294967295", -1}, {I, "-4294967295", 1}, {I, "2147483648", -2147483648.0}}},
        {"magnitude beyond 32 bits refused", "4294967296", {{X, "4294967296", 0}}},
        {"long run of zeros is still small",
         "-" + std::string(40, '0') + "7",
         {{I, "-" + std::string(40, '0') + "7", -7}}},
        {"string escapes", "\"a\\tb\\\"c\\\\d'e\"", {{S, "a\tb\"c\\d'e", 0}}},
        {"tab inside string refused", "\"a\tb\"", {{X, "a", 0}}},
        {"newline inside string refused", "\"ab\ncd\"", {{X, "ab", 0}}},
        {"unterminated string refused", "\"abc", {{X, "abc", 0}}},
        {"unknown escape refused", "\"\\q\"", {{X, "", 0}}},
        {"high characters in string", "\"\xC3\xA9\"", {{S, "\xC3\xA9", 0}}},
        {"brackets", "[1 2]", {{LB, "", 0}, {I, "1", 1}, {I, "2", 2}, {RB, "", 0}}},
        {"brackets inside a word", "ab[c]", {{W, "ab[c]", 0}}},
        {"comment line", "* note\nstop", {{W, "stop", 0}}},
        {"comment after a blank", "stop * note\nendm", {{W, "stop", 0}, {W, "endm", 0}}},
        {"star inside a word", "stop*x endm", {{W, "stop*x", 0}, {W, "endm", 0}}},
        {"word ends at comparison", "va00=5", {{W, "va00", 0}, {C, "=", 1}, {I, "5", 5}}},
        {"number then word", "12abc", {{I, "12", 12}, {W, "abc", 0}}},
        {"high character is no blank", "\xA0x", {{W, "\xA0x", 0}}},
    };
    return cases;
}

TEST(ScriptLexer, TokenTable) {
    for (const auto& c : Cases()) {
        std::vector<Tok> got = Lex(c.source);
        bool same = got.size() == c.tokens.size();
        // The size comparison comes first, so that indexing the expected tokens stays in range;
        // the loop ends at the first difference.
        for (std::size_t i = 0; same && i < got.size(); ++i) {
            // The text of a malformed token is not compared, so the text in an X row only
            // documents; its value must still be 0. The float rows use values such as 2.25 that
            // binary holds exactly.
            same = got[i].kind == c.tokens[i].kind && (got[i].kind == X || got[i].text == c.tokens[i].text) &&
                   got[i].value == c.tokens[i].value;
        }
        // A non-fatal check, so one bad row does not hide the rows after it.
        EXPECT_TRUE(same) << c.name << ": got " << Describe(got) << " want " << Describe(c.tokens);
    }
}

// The lengths are far above those in the table, so a fixed-size token buffer would show up as a
// cut text or an extra token.
TEST(ScriptLexer, TokensHaveNoLengthLimit) {
    std::string word(5000, 'w');
    std::string text(3000, 'q');
    std::string source = word + " \"" + text + "\"";
    std::vector<Tok> got = Lex(source);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, word);
    EXPECT_EQ(got[1].kind, S);
    EXPECT_EQ(got[1].text, text);
}

TEST(ScriptLexer, FloatBeyondRangeRoundsToInfinity) {
    // The first number is about -1e50, beyond the float range of about 3.4e38; the second is
    // 1e-61, below the smallest float and so rounded to zero. A double would hold both, so this
    // also pins the narrower type.
    std::vector<Tok> got = Lex("-" + std::string(50, '9') + ".5 0." + std::string(60, '0') + "1");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, F);
    EXPECT_TRUE(std::isinf(got[0].value) && got[0].value < 0);
    EXPECT_EQ(got[1].value, 0.0);
}

TEST(ScriptLexer, PositionsAndPutBack) {
    ScriptLexer lexer;
    const char* source = "  * x\n  setv va00 5";
    lexer.SetSource(source);
    ASSERT_EQ(lexer.NextToken(), W);
    // Offsets count from 0 at the start of the whole source, with skipped blanks and comments
    // included: the comment line takes 0 to 5, two blanks follow, and "setv" begins at 8.
    EXPECT_EQ(lexer.GetTokenOffset(), 8);
    ASSERT_EQ(lexer.NextToken(), W);
    EXPECT_EQ(lexer.GetTokenOffset(), 13);
    // After PutBack the next call gives the same token again, here "va00", and reading then goes
    // on with the 5.
    lexer.PutBack();
    ASSERT_EQ(lexer.NextToken(), W);
    EXPECT_EQ(lexer.GetToken(), "va00");
    ASSERT_EQ(lexer.NextToken(), I);
    EXPECT_EQ(lexer.GetIntegerValue(), 5);
    EXPECT_EQ(lexer.NextToken(), ScriptLexer::tokenEnd);
    // The end token sits at the length of the source: "5" is at 18, so the end is at 19. Asking
    // again past the end gives the end token once more.
    EXPECT_EQ(lexer.GetTokenOffset(), 19);
    EXPECT_EQ(lexer.NextToken(), ScriptLexer::tokenEnd);
}

}  // namespace
