// Compound agents, vehicles, text and graph parts driven through ombtool
// request against the headless engine, ticks stepped one at a time: parts
// and their errors, the cabin, pages, the phrase responder and graphs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/CompoundSprites.h"
#include "support/EngineGame.h"

using engine_game::DemoGame;
using engine_game::RunRequestTool;
using engine_game::ToolResult;

class CompoundRequests : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demo = new DemoGame("OmbCompound" + std::to_string(getpid()));
        compound_sprites::WriteAll(demo->Folder("Images"));
        engine = demo->Start();
        if (engine)
            Output("dbg: paws");
    }
    static void TearDownTestSuite() {
        if (engine)
            DemoGame::Stop(engine);
        delete demo;
    }
    void SetUp() override { ASSERT_NE(engine, 0) << demo->EngineOutput(); }
    void TearDown() override {
        for (int id : made)
            Execute("targ agnt " + std::to_string(id) + " doif targ ne null kill targ endi");
    }

    static ToolResult Execute(const std::string& script) { return RunRequestTool(*demo, "execute\n" + script); }
    static std::string Output(const std::string& script) {
        const ToolResult result = Execute(script);
        EXPECT_EQ(result.exitCode, 0) << script << "\n" << result.out;
        return result.out;
    }
    // The request fails with a run error whose text starts as expected.
    static void ExpectFailure(const std::string& script, const std::string& text) {
        const ToolResult result = Execute(script);
        EXPECT_EQ(result.exitCode, 1) << script << "\n" << result.out;
        EXPECT_NE(result.out.find(text), std::string::npos) << script << "\n" << result.out;
    }
    // A new agent made by the script (ending with a NEW: command); its id.
    int Make(const std::string& script) {
        const int id = std::atoi(Output(script + " outv unid").c_str());
        made.push_back(id);
        return id;
    }
    static std::string Targ(int id) { return "targ agnt " + std::to_string(id) + " "; }
    static void Step(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            const int before = std::atoi(Output("outv etik").c_str());
            Output("dbg: tock");
            int now = before;
            for (int wait = 0; wait < 500 && now == before; ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                now = std::atoi(Output("outv etik").c_str());
            }
            ASSERT_GT(now, before) << "tick " << i;
        }
    }

    static DemoGame* demo;
    static pid_t engine;
    std::vector<int> made;
};
DemoGame* CompoundRequests::demo = nullptr;
pid_t CompoundRequests::engine = 0;

TEST_F(CompoundRequests, PartsAreMadeNumberedPlanedAndDestroyed) {
    const ToolResult made = Execute(
        "new: comp 2 6 1 \"panel\" 3 0 1000 pat: dull 3 \"panel\" 1 5 5 2 part 3 outv plne outs \" \" part 0 outv "
        "plne outs \" \" outv unid");
    ASSERT_EQ(made.exitCode, 0) << made.out;
    ASSERT_EQ(made.out.substr(0, 7), "2 1000 ");
    const int id = std::atoi(made.out.substr(7).c_str());
    this->made.push_back(id);
    ExpectFailure(Targ(id) + "pat: dull 0 \"panel\" 1 5 5 2", "A part of that number already exists.");
    ExpectFailure(Targ(id) + "pat: dull -1 \"panel\" 1 5 5 2", "The value is out of range.");
    EXPECT_EQ(Output(Targ(id) + "pat: kill 0 part 0 outv pose"), "0");
    Output(Targ(id) + "pat: kill 3");
    ExpectFailure(Targ(id) + "part 3 outs ptxt", "The target agent has no part 3.");
    // The appearance commands act on the part PART selects.
    EXPECT_EQ(Output(Targ(id) + "pat: dull 2 \"panel\" 0 0 0 1 part 2 pose 2 outv pose outs \" \" part 0 outv pose"),
              "2 0");
}

TEST_F(CompoundRequests, AVehiclesCabinIsItsPartZerosBox) {
    const int cart = Make("new: vhcl 2 7 1 \"cart\" 1 0 3000");
    EXPECT_EQ(Output(Targ(cart) + "outv attr outs \" \" outv cabl outs \" \" outv cabt outs \" \" outv cabr outs \" \" "
                                  "outv cabb"),
              "8 0 0 60 40");
    const int panel = Make("new: comp 2 6 1 \"panel\" 3 0 1000");
    ExpectFailure(Targ(panel) + "outv cabl", "The agent is not a vehicle.");
}

TEST_F(CompoundRequests, TextPartsPageAndAnswerQuotedPhrases) {
    const int id = Make("new: comp 2 6 1 \"panel\" 3 0 1000");
    EXPECT_EQ(Output(Targ(id) + "pat: fixd 1 \"panel50\" 0 0 0 1 \"font\" part 1 ptxt \"\" outv npgs"), "1");
    EXPECT_EQ(Output(Targ(id) + "part 1 ptxt \"a\\nb\\nc\\nd\" outv npgs"), "2");
    EXPECT_EQ(Output(Targ(id) + "part 1 page 5 outv page outs \" \" page 1 outv page"), "0 1");
    EXPECT_EQ(Output(Targ(id) + "part 1 ptxt \"\\\"flat\\\"\" outs ptxt"), "It isn't!");
    EXPECT_EQ(Output(Targ(id) + "part 1 ptxt \"flat\" outs ptxt"), "flat");
}

TEST_F(CompoundRequests, GraphsTakeLinesAndValuesAndKindsAreChecked) {
    const int id = Make("new: comp 2 6 1 \"panel\" 3 0 1000");
    const ToolResult graph =
        Execute(Targ(id) + "pat: grph 2 \"panel50\" 0 0 0 1 10 part 2 grpl 255 0 0 0 1 grpv 0 0.5 grpv 5 1.0");
    EXPECT_EQ(graph.exitCode, 0) << graph.out;
    Output(Targ(id) + "pat: fixd 1 \"panel50\" 0 0 0 1 \"font\"");
    ExpectFailure(Targ(id) + "part 1 grpl 255 0 0 0 1", "The part is not a graph.");
    ExpectFailure(Targ(id) + "part 1 fcus", "The part is not an editable text part.");
    EXPECT_EQ(Output(Targ(id) + "scam targ 1 scam targ 2 outv meta"), "0");
    Step(1);
}
