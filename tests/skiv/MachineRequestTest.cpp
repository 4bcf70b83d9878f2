// The runner of "execute" requests: output over the reply, run errors and
// compile errors with their excerpts in place of the output, a reply cut to
// its area, and a runaway script that ends headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "MachineTestSupport.h"
#include "platform/MessageBox.h"
#include "skiv/RequestManager.h"

namespace {

class MachineRequests : public machine_test::ScriptTest {
protected:
    struct Reply {
        bool succeeded;
        std::string text;
        std::size_t length;  // the final zero included
    };

    static Reply Execute(const std::string& source, std::size_t dataSize = 4096) {
        // The area starts out filled with a nonzero byte, so the text read back can only end at a
        // zero that the reply itself wrote.
        std::vector<char> area(dataSize, '\x7f');
        RequestManager::ReplyStream reply(area.data(), area.size());
        auto runner = MakeRequestScriptRunner();
        bool succeeded = runner->Execute(source, reply);
        // Terminate has to run before the area is read as a string, since that read goes on to the
        // first zero.
        std::size_t length = reply.Terminate();
        return Reply{succeeded, std::string(area.data()), length};
    }
};

TEST_F(MachineRequests, OutputIsTheReply) {
    Reply reply = Execute("outv 7 outs \" \" outv 7.0");
    EXPECT_TRUE(reply.succeeded);
    EXPECT_EQ(reply.text, "7 7.000000");
    // Ten characters of text and the final zero make 11; the empty reply below still counts its
    // zero and gives 1.
    EXPECT_EQ(reply.length, 11u);

    reply = Execute("");
    EXPECT_TRUE(reply.succeeded);
    EXPECT_EQ(reply.text, "");
    EXPECT_EQ(reply.length, 1u);
}

TEST_F(MachineRequests, RunErrorReplacesTheOutput) {
    Reply reply = Execute("outs \"partial\" divv va00 0");
    EXPECT_FALSE(reply.succeeded);
    // The word partial was already written when DIVV failed, yet the reply holds only the error
    // text and the excerpt, with {@} before the failing instruction.
    EXPECT_EQ(reply.text, SkivText(12) + " [outs \"partial\" {@}divv va00 0]");

    // A script without a budget cannot wait.
    reply = Execute("wait 1");
    EXPECT_FALSE(reply.succeeded);
    EXPECT_EQ(reply.text, SkivText(6) + " [{@}wait 1]");
}

TEST_F(MachineRequests, CompileErrorGivesTheTextALineEndAndTheExcerpt) {
    Orderiser orderiser;
    // Compiling the same source directly supplies the expected error text, so the test does not
    // depend on its wording.
    ASSERT_EQ(orderiser.Compile("outs \"a\" frob"), nullptr);
    Reply reply = Execute("outs \"a\" frob");
    EXPECT_FALSE(reply.succeeded);
    EXPECT_EQ(reply.text, orderiser.GetErrorText() + "\n [outs \"a\" {@}frob]");
}

TEST_F(MachineRequests, LongReplyIsCutToTheAreaLessOne) {
    Reply reply = Execute("reps 100 outs \"x\" repe", 16);
    EXPECT_TRUE(reply.succeeded);
    // Of the 100 characters written, 15 fit beside the final zero in 16 bytes; being cut does not
    // make the request fail.
    EXPECT_EQ(reply.text, std::string(15, 'x'));
    EXPECT_EQ(reply.length, 16u);
}

TEST_F(MachineRequests, RunawayScriptEndsHeadlessWithItsRunError) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("OMB_DIALOG_ANSWERS");
    platform::ResetDialogAnswers();
    Reply reply = Execute("outs \"before\" loop ever");
    EXPECT_FALSE(reply.succeeded);
    // The mark stands at EVER, the instruction that closes the endless loop.
    EXPECT_EQ(reply.text, SkivText(101) + " [outs \"before\" loop {@}ever]");
}

}  // namespace
