// ombtool run, run as a program: requests served in-process, replies one
// after another, the last result code as the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/AsciiCase.h"
#include "skiv/SKIVDescription.h"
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

// A value of each parameter kind that compiles.
std::string SampleArgument(char letter) {
    switch (letter) {
    case 'a': return "null";
    case 'c': return "1 = 1";
    case 's': return "\"x\"";
    case 'v': return "va00";
    case 'b': return "[0]";
    default: return "1";
    }
}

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

// Every debug request the language's dictionary holds, served one after
// another by one run, ends with a result code and never with a signal: the
// world has no ticker, so a pause must not start one that nothing joins.
TEST_F(RunCommand, EveryDebugRequestEndsWithAResultCode) {
    SKIVDescription::RegisterTables();
    std::vector<OpSpec> records;
    SKIVDescription::CollectAllRecords(records);
    std::string files, commands;
    for (const OpSpec& record : records) {
        std::string command = record.GetFullName();
        std::transform(command.begin(), command.end(), command.begin(), LowerAscii);
        if (command.rfind("dbg: ", 0) != 0)
            continue;
        for (const char letter : record.GetParameters())
            command += " " + SampleArgument(letter);
        const std::string file = "debug" + std::to_string(record.GetId()) + ".txt";
        Write(file, "execute\n" + command);
        files += " " + file;
        commands += command + "\n";
    }
    ASSERT_FALSE(files.empty());
    const Result result = Run(files);
    EXPECT_TRUE(result.status == 0 || result.status == 1) << commands << "status " << result.status << "\n"
                                                          << result.err;
}
