/*
 * Exercises the scripting part of the music without a MusicManager or sounds. Clauses are parsed
 * from text into scopes or statement lists, run by hand, and judged by the values their variables
 * hold afterwards. A parse answers 0 when it succeeds and 1 when it fails, and statements read
 * before a failure can still run. Names are resolved through up to three nested scopes, and timed
 * updates follow a clock the caller advances. The last test counts the constant pool that
 * expressions share, so it relies on no other expressions being alive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <pthread.h>
#include <string>
#include <vector>

#include "sound/MngLexer.h"
#include "sound/MusicExpression.h"
#include "sound/MusicScope.h"
#include "sound/MusicStatement.h"
#include "sound/MusicTick.h"
#include "sound/MusicTrack.h"
#include "MusicTestSupport.h"

TEST(MusicScope, DeclaresVariablesFromLiteralNumbersOnly) {
    struct Case {
        std::string text;
        int result;
    };
    const Case cases[] = {
        {"Variable(Tempo, -2)", 0},       {"Variable ( Tempo , 0.5 )", 0}, {"Variable(Tempo, Other)", 1},
        {"Variable(Tempo, Add(1,2))", 1}, {"variable(Tempo, 1)", 1},  // keywords keep their case
        {"Variable(Bass_Tempo, 1)", 1},   {"Variable(Tempo 1)", 1},        {"Variable(Tempo, 1", 1},
        {"Variable Tempo, 1)", 1},
    };
    for (const Case& c : cases) {
        // A new scope for each row, since a failed clause must leave it without a variable.
        MusicScope scope;
        MngLexer lexer(c.text);
        EXPECT_EQ(scope.ParseVariable(lexer), c.result) << c.text;
        EXPECT_EQ(scope.GetVariables().size(), c.result == 0 ? 1u : 0u) << c.text;
    }
    MusicScope scope;
    ASSERT_EQ(ParseInto(scope, "Variable(Tempo, -2)"), 0);
    EXPECT_EQ(scope.GetVariables()[0]->GetName(), "Tempo");
    EXPECT_EQ(scope.GetVariables()[0]->GetInitialValue(), -2.0f);
    // Names match in any case, but as a whole: Temp below does not find Tempo.
    EXPECT_EQ(ValueOf(scope, "tEMPO"), -2.0f);
    EXPECT_EQ(scope.GetVariable("Temp", false), nullptr);
}

TEST(MusicScope, EarlierDeclarationHidesALaterOneOfTheSameName) {
    MusicScope scope;
    ASSERT_EQ(ParseInto(scope, "Variable(x, 1) Variable(X, 2) Initialise { x = 5 }"), 0);
    // The assignment reaches the first x, although the second is spelled X; the reset then returns
    // the first to its declared 1.
    scope.RunInitialise();
    ASSERT_EQ(scope.GetVariables().size(), 2u);
    EXPECT_EQ(scope.GetVariables()[0]->GetValue(), 5.0f);
    EXPECT_EQ(scope.GetVariables()[1]->GetValue(), 2.0f);
    scope.ResetVariables();
    EXPECT_EQ(scope.GetVariables()[0]->GetValue(), 1.0f);
}

TEST(MusicScope, StatementListsRunInOrderAndKeepWhatParsedBeforeAFailure) {
    struct Case {
        std::string text;
        int result;
        float a, b;  // after running Initialise once
    };
    // Both variables start at 7, so a 7 left over means no statement wrote there. In the third row
    // a becomes 3 and b = 4 is not reached. A later Initialise block replaces the earlier one even
    // when it fails part way: the last row leaves a at 7 and b at 4.
    const Case cases[] = {
        {"Initialise { a = 1 b = Add(a, 1) }", 0, 1, 2},
        {"Initialise { }", 0, 7, 7},
        {"Initialise { a = 3 c = 1 b = 4 }", 1, 3, 7},  // c is not declared
        {"Initialise { a = 3 b 4 }", 1, 3, 7},          // no "="
        {"Initialise { a = 3", 1, 3, 7},                // the text ends inside the block
        {"Initialise { Bass_a = 3 }", 1, 7, 7},         // a qualified name is no target
        {"Initialise a = 3", 1, 7, 7},                  // no "{"
        {"Initialise { a = 3 } Initialise { b = 4 }", 0, 7, 4},
        {"Initialise { a = 3 } Initialise { b = 4 a = x }", 1, 7, 4},
    };
    for (const Case& c : cases) {
        MusicScope scope;
        EXPECT_EQ(ParseInto(scope, "Variable(a, 7) Variable(b, 7) " + c.text), c.result) << c.text;
        scope.RunInitialise();
        EXPECT_EQ(ValueOf(scope, "a"), c.a) << c.text;
        EXPECT_EQ(ValueOf(scope, "b"), c.b) << c.text;
    }
}

namespace {

// A scope with a read-only built-in value, as the manager's mood.
class ScopeWithBuiltIn : public MusicScope {
public:
    // Reads of Mood are answered here before the declared variables are looked at, while a request
    // to write goes past to them. A declared Mood can therefore be assigned, yet reads through
    // this override do not see it.
    float* GetVariable(std::string_view name, bool forWriting) override {
        if (!forWriting && name == "Mood")
            return &mood;
        return MusicScope::GetVariable(name, forWriting);
    }
    float mood = 0.25f;
};

}  // namespace

TEST(MusicScope, AssignsInTheInnermostScopeAndReadsOutwards) {
    ScopeWithBuiltIn manager;
    MusicTrack track;
    MusicScope layer;
    ASSERT_EQ(ParseInto(manager, "Variable(x, 1) Variable(y, 10) Variable(Mood, 0)"), 0);
    ASSERT_EQ(ParseInto(track, "Variable(x, 2)"), 0);
    ASSERT_EQ(ParseInto(layer, "Variable(v, 0)"), 0);

    struct Case {
        std::string text;
        MusicScope* a;
        MusicTrack* b;
        MusicScope* c;
        int result;
        float v;  // the layer's v afterwards
    };
    // The last scope that is not null is the one assigned in; reading starts there and goes
    // outwards, skipping a null.
    const Case cases[] = {
        {"{ v = x }", &manager, &track, &layer, 0, 2},  // the track's x hides the manager's
        {"{ v = y }", &manager, &track, &layer, 0, 10},
        {"{ v = Mood }", &manager, &track, &layer, 0, 0.25f},
        {"{ v = x }", &manager, nullptr, &layer, 0, 1},
        {"{ x = 5 }", &manager, &track, &layer, 1, 0},   // x is not the layer's
        {"{ v = 5 }", &manager, &track, nullptr, 1, 0},  // v is not the track's
        {"{ v = w }", &manager, &track, &layer, 1, 0},
    };
    for (const Case& c : cases) {
        // Puts v back to 0, so a list that failed to parse shows 0 and not the value of the row
        // before.
        layer.ResetVariables();
        MusicStatementList list;
        MngLexer lexer(c.text);
        EXPECT_EQ(list.Parse(lexer, c.a, c.b, c.c), c.result) << c.text;
        list.Execute();
        EXPECT_EQ(ValueOf(layer, "v"), c.v) << c.text;
    }
    // Assigning writes the declared Mood: the built-in answers reads only.
    MusicStatementList list;
    MngLexer lexer("{ Mood = 3 }");
    ASSERT_EQ(list.Parse(lexer, &manager, nullptr, nullptr), 0);
    list.Execute();
    EXPECT_EQ(manager.mood, 0.25f);
    // The qualified call goes round the override and reaches the declared variable.
    EXPECT_EQ(*manager.MusicScope::GetVariable("Mood", false), 3.0f);
}

TEST(MusicScope, UpdateRunsOnItsSchedule) {
    // The steps (ticks of 0.05 s from time 0) on which the block runs.
    auto runs = [](const std::string& clauses, int steps) {
        MusicScope scope;
        EXPECT_EQ(ParseInto(scope, "Variable(n, 0) " + clauses), 0) << clauses;
        scope.ResetUpdateTime(0.0f);
        std::vector<int> ran;
        float time = 0.0f;
        for (int step = 1; step <= steps; ++step) {
            const float before = ValueOf(scope, "n");
            time += kMusicTickSeconds;
            scope.Update(time);
            // A step is listed when n changed in it, and once however often the block ran.
            if (ValueOf(scope, "n") != before)
                ran.push_back(step);
        }
        return ran;
    };
    // The clock adds 0.05 in 32-bit floats: at steps 39 and 79 it stands a
    // little below 1.95 and 3.95, at step 119 a little above 5.95.
    EXPECT_EQ(runs("UpdateRate(2) Update { n = Add(n, 1) }", 125), (std::vector<int>{1, 40, 80, 119}));
    EXPECT_EQ(runs("Update { n = Add(n, 1) }", 3), (std::vector<int>{1, 2, 3}));
    // A negative rate acts as if none were given.
    EXPECT_EQ(runs("UpdateRate(-1) Update { n = Add(n, 1) }", 3), (std::vector<int>{1, 2, 3}));
    // A rate shorter than a tick falls behind and runs on every call.
    EXPECT_EQ(runs("UpdateRate(0.01) Update { n = Add(n, 1) }", 4), (std::vector<int>{1, 2, 3, 4}));
    // A rate without an Update block has nothing to run.
    EXPECT_EQ(runs("UpdateRate(2)", 50), std::vector<int>{});
    // A later Update block replaces the earlier one.
    EXPECT_EQ(runs("Update { n = Add(n, 1) } Update { }", 3), std::vector<int>{});
}

TEST(MusicScope, LongStatementListsGoWithoutDeepRecursion) {
    std::string text = "Variable(x, 0) Update {";
    constexpr int kStatements = 10000;
    for (int i = 0; i < kStatements; ++i)
        text += " x = Add(x, 1)";
    text += " }";
    auto scope = std::make_unique<MusicScope>();
    ASSERT_EQ(ParseInto(*scope, text), 0);
    scope->Update(0.0f);
    EXPECT_EQ(ValueOf(*scope, "x"), static_cast<float>(kStatements));
    // Each statement's literal 1 holds an entry of its own; equal constants are not merged.
    EXPECT_EQ(MusicExpression::GetConstantPoolSize(), static_cast<std::size_t>(kStatements));

    // Destroyed on a stack far smaller than one frame per statement needs.
    constexpr std::size_t kStackBytes = 128 * 1024;
    // 128 KiB over 10000 statements is about 13 bytes each, less than a stack frame takes, so
    // destroying the list by one nested call per statement would overflow.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackBytes);
    pthread_t thread;
    // The delete has to happen in the thread to run on the small stack, so release() hands the
    // scope over. The join comes before the last check, which needs the pool as the finished
    // destructor leaves it.
    auto destroy = [](void* owned) -> void* {
        delete static_cast<MusicScope*>(owned);
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, destroy, scope.release()), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(MusicExpression::GetConstantPoolSize(), 0u);
}
