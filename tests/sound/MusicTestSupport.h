#pragma once
// Music scopes filled from script text for the tests.
#include <gtest/gtest.h>

#include <string>

#include "sound/MngLexer.h"
#include "sound/MusicScope.h"
#include "tools/ombtool/MngScopeClauses.h"

// Parses the clauses of text into scope; the answer is the parse's.
inline int ParseInto(MusicScope& scope, const std::string& text) {
    MngLexer lexer(text);
    return ombtool::ParseScopeClauses(lexer, scope);
}

// The value of variable name in scope; fails the test when there is none.
inline float ValueOf(MusicScope& scope, const std::string& name) {
    const float* value = scope.GetVariable(name, false);
    EXPECT_NE(value, nullptr) << name;
    return value != nullptr ? *value : -12345.0f;
}
