// Outside requests against the real engine: the engine program runs headless
// on a copy of the demo game, and requests go through ombtool request and the
// client the tool uses.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/Catalogue.h"
#include "platform/NamedMutex.h"
#include "platform/NamedSemaphore.h"
#include "platform/RequestClient.h"
#include "platform/SharedMemory.h"
#include "platform/SharedMemoryNames.h"
#include "platform/InstanceLock.h"
#include "support/EngineGame.h"
#include "support/TestGameName.h"

namespace fs = std::filesystem;
using engine_game::DemoGame;
using engine_game::RunRequestTool;
using engine_game::ToolResult;
using Status = platform::RequestOutcome::Status;

namespace {

std::string DemoText(const char* tag, int index) {
    static Catalogue catalogue = [] {
        Catalogue c;
        c.ReadFile(std::string(OMB_SOURCE_DIR) + "/content/demo/Catalogue/Script-en.catalogue");
        return c;
    }();
    return catalogue.Get(tag, index);
}

std::string UniqueGame(const char* what) {
    return TestGameName(std::string("OmbRequest") + what + std::to_string(getpid()));
}

// A process of the test's own that lives until it is let go: it stands for
// whatever unrelated process the system has given a killed engine's id to.
class LiveProcess {
public:
    LiveProcess() {
        int fds[2];
        // Close-on-exec: an engine started meanwhile must not keep it alive.
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(fds[1]);
            char c;
            while (read(fds[0], &c, 1) < 0 && errno == EINTR) {
            }
            _exit(0);
        }
        close(fds[0]);
        m_release = fds[1];
    }
    ~LiveProcess() {
        if (m_release >= 0)
            close(m_release);  // its read ends
        if (pid > 0)
            waitpid(pid, nullptr, 0);
    }
    LiveProcess(const LiveProcess&) = delete;
    LiveProcess& operator=(const LiveProcess&) = delete;

    pid_t pid = -1;

private:
    int m_release = -1;
};

// Removes whatever of the game's objects a failed test leaves.
struct ObjectsRemoved {
    ~ObjectsRemoved() {
        platform::SharedMemory::Unlink("/" + game + "_mem");
        platform::NamedMutex::Unlink("/" + game + "_mutex");
        platform::NamedSemaphore::Unlink("/" + game + "_request");
        platform::NamedSemaphore::Unlink("/" + game + "_result");
        platform::SharedMemory::Unlink(
            platform::InstanceLock::ObjectNameFor(platform::InstanceLock::NameForGame(game)));
    }
    std::string game;
};

}  // namespace

class RequestEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demo = new DemoGame(UniqueGame("Suite"));
        engine = demo->Start();
    }
    static void TearDownTestSuite() {
        if (engine) {
            EXPECT_EQ(DemoGame::Stop(engine), 1);
            // An orderly shutdown leaves no object of the game behind.
            EXPECT_EQ(demo->ObjectsLeft(), 0);
        }
        delete demo;
    }
    void SetUp() override { ASSERT_NE(engine, 0) << demo->EngineOutput(); }

    static DemoGame* demo;
    static pid_t engine;
};
DemoGame* RequestEngine::demo = nullptr;
pid_t RequestEngine::engine = 0;

TEST_F(RequestEngine, BlockHeaderSizeAndMode) {
    const fs::path mem = "/dev/shm/" + demo->game + "_mem";
    EXPECT_EQ(fs::file_size(mem), 1048600u);
    EXPECT_EQ(fs::status(mem).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    std::ifstream in(mem, std::ios::binary);
    unsigned char header[24];
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(header), 24));
    EXPECT_EQ(std::memcmp(header, "zq9@", 4), 0);
    EXPECT_EQ(platform::ReadBlockWord(header, 4), engine);
    EXPECT_EQ(platform::ReadBlockWord(header, 16), 1048576);
    EXPECT_EQ(platform::ReadBlockWord(header, 20), 0);
    EXPECT_EQ(demo->ObjectsLeft(), 4);
}

TEST_F(RequestEngine, ToolRepliesAndExitCodes) {
    struct Case {
        std::string request;
        int exitCode;
        std::string out;
    } cases[] = {
        {"execute\n", 0, ""},
        {"execute", 0, ""},
        {"iscr\r\n", 0, ""},
        // First words the engine ignores are refused by the tool.
        {"EXECUTE\n", 1, ""},
        {" execute\n", 1, ""},
        {"", 1, ""},
        {"scrp 1 2 3\n", 1, DemoText("script_error", 5)},
        // The largest request that fits the data area with its final zero.
        {"execute\n" + std::string(1048575 - 8, ' '), 0, ""},
        // One byte more is refused by the tool without asking the engine.
        {"execute\n" + std::string(1048576 - 8, ' '), 1, ""},
    };
    for (const auto& c : cases) {
        ToolResult result = RunRequestTool(*demo, c.request);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.request.substr(0, 20);
        EXPECT_EQ(result.out, c.out) << c.request.substr(0, 20);
    }
}

TEST_F(RequestEngine, ManyRequestsInARowAndFromFourClientsAtOnce) {
    int answered = 0;
    for (int i = 0; i < 1000; ++i) {
        const bool scrp = i % 2 == 0;
        platform::RequestOutcome outcome = platform::SendRequest(demo->game, scrp ? "scrp 1\n" : "execute\n", 30000);
        if (outcome.status == Status::Answered && outcome.resultCode == (scrp ? 1 : 0))
            ++answered;
    }
    EXPECT_EQ(answered, 1000);

    std::atomic<int> right{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c)
        clients.emplace_back([&, c] {
            for (int i = 0; i < 250; ++i) {
                const bool scrp = (i + c) % 2 == 0;
                platform::RequestOutcome outcome =
                    platform::SendRequest(demo->game, scrp ? "scrp\n" : "execute\n", 30000);
                if (outcome.status == Status::Answered && outcome.resultCode == (scrp ? 1 : 0) &&
                    outcome.reply == (scrp ? DemoText("script_error", 5) : ""))
                    right++;
            }
        });
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(right, 1000);
}

// The Startup world ran the demo's switcher folder at start-up; scrp
// requests install event scripts that later requests find again.
TEST_F(RequestEngine, BootstrapAndInstalledScripts) {
    ToolResult result = RunRequestTool(*demo, "execute\noutv game \"demo_switcher_runs\" outs sorc 1 1 0 1000");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "1outs \"The demo's switcher is installed.\" ");

    result = RunRequestTool(*demo, "scrp 2 3 0 9\nouts \"hello\"");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, DemoText("script_error", 0));
    result = RunRequestTool(*demo, "execute\nouts sorc 2 3 0 9 outv sorq 2 3 7 9 outv sorq 2 4 0 9");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "outs \"hello\"10");
}

TEST(RequestEngineRestart, AKilledEngineIsReplacedAndAStoppedOneLeavesNothing) {
    DemoGame demo(UniqueGame("Restart"));
    pid_t first = demo.Start();
    ASSERT_NE(first, 0) << demo.EngineOutput();
    EXPECT_EQ(RunRequestTool(demo, "execute\n").exitCode, 0);

    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    EXPECT_EQ(demo.ObjectsLeft(), 4);  // a killed engine cannot clean up
    // The tool sees at once that nobody serves the block.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunRequestTool(demo, "execute\n", "--timeout 20").exitCode, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    pid_t second = demo.Start();
    ASSERT_NE(second, 0) << demo.EngineOutput();
    EXPECT_EQ(demo.BlockProcessId(), second);
    ToolResult result = RunRequestTool(demo, "scrp 1 2 3\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, DemoText("script_error", 5));

    EXPECT_EQ(DemoGame::Stop(second), 1);
    EXPECT_EQ(demo.ObjectsLeft(), 0);
    EXPECT_EQ(RunRequestTool(demo, "execute\n").exitCode, 2);
}

// The system may give a killed engine's process id to any other process. The
// next engine holds the game's single-instance lock, so the block it finds is
// a leftover all the same: it is replaced, and requests get answers.
TEST(RequestEngineRestart, AKilledEnginesBlockNamingAnotherLiveProcessIsReplaced) {
    DemoGame demo(UniqueGame("Reused"));
    ObjectsRemoved cleanUp{demo.game};
    pid_t first = demo.Start();
    ASSERT_NE(first, 0) << demo.EngineOutput();
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);

    LiveProcess other;
    ASSERT_GT(other.pid, 0);
    {
        platform::SharedMemory block;
        ASSERT_EQ(block.Open("/" + demo.game + "_mem", true), platform::NamedObjectResult::Ok);
        platform::WriteBlockWord(block.Address(), platform::kProcessIdOffset, other.pid);
    }
    ASSERT_EQ(demo.BlockProcessId(), other.pid);
    ASSERT_FALSE(platform::ProcessHasEnded(other.pid));

    pid_t second = demo.Start();
    ASSERT_NE(second, 0) << demo.EngineOutput();
    ToolResult result = RunRequestTool(demo, "execute\noutv 7", "--timeout 20");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "7");
    EXPECT_EQ(DemoGame::Stop(second), 1);
    EXPECT_EQ(demo.ObjectsLeft(), 0);
    EXPECT_FALSE(platform::ProcessHasEnded(other.pid));  // left alone
}

// An engine killed after it made its mutex and events but before its block:
// the next engine of the game holds the game's lock, so they are its own to
// remove, and it starts.
TEST(RequestEngineRestart, AnEngineStartsOverTheMutexAndEventsLeftWithoutABlock) {
    DemoGame demo(UniqueGame("NoBlock"));
    ObjectsRemoved cleanUp{demo.game};
    pid_t first = demo.Start();
    ASSERT_NE(first, 0) << demo.EngineOutput();
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    ASSERT_TRUE(platform::SharedMemory::Unlink("/" + demo.game + "_mem"));
    ASSERT_EQ(demo.ObjectsLeft(), 3);

    pid_t second = demo.Start();
    ASSERT_NE(second, 0) << demo.EngineOutput();
    ToolResult result = RunRequestTool(demo, "execute\noutv 7", "--timeout 60");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "7");
    EXPECT_EQ(DemoGame::Stop(second), 1);
    EXPECT_EQ(demo.ObjectsLeft(), 0);
}

namespace {

// A client that follows the block's first layout: it takes the mutex, writes
// its request at offset 24, signals and waits for the result, and never
// reads or writes the word at offset 20.
struct FirstLayoutReply {
    bool answered = false;
    int resultCode = -1;
    int length = -1;
    std::string text;
};

FirstLayoutReply FirstLayoutRequest(const std::string& game, const std::string& request, int timeoutMs = 120000) {
    FirstLayoutReply reply;
    platform::SharedMemory memory;
    platform::NamedMutex mutex;
    platform::NamedSemaphore requestEvent, resultEvent;
    if (memory.Open("/" + game + "_mem", true) != platform::NamedObjectResult::Ok ||
        mutex.Open("/" + game + "_mutex") != platform::NamedObjectResult::Ok ||
        requestEvent.Open("/" + game + "_request") != platform::NamedObjectResult::Ok ||
        resultEvent.Open("/" + game + "_result") != platform::NamedObjectResult::Ok)
        return reply;
    const platform::LockResult lock = mutex.Lock(timeoutMs);
    if (lock != platform::LockResult::Acquired && lock != platform::LockResult::Abandoned)
        return reply;
    char* block = static_cast<char*>(memory.Address());
    std::memcpy(block + 24, request.c_str(), request.size() + 1);
    requestEvent.Set();
    if (resultEvent.Wait(timeoutMs) == platform::WaitResult::Signalled) {
        reply.answered = true;
        reply.resultCode = platform::ReadBlockWord(block, 8);
        reply.length = platform::ReadBlockWord(block, 12);
        reply.text = block + 24;
    }
    mutex.Unlock();
    return reply;
}

// The request state word, read as a client of the first layout never does:
// to see the engine done with a request whose sender gave up.
bool WaitUntilTheAreaIsFree(const std::string& game) {
    platform::SharedMemory memory;
    if (memory.Open("/" + game + "_mem", false) != platform::NamedObjectResult::Ok)
        return false;
    for (int i = 0; i < 6000; ++i) {
        if (platform::LoadRequestState(memory.Address()) == platform::kAreaFree)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Waits until the block's request state is the given one, as a tool that
// keeps it sees it.
bool WaitUntilTheStateIs(const std::string& game, std::int32_t state) {
    platform::SharedMemory memory;
    if (memory.Open("/" + game + "_mem", false) != platform::NamedObjectResult::Ok)
        return false;
    for (int i = 0; i < 6000; ++i) {
        if (platform::LoadRequestState(memory.Address()) == state)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Waits until the block's data area holds the text (its zero included).
bool WaitUntilTheAreaHolds(const std::string& game, const std::string& text) {
    platform::SharedMemory memory;
    if (memory.Open("/" + game + "_mem", false) != platform::NamedObjectResult::Ok)
        return false;
    const char* area = static_cast<const char*>(memory.Address()) + platform::kBlockHeaderSize;
    for (int i = 0; i < 6000; ++i) {
        if (std::memcmp(area, text.c_str(), text.size() + 1) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool WaitUntilTheFileExists(const fs::path& path) {
    for (int i = 0; i < 6000; ++i) {
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Script that keeps the engine busy until the test makes the file of that
// name in the game's Journal folder; between looks it copies a string of
// 8 MB, so that few instructions run and the frozen-script question never
// comes however long it takes.
std::string HeldUntil(const std::string& file) {
    return "sets va01 \"x\" reps 23 adds va01 va01 repe loop sets va02 va01 file glob 1 \"" + file +
           "\" setv va03 inni file iclo untl va03 > 0 ";
}

// Sends a request as a tool that keeps the request state does, waits until
// the engine has taken it, and gives it up as such a tool does when its time
// is out: the engine goes on answering it, to nobody. False when the engine
// does not take it within two minutes.
bool SendAndGiveUpOnceTaken(const std::string& game, const std::string& request) {
    platform::SharedMemory memory;
    platform::NamedMutex mutex;
    platform::NamedSemaphore requestEvent;
    if (memory.Open("/" + game + "_mem", true) != platform::NamedObjectResult::Ok ||
        mutex.Open("/" + game + "_mutex") != platform::NamedObjectResult::Ok ||
        requestEvent.Open("/" + game + "_request") != platform::NamedObjectResult::Ok)
        return false;
    if (mutex.Lock(120000) != platform::LockResult::Acquired || !WaitUntilTheStateIs(game, platform::kAreaFree))
        return false;
    void* block = memory.Address();
    platform::StoreRequestState(block, platform::kRequestWriting);
    std::memcpy(static_cast<char*>(block) + platform::kBlockHeaderSize, request.c_str(), request.size() + 1);
    platform::StoreRequestState(block, platform::kRequestWritten);
    requestEvent.Set();
    const bool taken = WaitUntilTheStateIs(game, platform::kRequestAnswering) &&
                       platform::ChangeRequestState(block, platform::kRequestAnswering, platform::kSenderGone);
    mutex.Unlock();
    return taken;
}

}  // namespace

// A client that gives up waiting leaves its request to the engine, which
// answers nobody. The next client is never answered with that reply: one
// that keeps the request state is served once the engine is done, and its
// script runs, or, with too little time for that, it is refused (exit 2)
// and its script never runs; one of the first layout, which writes over the
// request being answered, gets its own reply. Either kind of tool says
// whether a request it gave up on was sent.
TEST(RequestEngineClients, AClientAfterOneThatGaveUpGetsItsOwnReplyOrIsRefused) {
    DemoGame demo(UniqueGame("GaveUp"));
    ObjectsRemoved cleanUp{demo.game};
    const pid_t engine = demo.Start();
    ASSERT_NE(engine, 0) << demo.EngineOutput();
    // Busy for that long, copying a string of 8 MB over and over: few
    // enough instructions that the frozen-script question never comes.
    const auto slow = [&demo](int milliseconds, const char* timeout) {
        return RunRequestTool(demo,
                              "execute\nsetv va00 msec addv va00 " + std::to_string(milliseconds) +
                                  " sets va01 \"x\" reps 23 adds va01 va01 repe"
                                  " loop sets va02 va01 untl msec >= va00 outs \"SLOW\"",
                              std::string("--timeout ") + timeout);
    };

    // Sent, and taken at once unless a tick runs long: it may still run
    // (or, not taken, it was withdrawn).
    ToolResult late = slow(3000, "2");
    EXPECT_EQ(late.exitCode, 2);
    EXPECT_NE(late.err.find("was sent"), std::string::npos) << late.err;
    ToolResult served = RunRequestTool(demo, "execute\nsetv game \"m\" 42 outs \"set\"", "--timeout 120");
    EXPECT_EQ(served.exitCode, 0);
    EXPECT_EQ(served.out, "set");
    EXPECT_EQ(RunRequestTool(demo, "execute\noutv game \"m\"").out, "42");

    EXPECT_EQ(slow(6000, "2").exitCode, 2);
    ToolResult refused = RunRequestTool(demo, "execute\nsetv game \"m\" 7 outs \"set\"", "--timeout 1");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("not sent"), std::string::npos) << refused.err;
    // Asked once the engine is done: the refused script never ran.
    ToolResult after = RunRequestTool(demo, "execute\noutv game \"m\"", "--timeout 120");
    EXPECT_EQ(after.exitCode, 0);
    EXPECT_EQ(after.out, "42");

    // A client of the first layout writes over the request being answered:
    // the request is seen taken and given up, and held until the first
    // layout's request stands in the block over it.
    const fs::path release = demo.Folder("Journal") / "release";
    const std::string held = "execute\n" + HeldUntil("release") + "outs \"SLOW\"";
    ASSERT_TRUE(SendAndGiveUpOnceTaken(demo.game, held));
    const std::string ownRequest = "execute\nsetv game \"m\" 43 outs \"own\"";
    auto sent = std::async(std::launch::async, [&] { return FirstLayoutRequest(demo.game, ownRequest); });
    ASSERT_TRUE(WaitUntilTheAreaHolds(demo.game, ownRequest));
    std::ofstream(release).put('x');
    FirstLayoutReply own = sent.get();
    fs::remove(release);
    ASSERT_TRUE(own.answered);
    EXPECT_EQ(own.text, "own");
    EXPECT_EQ(own.resultCode, 0);
    EXPECT_EQ(RunRequestTool(demo, "execute\noutv game \"m\"").out, "43");
    // ... or comes once the late reply has been made.
    ASSERT_TRUE(SendAndGiveUpOnceTaken(demo.game, held));
    std::ofstream(release).put('x');
    ASSERT_TRUE(WaitUntilTheAreaHolds(demo.game, "SLOW"));
    ASSERT_TRUE(WaitUntilTheAreaIsFree(demo.game));
    fs::remove(release);
    own = FirstLayoutRequest(demo.game, "execute\nsetv game \"m\" 44 outs \"own\"");
    ASSERT_TRUE(own.answered);
    EXPECT_EQ(own.text, "own");
    EXPECT_EQ(RunRequestTool(demo, "execute\noutv game \"m\"").out, "44");

    // A request equal to the last reply is a request, and so is one after
    // an empty reply.
    ASSERT_EQ(RunRequestTool(demo, "execute\nouts \"execute\"").out, "execute");
    FirstLayoutReply same = FirstLayoutRequest(demo.game, "execute");
    ASSERT_TRUE(same.answered);
    EXPECT_EQ(same.length, 1);
    EXPECT_EQ(same.text, "");
    ASSERT_EQ(RunRequestTool(demo, "execute\n").exitCode, 0);
    FirstLayoutReply afterEmpty = FirstLayoutRequest(demo.game, "execute\nsetv game \"m\" 45 outv 45");
    ASSERT_TRUE(afterEmpty.answered);
    EXPECT_EQ(afterEmpty.text, "45");

    // A tool that cannot take the block sends nothing.
    {
        platform::NamedMutex held;
        ASSERT_EQ(held.Open("/" + demo.game + "_mutex"), platform::NamedObjectResult::Ok);
        ASSERT_EQ(held.Lock(10000), platform::LockResult::Acquired);
        ToolResult blocked = RunRequestTool(demo, "execute\nsetv game \"m\" 8", "--timeout 0.3");
        EXPECT_EQ(blocked.exitCode, 2);
        EXPECT_NE(blocked.err.find("not sent"), std::string::npos) << blocked.err;
        held.Unlock();
    }
    EXPECT_EQ(RunRequestTool(demo, "execute\noutv game \"m\"").out, "45");

    EXPECT_EQ(DemoGame::Stop(engine), 1);
    EXPECT_EQ(demo.ObjectsLeft(), 0);
}

// A tool of the first layout sends while the engine is held (here by an
// agent's timer script) and gives up; the next tool keeps the request state
// and is answered at the first tool's wake. The wake the next tool gave
// finds the engine's own reply in the block: only what a client wrote is a
// request, so the reply, though it reads as one, never runs.
TEST(RequestEngineClients, ALeftoverWakeNeverTakesTheEnginesOwnReplyForARequest) {
    DemoGame demo(UniqueGame("Leftover"));
    ObjectsRemoved cleanUp{demo.game};
    const pid_t engine = demo.Start();
    ASSERT_NE(engine, 0) << demo.EngineOutput();
    const fs::path held = demo.Folder("Journal") / "held";
    const fs::path release = demo.Folder("Journal") / "release";
    ASSERT_EQ(RunRequestTool(demo, "scrp 9 9 9 9\ninst file oope 1 \"held\" 0 outs \"x\" file oclo " +
                                       HeldUntil("release") + "tick 0")
                  .exitCode,
              0);
    ASSERT_EQ(RunRequestTool(demo, "execute\nnew: simp 9 9 9 \"hand\" 1 0 0 tick 1").exitCode, 0);
    ASSERT_TRUE(WaitUntilTheFileExists(held));

    const FirstLayoutReply gaveUp = FirstLayoutRequest(demo.game, "execute\nouts \"first\"", 300);
    EXPECT_FALSE(gaveUp.answered);
    const std::string request = "execute\nouts \"execute\\nsetv game \\\"inj\\\" 9\"";
    auto next = std::async(std::launch::async, [&] { return RunRequestTool(demo, request, "--timeout 120"); });
    ASSERT_TRUE(WaitUntilTheStateIs(demo.game, platform::kRequestWritten));
    std::ofstream(release).put('x');
    const ToolResult reply = next.get();
    EXPECT_EQ(reply.exitCode, 0) << reply.err;
    EXPECT_EQ(reply.out, "execute\nsetv game \"inj\" 9");
    // Asked after the leftover wake was taken: the reply never ran.
    EXPECT_EQ(RunRequestTool(demo, "execute\noutv game \"inj\"").out, "0");
    EXPECT_EQ(DemoGame::Stop(engine), 1);
}
