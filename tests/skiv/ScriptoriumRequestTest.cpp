// "scrp" requests install event scripts in the world's scriptorium; the
// scripts of later requests find them again by source and by fall-back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ScriptoriumTestSupport.h"
#include "app/SharedMemoryInterface.h"
#include "platform/SharedMemory.h"
#include "skiv/RequestManager.h"
#include "skiv/Scriptorium.h"
#include "support/OmbtoolRun.h"
#include "support/TestGameName.h"

namespace {

class ScriptRequests : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        static int counter = 0;
        const std::string game = TestGameName("ombtest_" + std::to_string(platform::CurrentProcessId()) + "_scrp_" +
                                              std::to_string(++counter));
        ASSERT_TRUE(interface.Create(game.c_str(), 4096)) << interface.GetErrorText();
    }

    struct Reply {
        std::string text;
        int code;
    };
    Reply Serve(const std::string& request) {
        std::memcpy(interface.GetData(), request.c_str(), request.size() + 1);
        RequestManager::HandleIncoming(interface);
        return Reply{interface.GetData(), interface.GetBlock()->resultCode};
    }
    static std::string ScriptError(int index) { return theCatalogue().Get("script_error", index); }

    SharedMemoryInterface interface;
};

TEST_F(ScriptRequests, InstallThenAskForTheSourceAndTheFallBacks) {
    Reply reply = Serve("scrp 2 3 0 9\r\nouts \"hello\"");
    EXPECT_EQ(reply.code, 0);
    EXPECT_EQ(reply.text, ScriptError(0));

    reply = Serve("execute\nouts sorc 2 3 0 9");
    EXPECT_EQ(reply.code, 0);
    EXPECT_EQ(reply.text, "outs \"hello\"");

    reply = Serve("execute\noutv sorq 2 3 77 9 outv sorq 2 4 0 9 outv sorq 2 3 0 8");
    EXPECT_EQ(reply.text, "100");

    // More than four numbers: the rest are ignored.
    reply = Serve("scrp 7 0 0 1 99 extra\nouts \"any seven\"");
    EXPECT_EQ(reply.code, 0);
    EXPECT_EQ(Serve("execute\noutv sorq 7 5 5 1").text, "1");
}

TEST_F(ScriptRequests, RefusalsAndErrors) {
    // Without an event number.
    Reply reply = Serve("scrp 2 3 0\nouts \"x\"");
    EXPECT_EQ(reply.code, 1);
    EXPECT_EQ(reply.text, ScriptError(5));
    EXPECT_EQ(Scripts().GetScriptCount(), 0);

    // A source that does not compile: the compiler's text and excerpt.
    reply = Serve("scrp 1 1 1 1\nfrob");
    EXPECT_EQ(reply.code, 1);
    EXPECT_NE(reply.text.find("{@}frob"), std::string::npos) << reply.text;
    EXPECT_EQ(Scripts().GetScriptCount(), 0);

    // Over a running script: refused, and the running one stays.
    ASSERT_EQ(Serve("scrp 2 3 4 9\nwait 5").code, 0);
    MacroScript* running = Scripts().FindScriptExact(Classifier(2, 3, 4, 9));
    ASSERT_NE(running, nullptr);
    SKIVMachine machine;
    machine.StartScriptExecuting(running, AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
    reply = Serve("scrp 2 3 4 9\nouts \"new\"");
    EXPECT_EQ(reply.code, 1);
    EXPECT_EQ(reply.text, ScriptError(1) + "2 3 4 9" + ScriptError(2));
    EXPECT_EQ(Scripts().FindScriptExact(Classifier(2, 3, 4, 9)), running);
    machine.StopScriptExecuting();
}

// "ombtool run --bootstrap DIR" installs DIR as a new Startup world does
// before it serves the requests.
TEST_F(ScriptRequests, OmbtoolRunInstallsTheBootstrapDirectoryFirst) {
    temp.Write("request.txt", "execute\ngids root outs \"|\" outv sorq 2 3 4 5");
    temp.Write("plain/top.skv", "scrp 9 1 1 1\nendm\n");
    auto run = [&](const std::string& bootstrap, std::string& output) {
        const ombtool_run::Result result =
            ombtool_run::Run("run --bootstrap '" + bootstrap + "' '" + temp.Dir() + "request.txt'");
        output = result.out;
        return result.status;
    };
    std::string output;
    EXPECT_EQ(run(OMB_FIXTURES_DIR "/bootstrap", output), 0);
    EXPECT_EQ(output, "1 |0");  // the switcher folder alone
    EXPECT_EQ(run(temp.Dir("plain"), output), 0);
    EXPECT_EQ(output, "9 |0");  // no switcher folder: the directory itself
}

}  // namespace
