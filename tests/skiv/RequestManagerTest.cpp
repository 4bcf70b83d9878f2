// Outside requests: the first line's words, the reply written over the block,
// the result sent back, and the guards around the script runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/SharedMemoryInterface.h"
#include "common/Catalogue.h"
#include "common/ErrorMessageHandler.h"
#include "platform/RequestClient.h"
#include "platform/SharedMemory.h"
#include "skiv/RequestManager.h"
#include "support/TestGameName.h"

namespace {

// The catalogue is shared by the whole process, so the texts are read only when the tag is absent.
// Tests fetch them by position counted from zero: entry 5 is "scrp needs four numbers" and entry 6
// is "request while another is handled".
void EnsureScriptErrorTexts() {
    if (theCatalogue().TagPresent("script_error"))
        return;
    std::istringstream texts(
        "TAG \"script_error\"\n"
        "\"installed\" \"script \" \" is running\" \"not run\" \"not compiled\"\n"
        "\"scrp needs four numbers\" \"request while another is handled\"\n");
    theCatalogue().ReadStream(texts, "request-test.catalogue");
}

// The process id keeps parallel test runs apart and the counter keeps the tests within one run
// apart, so no two blocks share a name.
std::string UniqueGame() {
    static int counter = 0;
    return TestGameName("ombtest_" + std::to_string(platform::CurrentProcessId()) + "_rm_" + std::to_string(++counter));
}

// Records what the framing asked of it and answers as told.
class RecordingRunner : public RequestManager::ScriptRunner {
public:
    std::vector<std::string> calls;
    std::string output;
    bool succeed = true;
    // Called in the middle of a request, before anything is written to the reply. Tests use it to
    // throw or to send a second request while the first is still being handled.
    std::function<void()> during;

    bool Execute(const std::string& source, RequestManager::ReplyStream& reply) override {
        calls.push_back("execute[" + source + "]");
        return Answer(reply);
    }
    // The four numbers and the source are folded into one string, so a test can compare the whole
    // call at once, for example "install 2 3 4 9[body]".
    bool Install(int f, int g, int s, int e, const std::string& source, RequestManager::ReplyStream& reply) override {
        calls.push_back("install " + std::to_string(f) + " " + std::to_string(g) + " " + std::to_string(s) + " " +
                        std::to_string(e) + "[" + source + "]");
        return Answer(reply);
    }

private:
    // The order matters: when the hook throws, neither the output nor the success value is
    // delivered, so any reply text seen afterwards cannot have come from here.
    bool Answer(RequestManager::ReplyStream& reply) {
        if (during)
            during();
        reply << output;
        return succeed;
    }
};

// Captures the error dialogs instead of showing them.
class DialogCatcher {
public:
    DialogCatcher() {
        // The handler holds a pointer to this object, so it must be taken off again before the
        // object goes away; the destructor does that.
        theErrorMessageHandler().SetDialog([this](const std::string& title, const std::string& text) {
            shown.push_back(title + "|" + text);
            return int(ErrorMessageHandler::Continue);
        });
    }
    ~DialogCatcher() { theErrorMessageHandler().SetDialog(nullptr); }
    std::vector<std::string> shown;
};

class RequestBlock : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureScriptErrorTexts();
        ASSERT_TRUE(interface.Create(game.c_str(), 256)) << interface.GetErrorText();
    }
    // Puts a request into the block as a client would and serves it.
    void Serve(const std::string& request, RequestManager::ScriptRunner& runner) {
        // The limit is strict because the copy below includes the final zero: 255 characters and
        // the zero just fill the 256 bytes of the area.
        ASSERT_LT(request.size(), 256u);
        std::memcpy(interface.GetData(), request.c_str(), request.size() + 1);
        // Called directly on the test's own thread, without waiting for the request event, so the
        // reply is complete when this returns.
        RequestManager::HandleIncoming(interface, runner);
    }
    // Reads up to the first zero, so a reply's recorded length has to be checked separately.
    std::string Reply() const { return interface.GetData(); }
    // Counts the final zero: "out" gives 4 and an empty reply gives 1. A length of 0 means that no
    // reply was written.
    int Length() const { return interface.GetBlock()->replyLength; }
    int Code() const { return interface.GetBlock()->resultCode; }

    std::string game = UniqueGame();
    SharedMemoryInterface interface;
};

}  // namespace

// Blanks and tabs in a run count as one separator. A leading separator yields an empty first word,
// which is why " execute" is not the word "execute", while trailing separators yield nothing. The
// source begins after a single line end and is otherwise left untouched.
TEST(RequestManagerSplit, FirstLineWordsAndSource) {
    struct Case {
        std::string request;
        std::vector<std::string> words;
        std::string source;
    } cases[] = {
        {"execute\noutv 1", {"execute"}, "outv 1"},
        {"execute\r\noutv 1\r\n", {"execute"}, "outv 1\r\n"},
        {"execute", {"execute"}, ""},
        {"execute\r", {"execute"}, ""},
        {"scrp 2 3\t4  9 extra\nbody", {"scrp", "2", "3", "4", "9", "extra"}, "body"},
        {" execute\n", {"", "execute"}, ""},
        {"\texecute", {"", "execute"}, ""},
        {"execute  \t \nx", {"execute"}, "x"},
        {"", {}, ""},
        {"\nsource", {}, "source"},
        {"\n\nsource", {}, "\nsource"},      // one line end only is skipped
        {"x\r\rsource", {"x"}, "\rsource"},  // one CR, then one LF if present
        {"x\n\r\nsource", {"x"}, "\r\nsource"},
    };
    for (const auto& c : cases) {
        // Old contents must be replaced even when the request has no words or no source, so both
        // outputs start out filled.
        std::vector<std::string> words{"stale"};
        std::string source = "stale";
        RequestManager::SplitRequest(c.request, words, source);
        EXPECT_EQ(words, c.words) << testing::PrintToString(c.request);
        EXPECT_EQ(source, c.source) << testing::PrintToString(c.request);
    }
}

TEST_F(RequestBlock, WordsChooseWhatIsDone) {
    // Command words are matched exactly, including case, and an unknown one still succeeds with an
    // empty reply. For scrp, words after the fourth number are ignored, "+7" reads as 7, "x9" as
    // 0, and 99999999999 is held at 2147483647. Fewer than four numbers give result 1 without
    // asking the runner.
    struct Case {
        std::string request;
        std::string call;  // empty: the runner is not asked
        int code;
        std::string reply;
    } cases[] = {
        {"execute\n", "execute[]", 0, "out"},
        {"execute", "execute[]", 0, "out"},
        {"iscr\r\nouts \"hi\"", "execute[outs \"hi\"]", 0, "out"},
        {"execute ignored words\nbody", "execute[body]", 0, "out"},
        {"EXECUTE\nbody", "", 0, ""},
        {"Execute\nbody", "", 0, ""},
        {" execute\nbody", "", 0, ""},
        {"", "", 0, ""},
        {"\nexecute", "", 0, ""},
        {"other\n", "", 0, ""},
        {"scrp 2 3 4 9\nbody", "install 2 3 4 9[body]", 0, "out"},
        {"scrp 2 3 4 9 10 11\nbody", "install 2 3 4 9[body]", 0, "out"},
        {"scrp -5 +7 x9 99999999999\n", "install -5 7 0 2147483647[]", 0, "out"},
        {"scrp 1 2 3\nbody", "", 1, theCatalogue().Get("script_error", 5)},
        {"scrp\n", "", 1, theCatalogue().Get("script_error", 5)},
    };
    for (const auto& c : cases) {
        RecordingRunner runner;
        runner.output = "out";
        // Neither expected code is 7, so a handler that forgot to write the result would be
        // noticed.
        interface.GetBlock()->resultCode = 7;
        Serve(c.request, runner);
        const std::string what = testing::PrintToString(c.request);
        EXPECT_EQ(runner.calls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call}) << what;
        EXPECT_EQ(Code(), c.code) << what;
        EXPECT_EQ(Reply(), c.reply) << what;
        // An unknown word therefore has length 1, for the zero alone, which differs from the 0
        // left after an exception.
        EXPECT_EQ(Length(), static_cast<int>(c.reply.size() + 1)) << what;
    }
}

// A runner that answers false changes only the result code. Its text still reaches the client,
// which is how a compile error is reported.
TEST_F(RequestBlock, RunnerErrorGivesResultOne) {
    RecordingRunner runner;
    runner.succeed = false;
    runner.output = "compile error";
    Serve("execute\nbad", runner);
    EXPECT_EQ(Code(), 1);
    EXPECT_EQ(Reply(), "compile error");
    Serve("scrp 1 2 3 4\nbad", runner);
    EXPECT_EQ(Code(), 1);
}

TEST_F(RequestBlock, ExceptionsSendAnEmptyFailedReplyBeforeTheDialog) {
    DialogCatcher dialogs;
    RecordingRunner runner;
    bool resultSentBeforeDialog = false;
    // Takes the place of the catcher's own handler in order to look at the block at the moment the
    // dialog opens. The result has to be there already, or the client would wait for as long as
    // the dialog stays open. The catcher's destructor removes this handler too.
    theErrorMessageHandler().SetDialog([&](const std::string& title, const std::string& text) {
        resultSentBeforeDialog = Code() == 1 && Length() == 0;
        dialogs.shown.push_back(title + "|" + text);
        return int(ErrorMessageHandler::Continue);
    });
    runner.during = [] { throw BasicException("the world is gone"); };
    Serve("execute\nx", runner);
    EXPECT_EQ(Reply(), "");
    EXPECT_EQ(Length(), 0);
    EXPECT_EQ(Code(), 1);
    EXPECT_TRUE(resultSentBeforeDialog);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].find("the world is gone"), std::string::npos);
    EXPECT_NE(dialogs.shown[0].find("RequestManager::HandleIncoming"), std::string::npos);

    // An int is not an exception class, so it reaches the catch-all branch, which reports a fixed
    // text instead of the thrown one.
    runner.during = [] { throw 42; };
    Serve("iscr\nx", runner);
    EXPECT_EQ(Code(), 1);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_NE(dialogs.shown[1].find("NLE0005: Unknown exception caught in request manager"), std::string::npos);

    // The guard was undone: the next request is served.
    runner.during = nullptr;
    runner.output = "fine";
    Serve("execute\n", runner);
    EXPECT_EQ(Code(), 0);
    EXPECT_EQ(Reply(), "fine");
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(RequestBlock, ARequestInsideARequestIsRefused) {
    DialogCatcher dialogs;
    RecordingRunner inner;
    RecordingRunner outer;
    outer.output = "outer";
    outer.during = [&] {
        // Overwrites the first request while it is being handled, as a second client could, and
        // then enters the handler again on the same thread.
        std::strcpy(interface.GetData(), "execute\nnested");
        RequestManager::HandleIncoming(interface, inner);
        // The nested call left the block alone.
        EXPECT_STREQ(interface.GetData(), "execute\nnested");
        EXPECT_EQ(Length(), 0);
    };
    Serve("execute\nfirst", outer);
    // The refusal comes before any dispatch: the inner runner is never asked, and the dialog is
    // the only sign of the nested call.
    EXPECT_TRUE(inner.calls.empty());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].find(theCatalogue().Get("script_error", 6)), std::string::npos);
    // The block no longer holds the first request: its reply is nobody's,
    // and the request written over it stays to be served at its own wake.
    EXPECT_EQ(Reply(), "execute\nnested");
    EXPECT_EQ(Length(), 0);

    RecordingRunner next;
    // This runner writes nothing, so a length of 1 shows that the guard was released and the
    // request was served normally.
    Serve("execute\nnext", next);
    EXPECT_EQ(Reply(), "");
    EXPECT_EQ(Length(), 1);
}

// The block's size word and a request without a final zero come from the
// client; neither may lead the engine outside the data area it made. The
// mapping ends on a page boundary, so a stray access faults.
TEST(RequestManagerBounds, StaysInsideTheDataAreaItMade) {
    EnsureScriptErrorTexts();
    const std::string game = UniqueGame();
    // This is 4072 bytes. The 8 bytes of "execute\\n" leave 4064 for the source, and the longest
    // reply is 4071 characters and a zero.
    constexpr int kDataSize = 4096 - 24;
    SharedMemoryInterface interface;
    ASSERT_TRUE(interface.Create(game.c_str(), kDataSize));
    char* data = interface.GetData();

    // Each pass rewinds and writes more than the area can hold, so both the cut and the restart
    // are exercised. Without the rewind the three writes would add up to 30000 characters.
    struct FloodRunner : RequestManager::ScriptRunner {
        std::size_t sourceSize = 0;
        bool Execute(const std::string& source, RequestManager::ReplyStream& reply) override {
            sourceSize = source.size();
            for (int i = 0; i < 3; ++i) {
                reply.Rewind();
                reply << std::string(10000, 'r');
            }
            return true;
        }
        bool Install(int, int, int, int, const std::string&, RequestManager::ReplyStream&) override { return false; }
    } runner;

    // Claims that are far too large, negative, zero and twice the real size must all give the same
    // outcome, since the engine goes by the size it created.
    for (std::int32_t claimed : {INT_MAX, -1, 0, kDataSize * 2}) {
        std::memset(data, 'x', kDataSize);  // no zero anywhere in the area
        // Copies exactly 8 bytes, without a zero, so the end of the request can only be found from
        // the size of the area.
        std::memcpy(data, "execute\n", 8);
        interface.GetBlock()->dataSize = claimed;
        RequestManager::HandleIncoming(interface, runner);
        EXPECT_EQ(runner.sourceSize, static_cast<std::size_t>(kDataSize - 8));
        // Cut to the area less one byte, and still ended by a zero inside it.
        EXPECT_EQ(interface.GetBlock()->replyLength, kDataSize);
        EXPECT_EQ(data[kDataSize - 2], 'r');
        EXPECT_EQ(data[kDataSize - 1], '\0');
        EXPECT_EQ(interface.GetBlock()->resultCode, 0);
        EXPECT_EQ(interface.GetBlock()->dataSize, claimed);  // the engine never writes it back
    }
}

// In process, the reply is exactly what was written, cut to the engine's
// area less its final zero, whatever the area held before.
TEST(RequestManagerBounds, AnInProcessReplyIsWhatWasWrittenUpToTheAreaSize) {
    EnsureScriptErrorTexts();
    constexpr std::size_t kArea = RequestManager::kEngineDataSize;
    RecordingRunner runner;
    // The first three lengths fit, kArea - 1 being the longest that does. The last two are both
    // cut to kArea - 1, which leaves room for the final zero.
    for (const std::size_t written : {std::size_t{0}, std::size_t{5}, kArea - 1, kArea, kArea + 100}) {
        runner.output.assign(written, 'r');
        // Earlier contents must vanish even when the runner writes nothing.
        std::string reply = "left from before";
        EXPECT_EQ(RequestManager::Serve("execute\nx", reply, runner), 0) << written;
        EXPECT_EQ(reply, std::string(std::min(written, kArea - 1), 'r')) << written;
    }
}

// A server thread in place of the main window, answering real clients.
TEST(RequestManagerClients, ClientsAreAnsweredOneAfterAnother) {
    EnsureScriptErrorTexts();
    const std::string game = UniqueGame();
    SharedMemoryInterface interface;
    ASSERT_TRUE(interface.Create(game.c_str(), 1048576));
    std::atomic<bool> stop{false};
    // Waits in short slices so that the loop looks at the stop flag again even when no request
    // arrives.
    std::thread server([&] {
        RecordingRunner runner;  // an empty reply to every script
        while (!stop)
            if (interface.GetRequestEvent().Wait(20) == platform::WaitResult::Signalled)
                RequestManager::HandleIncoming(interface, runner);
    });

    platform::RequestOutcome empty = platform::SendRequest(game, "execute\n", 10000);
    EXPECT_EQ(empty.status, platform::RequestOutcome::Status::Answered);
    EXPECT_EQ(empty.reply, "");
    EXPECT_EQ(empty.resultCode, 0);
    platform::RequestOutcome shortScrp = platform::SendRequest(game, "scrp 1 2 3\n", 10000);
    EXPECT_EQ(shortScrp.reply, theCatalogue().Get("script_error", 5));
    EXPECT_EQ(shortScrp.resultCode, 1);

    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    // The client number is captured by value because the loop changes it while the threads are
    // running.
    for (int c = 0; c < 4; ++c)
        clients.emplace_back([&, c] {
            for (int i = 0; i < 20; ++i) {
                // Alternate requests whose right answers differ.
                const bool scrp = (i + c) % 2 == 0;
                // Client 0 begins with scrp and client 1 with EXECUTE, so different requests
                // compete for the block. A reply delivered to the wrong client would often have
                // the wrong code and text and so would not be counted.
                platform::RequestOutcome outcome = platform::SendRequest(game, scrp ? "scrp 1\n" : "EXECUTE\n", 10000);
                if (outcome.status == platform::RequestOutcome::Status::Answered &&
                    outcome.resultCode == (scrp ? 1 : 0) &&
                    outcome.reply == (scrp ? theCatalogue().Get("script_error", 5) : ""))
                    answered++;
            }
        });
    for (auto& t : clients)
        t.join();
    // Set only after every client has been joined; stopping earlier could leave a client waiting
    // for an answer.
    stop = true;
    server.join();
    // Four clients with 20 requests each.
    EXPECT_EQ(answered, 80);
}
