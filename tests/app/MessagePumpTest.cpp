// The message loop's priorities, its single tick per pass and the deferral
// of requests that arrive inside a tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/OmbrelianMain.h"
#include "platform/MessageQueue.h"

namespace {

// A loop over a queue of its own that records what it handles: message
// numbers, and "tick" for each tick.
struct RecordingLoop {
    platform::MessageQueue queue;
    ShellFlags flags;
    std::vector<std::string> handled;
    std::function<void()> duringTick;
    int requestsHandled = 0;

    MessagePump MakePump() {
        MessagePump::Hooks hooks;
        hooks.dispatch = [this](const platform::MSG& message) {
            handled.push_back(std::to_string(message.message));
            if (message.message == WM_USER + 1)
                HandleRequestMessage(flags, [this] { ++requestsHandled; });
        };
        hooks.tick = [this] {
            handled.push_back("tick");
            if (duringTick)
                duringTick();
        };
        hooks.terminate = [this] { handled.push_back("terminate"); };
        hooks.repostRequest = [this] { queue.Post(nullptr, WM_USER + 1); };
        flags.processingEnabled = true;
        return MessagePump(queue, flags, hooks);
    }
};

TEST(MessagePump, OnePassHandlesSystemMessagesThenOneTickThenRedrawsRequestsAndTheRest) {
    RecordingLoop loop;
    for (unsigned message : {0x400u, 0x401u, 0x402u, 0x200u, 0x8001u, 0x400u})
        loop.queue.Post(nullptr, message);
    loop.MakePump().RunPass();
    // 0x402 and 0x401 reach the window procedure as messages; only WM_USER
    // becomes a tick, and only one per pass.
    EXPECT_EQ(loop.handled, (std::vector<std::string>{"512", "tick", "1026", "1025", "32769"}));
    EXPECT_EQ(loop.requestsHandled, 1);
    ASSERT_EQ(loop.queue.Count(), 1u);  // the second tick waits for the next pass
    loop.handled.clear();
    loop.MakePump().RunPass();
    EXPECT_EQ(loop.handled, (std::vector<std::string>{"tick"}));
}

// A redraw slower than the paused ticker posts them: each redraw finds the
// next one queued. The pass still reaches the request, and what was posted
// meanwhile waits for the next pass.
TEST(MessagePump, MessagesPostedWhileAStepRunsWaitForTheNextPass) {
    RecordingLoop loop;
    int reposts = 0;
    MessagePump::Hooks hooks;
    hooks.dispatch = [&](const platform::MSG& message) {
        loop.handled.push_back(std::to_string(message.message));
        if (message.message == WM_USER + 2 && reposts < 1000) {
            ++reposts;
            loop.queue.Post(nullptr, WM_USER + 2);
        }
        if (message.message == 0x200)
            loop.queue.Post(nullptr, 0x201);
    };
    loop.flags.processingEnabled = true;
    MessagePump redrawing(loop.queue, loop.flags, hooks);
    for (unsigned message : {0x402u, 0x401u, 0x200u, 0x402u})
        loop.queue.Post(nullptr, message);
    redrawing.RunPass();
    EXPECT_EQ(loop.handled, (std::vector<std::string>{"512", "1026", "1026", "1025"}));
    EXPECT_EQ(loop.queue.Count(0x402, 0x402), 2u);
    EXPECT_EQ(loop.queue.Count(0x201, 0x201), 1u);
    EXPECT_EQ(loop.queue.Count(), 3u);
    loop.handled.clear();
    redrawing.RunPass();
    EXPECT_EQ(loop.handled, (std::vector<std::string>{"513", "1026", "1026"}));
}

TEST(MessagePump, RequestArrivingInsideATickIsHandledAfterItOnTheNextPass) {
    RecordingLoop loop;
    MessagePump pump = loop.MakePump();
    // A modal box inside the tick dispatches a request that just arrived.
    loop.duringTick = [&] { HandleRequestMessage(loop.flags, [&] { ++loop.requestsHandled; }); };
    loop.queue.Post(nullptr, WM_USER);
    pump.RunPass();
    EXPECT_EQ(loop.requestsHandled, 0);
    EXPECT_TRUE(loop.flags.requestDeferred);
    EXPECT_FALSE(loop.flags.inTick);

    loop.duringTick = nullptr;
    pump.RunPass();  // re-posts the request and handles it
    EXPECT_FALSE(loop.flags.requestDeferred);
    EXPECT_EQ(loop.requestsHandled, 1);
    EXPECT_EQ(loop.handled.back(), "1025");
}

TEST(MessagePump, TickWhileProcessingIsDisabledIsDroppedAndStaysPending) {
    RecordingLoop loop;
    MessagePump pump = loop.MakePump();
    loop.flags.processingEnabled = false;
    loop.flags.tickPending = true;
    loop.queue.Post(nullptr, WM_USER);
    pump.RunPass();
    EXPECT_TRUE(loop.handled.empty());
    EXPECT_TRUE(loop.flags.tickPending);
    EXPECT_EQ(loop.queue.Count(), 0u);

    loop.flags.processingEnabled = true;
    loop.queue.Post(nullptr, WM_USER);
    pump.RunPass();
    EXPECT_FALSE(loop.flags.tickPending);
    EXPECT_EQ(loop.handled, (std::vector<std::string>{"tick"}));
}

TEST(MessagePump, TickInsideATickDoesNotRun) {
    RecordingLoop loop;
    MessagePump pump = loop.MakePump();
    loop.flags.inTick = true;  // as a nested loop inside a tick sees it
    loop.queue.Post(nullptr, WM_USER);
    pump.PumpMessages(0x400, 0x400, true);
    EXPECT_TRUE(loop.handled.empty());
    EXPECT_FALSE(loop.flags.tickPending);
}

TEST(MessagePump, QuitDuringATickDestroysTheWindowAfterThePassAndTheLoopEndsOnWmQuit) {
    RecordingLoop loop;
    MessagePump pump = loop.MakePump();
    loop.duringTick = [&] { loop.flags.terminate = true; };
    loop.queue.Post(nullptr, WM_USER);
    loop.queue.Post(nullptr, 0x8001);
    pump.RunPass();
    EXPECT_EQ(loop.handled, (std::vector<std::string>{"tick", "32769", "terminate"}));

    loop.queue.PostQuit(1);
    loop.queue.Post(nullptr, 0x8002);  // never handled: the loop has ended
    loop.flags.terminate = false;
    pump.Run();
    EXPECT_TRUE(loop.flags.loopQuit);
    EXPECT_EQ(loop.handled.back(), "terminate");
}

TEST(MessageQueue, PeekTakesTheOldestMessageOfTheRangeAndWaitWakesOnAPostFromAnotherThread) {
    platform::MessageQueue queue;
    queue.Post(nullptr, 0x401, 1);
    queue.Post(nullptr, 0x200, 2);
    queue.Post(nullptr, 0x401, 3);
    platform::MSG message;
    ASSERT_TRUE(queue.Peek(message, 0x401, 0x401, true));
    EXPECT_EQ(message.wParam, 1u);
    ASSERT_TRUE(queue.Peek(message, 0, 0, false));
    EXPECT_EQ(message.message, 0x200u);
    EXPECT_FALSE(queue.Peek(message, 0x402, 0x7FFF, true));
    queue.Clear();
    EXPECT_FALSE(queue.WaitFor(std::chrono::milliseconds(20)));
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.Post(nullptr, WM_USER);
    });
    EXPECT_TRUE(queue.WaitFor(std::chrono::seconds(10)));
    poster.join();
}

}  // namespace
