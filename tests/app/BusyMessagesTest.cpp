// Agents that answer each message at once with a message to each other keep
// the engine ticking and answering, and the engine program still ends in
// order when the system asks it to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>

#include "support/EngineGame.h"
#include "support/InProcessGame.h"
#include "world/World.h"

using engine_game::DemoGame;
using engine_game::RunRequestTool;

namespace {

// The messages the two agents exchange in all: enough for ten ticks' share,
// so that an exchange going on is seen going on, and an end, so that an
// engine delivering without a bound ends its first tick with all of them
// (and the test fails) instead of never ending it.
constexpr int kExchangeLength = 10 * World::kMostMessagesPerTick;

// Two agents, each of whose script 1000 counts the message in the game
// variable "pp" and, until the exchange is over, sends message 1000 to the
// other (run whole as the message is delivered), and the first message.
const std::string kInstallPingPong = "scrp 3 99 78 1000\ninst addv game \"pp\" 1 doif game \"pp\" lt " +
                                     std::to_string(kExchangeLength) + " mesg writ ov01 1000 endi";
const char* const kStartPingPong =
    "execute\n"
    "new: simp 3 99 78 \"hand\" 1 0 2000 seta va00 targ\n"
    "new: simp 3 99 78 \"hand\" 1 0 2000 seta ov01 va00 seta va01 targ\n"
    "targ va00 seta ov01 va01\n"
    "mesg writ targ 1000";

int TickCount(const DemoGame& demo) { return std::atoi(RunRequestTool(demo, "execute\noutv etik").out.c_str()); }

// The world tick and the messages delivered so far.
struct Exchange {
    int tick = 0;
    int messages = 0;
};
Exchange Exchanged(const DemoGame& demo) {
    std::istringstream reply(RunRequestTool(demo, "execute\noutv wtik outs \" \" outv game \"pp\"").out);
    Exchange seen;
    reply >> seen.tick >> seen.messages;
    return seen;
}

TEST(BusyMessages, AgentsMessagingEachOtherAtOnceLeaveTheEngineTickingAndAnswering) {
    DemoGame demo("OmbPingPong" + std::to_string(getpid()));
    ASSERT_TRUE(engine_game::StartInProcess(demo)) << demo.EngineOutput();
    ASSERT_EQ(RunRequestTool(demo, kInstallPingPong).exitCode, 0);
    ASSERT_EQ(RunRequestTool(demo, kStartPingPong).exitCode, 0);
    const int before = TickCount(demo);
    // Each tick delivers its share of the exchange and ends.
    int delivered = Exchanged(demo).messages;
    for (int i = 0; i < 3; ++i) {
        demo.inProcess->Tick();
        const int now = Exchanged(demo).messages;
        EXPECT_GT(now, delivered) << "tick " << i;
        EXPECT_LE(now - delivered, World::kMostMessagesPerTick) << "tick " << i;
        delivered = now;
    }
    EXPECT_EQ(TickCount(demo), before + 3);
    const engine_game::ToolResult answer = RunRequestTool(demo, "execute\nsetv va00 6 mulv va00 7 outv va00");
    EXPECT_EQ(answer.exitCode, 0);
    EXPECT_EQ(answer.out, "42");
    // The exchange is still going on.
    EXPECT_LT(delivered, kExchangeLength);
    demo.inProcess->Tick();
    EXPECT_GT(Exchanged(demo).messages, delivered);
}

TEST(BusyMessages, TheEngineProgramStillAnswersAndEndsInOrderOnSigterm) {
    DemoGame demo("OmbPingPongTerm" + std::to_string(getpid()));
    const pid_t engine = demo.Start();
    ASSERT_GT(engine, 0) << demo.EngineOutput();
    ASSERT_EQ(RunRequestTool(demo, kInstallPingPong).exitCode, 0);
    ASSERT_EQ(RunRequestTool(demo, kStartPingPong).exitCode, 0);
    // Later requests are answered, and ticks go on between them, each
    // delivering no more than its share of the exchange.
    const Exchange first = Exchanged(demo);
    Exchange now = first;
    for (int look = 0; look < 200 && (now.tick < first.tick + 2 || now.messages == first.messages); ++look)
        now = Exchanged(demo);
    EXPECT_GE(now.tick, first.tick + 2) << demo.EngineOutput();
    EXPECT_GT(now.messages, first.messages);
    EXPECT_LE(now.messages - first.messages, (now.tick - first.tick + 1) * World::kMostMessagesPerTick);
    EXPECT_EQ(RunRequestTool(demo, "execute\nouts \"still here\"").out, "still here");
    EXPECT_EQ(DemoGame::Stop(engine), 1) << demo.EngineOutput();
    EXPECT_EQ(demo.ObjectsLeft(), 0);
}

}  // namespace
