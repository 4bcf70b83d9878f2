// The agent and debug commands as scripts use them: identity and type,
// the target, owner and operand checks, KILL and PAUS, counts and look-ups,
// clicks and timers, the appearance checks that need no image, the debug
// log, registers, counts and profile, and the CA category table's command.
#include <gtest/gtest.h>

#include "AgentTestSupport.h"
#include "agents/SimpleAgent.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "world/Map.h"
#include "world/World.h"

using namespace agent_test;
using machine_test::RunResult;
using machine_test::ScriptRun;

namespace {

// Scripts run against one agent of classifier 2 5 100, registered anew for each test. Run gives
// back the whole result, for tests that expect a failure; Output is for scripts that must succeed
// and gives back only their text.
class AgentCommands : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        agent = RegisterKind(2, 5, 100);
    }

    // Runs the source to its end with the agent as OWNR and TARG.
    RunResult Run(const std::string& source, AgentHandle owner = AgentHandle()) {
        ScriptRun run(source);
        EXPECT_TRUE(run.Compiled()) << source << ": " << run.CompileError();
        if (!run.Compiled())
            return RunResult();
        // A null owner means the fixture's agent, so Run cannot start a script without an owner. A
        // test that needs one has to drive the ScriptRun's machine itself.
        run.Start(owner.IsNull() ? agent : owner);
        return run.Update(-1);
    }
    // A failure is reported without ending the test, and whatever the script wrote before it is
    // still returned for the caller to compare.
    std::string Output(const std::string& source) {
        RunResult result = Run(source);
        EXPECT_FALSE(result.failed) << source << ": " << result.error;
        return result.output;
    }

    // Run reads this handle at each call, so a test that kills the agent or wants another OWNR and
    // TARG assigns a new one before it goes on.
    AgentHandle agent;
};

TEST_F(AgentCommands, IdentityAndType) {
    const int id = agent.GetAgent().uniqueId;
    EXPECT_EQ(Output("outv fmly outs \" \" outv gnus outs \" \" outv spcs outs \" \" outv unid"),
              "2 5 100 " + std::to_string(id));
    AgentHandle simple(new SimpleAgent);
    theAgentManager().RegisterAgent(simple);
    AgentHandle dead = RegisterKind(1, 1, 1);
    // The id has to be taken before the kill, since GetAgent throws on a garbaged handle.
    const std::string deadId = std::to_string(dead.GetAgent().uniqueId);
    theAgentManager().KillAgent(dead);
    struct Case {
        const char* value;
        const char* type;
    };
    // The codes are 0 for an integer, 1 for a float, 2 for a string, -1 for a null agent and -2
    // for the fixture's agent; the SimpleAgent below answers 3.
    const Case cases[] = {{"1", "0"}, {"1.5", "1"}, {"\"s\"", "2"}, {"null", "-1"}, {"targ", "-2"}};
    for (const Case& c : cases)
        EXPECT_EQ(Output(std::string("outv type ") + c.value), c.type) << c.value;
    EXPECT_EQ(Output("outv type agnt " + std::to_string(simple.GetAgent().uniqueId)), "3");
    EXPECT_EQ(Output("outv type agnt " + deadId), "-1");
}

TEST_F(AgentCommands, TargetOwnerAndOperandChecks) {
    struct Case {
        const char* source;
        int error;
    };
    const Case cases[] = {
        {"targ null outv fmly", 7},      {"targ null outv unid", 7}, {"targ null paus 1", 7},
        {"targ null outv paus", 7},      {"targ null stpt", 7},      {"targ null tick 3", 7},
        {"targ null imsk 1", 7},         {"targ null clac 1", 7},    {"targ null setv ov00 1", 7},
        {"targ null base 0", 7},         {"targ null mira 1", 7},    {"targ null outs dbga 0", 7},
        {"targ null outv code", 7},      {"kill null", 9},           {"setv avar null 0 1", 9},
        {"targ null seta va00 held", 7},
    };
    for (const Case& c : cases) {
        RunResult result = Run(c.source);
        // A null TARG and a null operand both set invalidAgent and differ in their text, 7 against
        // 9. The variable index 100 further down fails with 21 and leaves the flag unset.
        EXPECT_TRUE(result.invalidAgent) << c.source;
        EXPECT_EQ(result.error, SkivText(c.error)) << c.source;
    }
    // MV variables need an owner; install and injected scripts have none.
    ScriptRun ownerless("setv mv00 1");
    ownerless.machine.StartScriptExecuting(ownerless.Script(), AgentHandle(), AgentHandle(), theZeroSKIVVar,
                                           theZeroSKIVVar);
    EXPECT_EQ(ownerless.Update(-1).error, SkivText(8));
    RunResult outOfRange = Run("setv avar targ 100 1");
    EXPECT_FALSE(outOfRange.invalidAgent);
    EXPECT_EQ(outOfRange.error, SkivText(21));
}

TEST_F(AgentCommands, VariablesSeenFromTargOwnerAndAnyAgent) {
    AgentHandle other = RegisterKind(3, 3, 3);
    const std::string otherId = std::to_string(other.GetAgent().uniqueId);
    // OV follows TARG while MV stays with OWNR. The 4 goes in through ov07 while TARG is still the
    // owner, so after TARG moves to the other agent ov07 reads that agent's 6 and mv07 reads the
    // owner's 4.
    EXPECT_EQ(Output("setv ov07 4 setv mv08 5 targ agnt " + otherId +
                     " setv ov07 6 setv avar ownr 9 7 "
                     "outv ov07 outs \" \" outv mv07 outs \" \" outv mv08 outs \" \" outv avar ownr 9"),
              "6 4 5 7");
    EXPECT_EQ(other.GetAgent().objectVariables[7].GetInteger(), 6);
}

TEST_F(AgentCommands, KillAndPause) {
    AgentHandle other = RegisterKind(3, 3, 3);
    const std::string otherId = std::to_string(other.GetAgent().uniqueId);
    // KILL of another agent: at once; its handles, TARG and AGNT read null.
    EXPECT_EQ(Output("targ agnt " + otherId +
                     " seta va00 targ setv va01 unid kill va00 "
                     "outv type va00 outv type targ outv type agnt va01"),
              "-1-1-1");
    EXPECT_FALSE(other.IsValid());
    // KILL OWNR: the script stops at once, the agent goes with the pass.
    EXPECT_EQ(Output("outs \"a\" kill ownr outs \"b\""), "a");
    EXPECT_TRUE(agent.IsValid());
    EXPECT_TRUE(agent.GetAgent().toBeKilled);
    theAgentManager().UpdateAllAgents();
    EXPECT_FALSE(agent.IsValid());

    // The first agent is gone by now, so the PAUS script needs a new one. PAUS 2 flips the state:
    // the 1 set before it reads 0 after it, which gives "10". The script runs to its end even
    // though its own agent is paused.
    agent = RegisterKind(2, 5, 100);
    EXPECT_EQ(Output("paus 1 outv paus paus 2 outv paus paus 1"), "10");
    EXPECT_FALSE(agent.GetAgent().running);
}

TEST_F(AgentCommands, CountsAndNeighbours) {
    for (int i = 0; i < 13; ++i)
        RegisterKind(2, 6, 1);
    // The digits split as 1, 13, 14, 14: MOWS, the thirteen agents of 2 6 1, then those of family
    // 2 and all agents, both of which add the fixture's own. A 0 in the classifier matches
    // anything.
    EXPECT_EQ(Output("outv mows outv totl 2 6 1 outv totl 2 0 0 outv totl 0 0 0"), "1131414");
    RegisterKind(2, 6, 1);
    EXPECT_EQ(Output("outv mows"), "0");

    theAgentManager().KillAllAgents();
    AgentHandle first = RegisterKind(2, 5, 1), second = RegisterKind(2, 5, 2), third = RegisterKind(2, 5, 3);
    agent = first;
    // NCLS steps 1, 2, 3 and wraps round to 1, PCLS wraps back from 1 to 3, and NCLS from null
    // starts at the first agent, 1.
    EXPECT_EQ(Output("outv spcs targ ncls targ 2 5 0 outv spcs targ ncls targ 2 5 0 outv spcs "
                     "targ ncls targ 2 5 0 outv spcs targ pcls targ 2 5 0 outv spcs targ ncls null 2 5 0 outv spcs"),
              "123131");
    EXPECT_EQ(Output("outv type ncls null 7 7 7"), "-1");
}

TEST_F(AgentCommands, EnumerationVisitsTheLastFoundFirst) {
    theAgentManager().KillAllAgents();
    // Registering in the order 3, 1, 2 keeps classifier order and age apart, so the two ENUM forms
    // below must give different results. The fixture's agent was just killed, so the last one made
    // takes its place.
    for (uint32_t species : {3u, 1u, 2u})
        agent = RegisterKind(2, 5, species);
    EXPECT_EQ(Output("enum 2 5 0 outv spcs outs \" \" next"), "3 2 1 ") << "classifier order, reversed";
    EXPECT_EQ(Output("enum 0 5 0 outv spcs outs \" \" next"), "3 1 2 ") << "newest-first list, reversed";
}

TEST_F(AgentCommands, ClicksAndTimers) {
    struct Case {
        const char* source;
        const char* output;
    };
    // CLAC answers -2 while a chain of clicks is set, and CLIK 0 answers -2 when none is. CLIK 1
    // to 3 read the chain's entries, so in the first case CLIK 3 gives 2; selector 4 is an error.
    const Case cases[] = {
        {"clik 1 -1 2 outv clac outs \" \" outv clik 0 outs \" \" outv clik 1 outs \" \" outv clik 3", "-2 1 1 2"},
        {"clik -1 -1 -1 outv clac outs \" \" outv clik 0", "-1 -2"},
        {"clik 1 2 3 clac 7 outv clac", "7"},
        {"tick 5 outv tick outs \" \" outs dbga -1", "5 0"},
        {"imsk 12 outv imsk", "12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Output(c.source), c.output) << c.source;
    EXPECT_EQ(Run("clik 1 2 3 outv clik 4").error, SkivText(89));
}

TEST_F(AgentCommands, AppearanceChecksThatNeedNoImage) {
    struct Case {
        const char* source;
        int error;  // 0: none
    };
    // FRAT takes 1 to 255, tested at both ends. In ANMS a pose of 300 is out of range with its own
    // error, while 255 followed by a number is accepted.
    const Case cases[] = {
        {"anms \"\"", 66}, {"anms \"0 1 x\"", 66}, {"anms \"3 300\"", 67}, {"anms \"0 1 2 255 0\"", 0},
        {"frat 0", 108},   {"frat 256", 108},      {"frat 255", 0},        {"over", 0},
    };
    for (const Case& c : cases) {
        RunResult result = Run(c.source);
        EXPECT_EQ(result.failed, c.error != 0) << c.source << ": " << result.error;
        if (c.error) {
            // Only the first ten characters of the catalogue text are compared, as a prefix of the
            // error.
            EXPECT_EQ(result.error.rfind(SkivText(c.error).substr(0, 10), 0), 0u) << c.source << ": " << result.error;
        }
    }
    // A missing sprite file is shown in the error dialog; the script goes on.
    EXPECT_EQ(Output("gall \"missing\" 0 outs \"on\""), "on");
}

TEST_F(AgentCommands, DebugLogRegistersAndCounts) {
    EXPECT_EQ(Output("dbg: outs \"s\" dbg: outv 3 dbg: outv 1.5 dbg: poll"), "s\n3\n1.5\n");
    EXPECT_EQ(Output("dbg: poll"), "");
    ScriptRun silent("dbg: outs \"kept\" dbg: poll");
    // With no output stream POLL has nowhere to write and must fail without emptying the log,
    // which the next POLL then shows.
    silent.machine.SetOutputStream(nullptr, false);
    silent.Start(agent);
    EXPECT_EQ(silent.Update(-1).error, SkivText(94));
    EXPECT_EQ(Output("dbg: poll"), "kept\n") << "a failed poll leaves the log";

    const int agents = Agent::GetObjectCount();
    EXPECT_EQ(Output("outv heap 0 outs \" \" outv heap 3 outs \" \" outv heap 2 outs \" \" outv heap 1"),
              "-1 -1 0 " + std::to_string(agents));
    AgentHandle idle = RegisterKind(3, 3, 3);
    EXPECT_EQ(Output("targ agnt " + std::to_string(idle.GetAgent().uniqueId) +
                     " outv codf outv codg outv cods outv code outv codp"),
              "-1-1-1-1-1");
    // TARG's own machine, not the one running the command.
    Install(2, 5, 100, 1, "sets va05 \"five\" wait 9");
    agent.GetAgent().ExecuteScriptForEvent(1, AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
    EXPECT_EQ(Output("outs dbg# 5 outs \" \" outs dbg# -4 outs \" \" outs dbg# 100 outs \" \" outs dbga -2"),
              "five " + std::to_string(agent.GetAgent().uniqueId) + " " + SkivText(63) + "100 " + SkivText(63) + "-2");
    EXPECT_EQ(Output("outv codf outs \" \" outv codg outs \" \" outv cods outs \" \" outv code"), "2 5 100 1");
    EXPECT_EQ(Run("dbg: asrt 1 eq 2").error, SkivText(102));
    EXPECT_EQ(Output("dbg: asrt 1 eq 1 dbg: wtik 50 outv wtik"), "50");
}

TEST_F(AgentCommands, ProfileCountsTicksAndUpdatesPerClassifier) {
    RegisterKind(2, 5, 100);
    RegisterKind(1, 2, 3);
    Output("dbg: cpro");
    for (int tick = 0; tick < 4; ++tick)
        theAgentManager().UpdateAllAgents();
    const std::string report = Output("dbg: prof");
    EXPECT_EQ(report.rfind(theCatalogue().Get("agent_profiler", 0) + std::string(": 4 "), 0), 0u) << report;
    EXPECT_NE(report.find("\n1 2 3, 4, 1, "), std::string::npos) << report;
    // Two agents of this classifier over four ticks make 8 updates, and 8 over 4 gives the 2; the
    // single 1 2 3 agent gives 4 and 1.
    EXPECT_NE(report.find("\n2 5 100, 8, 2, "), std::string::npos) << report;
    EXPECT_EQ(report.find("nan"), std::string::npos);
    Output("dbg: cpro");
    const std::string empty = Output("dbg: prof");
    EXPECT_NE(empty.find("\n2 5 100, 0, 0, 0, 0\n"), std::string::npos) << "no tick profiled: zeros\n" << empty;
}

TEST_F(AgentCommands, CaclRefusesACategoryThatANavigableChannelHolds) {
    // The demo's navigable channels are 18 and 19.
    ASSERT_TRUE(Map::IsNavigableCA(18));
    // The cases below hold only if 7 and 15 are not navigable, so the test stops here otherwise.
    ASSERT_FALSE(Map::IsNavigableCA(7) || Map::IsNavigableCA(15));
    AgentManager& manager = theAgentManager();
    // A non-navigable channel's category may go to a navigable one.
    Output("cacl 2 5 100 7 cacl 2 5 100 18");
    const int category = manager.GetCategoryForCA(18);
    EXPECT_EQ(manager.GetCategoryForCA(7), category);
    const int before19 = manager.GetCategoryForCA(19);
    struct Case {
        const char* source;
        bool refused;
    };
    // The order matters: channel 18 already holds the category of 2 5 100 when these run. Channel
    // 7 holds it too, but does not stop 18 from taking it again.
    const Case cases[] = {
        {"cacl 2 5 100 15", true},   // channel 18 holds it
        {"cacl 2 5 100 19", true},   // navigable or not, the other channel is refused
        {"cacl 2 5 100 18", false},  // the navigable channel itself may take it again
        {"cacl 2 6 100 15", false},  // another category
    };
    for (const Case& c : cases) {
        RunResult result = Run(c.source);
        EXPECT_EQ(result.failed, c.refused) << c.source;
        if (c.refused)
            EXPECT_EQ(result.error, SkivText(111)) << c.source;
    }
    EXPECT_NE(manager.GetCategoryForCA(15), category) << "only the other category went in";
    EXPECT_EQ(manager.GetCategoryForCA(19), before19) << "a refusal changes nothing";
    // The table outlives the test: free the category for the other tests.
    Output("cacl 2 13 0 18");
}

}  // namespace
