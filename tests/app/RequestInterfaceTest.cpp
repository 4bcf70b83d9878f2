// The engine's side of the request interface: the named objects and their
// block, leftovers of killed engines, and the listener thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "app/RequestThread.h"
#include "app/SharedMemoryInterface.h"
#include "platform/InstanceLock.h"
#include "platform/MessageQueue.h"
#include "platform/NamedMutex.h"
#include "platform/NamedSemaphore.h"
#include "platform/SharedMemory.h"
#include "platform/SharedMemoryNames.h"
#include "support/EndedProcess.h"
#include "support/TestGameName.h"

namespace fs = std::filesystem;

namespace {

std::string UniqueGame() {
    static int counter = 0;
    return TestGameName("ombtest_" + std::to_string(getpid()) + "_ri_" + std::to_string(++counter));
}

// The files behind the game's four objects.
std::vector<fs::path> ObjectFiles(const std::string& game) {
    return {"/dev/shm/" + game + "_mem", "/dev/shm/" + game + "_mutex", "/dev/shm/sem." + game + "_request",
            "/dev/shm/sem." + game + "_result"};
}

int CountObjects(const std::string& game) {
    int n = 0;
    for (const auto& file : ObjectFiles(game))
        n += fs::exists(file);
    return n;
}

// The games' objects and single-instance locks go with the test, also when
// it fails half-way.
struct GamesRemoved {
    ~GamesRemoved() {
        for (const std::string& game : games) {
            for (const auto& file : ObjectFiles(game))
                fs::remove(file);
            platform::SharedMemory::Unlink(
                platform::InstanceLock::ObjectNameFor(platform::InstanceLock::NameForGame(game)));
        }
    }
    std::vector<std::string> games;
};

}  // namespace

TEST(SharedMemoryInterface, CreateMakesTheBlockAndCloseRemovesEverything) {
    const std::string game = UniqueGame();
    SharedMemoryInterface interface;
    ASSERT_TRUE(interface.Create(game.c_str(), 1048576)) << interface.GetErrorText();
    EXPECT_EQ(fs::file_size("/dev/shm/" + game + "_mem"), 1048600u);
    for (const auto& file : ObjectFiles(game))
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << file;

    const unsigned char* block = reinterpret_cast<const unsigned char*>(interface.GetBlock());
    EXPECT_EQ(std::memcmp(block, "zq9@", 4), 0);
    EXPECT_EQ(platform::ReadBlockWord(block, 4), getpid());
    EXPECT_EQ(platform::ReadBlockWord(block, 8), 0);
    EXPECT_EQ(platform::ReadBlockWord(block, 12), 0);
    EXPECT_EQ(platform::ReadBlockWord(block, 16), 1048576);
    EXPECT_EQ(platform::ReadBlockWord(block, 20), 0);
    EXPECT_EQ(interface.GetData(), reinterpret_cast<const char*>(block) + 24);
    EXPECT_EQ(interface.GetDataSize(), 1048576);

    // The mutex was given up once the block was ready.
    platform::NamedMutex mutex;
    ASSERT_EQ(mutex.Open("/" + game + "_mutex"), platform::NamedObjectResult::Ok);
    EXPECT_EQ(mutex.Lock(0), platform::LockResult::Acquired);
    mutex.Close();

    // SendResult stores both words and wakes the client.
    platform::NamedSemaphore result;
    ASSERT_EQ(result.Open("/" + game + "_result"), platform::NamedObjectResult::Ok);
    interface.SendResult(17, 1);
    EXPECT_EQ(platform::ReadBlockWord(block, 12), 17);
    EXPECT_EQ(platform::ReadBlockWord(block, 8), 1);
    EXPECT_EQ(result.Wait(1000), platform::WaitResult::Signalled);

    interface.Close();
    EXPECT_EQ(CountObjects(game), 0);
    EXPECT_EQ(interface.GetBlock(), nullptr);
    interface.Close();
    interface.SendResult(1, 1);  // nothing to send to
}

TEST(SharedMemoryInterface, AnyExistingObjectFailsCreateAndIsLeftAlone) {
    const std::string game = UniqueGame();
    SharedMemoryInterface first;
    ASSERT_TRUE(first.Create(game.c_str(), 64));
    SharedMemoryInterface second;
    EXPECT_FALSE(second.Create(game.c_str(), 64));
    EXPECT_EQ(second.GetBlock(), nullptr);
    second.Close();
    // The running engine's objects are untouched by the failed attempt.
    EXPECT_EQ(CountObjects(game), 4);
    EXPECT_EQ(std::memcmp(first.GetBlock()->signature, "zq9@", 4), 0);
    first.Close();

    // Objects made by someone else, one kind at a time: each one alone
    // fails Create, which removes nothing that it did not make.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        std::function<void(const std::string&)> remove;
    } cases[] = {
        {"mutex",
         [](const std::string& n) {
             platform::NamedMutex m;
             m.Create(n + "_mutex", false);
         },
         [](const std::string& n) { platform::NamedMutex::Unlink(n + "_mutex"); }},
        {"request",
         [](const std::string& n) {
             platform::NamedSemaphore s;
             s.Create(n + "_request");
         },
         [](const std::string& n) { platform::NamedSemaphore::Unlink(n + "_request"); }},
        {"result",
         [](const std::string& n) {
             platform::NamedSemaphore s;
             s.Create(n + "_result");
         },
         [](const std::string& n) { platform::NamedSemaphore::Unlink(n + "_result"); }},
        {"memory without a header",
         [](const std::string& n) {
             platform::SharedMemory m;
             m.Create(n + "_mem", 64);
         },
         [](const std::string& n) { platform::SharedMemory::Unlink(n + "_mem"); }},
    };
    for (const auto& c : cases) {
        const std::string other = UniqueGame();
        c.make("/" + other);
        SharedMemoryInterface interface;
        EXPECT_FALSE(interface.Create(other.c_str(), 64)) << c.what;
        EXPECT_EQ(interface.GetBlock(), nullptr) << c.what;
        EXPECT_EQ(CountObjects(other), 1) << c.what;
        c.remove("/" + other);
    }
}

// A killed engine's objects stay until the next engine of the game, which
// holds the game's single-instance lock, removes them. The id in the block
// says nothing: the system may have given it to any process since.
TEST(SharedMemoryInterface, OnlyTheGameLockHolderRemovesLeftoversWhateverProcessTheyName) {
    const std::string game = UniqueGame();
    const std::string otherGame = UniqueGame();
    GamesRemoved cleanUp{{game, otherGame}};
    platform::InstanceLock noLock, otherLock, gameLock;
    ASSERT_TRUE(otherLock.Take(platform::InstanceLock::NameForGame(otherGame)));
    ASSERT_TRUE(gameLock.Take(platform::InstanceLock::NameForGame(game)));

    struct Case {
        const char* what;
        int processId;
    } cases[] = {
        {"a live unrelated process", getppid()},
        {"the process that clears them", getpid()},
        {"an ended process", EndedProcessId()},
    };
    for (const auto& c : cases) {
        SharedMemoryInterface crashed;
        ASSERT_TRUE(crashed.Create(game.c_str(), 64));
        crashed.GetBlock()->processId = c.processId;
        // Without the game's lock they may be a live engine's.
        EXPECT_FALSE(SharedMemoryInterface::RemoveLeftovers(game, noLock)) << c.what;
        EXPECT_FALSE(SharedMemoryInterface::RemoveLeftovers(game, otherLock)) << c.what;
        SharedMemoryInterface next;
        EXPECT_FALSE(next.Create(game.c_str(), 64)) << c.what;
        EXPECT_EQ(CountObjects(game), 4) << c.what;

        EXPECT_TRUE(SharedMemoryInterface::RemoveLeftovers(game, gameLock)) << c.what;
        EXPECT_EQ(CountObjects(game), 0) << c.what;
        EXPECT_FALSE(SharedMemoryInterface::RemoveLeftovers(game, gameLock)) << c.what;  // nothing left
        SharedMemoryInterface replacement;
        ASSERT_TRUE(replacement.Create(game.c_str(), 64)) << c.what << ": " << replacement.GetErrorText();
        EXPECT_EQ(replacement.GetBlock()->processId, getpid()) << c.what;
        // "crashed" still maps the removed objects and would remove the
        // replacement's names as it closes: the replacement goes first.
        replacement.Close();
    }
    EXPECT_EQ(CountObjects(game), 0);

    // An engine killed before it made its block, or objects a client made:
    // under the game's lock every object of the game is the engine's own,
    // whoever made it, and goes.
    struct Left {
        const char* what;
        bool mutex, request, result, memory;
    } lefts[] = {
        {"mutex and events without the block", true, true, true, false},
        {"the mutex alone", true, false, false, false},
        {"a block without an engine's header", false, false, false, true},
    };
    for (const Left& left : lefts) {
        platform::NamedMutex mutex;
        platform::NamedSemaphore request, result;
        platform::SharedMemory memory;
        if (left.mutex)
            ASSERT_EQ(mutex.Create("/" + game + "_mutex", true), platform::NamedObjectResult::Ok);
        if (left.request)
            ASSERT_EQ(request.Create("/" + game + "_request"), platform::NamedObjectResult::Ok);
        if (left.result)
            ASSERT_EQ(result.Create("/" + game + "_result"), platform::NamedObjectResult::Ok);
        if (left.memory)
            ASSERT_EQ(memory.Create("/" + game + "_mem", 64), platform::NamedObjectResult::Ok);
        EXPECT_FALSE(SharedMemoryInterface::RemoveLeftovers(game, noLock)) << left.what;
        EXPECT_TRUE(SharedMemoryInterface::RemoveLeftovers(game, gameLock)) << left.what;
        EXPECT_EQ(CountObjects(game), 0) << left.what;
        SharedMemoryInterface next;
        EXPECT_TRUE(next.Create(game.c_str(), 64)) << left.what << ": " << next.GetErrorText();
        next.Close();
    }
}

// Each wake of the request event is answered only when the block holds a
// request that no answer has been given to: one a client marked written, or
// a text a client that keeps no state (the first layout) wrote into a free
// area, whatever the last reply was.
TEST(SharedMemoryInterface, TakesARequestOnceAndLeavesTheBlockAloneOtherwise) {
    const std::string game = UniqueGame();
    SharedMemoryInterface interface;
    ASSERT_TRUE(interface.Create(game.c_str(), 64));
    SharedBlockHeader* header = interface.GetBlock();
    platform::NamedSemaphore result;
    ASSERT_EQ(result.Open("/" + game + "_result"), platform::NamedObjectResult::Ok);
    const auto write = [&](const std::string& text) {
        std::memcpy(interface.GetData(), text.c_str(), text.size() + 1);
    };
    const auto answer = [&](const std::string& request, const std::string& reply) {
        interface.SendReply(request, std::string_view(reply.c_str(), reply.size() + 1),
                            static_cast<int>(reply.size()) + 1, 0);
    };

    struct Case {
        const char* what;
        std::int32_t state;
        const char* text;
        bool taken;
        std::int32_t stateAfter;
    } cases[] = {
        {"written", platform::kRequestWritten, "execute\n", true, platform::kRequestAnswering},
        {"written, empty", platform::kRequestWritten, "", true, platform::kRequestAnswering},
        {"being answered", platform::kRequestAnswering, "execute\n", false, platform::kRequestAnswering},
        {"being written", platform::kRequestWriting, "execute\n", false, platform::kRequestWriting},
        // Its wake frees the area and answers nothing.
        {"withdrawn", platform::kSenderGone, "", false, platform::kAreaFree},
        {"first layout", platform::kAreaFree, "execute\n", true, platform::kRequestAnswering},
        // A wake left for a withdrawn request.
        {"free and empty", platform::kAreaFree, "", false, platform::kAreaFree},
    };
    for (const Case& c : cases) {
        write(c.text);
        platform::StoreRequestState(header, c.state);
        EXPECT_EQ(interface.TakeRequest(), c.taken) << c.what;
        EXPECT_EQ(header->requestState, c.stateAfter) << c.what;
        if (c.taken) {
            EXPECT_FALSE(interface.TakeRequest()) << c.what << ": taken twice";
            answer(c.text, "done");
            EXPECT_EQ(header->requestState, platform::kAreaFree) << c.what;
            EXPECT_EQ(result.Wait(1000), platform::WaitResult::Signalled) << c.what;
        }
    }

    // A request of the first layout equal to the last reply given to a
    // written request is a request all the same.
    const std::string quine = "execute\nouts \"x\"";
    write(quine);
    platform::StoreRequestState(header, platform::kRequestWritten);
    ASSERT_TRUE(interface.TakeRequest());
    answer(quine, quine);
    ASSERT_EQ(result.Wait(1000), platform::WaitResult::Signalled);
    write(quine);
    EXPECT_TRUE(interface.TakeRequest());
    answer(quine, "x");
    EXPECT_EQ(result.Wait(1000), platform::WaitResult::Signalled);

    // After an empty reply (an exception's: length 0, a zero byte) to a
    // written request, the next request of the first layout is taken.
    write("execute\nboom");
    platform::StoreRequestState(header, platform::kRequestWritten);
    ASSERT_TRUE(interface.TakeRequest());
    interface.SendReply("execute\nboom", std::string_view("", 1), 0, 1);
    ASSERT_EQ(result.Wait(1000), platform::WaitResult::Signalled);
    EXPECT_EQ(header->replyLength, 0);
    write("execute\nouts \"after\"");
    EXPECT_TRUE(interface.TakeRequest());
    answer("execute\nouts \"after\"", "after");
    EXPECT_EQ(result.Wait(1000), platform::WaitResult::Signalled);
    EXPECT_STREQ(interface.GetData(), "after");

    interface.Close();
    EXPECT_FALSE(interface.TakeRequest());  // no block
}

// The reply goes into the block only while the block holds the request it
// answers: a client of the first layout may have written its own over it
// after the sender gave up, and is served at its own wake. A reply to a
// sender that gave up is not signalled.
TEST(SharedMemoryInterface, AReplyReplacesOnlyTheRequestItAnswers) {
    const std::string game = UniqueGame();
    SharedMemoryInterface interface;
    ASSERT_TRUE(interface.Create(game.c_str(), 64));
    SharedBlockHeader* header = interface.GetBlock();
    platform::NamedSemaphore result;
    ASSERT_EQ(result.Open("/" + game + "_result"), platform::NamedObjectResult::Ok);

    std::strcpy(interface.GetData(), "execute\nslow");
    platform::StoreRequestState(header, platform::kRequestWritten);
    ASSERT_TRUE(interface.TakeRequest());
    platform::ChangeRequestState(header, platform::kRequestAnswering, platform::kSenderGone);
    std::strcpy(interface.GetData(), "execute\nown");  // no state word
    interface.SendReply("execute\nslow", std::string_view("SLOW", 5), 5, 0);
    EXPECT_STREQ(interface.GetData(), "execute\nown");
    EXPECT_EQ(header->replyLength, 0);
    EXPECT_EQ(header->requestState, platform::kAreaFree);
    EXPECT_EQ(result.Wait(0), platform::WaitResult::TimedOut);
    // Its wake comes next: it is answered with its own reply.
    ASSERT_TRUE(interface.TakeRequest());
    interface.SendReply("execute\nown", std::string_view("own", 4), 4, 0);
    EXPECT_STREQ(interface.GetData(), "own");
    EXPECT_EQ(result.Wait(1000), platform::WaitResult::Signalled);

    // A text of the same beginning, or one cut short, is another request.
    struct Case {
        const char* what;
        std::string written;
    } others[] = {{"longer", "execute\nslow2"}, {"shorter", "execute\nslo"}};
    for (const Case& c : others) {
        std::strcpy(interface.GetData(), "execute\nslow");
        platform::StoreRequestState(header, platform::kRequestWritten);
        ASSERT_TRUE(interface.TakeRequest()) << c.what;
        std::strcpy(interface.GetData(), c.written.c_str());
        interface.SendReply("execute\nslow", std::string_view("SLOW", 5), 5, 0);
        EXPECT_EQ(interface.GetData(), c.written) << c.what;
        EXPECT_EQ(result.Wait(0), platform::WaitResult::TimedOut) << c.what;
    }

    // Still in place, but its sender gone: written, not signalled.
    std::strcpy(interface.GetData(), "execute\nslow");
    platform::StoreRequestState(header, platform::kRequestWritten);
    ASSERT_TRUE(interface.TakeRequest());
    platform::ChangeRequestState(header, platform::kRequestAnswering, platform::kSenderGone);
    interface.SendReply("execute\nslow", std::string_view("SLOW", 5), 5, 0);
    EXPECT_STREQ(interface.GetData(), "SLOW");
    EXPECT_EQ(header->requestState, platform::kAreaFree);
    EXPECT_EQ(result.Wait(0), platform::WaitResult::TimedOut);
}

TEST(SharedMemoryInterface, RefusesGameNamesThatCannotNameItsObjects) {
    const std::string tooLong(200, 'g');
    for (const char* name : {"a/b", "", "/Demo", tooLong.c_str()}) {
        SharedMemoryInterface interface;
        EXPECT_FALSE(interface.Create(name, 64)) << name;
        EXPECT_NE(interface.GetErrorText().find("game name"), std::string::npos) << name;
        EXPECT_EQ(interface.GetBlock(), nullptr);
    }
    SharedMemoryInterface interface;
    EXPECT_FALSE(interface.Create(nullptr, 64));
    const std::string game = UniqueGame();
    EXPECT_FALSE(interface.Create(game.c_str(), 0));
    EXPECT_EQ(CountObjects(game), 0);
}

namespace {

// A window handle for the listener to post to; the queue only stores it.
HWND FakeWindow() {
    static int marker;
    return reinterpret_cast<HWND>(&marker);
}

int CountPosted(unsigned message) {
    int n = 0;
    platform::MSG msg;
    while (platform::MainMessageQueue().Peek(msg, message, message, true)) {
        EXPECT_EQ(msg.hwnd, FakeWindow());
        EXPECT_EQ(msg.wParam, 0u);
        EXPECT_EQ(msg.lParam, 0);
        ++n;
    }
    return n;
}

constexpr unsigned kRequestMessage = WM_USER + 1;

}  // namespace

TEST(RequestThread, StartNeedsAWindowAndAnOpenEvent) {
    const std::string game = UniqueGame();
    SharedMemoryInterface interface;
    ASSERT_TRUE(interface.Create(game.c_str(), 64));
    RequestThread thread;
    EXPECT_FALSE(thread.Start(nullptr, &interface.GetRequestEvent(), kRequestMessage));
    EXPECT_FALSE(thread.Start(FakeWindow(), nullptr, kRequestMessage));
    platform::NamedSemaphore closed;
    EXPECT_FALSE(thread.Start(FakeWindow(), &closed, kRequestMessage));
    thread.Stop();
    thread.Stop();
}

TEST(RequestThread, PostsOneMessagePerWakeAndNothingAfterStop) {
    platform::MainMessageQueue().Clear();
    const std::string game = UniqueGame();
    SharedMemoryInterface interface;
    ASSERT_TRUE(interface.Create(game.c_str(), 64));
    platform::NamedSemaphore client;
    ASSERT_EQ(client.Open("/" + game + "_request"), platform::NamedObjectResult::Ok);

    RequestThread thread;
    ASSERT_TRUE(thread.Start(FakeWindow(), &interface.GetRequestEvent(), kRequestMessage));
    // A second message of one wake would be counted with the next wake's,
    // or after the stop below, once the thread can post no more.
    for (int i = 0; i < 3; ++i) {
        client.Set();
        ASSERT_TRUE(platform::MainMessageQueue().WaitFor(std::chrono::seconds(5)));
        EXPECT_EQ(CountPosted(kRequestMessage), 1);
    }

    const auto start = std::chrono::steady_clock::now();
    thread.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(CountPosted(kRequestMessage), 0);  // the quit signal posts nothing
    client.Set();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(CountPosted(kRequestMessage), 0);

    // It can be started again, and the stale signal is a request like any.
    ASSERT_TRUE(thread.Start(FakeWindow(), &interface.GetRequestEvent(), kRequestMessage));
    ASSERT_TRUE(platform::MainMessageQueue().WaitFor(std::chrono::seconds(5)));
    thread.Stop();
    EXPECT_EQ(CountPosted(kRequestMessage), 1);
}
