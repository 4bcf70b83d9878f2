#pragma once
// An assignment of a music expression to a variable, and the braced lists of
// them that scopes run.
#include <memory>

#include "sound/MusicExpression.h"

class MngLexer;
class MusicScope;
class MusicTrack;

class MusicStatement {
public:
    // name = expression. The target is looked up, for writing, in the
    // innermost given scope only (c, else b, else a); the expression's
    // operands are read from c, then b, then a.
    int Parse(MngLexer& lexer, MusicScope* a, MusicTrack* b, MusicScope* c);
    void Execute() const { *m_target = m_expression.Evaluate(); }

    // Links statement behind the last one of this chain.
    void Append(std::unique_ptr<MusicStatement> statement);
    MusicStatement* GetNext() const { return m_next.get(); }

private:
    friend class MusicStatementList;

    float* m_target = nullptr;  // not owned
    MusicExpression m_expression;
    std::unique_ptr<MusicStatement> m_next;
};

class MusicStatementList {
public:
    MusicStatementList() = default;
    ~MusicStatementList();
    MusicStatementList(const MusicStatementList&) = delete;
    MusicStatementList& operator=(const MusicStatementList&) = delete;

    // "{" statements "}". The statements before a failing one stay in the
    // list; the failing one is dropped.
    int Parse(MngLexer& lexer, MusicScope* a, MusicTrack* b, MusicScope* c);
    // Each statement in order; later ones see what earlier ones stored.
    void Execute() const;

    const MusicStatement* GetHead() const { return m_head.get(); }

private:
    std::unique_ptr<MusicStatement> m_head;
};
