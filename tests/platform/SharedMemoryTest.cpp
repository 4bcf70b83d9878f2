// Named shared memory, auto-reset semaphores, the robust named mutex and the
// request client against a stand-in engine thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/NamedMutex.h"
#include "platform/NamedSemaphore.h"
#include "platform/RequestClient.h"
#include "platform/SharedMemory.h"
#include "platform/SharedMemoryNames.h"
#include "support/EndedProcess.h"
#include "support/TestGameName.h"

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

// Object names unique to this process and test.
std::string UniqueGame(const char* what) {
    static int counter = 0;
    return TestGameName("ombtest_" + std::to_string(getpid()) + "_" + what + "_" + std::to_string(++counter));
}

std::string Name(const std::string& game, const char* suffix) {
    std::string name;
    EXPECT_TRUE(FormRequestObjectName(game, suffix, name));
    return name;
}

std::filesystem::perms ModeOf(const std::string& devShmFile) {
    return std::filesystem::status("/dev/shm/" + devShmFile).permissions();
}

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

}  // namespace

TEST(RequestObjectNames, FormedWithinTheBufferAndWithoutSlashes) {
    const std::string longest(kRequestNameBufferSize - 2 - std::strlen(kRequestSuffix), 'g');
    struct Case {
        std::string game;
        const char* suffix;
        bool ok;
        std::string name;
    } cases[] = {
        {"Demo", kMemorySuffix, true, "/Demo_mem"},
        {"Demo", kMutexSuffix, true, "/Demo_mutex"},
        {"My Game", kRequestSuffix, true, "/My Game_request"},
        {"", kMemorySuffix, false, ""},
        {"a/b", kMemorySuffix, false, ""},
        {"../x", kResultSuffix, false, ""},
        {std::string("a\0b", 3), kMemorySuffix, false, ""},
        {longest, kRequestSuffix, true, "/" + longest + "_request"},
        {longest + "g", kRequestSuffix, false, ""},
    };
    for (const auto& c : cases) {
        std::string out = "untouched";
        EXPECT_EQ(FormRequestObjectName(c.game, c.suffix, out), c.ok) << c.game;
        EXPECT_EQ(out, c.ok ? c.name : "untouched") << c.game;
        if (c.ok) {
            EXPECT_LT(out.size(), kRequestNameBufferSize);
        }
    }
}

TEST(BlockWords, LittleEndianAtAnyOffset) {
    unsigned char bytes[8] = {};
    WriteBlockWord(bytes, 1, 0x01020304);
    EXPECT_EQ(bytes[1], 0x04);
    EXPECT_EQ(bytes[4], 0x01);
    EXPECT_EQ(ReadBlockWord(bytes, 1), 0x01020304);
    WriteBlockWord(bytes, 4, -2);
    EXPECT_EQ(ReadBlockWord(bytes, 4), -2);
}

TEST(SharedMemory, CreatedExclusivelyOwnerOnlyAndZeroed) {
    const std::string name = Name(UniqueGame("shm"), kMemorySuffix);
    // Even a umask that takes the owner's bits away leaves the block 0600.
    mode_t old = umask(0277);
    SharedMemory memory;
    NamedObjectResult created = memory.Create(name, 5000);
    umask(old);
    ASSERT_EQ(created, NamedObjectResult::Ok) << memory.ErrorText();
    EXPECT_EQ(memory.Size(), 5000u);
    EXPECT_EQ(ModeOf(name.substr(1)), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const char* bytes = static_cast<const char*>(memory.Address());
    EXPECT_TRUE(std::all_of(bytes, bytes + 5000, [](char c) { return c == 0; }));

    SharedMemory second;
    EXPECT_EQ(second.Create(name, 100), NamedObjectResult::Exists);
    EXPECT_FALSE(second.IsOpen());

    ASSERT_EQ(second.Open(name, true), NamedObjectResult::Ok);
    EXPECT_EQ(second.Size(), 5000u);
    static_cast<char*>(second.Address())[4999] = 'x';
    EXPECT_EQ(bytes[4999], 'x');

    EXPECT_TRUE(SharedMemory::Unlink(name));
    EXPECT_FALSE(SharedMemory::Unlink(name));
    SharedMemory third;
    EXPECT_EQ(third.Open(name, false), NamedObjectResult::Missing);
    // The mappings outlive the name.
    EXPECT_EQ(bytes[4999], 'x');
}

TEST(ProcessHasEnded, LiveEndedUnreapedAndInvalidIds) {
    EXPECT_FALSE(ProcessHasEnded(CurrentProcessId()));
    EXPECT_TRUE(ProcessHasEnded(0));   // would address our process group
    EXPECT_TRUE(ProcessHasEnded(-1));  // would address every process
    EXPECT_TRUE(ProcessHasEnded(EndedProcessId()));

    pid_t zombie = fork();
    if (zombie == 0)
        _exit(0);
    // Not reaped yet: the process has ended although its id still answers.
    for (int i = 0; i < 200 && !ProcessHasEnded(zombie); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(ProcessHasEnded(zombie));
    waitpid(zombie, nullptr, 0);
}

TEST(NamedSemaphore, AutoResetEventBehaviour) {
    const std::string name = Name(UniqueGame("sem"), kRequestSuffix);
    NamedSemaphore event;
    ASSERT_EQ(event.Create(name), NamedObjectResult::Ok) << event.ErrorText();
    EXPECT_EQ(ModeOf("sem." + name.substr(1)) & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    NamedSemaphore again;
    EXPECT_EQ(again.Create(name), NamedObjectResult::Exists);

    NamedSemaphore other;
    ASSERT_EQ(other.Open(name), NamedObjectResult::Ok);
    // Not signalled at creation.
    EXPECT_EQ(event.Wait(0), WaitResult::TimedOut);
    // Two signals before the waiter waits again count as one.
    EXPECT_TRUE(other.Set());
    EXPECT_TRUE(other.Set());
    EXPECT_EQ(event.Wait(0), WaitResult::Signalled);
    EXPECT_EQ(event.Wait(0), WaitResult::TimedOut);
    // Reset takes a pending signal away.
    other.Set();
    event.Reset();
    EXPECT_EQ(event.Wait(0), WaitResult::TimedOut);

    auto start = Clock::now();
    EXPECT_EQ(event.Wait(150), WaitResult::TimedOut);
    EXPECT_GE(MsSince(start), 140);

    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        other.Set();
    });
    EXPECT_EQ(event.Wait(-1), WaitResult::Signalled);
    setter.join();

    EXPECT_TRUE(NamedSemaphore::Unlink(name));
    NamedSemaphore gone;
    EXPECT_EQ(gone.Open(name), NamedObjectResult::Missing);
    NamedSemaphore closed;
    EXPECT_FALSE(closed.Set());
    EXPECT_EQ(closed.Wait(0), WaitResult::Failed);
}

TEST(NamedMutex, OwnedAtCreationThenOneHolderAtATime) {
    const std::string name = Name(UniqueGame("mutex"), kMutexSuffix);
    NamedMutex engine;
    ASSERT_EQ(engine.Create(name, true), NamedObjectResult::Ok) << engine.ErrorText();
    EXPECT_TRUE(engine.IsHeld());
    EXPECT_EQ(ModeOf(name.substr(1)), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    NamedMutex again;
    EXPECT_EQ(again.Create(name, false), NamedObjectResult::Exists);

    std::atomic<int> result{-1};
    std::atomic<bool> refused{false};
    std::thread client([&] {
        NamedMutex m;
        if (m.Open(name) != NamedObjectResult::Ok)
            return;
        if (m.Lock(50) != LockResult::TimedOut)
            return;
        refused = true;
        result = m.Lock(5000) == LockResult::Acquired ? 1 : 0;
    });
    // The holder lets go only once the client's first try was refused.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!refused && result == -1 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(engine.Unlock());
    client.join();  // the client's Close releases it
    EXPECT_EQ(result, 1);
    EXPECT_EQ(engine.Lock(0), LockResult::Acquired);
    engine.Close();
    EXPECT_TRUE(NamedMutex::Unlink(name));
}

TEST(NamedMutex, HolderThatDiesHandsTheMutexOn) {
    const std::string name = Name(UniqueGame("mutex"), kMutexSuffix);
    NamedMutex engine;
    ASSERT_EQ(engine.Create(name, false), NamedObjectResult::Ok);
    pid_t child = fork();
    if (child == 0) {
        NamedMutex m;
        if (m.Open(name) != NamedObjectResult::Ok || m.Lock(1000) != LockResult::Acquired)
            _exit(1);
        _exit(0);  // dies holding it: no destructor runs
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    NamedMutex next;
    ASSERT_EQ(next.Open(name), NamedObjectResult::Ok);
    EXPECT_EQ(next.Lock(1000), LockResult::Abandoned);
    EXPECT_TRUE(next.Unlock());
    EXPECT_EQ(next.Lock(1000), LockResult::Acquired);
    next.Close();
    engine.Close();
    NamedMutex::Unlink(name);
}

TEST(NamedMutex, RefusesAnObjectThatIsNotAMutex) {
    const std::string name = Name(UniqueGame("mutex"), kMutexSuffix);
    SharedMemory impostor;
    ASSERT_EQ(impostor.Create(name, 3), NamedObjectResult::Ok);
    NamedMutex m;
    EXPECT_EQ(m.Open(name), NamedObjectResult::Failed);
    EXPECT_EQ(m.Lock(0), LockResult::Failed);
    SharedMemory::Unlink(name);
}

namespace {

// Plays the engine's part: the four objects and a thread that answers each
// request written into the block with "echo:" and the request, result code 1
// when it starts with "!". A wake without a written request is not served; a
// withdrawn one frees the area; a reply whose sender stopped waiting is not
// signalled.
class StandInEngine {
public:
    explicit StandInEngine(const std::string& game, int dataSize = 64) : m_dataSize(dataSize) {
        m_names[0] = Name(game, kMutexSuffix);
        m_names[1] = Name(game, kRequestSuffix);
        m_names[2] = Name(game, kResultSuffix);
        m_names[3] = Name(game, kMemorySuffix);
        EXPECT_EQ(m_mutex.Create(m_names[0], true), NamedObjectResult::Ok);
        EXPECT_EQ(m_request.Create(m_names[1]), NamedObjectResult::Ok);
        EXPECT_EQ(m_result.Create(m_names[2]), NamedObjectResult::Ok);
        EXPECT_EQ(m_memory.Create(m_names[3], kBlockHeaderSize + dataSize), NamedObjectResult::Ok);
        std::memcpy(Block(), kBlockSignature, 4);
        WriteBlockWord(Block(), kProcessIdOffset, CurrentProcessId());
        WriteBlockWord(Block(), kDataSizeOffset, dataSize);
        m_mutex.Unlock();
    }
    ~StandInEngine() {
        Stop();
        m_mutex.Close();
        m_request.Close();
        m_result.Close();
        m_memory.Close();
        NamedMutex::Unlink(m_names[0]);
        NamedSemaphore::Unlink(m_names[1]);
        NamedSemaphore::Unlink(m_names[2]);
        SharedMemory::Unlink(m_names[3]);
    }
    char* Block() { return static_cast<char*>(m_memory.Address()); }

    void Serve(int answerDelayMs = 0) {
        m_thread = std::thread([this, answerDelayMs] {
            while (!m_stop) {
                if (m_request.Wait(20) != WaitResult::Signalled)
                    continue;
                if (ChangeRequestState(Block(), kSenderGone, kAreaFree)) {
                    m_withdrawn++;
                    continue;
                }
                if (!ChangeRequestState(Block(), kRequestWritten, kRequestAnswering))
                    continue;
                if (m_busy.exchange(true))
                    m_overlapped = true;
                std::string text(Block() + kBlockHeaderSize, strnlen(Block() + kBlockHeaderSize, m_dataSize));
                std::this_thread::sleep_for(std::chrono::milliseconds(answerDelayMs));
                std::string reply = "echo:" + text;
                reply.resize(std::min<std::size_t>(reply.size(), m_dataSize - 1));
                std::memcpy(Block() + kBlockHeaderSize, reply.c_str(), reply.size() + 1);
                WriteBlockWord(Block(), kReplyLengthOffset, static_cast<int>(reply.size() + 1));
                WriteBlockWord(Block(), kResultCodeOffset, !text.empty() && text[0] == '!');
                m_served++;
                m_busy = false;
                if (ExchangeRequestState(Block(), kAreaFree) != kSenderGone)
                    m_result.Set();
            }
        });
    }
    void Stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    NamedSemaphore& ResultEvent() { return m_result; }
    int Served() const { return m_served; }
    int Withdrawn() const { return m_withdrawn; }
    bool Overlapped() const { return m_overlapped; }

private:
    int m_dataSize;
    std::string m_names[4];
    NamedMutex m_mutex;
    NamedSemaphore m_request, m_result;
    SharedMemory m_memory;
    std::thread m_thread;
    std::atomic<bool> m_stop{false}, m_busy{false}, m_overlapped{false};
    std::atomic<int> m_served{0}, m_withdrawn{0};
};

}  // namespace

TEST(RequestClient, RefusesBeforeTouchingTheEngine) {
    auto start = Clock::now();
    RequestOutcome none = SendRequest(UniqueGame("absent"), "execute\n", 5000);
    EXPECT_EQ(none.status, RequestOutcome::Status::NoAnswer);
    EXPECT_NE(none.error.find("no engine"), std::string::npos) << none.error;
    EXPECT_EQ(SendRequest("a/b", "x", 100).status, RequestOutcome::Status::BadName);
    EXPECT_EQ(SendRequest("", "x", 100).status, RequestOutcome::Status::BadName);

    const std::string game = UniqueGame("size");
    StandInEngine engine(game, 16);
    engine.Serve();
    // Data size 16: 15 bytes and the final zero fit, 16 bytes do not.
    RequestOutcome fits = SendRequest(game, std::string(15, 'a'), 5000);
    EXPECT_EQ(fits.status, RequestOutcome::Status::Answered);
    EXPECT_EQ(fits.reply, "echo:aaaaaaaaaa");
    RequestOutcome tooLarge = SendRequest(game, std::string(16, 'a'), 5000);
    EXPECT_EQ(tooLarge.status, RequestOutcome::Status::TooLarge);
    EXPECT_EQ(engine.Served(), 1);
    EXPECT_LT(MsSince(start), 3000);
}

TEST(RequestClient, RefusesABlockThatIsNotAnEngines) {
    const std::string game = UniqueGame("badblock");
    struct Case {
        const char* what;
        const char* signature;
        int dataSize;
    } cases[] = {
        {"signature", "zq9!", 40},
        {"data size larger than the object", "zq9@", 41},
        {"negative data size", "zq9@", -5},
        {"zero data size", "zq9@", 0},
    };
    for (const auto& c : cases) {
        StandInEngine engine(game, 40);
        std::memcpy(engine.Block(), c.signature, 4);
        WriteBlockWord(engine.Block(), kDataSizeOffset, c.dataSize);
        engine.Serve();
        RequestOutcome outcome = SendRequest(game, "x", 2000);
        EXPECT_EQ(outcome.status, RequestOutcome::Status::NoAnswer) << c.what;
        EXPECT_EQ(engine.Served(), 0) << c.what;
    }
}

TEST(RequestClient, ReplyResultCodeAndFinalZero) {
    const std::string game = UniqueGame("reply");
    StandInEngine engine(game, 64);
    engine.Serve();
    RequestOutcome ok = SendRequest(game, "execute\n", 5000);
    ASSERT_EQ(ok.status, RequestOutcome::Status::Answered) << ok.error;
    EXPECT_EQ(ok.resultCode, 0);
    EXPECT_EQ(ok.reply, "echo:execute\n");
    RequestOutcome failed = SendRequest(game, "!bad", 5000);
    EXPECT_EQ(failed.resultCode, 1);
    EXPECT_EQ(failed.reply, "echo:!bad");
    // A stale result left by a client that gave up is not taken for the reply.
    engine.ResultEvent().Set();
    RequestOutcome after = SendRequest(game, "fresh", 5000);
    EXPECT_EQ(after.reply, "echo:fresh");
}

TEST(RequestClient, DistrustsTheReplyLengthWord) {
    const std::string game = UniqueGame("length");
    StandInEngine engine(game, 32);
    // An engine that claims a huge reply: the client reads within the block.
    std::atomic<bool> stop{false};
    NamedSemaphore request, result;
    ASSERT_EQ(request.Open(Name(game, kRequestSuffix)), NamedObjectResult::Ok);
    ASSERT_EQ(result.Open(Name(game, kResultSuffix)), NamedObjectResult::Ok);
    std::thread liar([&] {
        while (!stop)
            if (request.Wait(20) == WaitResult::Signalled) {
                std::memset(engine.Block() + kBlockHeaderSize, 'r', 32);
                WriteBlockWord(engine.Block(), kReplyLengthOffset, 0x7fffffff);
                StoreRequestState(engine.Block(), kAreaFree);
                result.Set();
            }
    });
    RequestOutcome outcome = SendRequest(game, "x", 5000);
    stop = true;
    liar.join();
    EXPECT_EQ(outcome.status, RequestOutcome::Status::Answered);
    EXPECT_EQ(outcome.reply, std::string(32, 'r'));
}

TEST(RequestClient, StopsWaitingWhenTheEngineHasEndedOrTimeRunsOut) {
    const std::string game = UniqueGame("silent");
    StandInEngine engine(game, 64);  // never answers
    auto start = Clock::now();
    RequestOutcome timedOut = SendRequest(game, "x", 300);
    EXPECT_EQ(timedOut.status, RequestOutcome::Status::NoAnswer);
    EXPECT_GE(MsSince(start), 290);
    EXPECT_LT(MsSince(start), 2000);

    // The block names a process that has ended: no long wait.
    WriteBlockWord(engine.Block(), kProcessIdOffset, EndedProcessId());
    start = Clock::now();
    EXPECT_EQ(SendRequest(game, "x", 20000).status, RequestOutcome::Status::NoAnswer);
    EXPECT_LT(MsSince(start), 2000);

    // The engine ends while the client waits for its result.
    pid_t child = fork();
    if (child == 0) {
        usleep(300000);
        _exit(0);
    }
    WriteBlockWord(engine.Block(), kProcessIdOffset, child);
    std::thread reaper([child] { waitpid(child, nullptr, 0); });
    start = Clock::now();
    RequestOutcome ended = SendRequest(game, "x", 20000);
    reaper.join();
    EXPECT_EQ(ended.status, RequestOutcome::Status::NoAnswer);
    EXPECT_NE(ended.error.find("ended"), std::string::npos) << ended.error;
    EXPECT_LT(MsSince(start), 3000);
}

TEST(RequestClient, ClientsTakeTurnsAndADeadHolderDoesNotBlock) {
    const std::string game = UniqueGame("turns");
    StandInEngine engine(game, 256);

    // A client that dies holding the mutex (forked before any thread starts).
    pid_t child = fork();
    if (child == 0) {
        NamedMutex m;
        if (m.Open(Name(game, kMutexSuffix)) != NamedObjectResult::Ok || m.Lock(1000) != LockResult::Acquired)
            _exit(1);
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    engine.Serve(2);

    constexpr int kClients = 4, kEach = 25;
    std::atomic<int> good{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            for (int i = 0; i < kEach; ++i) {
                std::string text = "client " + std::to_string(c) + " request " + std::to_string(i);
                RequestOutcome outcome = SendRequest(game, text, 20000);
                if (outcome.status == RequestOutcome::Status::Answered && outcome.reply == "echo:" + text)
                    good++;
            }
        });
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(good, kClients * kEach);
    EXPECT_EQ(engine.Served(), kClients * kEach);
    EXPECT_FALSE(engine.Overlapped());
}

// A client that gives up while its request is answered leaves it to the
// engine, which answers nobody. The next client never takes that reply for
// its own, and its own request is either answered or never written; each
// says which.
TEST(RequestClient, ARequestLeftByAClientThatGaveUpIsNotAnsweredToTheNext) {
    const std::string game = UniqueGame("gaveup");
    StandInEngine engine(game, 256);
    engine.Serve(600);

    RequestOutcome first = SendRequest(game, "slow", 100);
    EXPECT_EQ(first.status, RequestOutcome::Status::NoAnswer);
    EXPECT_TRUE(first.sent);
    EXPECT_NE(first.error.find("was sent"), std::string::npos) << first.error;
    EXPECT_NE(first.error.find("may still run"), std::string::npos) << first.error;
    // Too little time left to see the first answered: refused, not sent.
    auto start = Clock::now();
    RequestOutcome refused = SendRequest(game, "refused", 100);
    EXPECT_EQ(refused.status, RequestOutcome::Status::NoAnswer);
    EXPECT_FALSE(refused.sent);
    EXPECT_NE(refused.error.find("not sent"), std::string::npos) << refused.error;
    EXPECT_NE(refused.error.find("earlier request"), std::string::npos) << refused.error;
    EXPECT_LT(MsSince(start), 1000);
    // Time enough: served after the first, with its own reply.
    RequestOutcome second = SendRequest(game, "second", 10000);
    ASSERT_EQ(second.status, RequestOutcome::Status::Answered) << second.error;
    EXPECT_TRUE(second.sent);
    EXPECT_EQ(second.reply, "echo:second");
    EXPECT_EQ(engine.Served(), 2);  // "slow" and "second"; "refused" never ran
    EXPECT_FALSE(engine.Overlapped());
    EXPECT_EQ(LoadRequestState(engine.Block()), kAreaFree);
}

// Out of time before the engine took the request: it is withdrawn, its text
// wiped, and its wake frees the area without an answer. Out of time before
// the mutex came: nothing was sent.
TEST(RequestClient, ARequestNotTakenInTimeIsWithdrawnAndOneNeverWrittenSaysSo) {
    const std::string game = UniqueGame("withdrawn");
    StandInEngine engine(game, 256);  // not serving yet
    RequestOutcome late = SendRequest(game, "late", 300);
    EXPECT_EQ(late.status, RequestOutcome::Status::NoAnswer);
    EXPECT_TRUE(late.sent);
    EXPECT_NE(late.error.find("withdrawn and will not run"), std::string::npos) << late.error;
    EXPECT_EQ(LoadRequestState(engine.Block()), kSenderGone);
    EXPECT_EQ(engine.Block()[kBlockHeaderSize], '\0');

    NamedMutex held;
    ASSERT_EQ(held.Open(Name(game, kMutexSuffix)), NamedObjectResult::Ok);
    ASSERT_EQ(held.Lock(1000), LockResult::Acquired);
    RequestOutcome blocked = SendRequest(game, "blocked", 300);
    EXPECT_EQ(blocked.status, RequestOutcome::Status::NoAnswer);
    EXPECT_FALSE(blocked.sent);
    EXPECT_NE(blocked.error.find("not sent"), std::string::npos) << blocked.error;
    held.Unlock();

    engine.Serve();
    RequestOutcome next = SendRequest(game, "next", 10000);
    ASSERT_EQ(next.status, RequestOutcome::Status::Answered) << next.error;
    EXPECT_EQ(next.reply, "echo:next");
    EXPECT_EQ(engine.Served(), 1);  // "late" never ran
    EXPECT_EQ(engine.Withdrawn(), 1);
}

// A client that dies holding the mutex may have written its request with or
// without signalling it, or died while writing. None of these keeps the block
// from the next client, no wake is answered twice, and the dead client's
// request, which nobody waits for, is withdrawn.
TEST(RequestClient, AHolderThatDiedMidRequestDoesNotBlockOrConfuseTheNext) {
    struct Case {
        const char* what;
        std::int32_t stateLeft;
        bool signalled;
        int withdrawn;  // the dead holder's request, freed unanswered
    } cases[] = {
        {"written, not signalled", kRequestWritten, false, 1},
        {"written and signalled", kRequestWritten, true, 1},
        {"died while writing", kRequestWriting, false, 0},
    };
    for (const Case& c : cases) {
        const std::string game = UniqueGame("died");
        StandInEngine engine(game, 256);
        const pid_t child = fork();
        if (child == 0) {
            NamedMutex m;
            NamedSemaphore request;
            if (m.Open(Name(game, kMutexSuffix)) != NamedObjectResult::Ok || m.Lock(1000) != LockResult::Acquired ||
                request.Open(Name(game, kRequestSuffix)) != NamedObjectResult::Ok)
                _exit(1);
            std::memcpy(engine.Block() + kBlockHeaderSize, "dead", 5);
            StoreRequestState(engine.Block(), c.stateLeft);
            if (c.signalled)
                request.Set();
            _exit(0);  // without unlocking
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_EQ(status, 0) << c.what;
        // The engine comes once the next client has dealt with what was left.
        RequestOutcome next;
        std::thread client([&] { next = SendRequest(game, "next", 10000); });
        const auto dealtWith = [&] {
            const std::int32_t state = LoadRequestState(engine.Block());
            return state == kSenderGone ||
                   (state == kRequestWritten && std::strcmp(engine.Block() + kBlockHeaderSize, "next") == 0);
        };
        for (int i = 0; i < 500 && !dealtWith(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(dealtWith()) << c.what;
        engine.Serve(200);
        client.join();
        ASSERT_EQ(next.status, RequestOutcome::Status::Answered) << c.what << ": " << next.error;
        EXPECT_EQ(next.reply, "echo:next") << c.what;
        // Stale wakes (the dead holder's and the signal sent again) have come
        // and gone by the next request, whose answer is its own.
        RequestOutcome after = SendRequest(game, "after", 10000);
        EXPECT_EQ(after.reply, "echo:after") << c.what;
        EXPECT_EQ(engine.Served(), 2) << c.what;  // "dead" never ran
        EXPECT_EQ(engine.Withdrawn(), c.withdrawn) << c.what;
        EXPECT_FALSE(engine.Overlapped()) << c.what;
    }
}
