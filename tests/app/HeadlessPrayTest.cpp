// The headless world behind ombtool run holds the engine's resource manager:
// the files of its Resource Files and Exported Rudedevav folders answer the
// PRAY commands, in-process and through the tool as through the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/HeadlessWorld.h"
#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "pray/PrayManager.h"
#include "pray/StringIntGroup.h"
#include "skiv/RequestManager.h"
#include "skiv/RunErrorNumbers.h"
#include "skiv/SKIVMachine.h"
#include "support/EngineGame.h"
#include "support/OmbtoolRun.h"
#include "support/PrayFileWriter.h"
#include "support/PrayTagBlock.h"
#include "support/SmallStack.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class HeadlessPray : public ::testing::Test {
protected:
    // The reply to a script; the result code must be 0.
    std::string Output(const std::string& script) {
        std::string reply;
        const auto runner = MakeRequestScriptRunner();
        EXPECT_EQ(RequestManager::Serve("execute\n" + script, reply, *runner), 0) << script << "\n" << reply;
        return reply;
    }
    static fs::path Folder(int index) { return theDirectoryTable().GetDirectory(index); }

    HeadlessWorld world{HeadlessWorld::Settings{OMB_SOURCE_DIR "/content/demo", "", ""}};
};

}  // namespace

TEST_F(HeadlessPray, TheManagerIsTheEnginesOverTheWrittenFolders) {
    const PrayManager* manager = theApp().GetPrayManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetDirs(), (std::vector<std::string>{theApp().GetDirectory(RESOURCE_FILES_DIR),
                                                            theApp().GetDirectory(EXPORTED_RUDEDEVAV_DIR)}));
    // The demo catalogue's extensions.
    EXPECT_EQ(theApp().GetPrayManager()->GetExtensions(), (std::vector<std::string>{"agents", "creature"}));
    EXPECT_EQ(manager->GetLanguage(), "en");
}

TEST_F(HeadlessPray, ResourceFilesAnswerCountsAndTagsAndARenewedWorldForgetsThem) {
    WriteFile(Folder(RESOURCE_FILES_DIR) / "toys.agents",
              PrayFileWriter()
                  .Chunk("AGNT", "toy one", TagBlock({{"Agent Type", 0}, {"Script Count", 2}}))
                  .Chunk("AGNT", "toy two", TagBlock({{"Script Count", 5}}), true)
                  .bytes());
    // Not one of the catalogue's extensions.
    WriteFile(Folder(RESOURCE_FILES_DIR) / "other.txt", PrayFileWriter().Chunk("AGNT", "toy three", "").bytes());
    WriteFile(Folder(EXPORTED_RUDEDEVAV_DIR) / "pip.creature", PrayFileWriter().Chunk("EXPC", "pip", "").bytes());

    EXPECT_EQ(Output("pray refr outv pray coun \"AGNT\" outs \" \" outv pray coun \"EXPC\" outs \" \" "
                     "outv pray agti \"toy one\" \"Script Count\" 9 outs \" \" "
                     "outv pray agti \"toy two\" \"Script Count\" 9 outs \" \" outv pray agti \"toy two\" \"none\" 9"),
              "2 1 2 5 9");

    // Nothing of the earlier run is seen, refreshed or not.
    world.Renew();
    EXPECT_EQ(Output("outv pray coun \"AGNT\" outs \" \" outv pray test \"toy one\""), "0 0");
    EXPECT_EQ(Output("pray refr outv pray coun \"AGNT\""), "0");
}

// An agent whose install script injects the same agent again nests one
// install inside the instruction of the one before: the nesting stops at
// its limit with the nesting's run error, shown once, and every level
// above ends as usual. On a thread with a small stack it stops earlier, at
// the same error, and never at the end of the stack.
TEST_F(HeadlessPray, AnInstallScriptInjectingItsOwnAgentStopsAtTheNestingLimit) {
    WriteFile(Folder(RESOURCE_FILES_DIR) / "rec.agents",
              PrayFileWriter()
                  .Chunk("AGNT", "rec",
                         TagBlock({{"Agent Type", 0}, {"Dependency Count", 0}, {"Script Count", 1}},
                                  {{"Script 1", "addv game \"rd\" 1 setv va05 pray injt \"rec\" 1 va00\n"}}))
                  .bytes());
    std::vector<std::string> shown;
    theErrorMessageHandler().SetDialog([&](const std::string&, const std::string& text) {
        shown.push_back(text);
        return static_cast<int>(ErrorMessageHandler::Continue);
    });
    const std::string nesting = theCatalogue().Get("skiv", runErrorNestedTooDeeply);
    const std::string inject = "pray refr setv game \"rd\" 0 outv pray injt \"rec\" 1 va00 outs \" \" outv game \"rd\"";

    EXPECT_EQ(Output(inject), "0 " + std::to_string(SKIVMachine::kDeepestNesting - 1));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(nesting), std::string::npos) << shown[0];

    shown.clear();
    std::string reply;
    small_stack::Run(std::size_t{1} << 20, [&] { reply = Output(inject); });
    ASSERT_EQ(reply.substr(0, 2), "0 ");
    const int depth = std::stoi(reply.substr(2));
    EXPECT_GE(depth, 1);
    EXPECT_LT(depth, SKIVMachine::kDeepestNesting);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(nesting), std::string::npos) << shown[0];
    theErrorMessageHandler().SetDialog(nullptr);
}

// The same requests through the tool and through the engine: the first
// writes a resource source into the journal, the second builds it, indexes
// it and reads it back.
TEST(HeadlessPrayRequest, OmbtoolRunAnswersAsTheEngine) {
    const std::string writeSource =
        "execute\nfile oope 1 \"made.txt\" 0 "
        "outs \"\\\"en\\\" group MADE \\\"made one\\\" \\\"Agent Type\\\" 3\" file oclo";
    const std::string readBack =
        "execute\noutv pray make 1 \"made.txt\" 0 \"made.agents\" va00 outs \" \" "
        "pray refr outv pray coun \"MADE\" outs \" \" "
        "outv pray agti \"made one\" \"Agent Type\" 0";
    const std::string expected = "0 1 3";

    const TempDir requests;
    requests.Write("write.txt", writeSource);
    requests.Write("read.txt", readBack);
    const ombtool_run::Result run = ombtool_run::Run(
        "run '" + requests / "write.txt" + "' '" + requests / "read.txt" + "'",
        ombtool_run::Options().With("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy OMB_DIALOG_ANSWERS="));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, expected) << run.err;

    engine_game::DemoGame demo("OmbHeadlessPray" + std::to_string(getpid()));
    const pid_t engine = demo.Start();
    ASSERT_NE(engine, 0) << demo.EngineOutput();
    const engine_game::ToolResult written = engine_game::RunRequestTool(demo, writeSource);
    const engine_game::ToolResult read = engine_game::RunRequestTool(demo, readBack);
    engine_game::DemoGame::Stop(engine);
    EXPECT_EQ(written.exitCode, 0) << written.out;
    EXPECT_EQ(written.out + read.out, expected);
    EXPECT_EQ(read.exitCode, 0);
}
