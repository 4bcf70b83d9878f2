// The bootstrap installer: the script-file format, the order of event
// scripts and install scripts, the folders installed, and the reports of
// scripts that fail. Install scripts leave their trace in the journal file
// "order.txt".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptoriumTestSupport.h"
#include "common/ErrorMessageHandler.h"
#include "skiv/DebugInfo.h"
#include "skiv/Scriptorium.h"
#include "skiv/SkvInstaller.h"

namespace {

using machine_test::RunScript;

class SkvInstallerTest : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        theErrorMessageHandler().SetDialog([this](const std::string& title, const std::string& text) {
            shown.push_back(title + "|" + text);
            return int(ErrorMessageHandler::Continue);
        });
    }
    void TearDown() override {
        theErrorMessageHandler().SetDialog(nullptr);
        WorldTest::TearDown();
    }

    void UseFixtureTree() { theDirectoryTable().SetDirectory(BOOTSTRAP_DIR, OMB_FIXTURES_DIR "/bootstrap/"); }
    std::string Order() const { return temp.Read("Journal/order.txt"); }
    static bool Installed(int f, int g, int s, int e) {
        return Scripts().FindScriptExact(Classifier(f, g, s, e)) != nullptr;
    }
    static std::string Source(int f, int g, int s, int e) {
        MacroScript* script = Scripts().FindScriptExact(Classifier(f, g, s, e));
        return script ? script->GetDebugInfo()->GetSource() : "(none)";
    }
    bool Install(const std::string& text) {
        SkvInstaller installer{std::string()};
        std::istringstream in(text);
        return installer.InstallFromStream(in, false);
    }
    using WorldTest::Install;

    std::vector<std::string> shown;
};

TEST_F(SkvInstallerTest, FileFormat) {
    // Event scripts are in place before the install scripts run, which run
    // in file order; nothing after "rscr" is read.
    EXPECT_TRUE(
        Install("file oope 1 \"order.txt\" 1 outv sorq 2 3 4 5 file oclo\n"
                "scrp 2 3 4 5\nouts \"event\"\nendm\n"
                "file oope 1 \"order.txt\" 1 outs \" second\" file oclo\n"
                "rscr\nscrx 2 3 4 5\nfile oope 1 \"order.txt\" 1 outs \" never\" file oclo\n"));
    EXPECT_EQ(Order(), "1 second");
    EXPECT_EQ(Source(2, 3, 4, 5), "outs \"event\" ");

    // White space, empty lines, comments and "iscr" change nothing; lines
    // that begin with "scrp" or "rscr" stay in an event script.
    EXPECT_TRUE(
        Install("\n\t  scrp 7 8 9 10 trailing words\r\n  outs \"a\r\n* comment\r\n"
                "\t scrp rscr iscr\"\r\n\r\n   endm\r\niscr\n* the end"));
    EXPECT_EQ(Source(7, 8, 9, 10), "outs \"a scrp rscr iscr\" ");

    // Missing or malformed numbers count as 0; a last line without a line
    // end and a script without "endm" are read all the same.
    EXPECT_TRUE(Install("scrp 3 x\nouts \"three\""));
    EXPECT_EQ(Source(3, 0, 0, 0), "outs \"three\" ");

    // A lone "endm" is an empty install script; no dialog for any of this.
    EXPECT_TRUE(Install("endm\n"));

    // Every install script starts without an output stream, also after one
    // that left its file open.
    EXPECT_TRUE(Install("file oope 1 \"open.txt\" 0 outs \"first\"\nendm\nouts \" second\"\n"));
    EXPECT_EQ(temp.Read("Journal/open.txt"), "first");
    EXPECT_TRUE(shown.empty());
}

TEST_F(SkvInstallerTest, RefusalOverARunningScriptIsSilent) {
    Install(9, 9, 9, 9, "wait 9");
    MacroScript* running = Scripts().FindScriptExact(Classifier(9, 9, 9, 9));
    SKIVMachine machine;
    machine.StartScriptExecuting(running, AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
    EXPECT_TRUE(Install("scrp 9 9 9 9\nouts \"new\"\nendm\n"));
    EXPECT_EQ(Scripts().FindScriptExact(Classifier(9, 9, 9, 9)), running);
    EXPECT_TRUE(shown.empty());
    machine.StopScriptExecuting();
}

TEST_F(SkvInstallerTest, FailuresAreReportedAndNeverCarryOver) {
    SkvInstaller installer{std::string()};
    // An event script that does not compile ends the file before its pass:
    // the install section before it never runs, now or with the next file.
    std::istringstream bad(
        "file oope 1 \"order.txt\" 1 outs \"stale \" file oclo\n"
        "scrp 201 202 203 204\nfrobnicate\nendm\nscrp 1 2 3 4\nendm\n");
    EXPECT_FALSE(installer.InstallFromStream(bad, false));
    ASSERT_EQ(shown.size(), 1u);
    // The classifier has no name in the catalogue; the real error shows.
    EXPECT_NE(shown[0].find("SkvInstaller::AddScript"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("201 202 203 204\n"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("{@}frobnicate"), std::string::npos) << shown[0];
    EXPECT_FALSE(Installed(1, 2, 3, 4));

    std::istringstream good("file oope 1 \"order.txt\" 1 outs \"good \" file oclo\n");
    EXPECT_TRUE(installer.InstallFromStream(good, false));
    EXPECT_EQ(Order(), "good ");

    // An install script that does not compile stops the pass; the list is
    // emptied all the same, so nothing runs twice.
    std::istringstream uncompiled(
        "file oope 1 \"order.txt\" 1 outs \"one \" file oclo\nendm\nfrobnicate\nendm\n"
        "file oope 1 \"order.txt\" 1 outs \"three \" file oclo\n");
    EXPECT_FALSE(installer.InstallFromStream(uncompiled, false));
    EXPECT_TRUE(installer.ExecuteScripts());
    EXPECT_EQ(Order(), "good one ");

    // An install script that fails while running is reported; the next runs.
    shown.clear();
    std::istringstream failing("divv va00 0\nendm\nfile oope 1 \"order.txt\" 1 outs \"after\" file oclo\n");
    EXPECT_TRUE(installer.InstallFromStream(failing, false));
    EXPECT_EQ(Order(), "good one after");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(SkivText(12)), std::string::npos) << shown[0];

    // Install sections can be read and dropped.
    std::istringstream skipped("file oope 1 \"order.txt\" 1 outs \"skipped\" file oclo\nscrp 1 2 3 5\nendm\n");
    EXPECT_TRUE(installer.InstallFromStream(skipped, true));
    EXPECT_EQ(Order(), "good one after");
    EXPECT_TRUE(Installed(1, 2, 3, 5));
}

TEST_F(SkvInstallerTest, BootstrapTreeInstallsTheFoldersAskedForInOrder) {
    UseFixtureTree();
    SkvInstaller installer(std::vector<std::string>{"Alpha", "Beta"});

    // Alpha's files in name order: the first file's install scripts (the
    // event script already installed), the failing file's stale install
    // section never, the long file's, not the upper-case one; then Beta,
    // whose first install script fails while running.
    EXPECT_EQ(Order(), "alpha-1 alpha-2 1 long beta-1 beta-2 ");
    EXPECT_EQ(Source(2, 3, 4, 5), "outs \"kept: scrp and rscr lines stay\" ");
    EXPECT_EQ(Source(4, 4, 4, 4), "outs \"" + std::string(1500, 'x') + "\" ");  // a long line is read whole
    EXPECT_TRUE(Installed(6, 6, 6, 6));
    for (const Classifier& c : {Classifier(1, 1, 1, 1), Classifier(3, 3, 3, 3), Classifier(3, 3, 3, 4),
                                Classifier(5, 5, 5, 5), Classifier(7, 7, 7, 7), Classifier(8, 8, 8, 8)})
        EXPECT_FALSE(Installed(c.Family(), c.Genus(), c.Species(), c.Event())) << c.Family();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("20 fails.skv\n3 3 3 3"), std::string::npos) << shown[0];
    EXPECT_NE(shown[1].find("beta.skv\n" + SkivText(12)), std::string::npos) << shown[1];

    machine_test::RunResult r = RunScript("gids root");
    EXPECT_EQ(r.output, "2 4 6 ");
}

TEST_F(SkvInstallerTest, FolderListsChooseWhatIsInstalled) {
    UseFixtureTree();
    struct Case {
        std::vector<std::string> folders;
        std::string order;
    } cases[] = {
        {{"Gamma"}, "gamma "},
        {{"Alpha", "Gamma"}, "alpha-1 alpha-2 1 long gamma "},  // Beta, not asked for, is passed over
        {{"Nowhere"}, ""},
        {{"Nowhere", "Beta"}, ""},
        {{"000 Switcher"}, ""},  // the switcher is never one of the world's folders
        {{}, ""},
    };
    for (const Case& c : cases) {
        Scripts().Clear();
        std::filesystem::remove(temp.Path() / "Journal/order.txt");
        SkvInstaller installer(c.folders);
        EXPECT_EQ(Order(), c.order) << testing::PrintToString(c.folders);
    }
}

TEST_F(SkvInstallerTest, SwitcherFolderOrTheWholeDirectory) {
    UseFixtureTree();
    { SkvInstaller installer; }
    EXPECT_EQ(Order(), "switcher ");
    EXPECT_TRUE(Installed(1, 1, 1, 1));
    EXPECT_FALSE(Installed(2, 3, 4, 5));

    // Without a switcher folder, the files of the directory itself.
    temp.Write("Bootstrap/top.skv", "scrp 11 0 0 1\nendm\n");
    temp.Write("Bootstrap/Sub/deeper.skv", "scrp 12 0 0 1\nendm\n");
    theDirectoryTable().SetDirectory(BOOTSTRAP_DIR, temp.Dir("Bootstrap"));
    { SkvInstaller installer; }
    EXPECT_TRUE(Installed(11, 0, 0, 1));
    EXPECT_FALSE(Installed(12, 0, 0, 1));
}

// Loading a world reads the catalogue again, and the language from the
// registry, which stays in this test's folder.
class NewWorlds : public SkvInstallerTest {
protected:
    void SetUp() override {
        SkvInstallerTest::SetUp();
        theDirectoryTable().SetDirectory(CATALOGUE_DIR, OMB_SOURCE_DIR "/content/demo/Catalogue/");
        const char* old = std::getenv("OMB_REGISTRY_DIR");
        m_hadRegistry = old != nullptr;
        m_savedRegistry = old ? old : "";
        setenv("OMB_REGISTRY_DIR", temp.Dir("registry").c_str(), 1);
    }
    void TearDown() override {
        m_hadRegistry ? setenv("OMB_REGISTRY_DIR", m_savedRegistry.c_str(), 1) : unsetenv("OMB_REGISTRY_DIR");
        SkvInstallerTest::TearDown();
    }
    // A new world of that name, loaded as the application loads one.
    void LoadNewWorld(const std::string& name) {
        AdoptWorld(std::make_unique<World>());
        TheWorld().Init();
        ASSERT_TRUE(TheWorld().Load(name, false));
    }

private:
    std::string m_savedRegistry;
    bool m_hadRegistry = false;
};

TEST_F(NewWorlds, StartupRunsTheSwitcherAndOtherWorldsTheRest) {
    UseFixtureTree();
    LoadNewWorld("Startup");
    EXPECT_TRUE(Installed(1, 1, 1, 1));
    EXPECT_FALSE(Installed(2, 3, 4, 5));

    LoadNewWorld("Elsewhere");
    EXPECT_FALSE(Installed(1, 1, 1, 1));
    EXPECT_TRUE(Installed(2, 3, 4, 5));
    EXPECT_TRUE(Installed(6, 6, 6, 6));
    EXPECT_TRUE(Installed(8, 8, 8, 8));
}

// A new world's folder exists before its bootstrap scripts run, so they can
// write to the world's own journal directory.
TEST_F(NewWorlds, InstallScriptsWriteToTheNewWorldsJournal) {
    temp.Write("Bootstrap/000 Switcher/a.skv", "file oope 0 \"ran.txt\" 0 outs \"startup\" file oclo\n");
    temp.Write("Bootstrap/Other/b.skv", "file oope 0 \"ran.txt\" 0 outs \"other\" file oclo\n");
    LoadNewWorld("Startup");
    EXPECT_EQ(temp.Read("Worlds/Startup/Journal/ran.txt"), "startup");
    LoadNewWorld("Elsewhere");
    EXPECT_EQ(temp.Read("Worlds/Elsewhere/Journal/ran.txt"), "other");
}

// The demo game's own bootstrap folders compile and run: its switcher in the
// Startup world, its other folder in any other world.
TEST_F(NewWorlds, TheDemoGameBootstrap) {
    theDirectoryTable().SetDirectory(BOOTSTRAP_DIR, OMB_SOURCE_DIR "/content/demo/Bootstrap/");
    theDirectoryTable().SetDirectory(IMAGES_DIR, OMB_SOURCE_DIR "/content/demo/Images/");
    const std::string installed = " gids root gids fmly 1 gids gnus 1 1 gids spcs 1 1 0";
    LoadNewWorld("Startup");
    EXPECT_EQ(RunScript("outv game \"demo_switcher_runs\" outs game \"demo_world\"" + installed).output,
              "1Startup1 1 0 1000 ");
    LoadNewWorld("Elsewhere");
    // Family 1 also holds the scribe's script (species 2), the keeper's
    // (species 3) and the life keeper's (species 4); family 2 the fruit,
    // vendor, ball machine, ball and egg scripts; family 4 the creatures'.
    EXPECT_EQ(RunScript("outv game \"demo_world_scripts\"" + installed + " gids fmly 2").output,
              "11 2 4 1 0 2 3 4 1001 7 11 12 21 28 ");
    EXPECT_TRUE(shown.empty()) << shown.front();
}

}  // namespace
