// A headless engine whose ticker is paused from outside still answers every
// request at once: requests, single ticks and polls follow each other as
// fast as a tool can send them. In the fastest-ticks mode the paused ticker
// asks for a redraw every millisecond, and a large window makes each redraw
// take longer than that, as a loaded machine does.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <signal.h>
#include <sys/wait.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/RequestClient.h"
#include "support/EngineGame.h"

using engine_game::DemoGame;
using Status = platform::RequestOutcome::Status;

namespace {

// Kills an engine that a failed assertion leaves running.
struct KillOnExit {
    pid_t engine;
    ~KillOnExit() {
        if (engine > 0) {
            kill(engine, SIGKILL);
            waitpid(engine, nullptr, 0);
        }
    }
};

platform::RequestOutcome Execute(const DemoGame& demo, const std::string& body) {
    return platform::SendRequest(demo.game, "execute\n" + body, 10000);
}

}  // namespace

TEST(PausedEngineRequests, AnswersManyRequestsInARowWhileRedrawsAreSlowerThanTheTicker) {
    DemoGame demo("OmbPausedRequests" + std::to_string(getpid()));
    std::ofstream(demo.root / "reg/user.reg") << "[Software\\Quenlore Technology\\" << demo.game
                                              << "]\n\"FullScreen\"=dword:00000000\n"
                                                 "\"WindowLeft\"=dword:00000000\n\"WindowTop\"=dword:00000000\n"
                                                 "\"WindowRight\"=dword:00000800\n\"WindowBottom\"=dword:00000600\n";
    const pid_t engine = demo.Start();
    ASSERT_NE(engine, 0) << demo.EngineOutput();
    KillOnExit guard{engine};
    // Rendering on, fastest ticks on.
    ASSERT_EQ(Execute(demo, "dbg: paws outv paws outv wolf 13 2").reply, "13");

    // One tool after another, then four at once; ticks stepped in between.
    // The first request left unanswered ends the test.
    int answered = 0;
    for (int i = 0; i < 200; ++i) {
        platform::RequestOutcome outcome = Execute(demo, i % 5 == 0 ? "dbg: tock outv etik" : "outv wtik");
        ASSERT_EQ(outcome.status, Status::Answered) << "request " << i << ": " << outcome.error;
        answered += outcome.resultCode == 0;
    }
    EXPECT_EQ(answered, 200);
    std::atomic<int> right{0};
    std::atomic<bool> unanswered{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c)
        clients.emplace_back([&] {
            for (int i = 0; i < 50 && !unanswered; ++i) {
                platform::RequestOutcome outcome = Execute(demo, i % 3 == 0 ? "dbg: tock" : "outv paws");
                unanswered = unanswered || outcome.status != Status::Answered;
                right += outcome.status == Status::Answered && outcome.resultCode == 0;
            }
        });
    for (auto& t : clients)
        t.join();
    ASSERT_FALSE(unanswered);
    EXPECT_EQ(right, 200);
    EXPECT_EQ(Execute(demo, "outv paws").reply, "1");
    // The orderly stop is a message too, and comes through.
    guard.engine = 0;
    EXPECT_EQ(DemoGame::Stop(engine), 1);
}
