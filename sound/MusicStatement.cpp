/*
 * Turns script assignments into a linked chain and runs it in order. Names are resolved while
 * parsing, so running a statement only evaluates its expression and stores the result through a
 * kept address.
 */
#include "sound/MusicStatement.h"

#include "sound/MngLexer.h"
#include "sound/MusicScope.h"
#include "sound/MusicTrack.h"

int MusicStatement::Parse(MngLexer& lexer, MusicScope* a, MusicTrack* b, MusicScope* c) {
    if (lexer.GetTokenType() != MngTokenType::Word)
        return 1;
    MusicScope* innermost = c != nullptr ? c : b != nullptr ? static_cast<MusicScope*>(b) : a;
    // There is no search further out: a track's statement that assigns to a manager's variable
    // fails here. The variable must outlive the statement, which keeps its address.
    m_target = innermost != nullptr ? innermost->GetVariable(lexer.GetTokenText(), true) : nullptr;
    if (m_target == nullptr)
        return 1;
    lexer.NextToken();
    if (lexer.GetTokenType() != MngTokenType::EqualsSign)
        return 1;
    lexer.NextToken();
    return m_expression.Parse(lexer, a, b, c);
}

void MusicStatement::Append(std::unique_ptr<MusicStatement> statement) {
    MusicStatement* last = this;
    while (last->m_next)
        last = last->m_next.get();
    last->m_next = std::move(statement);
}

MusicStatementList::~MusicStatementList() {
    // One link at a time, so that a long list cannot exhaust the stack.
    while (m_head)
        m_head = std::move(m_head->m_next);
}

int MusicStatementList::Parse(MngLexer& lexer, MusicScope* a, MusicTrack* b, MusicScope* c) {
    if (lexer.GetTokenType() != MngTokenType::OpenBrace)
        return 1;
    lexer.NextToken();
    MusicStatement* last = nullptr;
    // At the end of the text the statement's parser finds no word and fails, which ends an
    // unclosed list.
    while (lexer.GetTokenType() != MngTokenType::CloseBrace) {
        auto statement = std::make_unique<MusicStatement>();
        if (const int error = statement->Parse(lexer, a, b, c); error != 0)
            return error;
        // Taken before the move, which leaves statement null.
        MusicStatement* added = statement.get();
        // Appending behind the last one keeps a long list linear to build.
        if (last != nullptr)
            last->Append(std::move(statement));
        else
            m_head = std::move(statement);
        last = added;
    }
    lexer.NextToken();
    return 0;
}

void MusicStatementList::Execute() const {
    for (const MusicStatement* statement = m_head.get(); statement != nullptr; statement = statement->GetNext())
        statement->Execute();
}
