// A saved world with creatures in it, loaded again by scripts sent to the
// headless engine: every creature comes back with its body built, and no
// dialog is shown on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/CreatureBodyFiles.h"
#include "support/EngineRequestSuite.h"

using engine_game::DemoGame;

namespace cbf = creature_body_files;
namespace fs = std::filesystem;

namespace {

class CreatureWorldLoad : public engine_game::EngineRequestSuite<CreatureWorldLoad> {
protected:
    static void SetUpTestSuite() {
        StartEngine("OmbCreatureWorldLoad", [](DemoGame& demo) {
            cbf::WriteBody(demo.Folder("Images"), demo.Folder("Body Data"), demo.Folder("Overlay Data"));
            cbf::WriteFile(demo.Folder("Images") / "blob.s16",
                           sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 1)}));
            cbf::WalkingGenome().WriteTo(demo.Folder("Genetics") / "g.gen");
            // The worlds' default background, so that a load shows no
            // dialog of its own.
            fs::create_directories(demo.Folder("Backgrounds"));
            cbf::WriteFile(demo.Folder("Backgrounds") / "GreatOutdoors.blk",
                           sprite_writer::MakeBlk(1, 1, 1, {sprite_writer::Filled(128, 128, 0x4210)}));
        });
        if (engine)
            Output("setv game \"engine_creature_template_size_in_mb\" 0");
    }

    // The monikers of the world's creatures, sorted.
    static std::vector<std::string> Monikers() {
        std::istringstream words(Output("enum 4 0 0 outs gtos 0 outs \" \" next"));
        std::vector<std::string> monikers;
        for (std::string moniker; words >> moniker;)
            monikers.push_back(moniker);
        std::sort(monikers.begin(), monikers.end());
        return monikers;
    }
    // The monikers of the creatures whose body is built from their own
    // gallery: the file of the gallery exists and its parts show it.
    static std::vector<std::string> Built() {
        std::vector<std::string> built;
        for (const std::string& moniker : Monikers()) {
            const bool file = fs::exists(demo->Folder("Creature Database") / (moniker + "0.creaturegallery"));
            const std::string face = Output("targ mtoc \"" + moniker + "\" outs face");
            if (file && face == "A00a")
                built.push_back(moniker);
        }
        return built;
    }
    static int Dialogs(const std::string& output) {
        int count = 0;
        for (std::size_t at = output.find("Dialog: "); at != std::string::npos; at = output.find("Dialog: ", at + 1))
            ++count;
        return count;
    }
    // Saves, then loads the saved world in place of the running one and
    // waits for the load to be done.
    static void SaveAndLoad(int round) {
        const fs::path archive = demo->Folder("Worlds") / "two" / "TheWorldAndEverythingInIt";
        fs::remove(archive);
        Output("save");
        for (int tick = 0; tick < 50 && !fs::exists(archive); ++tick)
            Step(1);
        ASSERT_TRUE(fs::exists(archive));
        // The mark tells the loaded world from the one that saved it.
        Output("setv game \"round\" " + std::to_string(round) + " load \"two\"");
        for (int tick = 0; tick < 50 && Output("outs wnam outv game \"round\"") != "two0"; ++tick)
            Step(1);
        ASSERT_EQ(Output("outs wnam outv game \"round\""), "two0");
    }
};

}  // namespace

// Each creature's composite gallery is a file of the running engine, made as
// its body is built: the world's archive holds none, and a load builds each
// body again from its genome instead of looking for its gallery's file.
TEST_F(CreatureWorldLoad, CreaturesComeBackWithTheirBodiesAndNoDialogOverTwoRounds) {
    Output("wrld \"two\" load \"two\"");
    for (int tick = 0; tick < 50 && Output("outs wnam") != "two"; ++tick)
        Step(1);
    ASSERT_EQ(Output("outs wnam"), "two");
    Output("setv game \"round\" 0");
    for (int sex : {1, 2, 1})
        Make("new: simp 1 1 1 \"blob\" 1 0 500 seta va00 targ gene load va00 1 \"g\" new: crea 4 va00 1 " +
             std::to_string(sex) + " 1 kill va00");
    const std::vector<std::string> monikers = Monikers();
    ASSERT_EQ(monikers.size(), 3u);
    ASSERT_EQ(Built(), monikers);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const std::size_t mark = demo->EngineOutput().size();
        SaveAndLoad(round);
        Step(2);
        const std::string said = demo->EngineOutput().substr(mark);
        EXPECT_EQ(Dialogs(said), 0) << said;
        EXPECT_EQ(said.find(".C16"), std::string::npos) << said;
        EXPECT_EQ(Monikers(), monikers);
        EXPECT_EQ(Built(), monikers);
    }
}
