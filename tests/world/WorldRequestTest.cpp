// The world's clock, game variables, switches and map, driven through
// ombtool request against the headless engine with its ticks stepped one at
// a time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/EngineRequestSuite.h"
#include "support/SpriteWriter.h"

using engine_game::DemoGame;

namespace {

// One engine serves all the tests here, so the map, the agents and the clock carry over from one
// to the next. Each request is a script of its own: Output gives its text and Execute its exit
// code, which is 1 when the script fails. World time passes only through Step.
class WorldRequests : public engine_game::EngineRequestSuite<WorldRequests> {
protected:
    // GoogleTest calls this once, before the first test of the suite, not before each one.
    static void SetUpTestSuite() {
        StartEngine("OmbWorldRequests", [](DemoGame& demo) {
            std::filesystem::create_directories(demo.Folder("Images"));
            // The stream is a temporary, closed at the end of the statement, so the whole sprite
            // is on disk when the callback returns. Scripts name it "box".
            std::ofstream(demo.Folder("Images") / "box.s16", std::ios::binary)
                << sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 0x7bef)});
            // These two folders are what the world list test counts at the end.
            for (const char* name : {"A", "B"})
                std::filesystem::create_directories(demo.Folder("Worlds") / name);
        });
    }
};

// The tests run in the order written: the map ones first, on the default map
// of the new world, then the ones that build their own.

TEST_F(WorldRequests, DefaultMapDoorsAndLookups) {
    EXPECT_EQ(Output("outv door 0 1 outs \" \" outv door 0 2 outs \" \" outv door 1 3 outs \" \" outv door 2 3"),
              "100 100 0 100");
    // Rooms 0 and 3 have no door between them, which is an error and not the same as the opening
    // of 0 between rooms 1 and 3.
    EXPECT_EQ(Execute("outv door 0 3").exitCode, 1);
    // The right edge does not belong to the metaroom: x 7999 is still inside it, while 8000 gives
    // -1.
    EXPECT_EQ(Output("outv grap 100 50 outs \" \" outv grap 300 450 outs \" \" outv grap 100 200 outs \" \" "
                     "outv gmap 7999 10 outs \" \" outv gmap 8000 10"),
              "0 3 0 0 -1");
}

TEST_F(WorldRequests, AnEmittingBoxFeedsTheRoomItStandsInUntilItIsKilled) {
    const std::string box = Output("new: simp 2 5 102 \"box\" 1 0 0 outv unid");
    // TARG does not last from one request to the next, so the box is found again by its identifier
    // each time.
    const std::string targ = "targ agnt " + box + " ";
    // The point 95, 400 lies in room 2, and 300, 400, used below, lies in room 3.
    Output("rate 0 19 1 0 0 " + targ + "mvto 95 400 emit 19 1.0");
    Step(1);
    EXPECT_EQ(Output("outv prop 2 19"), "0.909091");
    Output(targ + "mvto 300 400");
    Step(1);
    EXPECT_EQ(Output("outv prop 2 19 outs \" \" outv prop 3 19"), "0.000000 0.909091");
    Output(targ + "kill targ");
    // No step comes between the kill and this reading: the room loses the box's share as soon as
    // the box is gone.
    EXPECT_EQ(Output("outv prop 3 19"), "0.000000");
}

TEST_F(WorldRequests, ScriptsBuildAMapAndItsCAFlows) {
    // Three rooms of 100 by 100 in a row, so room 1 touches both others but 0 and 2 do not touch.
    // The expected text is the three new ids without separators.
    EXPECT_EQ(Output("mapk setv va00 addm 0 0 1000 1000 \"bg\" outv addr va00 0 100 0 0 100 100 "
                     "outv addr va00 100 200 0 0 100 100 outv addr va00 200 300 0 0 100 100"),
              "012");
    // One round moves an eighth of the value from room 0 to its neighbour: 0.875 + 0.125 is still
    // 1. Room 2 gets nothing yet because it is two rooms away.
    EXPECT_EQ(Output("rate 0 1 0 0 1 prop 0 1 1.0 doca 1 outv prop 0 1 outs \" \" outv prop 1 1 outs \" \" "
                     "outv prop 2 1"),
              "0.875000 0.125000 0.000000");
    Output("delr 1");
    EXPECT_EQ(Execute("outv door 0 1").exitCode, 1);
    // The freed id 1 is given out again, but the list below shows the room in last place, after 2.
    EXPECT_EQ(Output("outv addr 0 100 200 0 0 100 100"), "1");
    EXPECT_EQ(Output("outs erid -1"), " 0 2 1");
    // A room cannot be linked to itself, while rooms 0 and 2 can be linked without touching.
    EXPECT_EQ(Execute("link 0 0 50").exitCode, 1);
    EXPECT_EQ(Output("link 0 2 100 outv link 0 2"), "100");
    EXPECT_EQ(Output("prop 0 19 1.0 outv prop 0 19"), "0.500000");
    EXPECT_EQ(Execute("rtyp 0 16").exitCode, 1);
    // 0.6 + 0.7 would be 1.3; the value is held at 1.
    EXPECT_EQ(Output("prop 2 3 0.6 altr 2 3 0.7 outv prop 2 3"), "1.000000");
    EXPECT_EQ(Output("brmi 199 1999 outv addm 0 0 10 10 \"bg\""), "199");
    // 199 was the last metaroom id to be had, so the next one is refused.
    EXPECT_EQ(Execute("outv addm 0 0 10 10 \"bg\"").exitCode, 1);
    EXPECT_EQ(Output("outv 1"), "1");  // still answering
}

TEST_F(WorldRequests, ClockGameVariablesAndIdentity) {
    // Each value is set and read within one script. A single tick between the two would turn 23999
    // into 24000 and TIME from 4 into 0.
    EXPECT_EQ(Output("dbg: wtik 23999 outv time outs \" \" dbg: wtik 24000 outv time outs \" \" "
                     "dbg: wtik 72000 outv sean outs \" \" dbg: wtik 72000 outv date outs \" \" "
                     "dbg: wtik 288000 outv year outs \" \" dbg: wtik 4800 outv time outs \" \" "
                     "dbg: wtik 4799 outv time"),
              "4 0 1 0 1 1 0");
    EXPECT_EQ(Output("outv game \"engine_zlib_compression\" outs \" \" outv game "
                     "\"engine_multiple_birth_identical_chance\" outs \" \" outv game "
                     "\"engine_distance_before_port_line_snaps\""),
              "6 0.500000 800.000000");
    EXPECT_EQ(Output("outs wuid").rfind("DemoWorld-", 0), 0u);
}

TEST_F(WorldRequests, TintIndexesOutsideTheTableFailAndMuteSwitches) {
    EXPECT_EQ(Execute("wtnt -1 128 128 128 0 0").exitCode, 1);
    EXPECT_EQ(Execute("wtnt 100000000 128 128 128 0 0").exitCode, 1);
    EXPECT_EQ(Output("outv mute 0 1"), "1");
    EXPECT_EQ(Output("outv mute 3 0"), "1");
}

TEST_F(WorldRequests, DelayedMessagesWaitForTheirTick) {
    Install("2 5 100 150", "dbg: outv wtik");
    // Empties the output gathered so far, so that later polls show only what the message script
    // writes.
    Output("dbg: poll");
    const int t = std::atoi(Output("new: simp 2 5 100 \"box\" 1 0 0 mesg wrt+ targ 150 0 0 3 outv wtik").c_str());
    Step(3);
    EXPECT_EQ(Output("dbg: poll"), "");
    // The message was sent at tick t with a delay of 3. The three steps before this one end
    // without it, and the fourth runs the script with the clock at t + 3.
    Step(1);
    EXPECT_EQ(Output("dbg: poll"), std::to_string(t + 3) + "\n");
    Output("enum 2 5 100 kill targ next");
}

// A paused world still delivers messages at once and runs its agents'
// timers, but its clock and its delayed messages wait until it goes on.
TEST_F(WorldRequests, APausedWorldHoldsItsClockAndDelayedMessages) {
    // Three counters keep the routes apart: ov00 for the immediate message, ov01 for the delayed
    // one and ov02 for the timer.
    Install("2 5 104 1000", "addv ov00 1");
    Install("2 5 104 1001", "addv ov01 1");
    Install("2 5 104 9", "addv ov02 1");
    const std::string targ = "targ agnt " + std::to_string(Make("new: simp 2 5 104 \"box\" 1 0 0 tick 1")) + " ";
    const std::string tick = Output("wpau 1 " + targ + "mesg writ targ 1000 mesg wrt+ targ 1001 0 0 1 outv wtik");
    Step(1);
    EXPECT_EQ(Output(targ + "outv ov00"), "1");
    // Five paused steps have now passed, well over the delay of 1, so only the stopped clock can
    // be holding the message back.
    Step(4);
    EXPECT_EQ(Output(targ + "outv ov01 outs \" \" outv wtik"), "0 " + tick);
    EXPECT_GE(std::atoi(Output(targ + "outv ov02").c_str()), 4) << "the timer runs while paused";
    Output("wpau 0");
    Step(2);
    EXPECT_EQ(Output(targ + "outv ov01"), "1");
}

TEST_F(WorldRequests, PausedReceiversAndKilledSendersMessagesAreDropped) {
    Install("2 5 105 1000", "addv ov00 1");
    Install("2 5 105 1002", "addv ov01 1");
    // A relay: the box that gets 1001 sends message _p2_ to the agent _p1_, due three ticks later,
    // and so becomes its sender.
    Install("2 5 105 1001", "mesg wrt+ _p1_ _p2_ 0 0 3");
    const auto newBox = [this] { return "agnt " + std::to_string(Make("new: simp 2 5 105 \"box\" 1 0 0")); };
    const std::string receiver = newBox(), killed = newBox(), kept = newBox();
    Output("targ " + receiver + " paus 1 mesg writ targ 1000");
    Step(1);
    Output("targ " + receiver + " paus 0");
    Step(3);
    // Still 0 after the pause has ended: the message was dropped, not kept for later.
    EXPECT_EQ(Output("targ " + receiver + " outv ov00"), "0");

    // Two senders post to the receiver for three ticks later; one is killed
    // before its message falls due.
    Output("mesg wrt+ " + killed + " 1001 " + receiver + " 1000 0 mesg wrt+ " + kept + " 1001 " + receiver + " 1002 0");
    // One step lets both relays run and post. The kill then comes while the messages wait, and the
    // five steps after it outlast their delay of 3.
    Step(1);
    Output("targ " + killed + " kill targ");
    Step(5);
    EXPECT_EQ(Output("targ " + receiver + " outv ov00 outs \" \" outv ov01"), "0 1");
}

TEST_F(WorldRequests, WorldListAndPlainNamesOnly) {
    EXPECT_EQ(Output("outv nwld"), "2");
    EXPECT_EQ(Output("outs wrld 2"), "");
    Output("delw \"..\" delw \"\" wrld \"../x\"");
    EXPECT_TRUE(std::filesystem::exists(demo->Folder("Worlds") / "A"));
    EXPECT_TRUE(std::filesystem::exists(demo->Folder("Worlds") / "B"));
    EXPECT_FALSE(std::filesystem::exists(demo->Folder("Worlds") / ".." / "x"));
    // The box belongs to the world being left; a count of 0 after the switch shows that it did not
    // come along. The steps give the switch time to happen.
    Output("new: simp 2 5 103 \"box\" 1 0 0 load \"A\"");
    Step(2);
    EXPECT_EQ(Output("outs wnam"), "A");
    EXPECT_EQ(Output("outv totl 2 5 103"), "0");
}

}  // namespace
