#pragma once
// What the script core needs from the program it runs in: the game's
// folders, the world's scriptorium and game variables, the progress
// indicator of long installs, the debugger's single-step wait, the question
// about a script that runs too long, and the dialog of an agent's run error.
// The program puts its host in place at start-up (app/); a test may put a
// small host of its own in its place for a while.
//
// The plain host answers as a program without a world would: no scriptorium
// and no game variables, no indicator, no agent being stepped, a frozen
// script aborted and a run error left to go on.
#include <string>

#include "agentvalues/AgentHandle.h"

class Scriptorium;
class SKIVVar;

class ScriptHost {
public:
    enum class FrozenScriptAnswer { Abort, Retry, Ignore };
    // The run-error dialog's buttons, as its caller reads them.
    static constexpr int kRunErrorGoOn = 1;
    // The button pressed (1 to 5) and whether the person ticked the choice
    // to be shown the agent.
    struct RunErrorAnswer {
        int button = kRunErrorGoOn;
        bool showAgent = false;
    };

    ScriptHost() = default;
    virtual ~ScriptHost() = default;
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // The game's folder of a directory index (ending in "/"; empty when unset).
    virtual std::string GetDirectory(int index) const;
    // The loaded world's scriptorium; null when no world is loaded.
    virtual Scriptorium* GetScriptorium() { return nullptr; }
    // The loaded world's game variable of that name, made when new; null
    // when no world is loaded.
    virtual SKIVVar* GetGameVariable(const std::string& name) { return nullptr; }

    // The progress indicator of a long install: shown with the indicator's
    // number, told the number of steps, moved one step, taken away.
    virtual void StartProgress(int indicator) {}
    virtual void SetProgressSteps(int steps) {}
    virtual void AdvanceProgress() {}
    virtual void EndProgress() {}

    // The agent whose scripts the debugger runs one instruction at a time
    // (null when none; the handle may name a garbaged agent), and the wait
    // for the next step. The handle is read at every start of the run loop,
    // so without a call: a host that steps agents keeps that handle in one
    // place and names it with SetSingleSteppedSlot.
    const AgentHandle& GetSingleSteppedAgent() const { return *m_singleStepped; }
    virtual void WaitForDebugStep() {}

    // Asked when a script has run a very long time without stopping.
    virtual FrozenScriptAnswer AskAboutFrozenScript() { return FrozenScriptAnswer::Abort; }

    // Shows the report of an agent's run error, with the choice to be shown
    // the agent when offerAgent (never ticked otherwise).
    virtual RunErrorAnswer ShowRunErrorDialog(const std::string& report, bool offerAgent) { return {}; }

protected:
    void SetSingleSteppedSlot(const AgentHandle& slot) { m_singleStepped = &slot; }

private:
    const AgentHandle* m_singleStepped = &AgentHandle::NullHandle;
};

namespace script_host_detail {
extern ScriptHost* g_host;
ScriptHost& PlainHost();
}  // namespace script_host_detail

// The host the script core asks.
inline ScriptHost& theScriptHost() {
    ScriptHost* host = script_host_detail::g_host;
    return host ? *host : script_host_detail::PlainHost();
}
// Puts host in place (null: the plain host); answers the one it replaces.
ScriptHost* SetScriptHost(ScriptHost* host);
