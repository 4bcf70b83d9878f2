#pragma once
// A named, scripted element of the generated music (the manager, a track, a
// layer): its variables, an "Initialise" statement list run when it starts
// and an "Update" list run on its schedule while it plays.
//
// Parsers answer 0 on success and 1 on failure and never throw. Statement
// parsers take three scopes: a, the outermost (the manager); b, the track or
// null; c, the layer or null. Assignments go to the innermost given scope;
// reads search from the innermost outwards.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sound/MusicNamedItem.h"
#include "sound/MusicVariable.h"

class MngLexer;
class MusicStatementList;
class MusicTrack;

class MusicScope : public MusicNamedItem {
public:
    MusicScope();
    ~MusicScope() override;
    MusicScope(const MusicScope&) = delete;
    MusicScope& operator=(const MusicScope&) = delete;

    // The value of the first variable named name, ignoring case; null when
    // none. Scopes with built-in values answer those first; forWriting tells
    // them whether the value is about to be assigned.
    virtual float* GetVariable(std::string_view name, bool forWriting);

    // A declaration (MusicVariable::Parse), appended behind any earlier one
    // of the same name, which keeps hiding it.
    int ParseVariable(MngLexer& lexer);
    // Every variable back to the value it was declared with.
    void ResetVariables();

    // "Initialise" or "Update" and a braced statement list. The list replaces
    // the scope's earlier one of that kind at once and stays even when its
    // parse fails part way.
    int ParseInitialise(MngLexer& lexer, MusicScope* a, MusicTrack* b, MusicScope* c);
    int ParseUpdate(MngLexer& lexer, MusicScope* a, MusicTrack* b, MusicScope* c);
    // "UpdateRate" and a number in parentheses: seconds between updates.
    int ParseUpdateRate(MngLexer& lexer);

    void RunInitialise();
    void ResetUpdateTime(float time) { m_nextUpdateTime = time; }
    // Once per tick with the music time in seconds: runs the "Update" list
    // on every call when the rate is not above 0, otherwise when this tick
    // reaches the next update time, at most once per call.
    void Update(float time);

    const std::vector<std::unique_ptr<MusicVariable>>& GetVariables() const { return m_variables; }
    float GetUpdateRate() const { return m_updateRate; }

protected:
    // The second pass over the scope's clauses: a "Variable" (declared by the
    // first pass) is skipped, "Initialise", "Update" and "UpdateRate" are
    // taken with the scopes a, b and c, and every other word goes to
    // ParseOwnClause. Braced: entered with the "{" current, done after the
    // "}"; otherwise the clauses run to the end of the text.
    int ParseClauses(MngLexer& lexer, MusicScope* a, MusicTrack* b, MusicScope* c, bool braced);
    // One clause of this kind of scope, its word current; 1 for a word it
    // does not take.
    virtual int ParseOwnClause(const std::string& clause, MngLexer& lexer, MusicScope* a, MusicTrack* b);
    // "Variable" "(" three tokens unchecked ")".
    static int SkipVariable(MngLexer& lexer);

private:
    int ParseStatementBlock(std::unique_ptr<MusicStatementList>& list, MngLexer& lexer, MusicScope* a, MusicTrack* b,
                            MusicScope* c);

    std::vector<std::unique_ptr<MusicVariable>> m_variables;
    std::unique_ptr<MusicStatementList> m_updateStatements;
    std::unique_ptr<MusicStatementList> m_initialiseStatements;
    float m_updateRate = 0.0f;
    float m_nextUpdateTime = 0.0f;
};
