// Agents that answer each message at once with a message to each other keep
// the engine ticking and answering, and the engine program still ends in
// order when the system asks it to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "support/EngineGame.h"
#include "support/InProcessGame.h"

using engine_game::DemoGame;
using engine_game::RunRequestTool;

namespace {

// Two agents, each of whose script 1000 sends message 1000 to the other as
// its first instruction (run as the message is delivered), and the first
// message.
const char* const kInstallPingPong = "scrp 3 99 78 1000\nmesg writ ov01 1000";
const char* const kStartPingPong =
    "execute\n"
    "new: simp 3 99 78 \"hand\" 1 0 2000 seta va00 targ\n"
    "new: simp 3 99 78 \"hand\" 1 0 2000 seta ov01 va00 seta va01 targ\n"
    "targ va00 seta ov01 va01\n"
    "mesg writ targ 1000";

int TickCount(const DemoGame& demo) { return std::atoi(RunRequestTool(demo, "execute\noutv etik").out.c_str()); }

TEST(BusyMessages, AgentsMessagingEachOtherAtOnceLeaveTheEngineTickingAndAnswering) {
    DemoGame demo("OmbPingPong" + std::to_string(getpid()));
    ASSERT_TRUE(engine_game::StartInProcess(demo)) << demo.EngineOutput();
    ASSERT_EQ(RunRequestTool(demo, kInstallPingPong).exitCode, 0);
    ASSERT_EQ(RunRequestTool(demo, kStartPingPong).exitCode, 0);
    const int before = TickCount(demo);
    for (int i = 0; i < 3; ++i)
        demo.inProcess->Tick();
    EXPECT_EQ(TickCount(demo), before + 3);
    const engine_game::ToolResult answer = RunRequestTool(demo, "execute\nsetv va00 6 mulv va00 7 outv va00");
    EXPECT_EQ(answer.exitCode, 0);
    EXPECT_EQ(answer.out, "42");
    // The exchange is still going on.
    EXPECT_EQ(RunRequestTool(demo, "execute\noutv totl 3 99 78").out, "2");
}

TEST(BusyMessages, TheEngineProgramStillAnswersAndEndsInOrderOnSigterm) {
    DemoGame demo("OmbPingPongTerm" + std::to_string(getpid()));
    const pid_t engine = demo.Start();
    ASSERT_GT(engine, 0) << demo.EngineOutput();
    ASSERT_EQ(RunRequestTool(demo, kInstallPingPong).exitCode, 0);
    ASSERT_EQ(RunRequestTool(demo, kStartPingPong).exitCode, 0);
    // Later requests are answered, and ticks go on between them.
    const int before = TickCount(demo);
    bool ticked = false;
    for (int look = 0; look < 200 && !ticked; ++look)
        ticked = TickCount(demo) > before;
    EXPECT_TRUE(ticked) << demo.EngineOutput();
    EXPECT_EQ(RunRequestTool(demo, "execute\nouts \"still here\"").out, "still here");
    EXPECT_EQ(DemoGame::Stop(engine), 1) << demo.EngineOutput();
    EXPECT_EQ(demo.ObjectsLeft(), 0);
}

}  // namespace
