// The script core against a host of the test's own: scripts from requests
// and bootstrap folders go into the host's scriptorium, the progress of a
// folder's files is shown through the host, and game variables are the
// host's; with the plain host (no world) they are refused.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HostInPlace.h"
#include "MachineTestSupport.h"
#include "common/DirectoryTable.h"
#include "skiv/MacroScript.h"
#include "skiv/RequestManager.h"
#include "skiv/SKIVVar.h"
#include "skiv/ScriptHost.h"
#include "skiv/Scriptorium.h"
#include "skiv/SkvInstaller.h"
#include "support/TempDir.h"

namespace {

// In place of the program's host for its life.
class TestHost : public ScriptHost {
public:
    std::string GetDirectory(int index) const override { return index == BOOTSTRAP_DIR ? bootstrap : std::string(); }
    Scriptorium* GetScriptorium() override { return &scriptorium; }
    SKIVVar* GetGameVariable(const std::string& name) override { return &variables[name]; }
    void StartProgress(int indicator) override { progress.push_back("start " + std::to_string(indicator)); }
    void SetProgressSteps(int steps) override { progress.push_back("steps " + std::to_string(steps)); }
    void AdvanceProgress() override { progress.push_back("step"); }
    void EndProgress() override { progress.push_back("end"); }

    std::string bootstrap;
    Scriptorium scriptorium;
    std::map<std::string, SKIVVar> variables;
    std::vector<std::string> progress;

private:
    machine_test::HostInPlace m_place{this};
};

class ScriptHostTest : public machine_test::ScriptTest {};

// Installs source under 2 3 4 9 as a "scrp" request would; the reply's text.
std::string InstallByRequest(const std::string& source, bool& installed) {
    char area[256] = {};
    RequestManager::ReplyStream reply(area, sizeof area);
    installed = MakeRequestScriptRunner()->Install(2, 3, 4, 9, source, reply);
    reply.Terminate();
    return area;
}

TEST_F(ScriptHostTest, RequestsAndBootstrapFilesInstallInTheHostsScriptorium) {
    TestHost host;
    bool installed = false;
    EXPECT_EQ(InstallByRequest("outs \"request\"", installed), theCatalogue().Get("script_error", 0));
    EXPECT_TRUE(installed);
    EXPECT_NE(host.scriptorium.FindScriptExact(Classifier(2, 3, 4, 9)), nullptr);

    TempDir bootstrap;
    bootstrap.Write("a.skv", "scrp 1 2 3 4\nouts \"a\"\nendm\n");
    bootstrap.Write("b.txt", "scrp 5 6 7 8\nouts \"not a script file\"\nendm\n");
    host.bootstrap = bootstrap.dir();
    SkvInstaller installer;
    EXPECT_NE(host.scriptorium.FindScriptExact(Classifier(1, 2, 3, 4)), nullptr);
    EXPECT_EQ(host.scriptorium.FindScriptExact(Classifier(5, 6, 7, 8)), nullptr);
    // One step for each file of the folder, script file or not.
    EXPECT_EQ(host.progress, (std::vector<std::string>{"step", "step"}));
}

TEST_F(ScriptHostTest, WithoutAWorldRequestsInstallNothing) {
    const machine_test::HostInPlace plain(nullptr);
    bool installed = true;
    EXPECT_THROW(InstallByRequest("outs \"request\"", installed), BasicException);
    // A script that does not compile is answered before the world is asked.
    EXPECT_NE(InstallByRequest("frob", installed).find("{@}frob"), std::string::npos);
    EXPECT_FALSE(installed);
}

TEST_F(ScriptHostTest, GameVariablesAreTheHosts) {
    {
        TestHost host;
        host.variables["kept"].SetString("there");
        const machine_test::RunResult result =
            machine_test::RunScript("setv game \"made\" 5 outv game \"made\" outs game \"kept\"");
        ASSERT_FALSE(result.failed) << result.error;
        EXPECT_EQ(result.output, "5there");
        EXPECT_EQ(host.variables["made"].GetInteger(), 5);
    }
    const machine_test::HostInPlace plain(nullptr);
    const machine_test::RunResult result = machine_test::RunScript("outv game \"made\"");
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.error, "No world is loaded");
}

}  // namespace
