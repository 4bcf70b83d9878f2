// Ports through ombtool request against the headless engine, ticks stepped
// one at a time: a signal reaching its input's script, a link that breaks
// past the snap distance, ECON's order along a chain and PRT: BANG.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/EngineRequestSuite.h"
#include "support/SpriteWriter.h"

using engine_game::DemoGame;

namespace {

// Scripts go to a running engine as requests, and their output is what the tests compare. The
// tests use different classifiers, so the counters installed for 2 9 1 and 2 9 2 do not run for
// the 2 9 3 chain.
class PortRequests : public engine_game::EngineRequestSuite<PortRequests> {
protected:
    static void SetUpTestSuite() {
        StartEngine("OmbPorts", [](DemoGame& demo) {
            // The sprite is written before any test makes an agent, since their new: simp commands
            // name "box".
            std::ofstream(demo.Folder("Images") / "box.s16", std::ios::binary)
                << sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 0x7bef)});
        });
    }
    static std::string Agnt(int id) { return "agnt " + std::to_string(id); }
    static std::string Targ(int id) { return "targ " + Agnt(id) + " "; }
};

TEST_F(PortRequests, ASignalRunsTheInputsScriptAndALinkPastTheSnapDistanceBreaksOnce) {
    // 1000 is the message number of B's input 3, so a signal's value ends up in B's OV00.
    Install("2 9 2 1000", "setv ov00 _p1_");
    for (const char* kind : {"2 9 1", "2 9 2"})
        Install(std::string(kind) + " 118", "addv ov01 1");
    const int a = Make("new: simp 2 9 1 \"box\" 1 0 500 mvto 10 10 prt: onew 0 \"out\" \"o\" 0 0");
    const int b = Make("new: simp 2 9 2 \"box\" 1 0 500 mvto 300 10 prt: inew 3 \"in\" \"i\" 0 0 1000");
    // Making input 3 alone gives entries 0 to 3, hence a count of 4.
    EXPECT_EQ(Output(Targ(b) + "outv prt: itot"), "4");
    Output("prt: join " + Agnt(a) + " 0 " + Agnt(b) + " 3 " + Targ(a) + "prt: send 0 7");
    // The signal is only queued by the request; the script needs a tick to run.
    Step(1);
    EXPECT_EQ(Output(Targ(b) + "outv ov00"), "7");

    // The output stands at (10, 10), the input at B's corner.
    Output(Targ(b) + "mvto 809 10");
    Step(1);
    EXPECT_EQ(Output(Targ(b) + "outv prt: from 3 outs \" \" outv ov01"), "0 0") << "799 pixels: linked";
    Output(Targ(b) + "mvto 811 10");
    // The extra tick leaves time for A to handle the message that the break queued.
    Step(2);
    EXPECT_EQ(Output(Targ(b) + "outv prt: from 3 outs \" \" outv ov01 outs \" \" " + Targ(a) + "outv ov01"), "-2 1 1")
        << "801 pixels: broken, B's script 118 ran and A got message 118";
    // Counts still at 1 show that a broken link is not reported again.
    Step(1);
    EXPECT_EQ(Output(Targ(b) + "outv ov01 outs \" \" " + Targ(a) + "outv ov01"), "1 1");
}

TEST_F(PortRequests, EconFollowsTheChainAndBangBreaksLinksByStrength) {
    int chain[3];
    for (int i = 0; i < 3; ++i)
        chain[i] = Make("new: simp 2 9 3 \"box\" 1 0 500 mvto " + std::to_string(10 + 30 * i) +
                        " 200 prt: onew 0 \"o\" \"o\" 0 0 prt: inew 0 \"i\" \"i\" 0 0 1000");
    Output("prt: join " + Agnt(chain[0]) + " 0 " + Agnt(chain[1]) + " 0 prt: join " + Agnt(chain[1]) + " 0 " +
           Agnt(chain[2]) + " 0");
    // The walk finds the middle agent, its source, then its destination, and NEXT takes them from
    // the last.
    EXPECT_EQ(Output("econ " + Agnt(chain[1]) + " outv unid outs \" \" next"),
              std::to_string(chain[2]) + " " + std::to_string(chain[0]) + " " + std::to_string(chain[1]) + " ");
    const std::string links = Targ(chain[1]) + "outv prt: from 0 outs \" \" " + Targ(chain[2]) + "outv prt: from 0";
    Output(Targ(chain[1]) + "prt: bang 1");
    EXPECT_EQ(Output(links), "0 0");
    // The middle agent holds an end of both links, so one bang reaches both.
    Output(Targ(chain[1]) + "prt: bang 101");
    EXPECT_EQ(Output(links), "-2 -2");
}

}  // namespace
