#pragma once
// A named float of a music script: statements write its value and
// expressions read it through a pointer to it.
#include "sound/MusicNamedItem.h"

class MngLexer;

class MusicVariable : public MusicNamedItem {
public:
    // A declaration: the word "Variable" (exact case), "(", a Word for the
    // name, ",", a literal Number for the value, ")". 0 on success, else 1
    // with the lexer at the token that did not fit.
    int Parse(MngLexer& lexer);

    float* GetValueAddress() { return &m_value; }
    float GetValue() const { return m_value; }
    float GetInitialValue() const { return m_initialValue; }
    void Reset() { m_value = m_initialValue; }

private:
    float m_value = 0.0f;
    float m_initialValue = 0.0f;
};
