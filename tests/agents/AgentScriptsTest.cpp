// An agent's event scripts in the tick: the timer, the exception script,
// the run-error choices and autokill, LOCK, the input-event scripts, the
// click cycle and what Kill leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>

#include "AgentTestSupport.h"
#include "platform/MessageBox.h"
#include "display/MainCamera.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "tests/display/CameraTestSupport.h"

using namespace agent_test;

namespace {

// Drives agents through the manager's updates and checks which event script runs, how far it gets
// and what state it leaves. The fixture registers an agent under these three numbers; a test
// installs scripts for it by event number, steps the manager and reads back the object variables
// the scripts wrote. A script runs its first instruction as it starts and up to five more in an
// update, and many expected values rest on that count. The later tests build bare agents without
// the fixture and check click cycles, lifetime and velocity variables directly.
constexpr int kFamily = 2, kGenus = 5, kSpecies = 100;

class AgentScripts : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        agent = RegisterKind(kFamily, kGenus, kSpecies);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so an answer left here would reach later
        // tests. The variable changes before the reset, the same order as in the tests that set
        // it.
        unsetenv("OMB_DIALOG_ANSWERS");
        platform::ResetDialogAnswers();
        WorldTest::TearDown();
    }

    void InstallEvent(int event, const std::string& source) { Install(kFamily, kGenus, kSpecies, event, source); }
    // Both accessors reach into the agent itself, so they may be used only while the handle is
    // valid.
    Agent& Self() { return agent.GetAgent(); }
    SKIVVar& OV(int index) { return Self().objectVariables[index]; }
    void Step(int ticks = 1) {
        for (int i = 0; i < ticks; ++i)
            theAgentManager().UpdateAllAgents();
    }

    AgentHandle agent;
};

TEST_F(AgentScripts, TimerRunsEveryPeriodAndNeverInterrupts) {
    InstallEvent(9, "addv ov00 1");
    Self().timerPeriod = 3;
    std::vector<int> counts;
    for (int tick = 1; tick <= 9; ++tick) {
        Step();
        counts.push_back(OV(0).GetInteger());
    }
    // With a period of 3 the script fires in updates 3, 6 and 9, and its only instruction takes
    // effect in that same update.
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 3}));

    // A timer script longer than one update is not restarted while it runs.
    std::string nine;
    for (int n = 1; n <= 9; ++n)
        nine += "setv ov01 " + std::to_string(n) + " ";
    InstallEvent(9, nine);
    Self().timerPeriod = 1;
    // The count is cleared so that the ticks of the first half do not shift this run.
    Self().timerCount = 0;
    std::vector<int> seen;
    for (int tick = 0; tick < 3; ++tick) {
        Step();
        seen.push_back(OV(1).GetInteger());
    }
    // 6 is the first instruction plus five, 9 is the end of the script, and the second 6 comes
    // from a new run that began only after the first had finished, although the period is 1.
    EXPECT_EQ(seen, (std::vector<int>{6, 9, 6}));
}

// The timer script's first instruction runs as it starts, the update's five
// run on from there: whatever the first leaves behind (a stop, a pause, a
// kill, INST, a failure) decides, as between two separate runs, whether and
// how the five follow; a failure among the five is the update's.
TEST_F(AgentScripts, UpdateGoesOnFromTheTimerScriptsFirstInstruction) {
    struct Case {
        const char* source;
        int steps;
        int ov00;
        bool running, alive;
    };
    // In the first case setv gives 1 and five addv make it 6, with the seventh instruction left
    // over. In the INST case the stretch up to slow gives 6 without using up the five, and five of
    // the six addv after it make 11. In the two-step failure case a fresh start would have set
    // ov00 back to 1, so 2 shows that the script went on after the failing divv.
    const Case cases[] = {
        {"setv ov00 1 addv ov00 1 addv ov00 1 addv ov00 1 addv ov00 1 addv ov00 1 addv ov00 1", 1, 6, true, true},
        {"setv ov00 1 stop setv ov00 2", 1, 1, true, true},
        {"paus 1 setv ov00 1", 1, 0, false, true},
        {"setv ov00 1 paus 1 setv ov00 2", 1, 2, false, true},
        {"tick 0 setv ov00 1 addv ov00 1", 2, 2, true, true},
        {"inst setv ov00 1 addv ov00 1 addv ov00 1 addv ov00 1 addv ov00 1 addv ov00 1 slow "
         "addv ov00 1 addv ov00 1 addv ov00 1 addv ov00 1 addv ov00 1 addv ov00 1",
         1, 11, true, true},
        // Failing first: handled at the start, then the update's five go on.
        {"divv va00 0 setv ov00 1 addv ov00 1", 1, 2, true, true},
        // Failing among the five: the script goes on in the next update.
        {"setv ov00 1 divv va00 0 addv ov00 1", 1, 1, true, true},
        {"setv ov00 1 divv va00 0 addv ov00 1", 2, 2, true, true},
        {"kill ownr setv ov00 1", 1, 0, false, false},
        {"setv ov00 1 kill ownr setv ov00 2", 1, 0, false, false},
    };
    setenv("OMB_DIALOG_ANSWERS", "continue", 1);
    for (const Case& c : cases) {
        // Each case needs a new agent, since the one before may be paused, dead or halfway through
        // a script.
        theAgentManager().KillAllAgents();
        agent = RegisterKind(kFamily, kGenus, kSpecies);
        platform::ResetDialogAnswers();
        InstallEvent(9, c.source);
        Self().timerPeriod = 1;
        Step(c.steps);
        // Fatal, because the checks below go through the handle and need a living agent.
        ASSERT_EQ(agent.IsValid(), c.alive) << c.source;
        if (!c.alive)
            continue;
        EXPECT_EQ(OV(0).GetInteger(), c.ov00) << c.source;
        EXPECT_EQ(Self().running, c.running) << c.source;
    }
}

// With TARG null, outv fmly fails and script 255 takes over from script 9 on the same agent. _p1_
// arrives as 9, the event of the script that failed, and _p2_ as a text. The timer is due again in
// the second update but does not interrupt the exception script.
TEST_F(AgentScripts, InvalidHandleRunsTheExceptionScript) {
    InstallEvent(9, "targ null outv fmly");
    InstallEvent(255, "setv ov10 _p1_ sets ov11 _p2_");
    Self().timerPeriod = 1;
    Step(2);  // the exception script's first instruction runs at once, the rest in the next update
    EXPECT_EQ(OV(10).GetInteger(), 9);
    ASSERT_EQ(OV(11).GetType(), SKIVVar::typeString);
    EXPECT_EQ(OV(11).GetString(), SkivText(7));
}

TEST_F(AgentScripts, RunErrorChoices) {
    struct Case {
        const char* answer;
        bool running, killed, scriptGoesOn;
    };
    // Whether the agent runs and whether its script survives are separate outcomes: "no" pauses
    // the agent but keeps the script, "ok" keeps the agent running but drops the script.
    const Case cases[] = {
        {"continue", true, false, true},
        {"no", false, false, true},
        {"abort", false, true, false},
        {"ok", true, false, false},
    };
    // The failing instruction is the second; the third marks going on.
    InstallEvent(1, "setv ov00 1 divv va00 0 setv ov00 2");
    for (const Case& c : cases) {
        theAgentManager().KillAllAgents();
        agent = RegisterKind(kFamily, kGenus, kSpecies);
        setenv("OMB_DIALOG_ANSWERS", c.answer, 1);
        platform::ResetDialogAnswers();
        // A result of 0 means the script has started, and setv ov00 1 has already run. The step
        // below then reaches divv, which fails and takes the answer.
        ASSERT_EQ(Self().ExecuteScriptForEvent(1, AgentHandle(), theZeroSKIVVar, theZeroSKIVVar), 0);
        Step();
        EXPECT_EQ(agent.IsValid(), !c.killed) << c.answer;
        if (c.killed)
            continue;
        EXPECT_EQ(Self().running, c.running) << c.answer;
        // Waking the agent by hand lets the paused "no" case show that its script was kept: the
        // third instruction then writes 2, while after "ok" ov00 stays at 1.
        Self().running = true;
        Step();
        EXPECT_EQ(OV(0).GetInteger(), c.scriptGoesOn ? 2 : 1) << c.answer;
    }
}

// Ticking the dialog's check box asks to be shown the agent: the main
// camera centres on the agent's centre (truncated), as CMRP would. Without
// a current script the box is disabled and a tick changes nothing; an agent
// in no metaroom leaves the camera where it was.
TEST_F(AgentScripts, TickedRunErrorCentresTheMainCameraOnTheAgent) {
    displaytest::DisplayFixture display;
    cameratest::WriteBackground(display, "Wide", 8, 6);  // 1024 x 768
    cameratest::FakeMap map;
    map.rooms = {{IntRect(0, 0, 1024, 768), "Wide", IntPoint(0, 0)}};
    ASSERT_TRUE(theMainCamera().Create(0, 0, false, display.Window(), "Wide"));
    struct Case {
        const char* answers;
        bool duringScript;
        float x, y;
        bool centred;
    };
    // The agent is 40 by 61, so at (480, 370) its centre is (500, 400.5), truncated to (500, 400).
    // The position (5000, 5000) lies outside the map's only room.
    const Case cases[] = {
        {"tick,continue", true, 480, 370, true},    {"continue", true, 480, 370, false},
        {"tick,tick,ok", true, 480, 370, true},     {"tick,continue", false, 480, 370, false},
        {"tick,continue", true, 5000, 5000, false},
    };
    InstallEvent(1, "setv ov00 1 divv va00 0 setv ov00 2");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answers) + (c.duringScript ? " in a script" : " outside one"));
        theMainCamera().CentreOn(100, 100, Camera::panJump);
        int startX = 0, startY = 0;
        // The centre is read back instead of taken to be (100, 100), because an unmoved camera is
        // compared with where it really stood.
        theMainCamera().GetViewCentre(startX, startY);
        Self().position = Vector2D(c.x, c.y);
        Self().width = 40;
        Self().height = 61;
        setenv("OMB_DIALOG_ANSWERS", c.answers, 1);
        platform::ResetDialogAnswers();
        if (c.duringScript) {
            ASSERT_EQ(Self().ExecuteScriptForEvent(1, AgentHandle(), theZeroSKIVVar, theZeroSKIVVar), 0);
            Step();
        } else {
            Self().HandleRunError(SKIVMachine::RunError("outside any script"));
        }
        int x = 0, y = 0;
        theMainCamera().GetViewCentre(x, y);
        if (c.centred) {
            EXPECT_EQ(x, 500);
            EXPECT_EQ(y, 400);
        } else {
            EXPECT_EQ(x, startX);
            EXPECT_EQ(y, startY);
        }
        // After "continue" the script still has an instruction to run, and the case outside a
        // script needs none in progress.
        Self().machine.StopScriptExecuting();
    }
    // The camera is reached through a global accessor, while the window and the map are locals of
    // this test, so it is shut down before they are destroyed.
    theMainCamera().ShutDown();
}

// The timer script fails in its second instruction, still within the first update, so one step is
// enough for the handle to become invalid.
TEST_F(AgentScripts, AutokillRemovesTheAgentAfterTheStep) {
    InstallEvent(9, "targ null outv fmly");
    Self().timerPeriod = 1;
    host.autoKill = true;
    Step();
    EXPECT_FALSE(agent.IsValid());
}

// ExecuteScriptForEvent returns 0 when the script starts, 1 when there is none for the event and 2
// when a locked script is in the way.
TEST_F(AgentScripts, LockedScriptGivesWayOnlyToTheExceptionScript) {
    InstallEvent(1, "lock wait 10");
    InstallEvent(2, "setv ov00 2");
    InstallEvent(255, "setv ov00 255");
    ASSERT_EQ(Self().ExecuteScriptForEvent(1, AgentHandle(), theZeroSKIVVar, theZeroSKIVVar), 0);
    Step();
    EXPECT_EQ(Self().ExecuteScriptForEvent(2, AgentHandle(), theZeroSKIVVar, theZeroSKIVVar), 2);
    EXPECT_EQ(Self().ExecuteScriptForEvent(3, AgentHandle(), theZeroSKIVVar, theZeroSKIVVar), 2)
        << "busy comes before missing";
    EXPECT_EQ(Self().ExecuteScriptForEvent(255, AgentHandle(), theZeroSKIVVar, theZeroSKIVVar), 0);
    // No step is needed, since the first instruction runs inside the call.
    EXPECT_EQ(OV(0).GetInteger(), 255);
    // The result is now 1 and not 2: the lock went with the script that held it.
    EXPECT_EQ(Self().ExecuteScriptForEvent(3, AgentHandle(), theZeroSKIVVar, theZeroSKIVVar), 1);
}

TEST_F(AgentScripts, InputEventsRaiseTheirScripts) {
    InputManager& input = host.GetInputManager();
    struct Case {
        int mask;
        std::function<void()> add;
        int script, p1, p2;
    };
    // The mask has one bit for each kind of event, 1 to 64, matching scripts 73 to 79 in order. A
    // mouse move passes both coordinates; button and wheel events pass the button or the delta but
    // not the position, so their second parameter is 0.
    const Case cases[] = {
        {1, [&] { input.AddKeyDown(65); }, 73, 65, 0},
        {2, [&] { input.AddKeyUp(66); }, 74, 66, 0},
        {4, [&] { input.AddMouseMove(10, 20); }, 75, 10, 20},
        {8, [&] { input.AddMouseDown(1, 2, 2); }, 76, 2, 0},
        {16, [&] { input.AddMouseUp(1, 2, 4); }, 77, 4, 0},
        {32, [&] { input.AddMouseWheel(1, 2, -120); }, 78, -120, 0},
        {64, [&] { input.AddTranslatedChar('x'); }, 79, 'x', 0},
    };
    for (const Case& c : cases)
        InstallEvent(c.script, "setv ov00 " + std::to_string(c.script) + " setv ov01 _p1_ setv ov02 _p2_");
    for (const Case& c : cases) {
        // Stepping the agents does not empty the buffer, so the previous case's event would still
        // be there.
        input.FlushEventBuffer();
        OV(0).SetInteger(0);
        c.add();
        // All seven bits except the tested one: for the mouse move, 127 without 4 is 123.
        Self().inputMask = 127 & ~c.mask;
        Step();
        EXPECT_EQ(OV(0).GetInteger(), 0) << "outside the mask: script " << c.script;
        // The event is still buffered after the first step, so opening the mask is enough and it
        // is not added again.
        Self().inputMask = c.mask;
        Step();
        EXPECT_EQ(OV(0).GetInteger(), c.script);
        EXPECT_EQ(OV(1).GetInteger(), c.p1) << c.script;
        EXPECT_EQ(OV(2).GetInteger(), c.p2) << c.script;
    }
}

TEST(AgentClicks, CycleAndFixedAction) {
    struct Case {
        std::vector<int> cycle;  // empty: CLAC only
        int action;
        std::vector<int> clicks;
    };
    // An entry of -1 is skipped, so 1, -1, 2 yields 1, 2, 1, 2. A fixed action stays the same
    // however often the cycle advances.
    const Case cases[] = {
        {{-1, 5, -1}, 0, {5, 5, 5}},
        {{1, -1, 2}, 0, {1, 2, 1, 2}},
        {{-1, -1, -1}, 0, {-1, -1}},  // three -1 end after one round
        {{}, 7, {7, 7}},
    };
    for (const Case& c : cases) {
        AgentHandle handle(new TestAgent);
        Agent& agent = handle.GetAgent();
        if (c.cycle.empty())
            agent.SetClickAction(c.action);
        else
            agent.SetClickCycle(c.cycle[0], c.cycle[1], c.cycle[2]);
        std::vector<int> sent;
        for (size_t i = 0; i < c.clicks.size(); ++i) {
            agent.AdvanceClickCycle();
            sent.push_back(agent.clickAction);
        }
        EXPECT_EQ(sent, c.clicks);
        // An agent holds a handle to itself, so dropping the local one would not free it; Kill
        // clears that inner handle.
        agent.Kill();
    }
    AgentHandle handle(new TestAgent);
    Agent& agent = handle.GetAgent();
    agent.SetClickCycle(1, 2, 3);
    agent.AdvanceClickCycle();
    agent.StepBackClickCycle();
    agent.AdvanceClickCycle();
    EXPECT_EQ(agent.clickAction, 1) << "a refused drop undoes the click";
    // The first step back undoes the click, the second goes from the first entry to the last,
    // index 2.
    agent.StepBackClickCycle();
    agent.StepBackClickCycle();
    EXPECT_EQ(agent.clickCycleIndex, 2) << "stepping back from the first wraps";
    agent.SetClickAction(7);
    EXPECT_EQ(agent.clickCycleIndex, -1);
    agent.Kill();
}

TEST(AgentLife, FreshDefaultsAndKill) {
    // Later counts are compared with this one, so agents that already exist do not matter.
    const int before = Agent::GetObjectCount();
    {
        Agent* agent = new TestAgent;
        AgentHandle handle(agent);
        EXPECT_EQ(Agent::GetObjectCount(), before + 1);
        // One reference is the local handle, the other the agent's own selfHandle.
        EXPECT_EQ(agent->referenceCount, 2);
        EXPECT_EQ(agent->position, Vector2D(-10000.0f, -10000.0f));
        EXPECT_TRUE(agent->unplaced);
        EXPECT_TRUE(agent->running);
        EXPECT_EQ(agent->permeability, 50);
        EXPECT_FLOAT_EQ(agent->gravity, 0.3f);
        EXPECT_FLOAT_EQ(agent->frictionFactor, 0.0f);
        EXPECT_FLOAT_EQ(agent->elasticityFactor, 1.0f);
        EXPECT_FLOAT_EQ(agent->aeroFactor, 1.0f);
        EXPECT_FLOAT_EQ(agent->range, 500.0f);
        EXPECT_EQ(agent->GetSignature(), 3141592654u);
        // A string makes the reset visible, as Kill turns the variable back into an integer.
        agent->objectVariables[4].SetString("kept");
        agent->Kill();
        EXPECT_EQ(agent->typeWord, 0);
        EXPECT_TRUE(agent->garbaged);
        EXPECT_FALSE(agent->running);
        EXPECT_EQ(agent->objectVariables[4].GetType(), SKIVVar::typeInteger);
        EXPECT_TRUE(agent->selfHandle.IsNull());
        EXPECT_EQ(Agent::GetObjectCount(), before + 1) << "freed with its last handle";
    }
    EXPECT_EQ(Agent::GetObjectCount(), before);
}

TEST(AgentLife, ConstructorFailureKeepsItsText) {
    // Guarded catches what the lambda throws, so new still returns an agent, with the message in
    // constructionError. A BasicException keeps its own text, while the int 42 leads to the
    // fallback text.
    struct Failing : Agent {
        explicit Failing(bool basic) {
            Guarded(
                [basic] {
                    if (basic)
                        throw BasicException("no sprite");
                    throw 42;
                },
                "NLE0013: Unknown exception caught in agent constructor");
        }
    };
    for (bool basic : {true, false}) {
        Failing* agent = new Failing(basic);
        EXPECT_EQ(agent->constructionError,
                  basic ? "no sprite" : "NLE0013: Unknown exception caught in agent constructor");
        EXPECT_EQ(agent->typeWord, 0);
        // No local handle holds this agent, so the pointer must not be used after Kill.
        agent->Kill();
    }
}

TEST(AgentLife, VelocityVariables) {
    AgentHandle handle(new TestAgent);
    Agent& agent = handle.GetAgent();
    agent.velocity.x = 2.5f;
    int integer = 0;
    float floating = 0.0f;
    agent.velocityXVariable.Get(SKIVVar::typeInteger, &integer);
    agent.velocityXVariable.Get(SKIVVar::typeFloat, &floating);
    EXPECT_EQ(integer, 2) << "halves round to even";
    EXPECT_FLOAT_EQ(floating, 2.5f);
    agent.atRest = true;
    // Storing the value it already has shows that the store itself, not a change, clears atRest.
    const float same = agent.velocity.y;
    agent.velocityYVariable.Set(SKIVVar::typeFloat, &same);
    EXPECT_FALSE(agent.atRest) << "any store wakes the physics";
    const std::string text = "x";
    const std::string* pointer = &text;
    // Caught by hand so that the message can be checked; ADD_FAILURE covers the case where nothing
    // is thrown.
    try {
        agent.velocityYVariable.Set(SKIVVar::typeString, &pointer);
        ADD_FAILURE();
    } catch (const SKIVVar::TypeErr& error) {
        EXPECT_STREQ(error.what(), "VelocityVariable::Set");
    }
    agent.Kill();
}

}  // namespace
