// The programs as installed: ombtool in PREFIX/bin finds the demo game in
// PREFIX/share/ombrelian from any working directory, still after the prefix
// is moved, and names the places it looked in when the data is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/OmbtoolRun.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class InstalledTool : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path bin = m_dir.path() / "prefix/bin";
        fs::create_directories(bin);
        std::error_code error;
        fs::create_hard_link(fs::path(OMB_BIN_DIR) / "ombtool", bin / "ombtool", error);
        if (error)
            fs::copy_file(fs::path(OMB_BIN_DIR) / "ombtool", bin / "ombtool");
        const fs::path data = m_dir.path() / "prefix/share/ombrelian/demo";
        fs::create_directories(data);
        fs::copy(fs::path(OMB_SOURCE_DIR) / "content/demo", data, fs::copy_options::recursive);
        m_dir.Write("script.skv", "setv va00 6 mulv va00 7");
        m_dir.Write("request.txt", "execute\nsetv va00 6 mulv va00 7 outv va00");
    }

    using Result = ombtool_run::Result;
    // Runs PREFIX/bin/ombtool from "/" with the environment settings given
    // (OMB_DATA_DIR unset unless they set it).
    Result Run(const std::string& prefix, const std::string& settings, const std::string& args) {
        return ombtool_run::Run(args, ombtool_run::Options()
                                          .In("/")
                                          .With("env -u OMB_DATA_DIR " + settings)
                                          .Program(m_dir / prefix + "/bin/ombtool"));
    }

    TempDir m_dir;
};

TEST_F(InstalledTool, FindsItsDataFromAnyDirectoryAndAfterAMove) {
    Result compiled = Run("prefix", "", "compile '" + (m_dir / "script.skv") + "'");
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    EXPECT_FALSE(compiled.out.empty());

    fs::rename(m_dir.path() / "prefix", m_dir.path() / "moved");
    Result moved = Run("moved", "", "compile '" + (m_dir / "script.skv") + "'");
    EXPECT_EQ(moved.status, 0) << moved.err;
    EXPECT_EQ(moved.out, compiled.out);

    Result help = Run("moved", "", "help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("  " + (m_dir / "moved/share/ombrelian") + " (installed): found\n"), std::string::npos)
        << help.out;

    Result ran = Run("moved", "SDL_VIDEODRIVER=dummy OMB_DIALOG_ANSWERS=", "run '" + (m_dir / "request.txt") + "'");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "42");
}

TEST_F(InstalledTool, MissingDataNamesEveryPlaceLookedIn) {
    // The variable is the only place looked in, even with installed data.
    for (const char* args : {"run", "compile"}) {
        SCOPED_TRACE(args);
        const std::string file = m_dir / (std::string(args) == "run" ? "request.txt" : "script.skv");
        Result result = Run("prefix", "OMB_DATA_DIR=/nonexistent", std::string(args) + " '" + file + "'");
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("cannot find the demo game's data"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("  /nonexistent (OMB_DATA_DIR): missing"), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("(installed)"), std::string::npos) << result.err;
    }

    // Without the variable or the installed data: the installed place and
    // the source tree are both named.
    fs::remove_all(m_dir.path() / "prefix/share");
    Result help = Run("prefix", "", "help");
    EXPECT_NE(help.out.find("  " + (m_dir / "prefix/share/ombrelian") + " (installed): missing\n"), std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("  " OMB_SOURCE_DIR "/content (source tree): found\n"), std::string::npos) << help.out;
}

}  // namespace
