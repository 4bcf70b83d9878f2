#pragma once
// Puts a script host of the test's own (null: the plain host, a program
// without a world) in place of the program's for the guard's life.
#include <functional>
#include <utility>

#include "skiv/ScriptHost.h"

namespace machine_test {

class HostInPlace {
public:
    explicit HostInPlace(ScriptHost* host) : m_previous(SetScriptHost(host)) {}
    ~HostInPlace() { SetScriptHost(m_previous); }
    HostInPlace(const HostInPlace&) = delete;
    HostInPlace& operator=(const HostInPlace&) = delete;

private:
    ScriptHost* m_previous;
};

}  // namespace machine_test

namespace machine_test {

// A host without a world whose frozen-script question is answered by the
// test, in place for its life.
class QuestionHost : public ScriptHost {
public:
    explicit QuestionHost(std::function<FrozenScriptAnswer()> answer) : m_answer(std::move(answer)) {}
    FrozenScriptAnswer AskAboutFrozenScript() override { return m_answer(); }

private:
    std::function<FrozenScriptAnswer()> m_answer;
    HostInPlace m_place{this};
};

}  // namespace machine_test
