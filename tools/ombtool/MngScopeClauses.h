#pragma once
// The clauses a music scope may hold of its own ("Variable", "Initialise",
// "Update", "UpdateRate"), parsed in one pass in text order into one scope,
// whose statements get the scopes (it, none, none). 0 on success; 1 with the
// lexer at the failing token otherwise.
#include "sound/MngLexer.h"
#include "sound/MusicScope.h"

namespace ombtool {

inline int ParseScopeClauses(MngLexer& lexer, MusicScope& scope) {
    while (lexer.GetTokenType() != MngTokenType::End) {
        if (lexer.GetTokenType() != MngTokenType::Word)
            return 1;
        const std::string& keyword = lexer.GetTokenText();
        int error = 1;
        if (keyword == "Variable")
            error = scope.ParseVariable(lexer);
        else if (keyword == "Initialise")
            error = scope.ParseInitialise(lexer, &scope, nullptr, nullptr);
        else if (keyword == "Update")
            error = scope.ParseUpdate(lexer, &scope, nullptr, nullptr);
        else if (keyword == "UpdateRate")
            error = scope.ParseUpdateRate(lexer);
        if (error != 0)
            return error;
    }
    return 0;
}

}  // namespace ombtool
