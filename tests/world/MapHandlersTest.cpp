// The map commands as scripts use them, on the default map of a new world
// and on maps the scripts build.
#include <gtest/gtest.h>

#include "agents/AgentManager.h"
#include "agents/SimpleAgent.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "world/DefaultMap.h"
#include "world/World.h"

using machine_test::RunResult;
using machine_test::ScriptRun;

namespace {

// Runs map commands as short scripts owned by box, an agent 10 wide and 10 high, in a world whose
// map SetUp has filled with the default rooms. Output and ExpectError both go through Run; the
// first requires success and hands back the printed text, the second requires a given error. The
// world lasts for a whole test, so each script sees the rooms, rates and position left by the
// scripts before it, and their order matters.
class MapCommands : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        BuildDefaultMap(TheWorld().GetMap(), "bg");
        box = AgentHandle(new SimpleAgent);
        box.GetAgent().width = 10.0f;
        box.GetAgent().height = 10.0f;
        // Tick works through the manager, so the box must be registered there for its emissions to
        // be updated.
        theAgentManager().RegisterAgent(box);
    }

    RunResult Run(const std::string& source) {
        ScriptRun run(source);
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void; a source
        // that does not compile is recorded as a failure and gives an empty result.
        EXPECT_TRUE(run.Compiled()) << source << ": " << run.CompileError();
        if (!run.Compiled())
            return RunResult();
        run.Start(box);
        return run.Update(-1);
    }
    std::string Output(const std::string& source) {
        RunResult result = Run(source);
        EXPECT_FALSE(result.failed) << source << ": " << result.error;
        return result.output;
    }
    // The run error of the source, which must fail with "skiv" index.
    void ExpectError(const std::string& source, int index) {
        RunResult result = Run(source);
        EXPECT_TRUE(result.failed) << source;
        const std::string text = SkivText(index);
        // Only the text before the first '%' is compared, since a placeholder is filled in when
        // the error is raised; without a '%', find gives npos and the whole text is used.
        EXPECT_NE(result.error.find(text.substr(0, text.find('%'))), std::string::npos)
            << source << ": " << result.error;
    }
    void Tick() { theAgentManager().UpdateAllAgents(); }

    AgentHandle box;
};

TEST_F(MapCommands, DefaultMapDoorsAndLookups) {
    // The rows share one world and run from top to bottom: "addb" adds to the background "bg" that
    // an earlier row reads. Room -5 is answered with 0 or -1 rather than an error.
    const struct {
        const char* source;
        const char* output;
    } cases[] = {
        {"outv door 0 1 outs \" \" outv door 0 2 outs \" \" outv door 1 3 outs \" \" outv door 2 3", "100 100 0 100"},
        {"outv grap 100 50 outs \" \" outv grap 300 450 outs \" \" outv grap 100 200", "0 3 0"},
        {"outv gmap 7999 10 outs \" \" outv gmap 8000 10 outs \" \" outv grap 9000 10", "0 -1 -1"},
        {"outs mloc 0 outs \"|\" outs rloc 1 outs \"|\" outs emid outs \"|\" outs erid 0",
         "0 0 8000 8000|200 400 0 0 300 200| 0| 0 1 2 3"},
        {"outv mapw outs \" \" outv maph outs \" \" outv meta outs \" \" outs bkgd 0", "8000 8000 0 bg"},
        {"outv prop -5 3 outs \" \" outv rtyp -5 outs \" \" outv hirp -1 0 0 outs \" \" outv link 0 3",
         "0.000000 -1 -1 0"},
        {"addb 0 \"b\" addb 0 \"a\" outs bkds 0", "a,b,bg"},
        {"rate 3 4 0.5 0 0.25 outs rate 3 4", " 0.5 0 0.25"},
        {"outv torx 1 outs \" \" outv tory 1", "300.000000 125.000000"},
        {"mvto 300 400 outv room targ outs \" \" outv grid targ 0 outs \" \" outv grid targ 2", "3 2 1"},
    };
    box.GetAgent().MoveTo(0, 0);
    for (const auto& c : cases)
        EXPECT_EQ(Output(c.source), c.output) << c.source;
    // A shut door reads 0, as rooms 1 and 3 show above, but a pair of rooms without a door is an
    // error.
    ExpectError("outv door 0 3", 46);
    ExpectError("outs erid 9", 76);
    ExpectError("outs rloc 9", 77);
    ExpectError("outs mloc 9", 38);
    ExpectError("outv prop 0 20", 50);
}

TEST_F(MapCommands, BuildingAMapAndFlowingThroughIt) {
    EXPECT_EQ(Output("mapk setv va00 addm 0 0 1000 1000 \"bg\" outv va00 outs \" \" "
                     "outv addr va00 0 100 0 0 100 100 outv addr va00 100 200 0 0 100 100 "
                     "outv addr va00 200 300 0 0 100 100"),
              "0 012");
    // One update moves an eighth of room 0's 1.0 into room 1 and keeps the sum at 1; room 2 is not
    // next to room 0 and stays at 0.
    EXPECT_EQ(Output("rate 0 1 0 0 1 prop 0 1 1.0 doca 1 outv prop 0 1 outs \" \" outv prop 1 1 outs \" \" "
                     "outv prop 2 1"),
              "0.875000 0.125000 0.000000");
    // The argument counts updates and is not a channel, so 0 leaves the value alone.
    EXPECT_EQ(Output("doca 0 outv prop 0 1"), "0.875000");

    ASSERT_EQ(Output("delr 1"), "");
    ExpectError("outv door 0 1", 46);
    // The new room takes the freed id 1 but is listed last, after 0 and 2.
    EXPECT_EQ(Output("outv addr 0 100 200 0 0 100 100 outs erid -1"), "1 0 2 1");

    ExpectError("link 0 0 50", 72);
    EXPECT_EQ(Output("link 0 2 100 outv link 0 2"), "100");
    // On navigable channel 19 a value set to 1.0 reads back as 0.5.
    EXPECT_EQ(Output("prop 0 19 1.0 outv prop 0 19"), "0.500000");
    ExpectError("rtyp 0 16", 41);
    EXPECT_EQ(Output("rtyp 2 15 outv rtyp 2"), "15");
    // 0.6 + 0.7 would be 1.3; the value is held to 1.
    EXPECT_EQ(Output("prop 2 3 0.6 altr 2 3 0.7 outv prop 2 3"), "1.000000");
    ExpectError("altr 2 19 0.1", 45);
    ExpectError("altr -1 2 0.1", 44);  // the box stands in no room
    ExpectError("delm 0", 36);
    ExpectError("rate 16 0 1 1 1", 43);

    // The next metaroom and room take the ids given here. Once 199 and 1999 are used, another of
    // either kind is refused, even though the second room, from x 5 to 9, does not overlap the
    // first.
    EXPECT_EQ(Output("brmi 199 1999 outv addm 0 0 10 10 \"bg\""), "199");
    ExpectError("outv addm 0 0 10 10 \"bg\"", 47);
    EXPECT_EQ(Output("outv addr 199 0 5 0 0 5 5"), "1999");
    ExpectError("outv addr 199 5 9 0 0 5 5", 48);
}

TEST_F(MapCommands, NavigableEmissionFollowsItsAgent) {
    ASSERT_EQ(Output("rate 0 19 1 0 0 mvto 95 400 emit 19 1.0"), "");
    Tick();
    EXPECT_EQ(Output("outv prop 2 19"), "0.909091");
    ASSERT_EQ(Output("mvto 300 400"), "");
    Tick();
    EXPECT_EQ(Output("outv prop 2 19 outs \" \" outv prop 3 19"), "0.000000 0.909091");
    Tick();  // standing still adds nothing more
    EXPECT_EQ(Output("outv prop 3 19"), "0.909091");
    // No Tick follows, so the kill itself must take the emission out of room 3.
    theAgentManager().KillAgent(box);
    EXPECT_EQ(Output("outv prop 3 19"), "0.000000");
}

TEST_F(MapCommands, EmissionOnAnOrdinaryChannelFeedsItsStep) {
    // Gain 1: the room's value follows its input each time its channel steps.
    ASSERT_EQ(Output("rate 0 4 1 1 0 mvto 95 400"), "");
    ExpectError("emit 20 1.0", 110);
    ASSERT_EQ(Output("emit 4 1.0"), "");
    Tick();  // the emission takes effect
    EXPECT_EQ(Output("doca 1 outv prop 2 4"), "0.500000");
    // With the emission ended no input is left, and one update takes the value from 0.5 to 0.
    ASSERT_EQ(Output("emit -1 0"), "");
    Tick();
    EXPECT_EQ(Output("doca 1 outv prop 2 4"), "0.000000");
}

TEST_F(MapCommands, MvtoPlacesOnlyWhereTheAgentFits) {
    box.GetAgent().attributes = 64;  // suffers collisions
    EXPECT_EQ(Output("mvto 50 40"), "");
    EXPECT_EQ(box.GetAgent().position, Vector2D(50, 40));
    EXPECT_FALSE(box.GetAgent().unplaced);
    // The box spans x 195 to 205, across the wall at 200.
    EXPECT_EQ(Output("mvto 195 40"), "");  // through the open door to room 1
    ExpectError("mvto -4 40", 24);         // across the left wall
    ExpectError("mvto 600 40", 24);        // in no room
    EXPECT_EQ(box.GetAgent().position, Vector2D(195, 40));
    box.GetAgent().permeability = 60;  // a half-open door no longer lets it through
    // The box already stands at this spot, yet the move is refused once the door's 50 is below its
    // permeability of 60.
    ExpectError("door 0 1 50 mvto 195 40", 24);
    box.GetAgent().attributes = 0;  // without collisions it goes anywhere
    EXPECT_EQ(Output("mvto 600 40"), "");
    EXPECT_EQ(box.GetAgent().position, Vector2D(600, 40));
}
}  // namespace
