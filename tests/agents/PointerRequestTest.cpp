// The pointer of a new world and agents carrying one another, driven through
// ombtool request against the headless engine with its ticks stepped one at
// a time: the pointer's identity and commands, picking up by message, the
// carrying chain, and floating beside an anchor that moves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/EngineRequestSuite.h"
#include "support/SpriteWriter.h"

using engine_game::DemoGame;

namespace {

class PointerRequests : public engine_game::EngineRequestSuite<PointerRequests> {
protected:
    static void SetUpTestSuite() {
        StartEngine("OmbPointer", [](DemoGame& demo) {
            // Three 10 x 10 images.
            const auto image = sprite_writer::Filled(10, 10, 0x7bef);
            std::ofstream(demo.Folder("Images") / "box.s16", std::ios::binary)
                << sprite_writer::MakeS16(1, {image, image, image});
        });
    }

    // A new box of species 1 to 9 at the point; its "agnt" expression.
    std::string NewBox(int species, int x, int y, int attributes = 0) {
        return "agnt " + std::to_string(Make("new: simp 2 8 " + std::to_string(species) + " \"box\" 3 0 500 mvto " +
                                             std::to_string(x) + " " + std::to_string(y) + " attr " +
                                             std::to_string(attributes)));
    }
};

TEST_F(PointerRequests, EveryWorldHasItsPointerAndItsCommands) {
    // Identifiers count on over the engines a process starts.
    const std::string id = Output("targ pntr outv unid");
    EXPECT_GT(std::stoi(id), 0);
    EXPECT_EQ(Output("targ pntr outv fmly outs \" \" outv gnus outs \" \" outv spcs outs \" \" outv plne outs \" \" "
                     "outv movs"),
              "2 1 1 2147483647 1");
    EXPECT_EQ(Output("outv type pntr"), "4");
    EXPECT_EQ(Output("outv pure outs \" \" pure 2 outv pure outs \" \" pure 1 outv pure"), "1 0 1");
    EXPECT_EQ(Output("outs hand"), "hand");
    EXPECT_EQ(Output("hand \"paw\" outs hand"), "paw");
    EXPECT_EQ(Output("kill pntr outv type pntr outs \" \" targ pntr outv unid"), "4 " + id);
    Output("mous 3 hand \"hand\"");
}

TEST_F(PointerRequests, AnAgentPicksUpByMessageOnlyWhatIsCarryableAndNeverItsCarrier) {
    // Species 1 and 2 carry what their message 1000 names; 124 marks a
    // carrier that got something.
    for (const char* kind : {"2 8 1", "2 8 2"}) {
        Install(std::string(kind) + " 1000", "mesg writ _p1_ 4");
        Install(std::string(kind) + " 124", "setv ov01 1");
    }
    const std::string a = NewBox(1, 50, 50);
    const std::string b = NewBox(2, 100, 50, 1);
    const std::string c = NewBox(3, 150, 50);
    Output("mesg wrt+ " + a + " 1000 " + b + " 0 0 mesg wrt+ " + a + " 1000 " + c + " 0 0");
    Step(1);
    EXPECT_EQ(Output("targ " + b + " outv movs outs \" \" targ carr outv unid outs \" \" targ " + a +
                     " outv ov01 outs \" \" targ held outv spcs"),
              "4 " + a.substr(5) + " 1 2");
    // Without Carryable nothing happens.
    EXPECT_EQ(Output("targ " + c + " outv movs doif carr eq null outs \" free\" endi"), "0 free");
    // B may not pick up its carrier, even a carryable one.
    Output("targ " + a + " attr 1 mesg wrt+ " + b + " 1000 " + a + " 0 0");
    Step(1);
    EXPECT_EQ(Output("targ " + a + " doif carr eq null outs \"free\" endi"), "free");
}

TEST_F(PointerRequests, ThePointerPicksUpByItsOwnMessageAndRunsTheScriptOfWhatItTook) {
    Install("2 1 1 1000", "mesg writ _p1_ 4");
    Install("2 8 4 104", "setv ov05 104");
    const std::string x = NewBox(4, 60, 60, 2);
    Output("targ pntr setv ov05 0 mesg wrt+ pntr 1000 " + x + " 0 0");
    Step(1);
    EXPECT_EQ(Output("targ " + x + " outv movs outs \" \" doif carr eq pntr outs \"pntr \" endi outv plne"),
              "4 pntr 2147483547");
    EXPECT_EQ(Output("targ pntr outv ov05 outs \" \" doif held eq " + x + " outs \"held\" endi"), "104 held");
    // The pointer itself ignores being picked up.
    Install("2 8 5 1000", "mesg writ _p1_ 4");
    const std::string y = NewBox(5, 200, 60, 1);
    Output("mesg wrt+ " + y + " 1000 pntr 0 0");
    Step(1);
    EXPECT_EQ(Output("targ pntr doif carr eq null outs \"free\" endi"), "free");
    // Killing what the pointer carries leaves the pointer's hands empty.
    Output("kill " + x);
    EXPECT_EQ(Output("targ pntr doif held eq null outs \"empty\" endi"), "empty");
}

TEST_F(PointerRequests, AFloatingAgentKeepsBesideItsAnchorAsTheAnchorMoves) {
    const std::string anchor = NewBox(6, 100, 100);
    const std::string floater = NewBox(7, 130, 90, 32);
    EXPECT_EQ(Output("targ " + floater + " outv movs"), "2");
    Output("targ " + floater + " frel " + anchor + " flto 30 -10");
    Output("targ " + anchor + " mvto 200 50");
    Step(1);
    EXPECT_EQ(Output("targ " + floater + " outv posl outs \" \" outv post"), "230.000000 40.000000");
}

}  // namespace
