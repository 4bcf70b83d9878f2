// Makes the pinned saved world and exported creature with the engine and
// writes them into the fixtures' pinned folder, or into the folder given.
// Run by hand, once, when a saved format changes on purpose, then write the
// new values into the pinned tests:
//   build/tests/write_pinned_files [FOLDER]
// The engine is set up and torn down by the same fixtures the tests use, so
// each file is made by a case run under the test framework; this program is
// never run as a test.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "pinned/PinnedFiles.h"
#include "creature/CreatureBodyTestSupport.h"
#include "creature/LifeFaculty.h"
#include "pray/PrayManager.h"
#include "support/CompoundSprites.h"
#include "support/SpriteWriter.h"
#include "world/WorldTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Two rooms with a door; a simple agent holding values of every kind and
// another agent in its OVs, its output port joined to the other's input; a
// compound agent with a second part; a vehicle carrying two passengers; a
// game variable and a history of events of our own.
constexpr const char* kWorldScript =
    "mapk mapd 4000 2000 setv va00 addm 0 0 1200 800 \"bg\" "
    "setv va01 addr va00 0 400 100 100 300 300 setv va02 addr va00 400 800 100 100 300 300 "
    "rtyp va01 3 rtyp va02 5 door va01 va02 60 "
    "new: simp 2 3 4 \"box\" 1 0 500 mvto 100 200 tick 10 setv ov00 7 sets ov01 \"words\" setv ov02 3.5 "
    "prt: onew 0 \"out\" \"an output\" 2 3 seta va10 targ "
    "new: simp 2 3 5 \"box\" 1 0 600 mvto 150 210 seta ov03 va10 setv ov00 8 "
    "prt: inew 3 \"in\" \"an input\" 4 5 1000 seta va11 targ prt: join va10 0 va11 3 "
    "new: comp 2 6 1 \"panel\" 3 0 1000 mvto 300 150 pat: dull 3 \"panel\" 1 5 5 2 "
    "new: vhcl 2 7 1 \"cart\" 1 0 3000 mvto 500 150 cabw 3 seta va12 targ "
    "new: simp 2 8 20 \"box10\" 1 0 500 mvto 505 160 spas va12 targ "
    "new: simp 2 8 21 \"box10\" 1 0 500 mvto 517 160 spas va12 targ "
    "setv game \"pinned_number\" 42 sets game \"pinned_text\" \"two\" "
    "hist evnt \"pin-moniker\" 100 \"first\" \"second\" hist evnt \"pin-moniker\" 101 \"\" \"third\" "
    "hist utxt \"pin-moniker\" 1 \"noted\" hist name \"pin-moniker\" \"Pin\"";

// Where the files go.
fs::path& OutputFolder() {
    static fs::path folder = pinned::Folder();
    return folder;
}

bool Copy(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
}

class WritePinnedWorld : public world_test::WorldFixture {};

TEST_F(WritePinnedWorld, Write) {
    fs::create_directories(temp.Path() / "Images");
    theDirectoryTable().SetDirectory(IMAGES_DIR, temp.Dir("Images"));
    theDirectoryTable().SetDirectory(CATALOGUE_DIR, OMB_SOURCE_DIR "/content/demo/Catalogue/");
    temp.Write("Images/box.s16", sprite_writer::MakeS16(1, {sprite_writer::Filled(8, 6, 0x1234)}));
    compound_sprites::WriteAll(temp.Path() / "Images");
    ASSERT_TRUE(TheWorld().Load(pinned::kWorldName, false));
    TheWorld().SetWorldTick(500);
    const machine_test::RunResult made = machine_test::RunScript(kWorldScript);
    ASSERT_TRUE(made.finished && !made.failed) << made.error;
    // Passengers board when their messages are delivered, at the next tick.
    TheWorld().Update();
    ASSERT_TRUE(TheWorld().Save());
    ASSERT_TRUE(Copy(temp.Path() / "Worlds" / pinned::kWorldName / World::kArchiveName,
                     OutputFolder() / pinned::World().filename()));
}

class WritePinnedCreature : public creature_body_test::BodyTest {};

constexpr int kPinnedSex = 2;
constexpr int kPinnedVariant = 3;
constexpr int kPinnedAgeInTicks = 100;

// A female creature of the walking genome and of variant 3, born, aged to
// the second life stage and a hundred ticks old, with a chemical and a drive
// set, a name and an event of our own, exported. Its sex, life stage,
// variant and age differ from one another, so that two of them read in each
// other's place show.
TEST_F(WritePinnedCreature, Write) {
    WriteBody();
    WriteGenome(creature_body_test::cbf::WalkingGenome());
    fs::create_directories(temp.Path() / "Exported Rudedevav");
    theDirectoryTable().SetDirectory(EXPORTED_RUDEDEVAV_DIR, temp.Dir("Exported Rudedevav"));
    auto manager = std::make_unique<PrayManager>("en");
    manager->AddDir(temp.Dir("Exported Rudedevav"));
    manager->GetExtensions() = {"creature"};
    host.prayManager = std::move(manager);
    Creature& made = Made(kPinnedSex, kPinnedVariant);
    machine_test::ScriptRun grow("born ages 1");
    grow.Start(creature);
    ASSERT_TRUE(grow.Update(-1).finished);
    for (int update = 0; update < kPinnedAgeInTicks / LifeFaculty::kTicksPerUpdate; ++update)
        made.GetLifeFaculty().Update();
    ASSERT_EQ(made.GetLifeStage(), 1);
    machine_test::ScriptRun run(
        "chem 35 0.75 driv 2 0.5 hist evnt gtos 0 100 \"first\" \"\" hist name gtos 0 \"Pinny\" outv pray expo \"\"");
    ASSERT_TRUE(run.Compiled()) << run.CompileError();
    run.Start(creature);
    const machine_test::RunResult exported = run.Update(-1);
    host.prayManager.reset();
    ASSERT_TRUE(exported.finished && !exported.failed) << exported.error;
    ASSERT_EQ(exported.output, "0");
    for (const auto& entry : fs::directory_iterator(temp.Path() / "Exported Rudedevav"))
        ASSERT_TRUE(Copy(entry.path(), OutputFolder() / pinned::Creature().filename()));
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc > 2) {
        std::fprintf(stderr, "usage: write_pinned_files [FOLDER]\n");
        return 2;
    }
    if (argc == 2)
        OutputFolder() = argv[1];
    return RUN_ALL_TESTS();
}
