// Compound agents, vehicles, text and graph parts driven through ombtool
// request against the headless engine, ticks stepped one at a time: parts
// and their errors, the cabin, boarding and riding passengers, a button
// clicked by another agent, pages, the phrase responder, graphs and the
// machine's camera.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/CompoundSprites.h"
#include "support/EngineRequestSuite.h"

using engine_game::DemoGame;
using engine_game::ToolResult;

// Each test builds a line of script from Targ and Agnt fragments, sends it to one engine started
// for the whole suite, and compares the text that comes back. The engine outlives a single
// request, so agents, part contents and game variables set by one request are read by later ones,
// which name their target and part again. Work that goes through messages needs Step before its
// result is read; anything that must be seen without a tick between is put in one request.
class CompoundRequests : public engine_game::EngineRequestSuite<CompoundRequests> {
protected:
    static void SetUpTestSuite() {
        StartEngine("OmbCompound", [](DemoGame& demo) { compound_sprites::WriteAll(demo.Folder("Images")); });
    }
    // The trailing space lets these fragments be joined directly to the next command or to each
    // other.
    static std::string Targ(int id) { return "targ agnt " + std::to_string(id) + " "; }
    static std::string Agnt(int id) { return "agnt " + std::to_string(id) + " "; }
};

TEST_F(CompoundRequests, PartsAreMadeNumberedPlanedAndDestroyed) {
    const ToolResult made = Execute(
        "new: comp 2 6 1 \"panel\" 3 0 1000 pat: dull 3 \"panel\" 1 5 5 2 part 3 outv plne outs \" \" part 0 outv "
        "plne outs \" \" outv unid");
    ASSERT_EQ(made.exitCode, 0) << made.out;
    // The output is part 3's plane, part 0's plane and the new agent's id. The first two take
    // exactly seven characters, "2 1000 ", so the id is read from offset 7.
    ASSERT_EQ(made.out.substr(0, 7), "2 1000 ");
    const int id = std::atoi(made.out.substr(7).c_str());
    // The local result hides the inherited list of the same name, hence this->.
    this->made.push_back(id);
    ExpectFailure(Targ(id) + "pat: dull 0 \"panel\" 1 5 5 2", "A part of that number already exists.");
    ExpectFailure(Targ(id) + "pat: dull -1 \"panel\" 1 5 5 2", "The value is out of range.");
    // Killing part 0 leaves it in place: it can still be selected and reports its pose.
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
    // Page 5 is past the end of the two pages, so the page stays 0; page 1 is the last valid one.
    EXPECT_EQ(Output(Targ(id) + "part 1 page 5 outv page outs \" \" page 1 outv page"), "0 1");
    // The escapes put quotation marks inside the text itself. Only that form is answered; the bare
    // word below is stored as given.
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
    // Parts 1 and 2 are a text and a graph, not cameras, so choosing either leaves META at 0.
    EXPECT_EQ(Output(Targ(id) + "scam targ 1 scam targ 2 outv meta"), "0");
    Step(1);
}

TEST_F(CompoundRequests, PassengersBoardInOrderRideAlongAndLeaveWhenTheVehicleDies) {
    const int cart = Make("new: vhcl 2 7 1 \"cart\" 1 0 3000 mvto 100 100 cabw 3");
    std::vector<int> boxes;
    std::string ask;
    for (int i = 0; i < 4; ++i) {
        // The boxes start at x = 105, 117, 129 and 141, all within the cart's 100 to 160, so the
        // fourth is refused for capacity and not for its place.
        boxes.push_back(Make("new: simp 2 8 " + std::to_string(20 + i) + " \"box10\" 1 0 500 mvto " +
                             std::to_string(105 + 12 * i) + " 110"));
        ask += "spas " + Agnt(cart) + Agnt(boxes.back());
    }
    Output(ask);
    Step(1);
    // EPAS needs an owner: the vehicle's own script lists its passengers.
    Install("2 7 1 1000",
            "inst sets va00 \"\" epas 0 0 0 adds va00 vtos unid adds va00 \" \" next sets game \"compound_epas\" va00");
    // The "none" marker tells a script that never ran from one that found no passengers.
    Output("sets game \"compound_epas\" \"none\" mesg writ " + Agnt(cart) + "1000");
    Step(2);
    EXPECT_EQ(Output("outs game \"compound_epas\""),
              std::to_string(boxes[2]) + " " + std::to_string(boxes[1]) + " " + std::to_string(boxes[0]) + " ")
        << "the last boarded first";
    // Planes follow boarding order from the cart's 3000: 3001, 3002, 3003.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Output(Targ(boxes[i]) + "outv plne"), std::to_string(3001 + i)) << i;
    EXPECT_EQ(Output(Targ(boxes[3]) + "outv movs"), "0") << "no room for the fourth";

    // Positions before and after the move, in one request (no tick between).
    std::string read;
    for (int i = 0; i < 3; ++i)
        read += Targ(boxes[i]) + "outv posl outs \" \" outv post outs \" \" ";
    std::istringstream moved(Output(read + Targ(cart) + "mvby 10 -5 " + read));
    std::vector<double> at;
    for (double value = 0; moved >> value;)
        at.push_back(value);
    ASSERT_EQ(at.size(), 12u) << moved.str();
    // Values come in left and top pairs, six before the move and six after. For i = 2, passenger
    // 1's left is at[2] then at[8], its top at[3] then at[9].
    for (int i = 0; i < 6; i += 2) {
        EXPECT_EQ(at[6 + i] - at[i], 10.0) << "POSL of passenger " << i / 2;
        EXPECT_EQ(at[6 + i + 1] - at[i + 1], -5.0) << "POST of passenger " << i / 2;
    }

    Output(Targ(cart) + "kill targ");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Output(Targ(boxes[i]) + "outv movs doif carr eq null outs \" null\" endi"), "0 null") << i;
}

TEST_F(CompoundRequests, AButtonTakesTheClickOfAnotherAgentAtItsTopLeftCorner) {
    // The button (message 400) lies right of part 0: (340, 100) to (380, 130).
    const int panel = Make("new: comp 2 6 1 \"panel\" 3 0 1000 mvto 300 100 pat: butt 3 \"panel\" 0 1 40 0 1 [] 400 0");
    const int clicker = Make("new: simp 2 8 30 \"box10\" 1 0 500 mvto 345 105");
    Install("2 6 1 400", "setv game \"compound_button\" _p1_ targ from setv game \"compound_from\" unid");
    // The clicker sends message 92 with its own first parameter.
    Install("2 8 30 1000", "mesg wrt+ agnt game \"compound_panel\" 92 _p1_ 0 0");
    Output("setv game \"compound_panel\" " + std::to_string(panel));
    // A first parameter of 0 counts as a click and reports part 3 and the clicker; with 1 the
    // button posts nothing. Both variables are reset to -1 each round so the first result can't
    // pass for the second.
    for (const int first : {0, 1}) {
        Output("setv game \"compound_button\" -1 setv game \"compound_from\" -1 mesg wrt+ " + Agnt(clicker) + "1000 " +
               std::to_string(first) + " 0 0");
        // The click is a chain of messages, 1000 to the clicker, 92 to the panel, then 400 from
        // the button, so it gets several ticks.
        Step(4);
        EXPECT_EQ(Output("outv game \"compound_button\" outs \" \" outv game \"compound_from\""),
                  first == 0 ? "3 " + std::to_string(clicker) : "-1 -1")
            << "_P1_ " << first;
    }
}

TEST_F(CompoundRequests, AKilledCameraPartAfterScamLeavesTheMainCamera) {
    // The main camera's values are read first, so the test compares against them instead of fixed
    // numbers.
    const std::string onMain = Output("outv meta outs \" \" outs bkgd 0");
    EXPECT_EQ(Output("new: comp 2 6 1 \"panel\" 3 0 1000 pat: cmra 1 \"panel\" 0 0 0 1 100 80 100 80 scam targ 1 "
                     "kill targ outv meta outs \" \" outs bkgd 0"),
              onMain);
}
