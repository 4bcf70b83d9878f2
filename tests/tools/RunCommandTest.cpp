// ombtool run, run as a program: requests served in-process, replies one
// after another, the last result code as the exit status.
#include <gtest/gtest.h>

#include <string>

#include "support/OmbtoolRun.h"
#include "support/TempDir.h"

namespace {

class RunCommand : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& content) { m_dir.Write(name, content); }

    using Result = ombtool_run::Result;
    // Runs the tool headless with the arguments (none holds a quote) in the
    // test's folder.
    Result Run(const std::string& args) {
        return ombtool_run::Run(
            "run " + args, ombtool_run::Options().In(m_dir.path()).With("SDL_VIDEODRIVER=dummy OMB_DIALOG_ANSWERS="));
    }

    TempDir m_dir;
};

}  // namespace

TEST_F(RunCommand, RepliesFollowEachOtherAndTheLastCodeIsTheStatus) {
    Write("ok.txt", "execute\noutv 7 outs \" \" outv 7.0");
    Write("game.txt", "iscr\r\nsetv game \"run_test\" 3 addv game \"run_test\" 1 outv game \"run_test\"");
    Write("fails.txt", "execute\nouts \"partial\" divv va00 0");
    Result result = Run("ok.txt game.txt fails.txt");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out.substr(0, 11),
              "7 7.000000"
              "4");
    EXPECT_NE(result.out.find(" [outs \"partial\" {@}divv va00 0]"), std::string::npos) << result.out;

    result = Run("fails.txt ok.txt");
    EXPECT_EQ(result.status, 0);

    // Unknown first words do nothing (as the engine ignores them), which is
    // said, and the status is 1.
    Write("unknown.txt", "EXECUTE\nouts \"x\"");
    result = Run("unknown.txt");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("unknown.txt is not a request file"), std::string::npos) << result.err;
}

TEST_F(RunCommand, RunawayScriptEndsHeadlessAndCompileErrorsAreReported) {
    Write("ever.txt", "execute\nloop ever");
    Result result = Run("ever.txt");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find(" [loop {@}ever]"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("SKIVMachine::UpdateVM"), std::string::npos) << result.err;

    Write("bad.txt", "execute\nouts \"a\" frob");
    result = Run("bad.txt");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("\n [outs \"a\" {@}frob]"), std::string::npos) << result.out;
}

TEST_F(RunCommand, StandardInputAndUsage) {
    Write("in.txt", "execute\nouts \"from stdin\"");
    Result result = Run("< in.txt");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "from stdin");

    result = Run("--catalogue");
    EXPECT_EQ(result.status, 2);
    result = Run("missing.txt");
    EXPECT_EQ(result.status, 1);
}
