// Creatures made, dressed, posed and walked by scripts sent through ombtool
// request to the headless engine, its ticks stepped one at a time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/CreatureBodyFiles.h"
#include "support/EngineRequestSuite.h"

using engine_game::DemoGame;

namespace cbf = creature_body_files;

namespace {

// The suite shares one engine, started before its first test, so a game setting or body file that
// a test changes stays changed for the tests after it until it is put back. Tests act on the
// engine through script text and read its printed answers. Time passes where a test calls Step,
// which lets them check exact tick counts.
class CreatureRequests : public engine_game::EngineRequestSuite<CreatureRequests> {
protected:
    static void SetUpTestSuite() {
        StartEngine("OmbCreatureRequests", [](DemoGame& demo) {
            cbf::WriteBody(demo.Folder("Images"), demo.Folder("Body Data"), demo.Folder("Overlay Data"));
            cbf::WriteFile(demo.Folder("Images") / "blob.s16",
                           sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 1)}));
            GeneWriter genes = cbf::WalkingGenome();
            // Pose 20 fixes only its first place, the direction 3, while pose 21 gives a 2 in
            // every place. The turning test depends on this pair: 21 settles the body facing 2,
            // then 20 asks for nothing but the other side.
            cbf::Pose(genes, 20, "3XXXXXXXXXXXXXX");
            cbf::Pose(genes, 21, "222222222222222");
            genes.WriteTo(demo.Folder("Genetics") / "g.gen");
            cbf::WalkingGenome(1).WriteTo(demo.Folder("Genetics") / "walker.gen");
        });
        // The variable can only be set by a script, so this waits until the engine is up and is
        // skipped when it did not start.
        if (engine)
            Output("setv game \"engine_creature_template_size_in_mb\" 0");
    }
    // Makes a creature from the genome file, killed after the test; the
    // script prefix that picks it again as TARG.
    std::string MakeCreature(int sex = 1, const std::string& genome = "g") {
        // The blob agent only carries the genome in slot 1 for new: crea and is killed in the same
        // script, while TARG is already the creature. The trailing space lets a test append its
        // commands directly, as in "targ agnt 57 " + "outv dirn".
        return "targ agnt " +
               std::to_string(Make("new: simp 1 1 1 \"blob\" 1 0 500 seta va00 targ gene load va00 1 \"" + genome +
                                   "\" new: crea 4 va00 1 " + std::to_string(sex) + " 1 kill va00")) +
               " ";
    }
    static int GalleryFiles() {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(demo->Folder("Creature Database")))
            count += entry.path().extension() == ".creaturegallery";
        return count;
    }
    // Text that does not begin with a number reads as 0.
    static float Number(const std::string& script) { return std::strtof(Output(script).c_str(), nullptr); }
};

}  // namespace

TEST_F(CreatureRequests, ACreatureIsMadeFromAGenomeAndItsGalleryGoesWithIt) {
    // The four answers are parted by spaces so that the stream below can split them. The moniker
    // in slot 0 also begins the gallery's file name.
    std::istringstream made(
        Output("new: simp 1 1 1 \"blob\" 1 0 500 seta va00 targ gene load va00 1 \"g\" new: crea 4 va00 1 1 1 "
               "outv type targ outs \" \" outs face outs \" \" outs gtos 0 outs \" \" outv unid"));
    std::string type, face, moniker, id;
    made >> type >> face >> moniker >> id;
    EXPECT_EQ(type, "7");
    EXPECT_EQ(face, "A00a");
    const auto file = demo->Folder("Creature Database") / (moniker + "0.creaturegallery");
    ASSERT_TRUE(std::filesystem::exists(file));
    // This is 6 * 1024 * 1024 bytes, even though the suite has set the template size variable to
    // 0.
    EXPECT_EQ(std::filesystem::file_size(file), 6291456u);
    // No tick is stepped between the kill and the check, so the file has to be gone by the time
    // the request returns.
    Output("targ agnt " + id + " kill targ");
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(CreatureRequests, MoveFootToPlacesTheFeetMouthAndBox) {
    const std::string creature = MakeCreature();
    // The down foot lands exactly on the point given. The up foot and the mouth follow from the
    // body data: 10 left and 3 up, and 5 left and 46 up.
    EXPECT_EQ(Output(creature + "mvft 500 300 outv dftx outs \" \" outv dfty outs \" \" outv uftx outs \" \" "
                                "outv ufty outs \" \" outv mthx outs \" \" outv mthy"),
              "500.000000 300.000000 490.000000 297.000000 495.000000 254.000000");
    EXPECT_EQ(Output(creature + "outv posl outs \" \" outv post outs \" \" outv posr outs \" \" outv posb"),
              "488.000000 242.000000 520.000000 300.000000");
    // The body fits standing in the lower right room, not in the top corner.
    EXPECT_EQ(Output(creature + "outv tmvf 300 495 outv tmvf 10 10"), "10");
}

TEST_F(CreatureRequests, ClothingIsWornTakenOffAndRefusedOnMissingLayers) {
    const std::string creature = MakeCreature();
    // Part 1 gets set 1 on layer 2 and set 4 on layer 3, and reads as 1. Wearing -1 on layer 2
    // clears that layer alone, so the 4 on layer 3 shows.
    EXPECT_EQ(Output(creature + "outv body 0 outs \" \" wear 3 2 0 outv body 3 outs \" \" wear 1 1 2 wear 1 4 3 "
                                "outv body 1 outs \" \" wear 1 -1 2 outv body 1"),
              "0 2 1 4");
    // The four answers are printed without spaces. Layer 5 is refused, so part 2 still reads -1;
    // nude empties parts 0 and 3, which held 0 and 2; part 16 reads -1 as well.
    EXPECT_EQ(Output(creature + "wear 2 1 5 outv body 2 nude outv body 0 outv body 3 outv body 16"), "-1-1-1-1");
}

TEST_F(CreatureRequests, FacesAndTheNearestHeadFile) {
    const std::string creature = MakeCreature();
    Output(creature + "face 3");
    Step(2);
    EXPECT_EQ(Output(creature + "outv face"), "105");
    // The expression is kept to a byte: 300 - 256 = 44.
    EXPECT_EQ(Output(creature + "face 300 outv expr"), "44");
    Output(creature + "kill targ");
    const std::string female = MakeCreature(2);
    // Sex 2 ends up with the same head file that the first test finds for sex 1.
    EXPECT_EQ(Output(female + "outs face"), "A00a");
}

TEST_F(CreatureRequests, PosesTurnThroughTheViewerAndBadRequestsAreRunErrors) {
    const std::string creature = MakeCreature();
    // The foot starts 5 above the floor at 500, and the twelve ticks let the body come down before
    // any pose is asked for.
    Output(creature + "attr 192 mvft 300 495");
    Step(12);
    EXPECT_NEAR(Number(creature + "outv dfty"), 500.0f, 1.0f);
    // The fixture's mouth lies kMouthTop + frame below the head's top, and
    // the head point, a sixth of the head's height below it, is the body's
    // top: the head's frame is MTHY - POST - (kMouthTop - 4).
    auto headFrame = [&] {
        return std::to_string(static_cast<int>(Number(creature + "outv mthy") - Number(creature + "outv post")) -
                              (cbf::kMouthTop - 4));
    };
    Output(creature + "pose 21");
    Step(8);
    EXPECT_EQ(Output(creature + "outv dirn"), "2");
    EXPECT_EQ(headFrame(), "2");
    // Facing right with head 2, turned left: through the viewer with the
    // head turned to the viewer (frame 8), then left with head 1 (frame 5).
    Output(creature + "pose 20");
    std::string views, frames;
    // Two ticks make one pose step. The head is at frame 8 after the first step while the body
    // still faces 2; the body faces 1 after the second, and 3 with frame 5 after the third.
    for (int i = 0; i < 3; ++i) {
        Step(2);
        views += Output(creature + "outv dirn");
        frames += headFrame() + " ";
    }
    EXPECT_EQ(views, "213");
    EXPECT_EQ(frames, "8 8 5 ");
    // Each bad command goes in a request of its own, since a run error ends the script and would
    // hide the ones after it.
    for (const char* bad : {"pose 256", "gait 16", "dirn 4", "mvto 10 10", "anim [13 255 14]"})
        EXPECT_EQ(Execute(creature + bad).exitCode, 1) << bad;
}

TEST_F(CreatureRequests, WalkingGaitsMoveTheFeetAlongTheFloorEverySecondTickOrEveryTick) {
    const std::string creature = MakeCreature(1, "walker");
    // The test walks the body; a zombie's motor faculty leaves it alone.
    Output(creature + "zomb 1 attr 192 mvft 300 495");
    Step(12);
    EXPECT_NEAR(Number(creature + "outv dfty"), 500.0f, 1.0f);
    // Both baselines are read after the landing, so the fall does not count as walking.
    const float foot = Number(creature + "outv dftx"), left = Number(creature + "outv posx");
    Output(creature + "walk dirn 2");
    Step(16);
    EXPECT_GT(Number(creature + "outv dftx"), foot + 4.0f);
    EXPECT_GT(Number(creature + "outv posx"), left + 4.0f);
    const float turned = Number(creature + "outv dftx");
    Output(creature + "dirn 3");
    Step(16);
    EXPECT_LT(Number(creature + "outv dftx"), turned - 4.0f);

    // The up foot moves with each pose step.
    auto changes = [&](int ticks) {
        int changed = 0;
        float before = Number(creature + "outv uftx");
        for (int i = 0; i < ticks; ++i) {
            Step(1);
            const float now = Number(creature + "outv uftx");
            // Adds one for each tick on which the foot moved. At one pose step every second tick,
            // 8 ticks give at most 4 changes.
            changed += now != before;
            before = now;
        }
        return changed;
    };
    EXPECT_LE(changes(8), 4);
    Output("setv game \"engine_SkeletonUpdateDoubleSpeed\" 1 rgam");
    // With a step on every tick up to 8 changes are possible; 6 leaves room for two steps that
    // keep the foot's x.
    EXPECT_GE(changes(8), 6);
    // Put back for the tests that share this engine.
    Output("setv game \"engine_SkeletonUpdateDoubleSpeed\" 0 rgam");
}

TEST_F(CreatureRequests, ABodyWithAPartMissingEverywhereIsNoCreature) {
    const auto missing = demo->Folder("Images") / "H00a.C16";
    std::filesystem::rename(missing, demo->Folder("Images") / "kept");
    // Counts are compared with those taken just before the attempt, so whatever earlier tests left
    // behind does not matter.
    const int files = GalleryFiles();
    const std::string before = Output("outv totl 4 0 0");
    EXPECT_EQ(Execute("new: simp 1 1 1 \"blob\" 1 0 500 seta va00 targ gene load va00 1 \"g\" "
                      "new: crea 4 va00 1 1 1")
                  .exitCode,
              1);
    EXPECT_EQ(GalleryFiles(), files);
    EXPECT_EQ(Output("outv totl 4 0 0"), before);
    // The other tests need this file. Only EXPECT checks stand between the two renames, because a
    // failing ASSERT would return before the file is back.
    std::filesystem::rename(demo->Folder("Images") / "kept", missing);
}
