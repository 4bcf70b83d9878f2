// How an agent starts its event scripts, raises its input-event scripts and
// click messages, and what happens when one of its scripts fails.
#include <sstream>

#include "agents/Agent.h"
#include "agents/EventScriptNumbers.h"
#include "common/AppHost.h"
#include "common/Catalogue.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/FloatConversion.h"
#include "common/FlightRecorder.h"
#include "common/Version.h"
#include "display/MainCamera.h"
#include "skiv/MacroScript.h"
#include "skiv/NestedScriptRun.h"
#include "skiv/ScriptHost.h"
#include "skiv/Scriptorium.h"
#include "skiv/handlers/DisplayHandlers.h"
#include "world/World.h"

namespace {

constexpr int kClickCycleLength = 3;

enum RunErrorChoice { choiceIgnore = 1, choicePause = 2, choiceKill = 3, choicePauseGame = 4, choiceStop = 5 };
// The log entry of each choice, by choice number (there is no choice 0).
constexpr int kChoiceLogEntry[] = {runtimeErrorLogRunError, runtimeErrorLogIgnored,    runtimeErrorLogPaused,
                                   runtimeErrorLogKilled,   runtimeErrorLogGamePaused, runtimeErrorLogStopped};

// Starts the script found for an event (none: scriptMissing) and runs its
// first instruction; a failure is handled as in any update.
int StartFoundScript(Agent& agent, MacroScript* script, const AgentHandle& from, const SKIVVar& p1, const SKIVVar& p2) {
    if (!script)
        return scriptMissing;
    agent.machine.StartScriptExecuting(script, agent.selfHandle, from, p1, p2);
    try {
        // The event may come from a command of another script, inside whose
        // instruction it then runs.
        const NestedScriptRun nested;
        agent.machine.UpdateVM(1);
    } catch (const SKIVMachine::InvalidAgentHandle& error) {
        agent.HandleInvalidAgentHandle(error);
    } catch (const SKIVMachine::RunError& error) {
        agent.HandleRunError(error);
    }
    return scriptStarted;
}

void LogRunError(int entry) {
    theFlightRecorder().Log(FlightRecorder::Errors, "%s", theCatalogue().Get("runtime_error_log", entry));
}

}  // namespace

int Agent::ExecuteScriptForClassifier(const Classifier& classifier, const AgentHandle& from, const SKIVVar& p1,
                                      const SKIVVar& p2) {
    const uint32_t event = classifier.Event();
    if (machine.IsRunning()) {
        if (event == eventTimer)
            return scriptMachineBusy;
        if (event != eventAgentException && machine.GetLock())
            return scriptMachineBusy;
    }
    World* world = theAppHost().GetWorld();
    MacroScript* script = world ? world->GetScriptorium().FindScript(classifier) : nullptr;
    return StartFoundScript(*this, script, from, p1, p2);
}

namespace {

// The application, asked for by every agent's update: asked here without a
// call (a test may put another host in its place, so it is not kept).
[[gnu::always_inline]] inline AppHost& TheApplication() { return theAppHost(); }

// The look-up itself, and the note of what it was made for.
[[gnu::noinline]] void FindTimerScriptAgain(Agent& agent, const Scriptorium& scriptorium) {
    const Classifier& classifier = agent.classifier;
    const uint32_t family = classifier.Family(), genus = classifier.Genus(), species = classifier.Species();
    Classifier wanted(family, genus, species, 0);
    wanted.SetEvent(eventTimer);
    agent.timerScript = scriptorium.FindScript(wanted);
    agent.timerScriptorium = &scriptorium;
    agent.timerScriptChange = Scriptorium::GetChangeCount();
    agent.timerScriptFor[0] = family;
    agent.timerScriptFor[1] = genus;
    agent.timerScriptFor[2] = species;
}

// The timer script, looked up again only when what it was found for has
// changed; compiled into the update, which asks for it in every tick.
[[gnu::always_inline]] inline MacroScript* TimerScriptOf(Agent& agent) {
    World* world = TheApplication().GetWorld();
    if (!world)
        return nullptr;
    const Scriptorium& scriptorium = world->GetScriptorium();
    const Classifier& classifier = agent.classifier;
    if (&scriptorium != agent.timerScriptorium || Scriptorium::GetChangeCount() != agent.timerScriptChange ||
        classifier.Family() != agent.timerScriptFor[0] || classifier.Genus() != agent.timerScriptFor[1] ||
        classifier.Species() != agent.timerScriptFor[2]) [[unlikely]]
        FindTimerScriptAgain(agent, scriptorium);
    return agent.timerScript;
}

}  // namespace

MacroScript* Agent::FindTimerScript() { return TimerScriptOf(*this); }

int Agent::ExecuteTimerScript() {
    if (machine.IsRunning())
        return scriptMachineBusy;
    return StartFoundScript(*this, FindTimerScript(), selfHandle, theZeroSKIVVar, theZeroSKIVVar);
}

bool Agent::ExecuteTimerScriptWithUpdate() {
    if (machine.IsRunning())
        return false;
    MacroScript* script = TimerScriptOf(*this);
    if (!script)
        return false;
    // Between the two, as the update does after starting the timer script:
    // the count goes back to 0, and only a running agent goes on.
    struct UpdateInstructions final : SKIVMachine::NextSlice {
        explicit UpdateInstructions(Agent& owner) : NextSlice(kInstructionsPerUpdate), agent(owner) {}
        bool Proceed() override {
            agent.timerCount = 0;
            return agent.running;
        }
        Agent& agent;
    } update(*this);
    machine.StartScriptExecuting(script, selfHandle, selfHandle, theZeroSKIVVar, theZeroSKIVVar);
    try {
        machine.UpdateVM(1, &update);
    } catch (const SKIVMachine::InvalidAgentHandle& error) {
        // An error of the update's instructions is the update's to handle.
        if (update.Taken())
            throw;
        HandleInvalidAgentHandle(error);
    } catch (const SKIVMachine::RunError& error) {
        if (update.Taken())
            throw;
        HandleRunError(error);
    }
    return update.Taken();
}

int Agent::ExecuteScriptForEvent(int event, const AgentHandle& from, const SKIVVar& p1, const SKIVVar& p2) {
    Classifier wanted(classifier.Family(), classifier.Genus(), classifier.Species(), 0);
    wanted.SetEvent(static_cast<uint32_t>(event));
    return ExecuteScriptForClassifier(wanted, from, p1, p2);
}

void Agent::HandleInvalidAgentHandle(const SKIVMachine::InvalidAgentHandle& error) {
    const MacroScript* failed = machine.GetScript();
    const int failedEvent = failed ? static_cast<int>(failed->GetClassifier().Event()) : -1;
    if (failedEvent == eventAgentException) {
        HandleRunError(error);
        return;
    }
    SKIVVar eventNumber;
    eventNumber.SetInteger(failedEvent);
    SKIVVar text;
    text.SetString(error.what());
    Classifier exceptionScript(classifier.Family(), classifier.Genus(), classifier.Species(), 0);
    exceptionScript.SetEvent(eventAgentException);
    if (ExecuteScriptForClassifier(exceptionScript, selfHandle, eventNumber, text) != scriptStarted)
        HandleRunError(error);
}

void Agent::HandleInputEvents() {
    InputManager& input = theAppHost().GetInputManager();
    const int count = input.GetEventCount();
    for (int i = 0; i < count; ++i) {
        const InputEvent event = input.GetEvent(i);
        if (!(event.type & inputMask))
            continue;
        int bit = 0;
        while (bit < 7 && event.type != (1 << bit))
            ++bit;
        if (bit == 7)
            continue;
        SKIVVar p1, p2;
        switch (event.type) {
        case InputEvent::eventMouseMove: {
            int x = event.value1, y = event.value2;
            theMainCamera().ScreenToWorld(x, y);
            p1.SetInteger(x);
            p2.SetInteger(y);
            break;
        }
        case InputEvent::eventMouseDown:
        case InputEvent::eventMouseUp:
        case InputEvent::eventMouseWheel: p1.SetInteger(event.value3); break;
        default: p1.SetInteger(event.value1); break;
        }
        ExecuteScriptForEvent(eventRawKeyDown + bit, AgentHandle(), p1, p2);
    }
}

void Agent::SetClickAction(int message) {
    clickCycleIndex = -1;
    clickAction = message;
}

void Agent::SetClickCycle(int first, int second, int third) {
    clickMessages[0] = first;
    clickMessages[1] = second;
    clickMessages[2] = third;
    clickCycleIndex = 0;
}

void Agent::AdvanceClickCycle() {
    if (clickCycleIndex == -1)
        return;
    // A cycle of three -1 gives -1 after one round instead of looping.
    for (int tries = 0; tries < kClickCycleLength; ++tries) {
        clickAction = clickMessages[clickCycleIndex];
        clickCycleIndex = clickCycleIndex >= kClickCycleLength - 1 ? 0 : clickCycleIndex + 1;
        if (clickAction != -1)
            return;
    }
}

void Agent::StepBackClickCycle() {
    if (clickCycleIndex == -1)
        return;
    clickCycleIndex = clickCycleIndex <= 0 ? kClickCycleLength - 1 : clickCycleIndex - 1;
}

namespace {

// The main camera centres on a point as CMRP does.
void CentreMainCameraOn(const Vector2D& position, float width, float height) {
    const int x = float_conversion::Truncate(position.x + width / 2);
    const int y = float_conversion::Truncate(position.y + height / 2);
    try {
        DisplayHandlers::MoveCamera(x, y, 0, true, &theMainCamera());
    } catch (const SKIVMachine::RunError&) {
        // Outside every metaroom there is nothing to show; the error being
        // handled is what the person asked about.
    }
}

}  // namespace

void Agent::HandleRunError(const SKIVMachine::RunError& error) {
    const bool hasScript = machine.IsRunning();
    Catalogue& catalogue = theCatalogue();
    std::ostringstream report;
    report << catalogue.Get("runtime_error", runtimeErrorAgent);
    classifier.Dump(report);
    classifier.DumpAgentName(report);
    report << ' ';
    if (hasScript) {
        report << catalogue.Get("runtime_error", runtimeErrorScript) << ' ';
        machine.WriteScriptClassifier(report);
        report << ' ';
    }
    report << catalogue.Get("runtime_error", runtimeErrorUniqueId) << ' ' << uniqueId << ' ';
    report << '\n' << error.what();
    if (hasScript) {
        report << '\n';
        machine.WriteCurrentSourceExcerpt(report);
    }
    report << "\n\n" << MakeTimeUserVersionLine();

    LogRunError(runtimeErrorLogRunError);
    theFlightRecorder().Log(FlightRecorder::Errors, "%s", report.str());

    int choice;
    if (theAppHost().IsAutoKill()) {
        LogRunError(runtimeErrorLogAutokill);
        choice = choiceKill;
    } else {
        const ScriptHost::RunErrorAnswer answer = theScriptHost().ShowRunErrorDialog(report.str(), hasScript);
        choice = answer.button;
        if (answer.showAgent && hasScript)
            CentreMainCameraOn(position, width, height);
        if (choice < choiceIgnore || choice > choiceStop)
            choice = choiceIgnore;
        LogRunError(kChoiceLogEntry[choice]);
    }

    switch (choice) {
    case choicePause: running = false; break;
    case choiceKill:
        if (!(typeWord & agentTypePointer)) {
            toBeKilled = true;
            machine.StopScriptExecuting();
        }
        break;
    case choicePauseGame: theAppHost().SetTickerRunning(false); break;
    case choiceStop: machine.StopScriptExecuting(); break;
    default: break;
    }
}
