#include <gtest/gtest.h>

#include <string>

#include "common/RuntimeRandom.h"
#include "sound/MngLexer.h"
#include "sound/MusicExpression.h"
#include "sound/MusicScope.h"
#include "sound/MusicStatement.h"
#include "sound/MusicTrack.h"
#include "MusicTestSupport.h"

namespace {

// The value r takes from expression, with x = 3 and y = 5 declared.
float Evaluate(const std::string& expression) {
    MusicScope scope;
    EXPECT_EQ(ParseInto(scope, "Variable(r, 0) Variable(x, 3) Variable(y, 5) Initialise { r = " + expression + " }"), 0)
        << expression;
    scope.RunInitialise();
    return ValueOf(scope, "r");
}

}  // namespace

TEST(MusicExpression, OperatorsComputeTheirValues) {
    struct Case {
        const char* expression;
        float value;
    };
    const Case cases[] = {
        {"x", 3},
        {"-2.5", -2.5f},
        {"Add(x, y)", 8},
        {"Subtract(x, y)", -2},
        {"Multiply(x, -2)", -6},
        {"Divide(x, y)", 0.6f},
        {"Divide(7, 0)", 0},
        {"Mod(-1, 4)", 3},
        {"Mod(5, -3)", -1.0000001f},  // q = -5/3 rounded to a float first
        {"Mod(7, 2.5)", 2},
        {"Mod(7, 0)", 0},
        {"Div(-1, 4)", -1},
        {"Div(7, 2)", 3},
        {"Div(7, 0)", 0},
        {"SineWave(1, 4)", 1},
        {"SineWave(1, 0)", 0},
        {"CosineWave(0, 4)", 1},
        {"CosineWave(2, 4)", -1},
        {"CosineWave(2, 0)", 0},
        {"Less(x, y)", 1},
        {"Less(y, x)", 0},
        {"LessEquals(x, 3)", 1},
        {"Greater(1, 1)", 0},
        {"GreaterEquals(1, 1)", 1},
        {"Equals(x, x)", 1},
        {"Equals(x, y)", 0},
        {"Random(2, 2)", 2},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Evaluate(c.expression), c.value) << c.expression;
    EXPECT_EQ(Evaluate("Mod(5, -3)"), -1.0000001f);
}

TEST(MusicExpression, RandomDrawsFromTheRuntimeGenerator) {
    SeedRuntimeRandom(1);
    EXPECT_EQ(Evaluate("Random(0, 32767)"), 41.0f);
    EXPECT_EQ(Evaluate("Random(0, 32767)"), 18467.0f);
    // Both ends are reachable; reversed bounds still give values between them.
    SeedRuntimeRandom(7);
    for (int i = 0; i < 200; ++i) {
        const float value = Evaluate("Random(5, 1)");
        EXPECT_GE(value, 1.0f);
        EXPECT_LE(value, 5.0f);
    }
}

TEST(MusicExpression, OperandsAreBoundToStorageAtParseTime) {
    MusicScope scope;
    ASSERT_EQ(ParseInto(scope, "Variable(a, 1) Variable(b, 0) Update { b = Multiply(a, 10) }"), 0);
    scope.Update(0.0f);
    EXPECT_EQ(ValueOf(scope, "b"), 10.0f);
    *scope.GetVariable("a", true) = 4.0f;
    scope.Update(0.0f);
    EXPECT_EQ(ValueOf(scope, "b"), 40.0f);
}

TEST(MusicExpression, ParseFailsOnMissingPartsAndNestedCalls) {
    struct Case {
        const char* statements;
        int result;
    };
    const Case cases[] = {
        {"r = Add(1 2)", 1},    {"r = Add 1, 2)", 1},
        {"r = Add(1, 2", 1},    {"r = Add(Multiply(x, 2), 1)", 1},  // Multiply is read as a variable here
        {"r = missing", 1},     {"r = Random", 1},                  // the keyword wins over the variable Random
        {"r = add(1, 2)", 1},                                       // no operator; the variable add ends the expression
        {"r = add", 0},         {"r = )", 0},                       // punctuation reads as the constant 0
        {"r = Bass_Volume", 1},                                     // no track to hold a layer
    };
    for (const Case& c : cases) {
        MusicScope scope;
        EXPECT_EQ(ParseInto(scope, std::string("Variable(r, 9) Variable(x, 1) Variable(Random, 1) Variable(add, 2) "
                                               "Initialise { ") +
                                       c.statements + " }"),
                  c.result)
            << c.statements;
    }
    EXPECT_EQ(Evaluate(")"), 0.0f);
    // Inside a track a qualified name needs a layer of that track.
    MusicScope manager;
    MusicTrack track;
    ASSERT_EQ(ParseInto(track, "Variable(r, 0)"), 0);
    MusicStatementList list;
    MngLexer lexer("{ r = Bass_Volume }");
    EXPECT_EQ(list.Parse(lexer, &manager, &track, nullptr), 1);
}

TEST(MusicExpression, ConstantPoolEmptiesWithTheLastExpression) {
    const std::size_t before = MusicExpression::GetConstantPoolSize();
    ASSERT_EQ(before, 0u);
    {
        MusicScope scope;
        ASSERT_EQ(ParseInto(scope, "Variable(x, 0) Variable(y, 0) Initialise { x = 1 y = 1 } Update { x = Add(x, y) }"),
                  0);
        EXPECT_EQ(MusicExpression::GetConstantPoolSize(), 2u);  // each 1 is a constant of its own
        {
            MusicScope other;
            ASSERT_EQ(ParseInto(other, "Variable(z, 0) Initialise { z = 5 }"), 0);
            EXPECT_EQ(MusicExpression::GetConstantPoolSize(), 3u);
        }
        // Constants go only together, with the last expression anywhere.
        EXPECT_EQ(MusicExpression::GetConstantPoolSize(), 3u);
    }
    EXPECT_EQ(MusicExpression::GetConstantPoolSize(), 0u);
    // A failed parse gives its constants back in the same way.
    {
        MusicScope scope;
        EXPECT_EQ(ParseInto(scope, "Variable(x, 0) Initialise { x = Add(1, nothing) }"), 1);
    }
    EXPECT_EQ(MusicExpression::GetConstantPoolSize(), 0u);
}
