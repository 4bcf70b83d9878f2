// ombtool compile: the code and source map of a script, or the compiler's
// error with the texts of the catalogue named (the demo game's by default).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/OmbtoolRun.h"
#include "support/TempDir.h"

namespace {

TEST(CompileCommand, PrintsCodeAndSourceMapOrTheError) {
    const std::string fixtures = OMB_FIXTURES_DIR "/skiv/compile/";
    const std::string worked = "'" + fixtures + "worked.skv'";
    const std::string undefinedLabel = "'" + fixtures + "undefined_label.skv'";
    struct Case {
        std::string arguments;
        int status;
        const char* out;  // null: not compared
    };
    const Case cases[] = {
        {worked, 0,
         "00001a000000030000000100000001000000000010002200000002002000000003001100\n"
         "0 0\n20 17\n32 22\n"},
        {"--catalogue '" + fixtures + "catalogue' " + undefinedLabel, 1, "error 31: [m11 nowhere|]\n"},
        {undefinedLabel, 1, "error 31: The label nowhere is not defined. (at \"\")\n"},
        {"", 2, nullptr},
        {"--catalogue x", 2, nullptr},
        {"'" + fixtures + "missing.skv'", 1, nullptr},
    };
    for (const Case& c : cases) {
        const ombtool_run::Result run = ombtool_run::Run("compile " + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
        if (c.out) {
            EXPECT_EQ(run.out, c.out) << c.arguments;
        }
    }
}

// An install script compiles piece by piece as the installer cuts it, each
// position told as a byte offset in the file.
TEST(CompileCommand, InstallScriptsCompilePieceByPieceWithFileOffsets) {
    const TempDir dir;
    struct Case {
        const char* file;
        int status;
        const char* out;
    };
    const Case cases[] = {
        {"* comment\nscrp 1 2 3 4\n  outv 1\nendm\noutv 2\n", 0,
         "scrp 1 2 3 4\n51000000010000001100\n0 25\ninstall\n51000000020000001100\n0 37\n"},
        // The remove script is not read, as the installer does not read it.
        {"iscr\r\noutv 2\r\nrscr\r\nnope\r\n", 0, "install\n51000000020000001100\n0 6\n"},
        {"scrp 1 2 3 4\n  outv 1\n  nope\nendm\n", 1, "error 24: Unknown command. (at \"nope\")\n"},
    };
    for (const Case& c : cases) {
        dir.Write("a.skv", c.file);
        const ombtool_run::Result run = ombtool_run::Run("compile '" + (dir / "a.skv") + "'");
        EXPECT_EQ(run.status, c.status) << c.file << run.err;
        EXPECT_EQ(run.out, c.out) << c.file;
    }
}

TEST(CompileCommand, EveryBootstrapFileOfTheDemoCompiles) {
    int files = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(OMB_SOURCE_DIR) + "/content/demo/Bootstrap")) {
        if (entry.path().extension() != ".skv")
            continue;
        ++files;
        const ombtool_run::Result run = ombtool_run::Run("compile '" + entry.path().string() + "'");
        EXPECT_EQ(run.status, 0) << entry.path() << "\n" << run.out << run.err;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
