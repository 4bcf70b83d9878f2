// ombtool catalogue DIR LANGUAGE TAG INDEX, run as a program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/OmbtoolRun.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class CatalogueCommand : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& content) { m_dir.Write(name, content); }
    std::string Path(const std::string& name) { return m_dir / name; }

    using Result = ombtool_run::Result;
    // Runs the tool with the arguments (none holds a quote) in the test's folder.
    Result Run(const std::string& args) {
        return ombtool_run::Run("catalogue " + args, ombtool_run::Options().In(m_dir.path()));
    }

    TempDir m_dir;
};

}  // namespace

TEST_F(CatalogueCommand, PrintsTheTextOrTheCatalogueError) {
    Write("game/a.catalogue", "TAG \"empty\"\nTAG \"greeting\"\n\"hello %s\"\n\"two\"\n");
    Write("arrays/a.catalogue", "ARRAY \"three\" 3\n\"x\"\n\"y\"\nTAG \"next\"\n");
    Write("lower/a.catalogue", "tag \"x\"\n\"y\"\n");
    fs::create_directory(m_dir / "none");

    const Result ok = Run("game en greeting 1");
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "two\n");
    EXPECT_EQ(Run("game en greeting 0").out, "hello %s\n");

    struct Case {
        std::string args, error;
    };
    const Case cases[] = {
        {"game en empty 0", "CLE0012: Index 0 out of range 0 to -1 for tag empty"},
        {"arrays en next 0",
         "CLE0011: Number of strings doesn't match array count (tag three in \"arrays/a.catalogue\", line 3)"},
        {"lower en x 0", "CLE0008: Syntax error (\"lower/a.catalogue\", line 0)"},
        {"none en x 0", "CLE0002: Error reading directory \"none\""},
        {"game en missing 0", "CLE0016: Couldn't find Tag \"missing\""},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(r.err, "Catalogue Error: " + c.error + "\n") << c.args;
    }
    EXPECT_EQ(Run("game en greeting").status, 2);
    EXPECT_EQ(Run("game en greeting one").status, 2);
}

TEST_F(CatalogueCommand, ReadsTheLanguageVariantThenTheOtherFiles) {
    // a-en.catalogue would fail if it were read; b.catalogue redefining "a"
    // fails only when a-de.catalogue was read before it.
    Write("c/a-en.catalogue", "broken\n");
    Write("c/a-de.catalogue", "TAG \"a\"\n\"deutsch\"\n");
    Write("c/b.catalogue", "TAG \"b\"\n\"plain\"\n");
    EXPECT_EQ(Run("c de a 0").out, "deutsch\n");
    EXPECT_EQ(Run("c de b 0").out, "plain\n");
    Write("c/b.catalogue", "TAG \"a\"\n\"again\"\n");
    EXPECT_EQ(Run("c de a 0").err,
              "Catalogue Error: CLE0006: Tag identifier clash (tag a in \"c/b.catalogue\", line 0)\n");
    // With no French file and no file without a language the first variant
    // listed (a-de) is taken; a-en is "en", not the fallback "EN".
    EXPECT_EQ(Run("c fr b 0").err,
              "Catalogue Error: CLE0006: Tag identifier clash (tag a in \"c/b.catalogue\", line 0)\n");
    EXPECT_EQ(Run("c en a 0").err, "Catalogue Error: CLE0008: Syntax error (\"c/a-en.catalogue\", line 0)\n");
}
