/*
 * Gives the manager, tracks and layers their common script parts: variables, two statement lists
 * and an update schedule. ParseVariable fills in the variables during the first pass; ParseClauses
 * reads the rest during the second and hands words it does not know to the derived class through
 * ParseOwnClause. While playing, the owner calls Update each tick, after ResetUpdateTime has set
 * where the schedule starts.
 */
#include "sound/MusicScope.h"

#include "common/AsciiCase.h"
#include "sound/MngLexer.h"
#include "sound/MusicStatement.h"
#include "sound/MusicTick.h"

MusicScope::MusicScope() = default;

MusicScope::~MusicScope() = default;

// Statements keep the returned address. The vector holds pointers, so declaring more variables
// does not move the earlier ones.
float* MusicScope::GetVariable(std::string_view name, bool) {
    for (const auto& variable : m_variables) {
        if (EqualNoCaseAscii(variable->GetName(), name))
            return variable->GetValueAddress();
    }
    return nullptr;
}

int MusicScope::ParseVariable(MngLexer& lexer) {
    auto variable = std::make_unique<MusicVariable>();
    if (const int error = variable->Parse(lexer); error != 0)
        return error;
    m_variables.push_back(std::move(variable));
    return 0;
}

void MusicScope::ResetVariables() {
    for (const auto& variable : m_variables)
        variable->Reset();
}

// Entered with the keyword still current; NextToken leads to the "{" that the list's parser
// expects.
int MusicScope::ParseStatementBlock(std::unique_ptr<MusicStatementList>& list, MngLexer& lexer, MusicScope* a,
                                    MusicTrack* b, MusicScope* c) {
    list.reset();
    lexer.NextToken();
    list = std::make_unique<MusicStatementList>();
    return list->Parse(lexer, a, b, c);
}

int MusicScope::ParseInitialise(MngLexer& lexer, MusicScope* a, MusicTrack* b, MusicScope* c) {
    return ParseStatementBlock(m_initialiseStatements, lexer, a, b, c);
}

int MusicScope::ParseUpdate(MngLexer& lexer, MusicScope* a, MusicTrack* b, MusicScope* c) {
    return ParseStatementBlock(m_updateStatements, lexer, a, b, c);
}

int MusicScope::ParseUpdateRate(MngLexer& lexer) {
    lexer.NextToken();
    return lexer.ParseNumberArgument(m_updateRate);
}

int MusicScope::ParseClauses(MngLexer& lexer, MusicScope* a, MusicTrack* b, MusicScope* c, bool braced) {
    if (braced) {
        if (lexer.GetTokenType() != MngTokenType::OpenBrace)
            return 1;
        lexer.NextToken();
    }
    // The end of the text is not a word, so a missing "}" fails at the check in the loop instead
    // of looping forever; a stray "}" at the outermost level fails there too.
    const MngTokenType last = braced ? MngTokenType::CloseBrace : MngTokenType::End;
    while (lexer.GetTokenType() != last) {
        if (lexer.GetTokenType() != MngTokenType::Word)
            return 1;
        // A copy, because ParseOwnClause may compare the word again after moving the lexer on.
        const std::string clause = lexer.GetTokenText();
        int error = 0;
        if (clause == "Variable")
            error = SkipVariable(lexer);
        else if (clause == "Initialise")
            error = ParseInitialise(lexer, a, b, c);
        else if (clause == "Update")
            error = ParseUpdate(lexer, a, b, c);
        else if (clause == "UpdateRate")
            error = ParseUpdateRate(lexer);
        else
            error = ParseOwnClause(clause, lexer, a, b);
        if (error != 0)
            return error;
    }
    if (braced)
        lexer.NextToken();
    return 0;
}

int MusicScope::ParseOwnClause(const std::string&, MngLexer&, MusicScope*, MusicTrack*) { return 1; }

int MusicScope::SkipVariable(MngLexer& lexer) {
    lexer.NextToken();
    if (lexer.GetTokenType() != MngTokenType::OpenParen)
        return 1;
    // Four steps lead from the "(" over the three tokens to the ")".
    for (int i = 0; i < 4; ++i)
        lexer.NextToken();
    if (lexer.GetTokenType() != MngTokenType::CloseParen)
        return 1;
    lexer.NextToken();
    return 0;
}

void MusicScope::RunInitialise() {
    if (m_initialiseStatements)
        m_initialiseStatements->Execute();
}

void MusicScope::Update(float time) {
    if (!m_updateStatements)
        return;
    if (m_updateRate <= 0.0f) {
        m_updateStatements->Execute();
        return;
    }
    // A tick that ends at or past the next update time runs it; a schedule
    // that has fallen behind catches up by one rate per call.
    if (time + kMusicTickSeconds >= m_nextUpdateTime) {
        m_updateStatements->Execute();
        // Adding the rate to the planned time, not to the present one, keeps the schedule from
        // drifting. With a rate of 1 from time 0, the list runs on the first tick and again at
        // about 0.95, where the tick's end reaches 1.
        m_nextUpdateTime += m_updateRate;
    }
}
