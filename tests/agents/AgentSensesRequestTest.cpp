// Boxes that see, touch, emit and obey messages on the default map, driven
// through ombtool request against the headless engine with its ticks
// stepped one at a time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/EngineGame.h"
#include "support/InProcessGame.h"
#include "support/SpriteWriter.h"

using engine_game::DemoGame;
using engine_game::RunRequestTool;
using engine_game::ToolResult;

namespace {

// Sends scripts as requests to one engine running inside the test process and checks the printed
// output or the exit code. The suite starts the engine once, so the world, its doors and installed
// scripts carry over from test to test. TearDown therefore kills the family 2, genus 9 boxes, and
// a test that closes a door opens it again. Messages need an explicit Step before their scripts
// can be checked.
class AgentSensesRequests : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps the folders of test runs at the same time apart.
        demo = new DemoGame("OmbAgentSenses" + std::to_string(getpid()));
        std::filesystem::create_directories(demo->Folder("Images"));
        std::ofstream(demo->Folder("Images") / "box.s16", std::ios::binary)
            << sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 0x7bef)});
        // Only stored here; SetUp asserts it, so each test reports a failed start together with
        // the engine's output.
        engine = engine_game::StartInProcess(*demo);
    }
    static void TearDownTestSuite() { delete demo; }
    void SetUp() override { ASSERT_TRUE(engine) << demo->EngineOutput(); }
    void TearDown() override { Output("enum 2 9 0 kill targ next"); }

    static ToolResult Execute(const std::string& script) { return RunRequestTool(*demo, "execute\n" + script); }
    static std::string Output(const std::string& script) {
        const ToolResult result = Execute(script);
        // Not fatal, because a fatal assertion cannot be used in a function that returns a value.
        EXPECT_EQ(result.exitCode, 0) << script << "\n" << result.out;
        return result.out;
    }
    // A failed assertion here leaves only Step, not the test that called it.
    static void Step(int ticks) { ASSERT_TRUE(engine_game::StepTicks(*demo, ticks)); }
    // A new 10 x 10 box of family 2, genus 9 at (x, y); its unique id.
    static std::string Box(int species, int x, int y) {
        return Output("new: simp 2 9 " + std::to_string(species) + " \"box\" 1 0 500 mvto " + std::to_string(x) + " " +
                      std::to_string(y) + " outv unid");
    }
    static std::string Agent(const std::string& id) { return "agnt " + id; }

    static DemoGame* demo;
    static bool engine;
};
DemoGame* AgentSensesRequests::demo = nullptr;
bool AgentSensesRequests::engine = false;

TEST_F(AgentSensesRequests, SightStopsAtAClosedDoorTouchAtTheEdge) {
    const std::string a = Agent(Box(1, 50, 50));
    const std::string b = Agent(Box(2, 250, 50));
    EXPECT_EQ(Output("outv seee " + a + " " + b), "1");
    Output("door 0 1 0");
    EXPECT_EQ(Output("outv seee " + a + " " + b), "0");
    Output("door 0 1 100");
    EXPECT_EQ(Output("outv seee " + a + " " + a + " outv touc " + a + " " + a), "00");
    // A box whose left edge lies on the first one's right edge.
    const std::string c = Agent(Box(3, 60, 50));
    const std::string d = Agent(Box(4, 61, 61));
    // A spans 50 to 60, so C at 60 shares its edge and touches it both ways, while D at (61, 61)
    // is just clear of the corner.
    EXPECT_EQ(Output("outv touc " + a + " " + c + " outv touc " + c + " " + a + " outv touc " + a + " " + d), "110");
    // Without an owner ESEE looks through TARG's eyes: every box but A.
    EXPECT_EQ(Output("targ " + a + " setv va00 0 esee 2 9 0 addv va00 spcs next outv va00"), "9");
}

TEST_F(AgentSensesRequests, EmissionRefusesAChannelPastTheRooms) {
    const std::string box = Agent(Box(5, 95, 400));
    const ToolResult refused = Execute("targ " + box + " emit 20 1.0");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(Execute("targ " + box + " emit -1 0.0").exitCode, 0);
}

TEST_F(AgentSensesRequests, PermissionsNeedScriptsAndMessagesRunTheirScripts) {
    const std::string box = Agent(Box(6, 95, 400));
    const std::string targ = "targ " + box + " ";
    Output(targ + "bhvr 32");
    // No script is installed for this kind yet, so the request is refused and the earlier 32
    // stays.
    const ToolResult refused = Execute(targ + "bhvr 1");
    EXPECT_EQ(refused.exitCode, 1) << refused.out;
    EXPECT_EQ(Output(targ + "outv bhvr"), "32");
    for (int event : {0, 2, 13}) {
        ASSERT_EQ(RunRequestTool(
                      *demo, "scrp 2 9 6 " + std::to_string(event) + "\naddv ov0" + std::to_string(event % 10) + " 1")
                      .exitCode,
                  0);
    }
    Output(targ + "bhvr 6");
    EXPECT_EQ(Output(targ + "outv bhvr"), "6");
    // Message 1 runs script 2, message 2 script 0, message 13 nothing.
    Output("mesg writ " + box + " 1 mesg writ " + box + " 2 mesg writ " + box + " 13");
    Step(1);
    // Script 13 exists, so the 0 shows that message 13 does not run the script of the same number.
    EXPECT_EQ(Output(targ + "outv ov02 outs \" \" outv ov00 outs \" \" outv ov03"), "1 1 0");
}

}  // namespace
