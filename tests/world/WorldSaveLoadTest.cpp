// Worlds saved into their folders and loaded back: the state scripts see,
// the backup rotation, damaged archives refused whole, bootstrap folders and
// magic files run once, the Basement, Attic and Porch, and TWIN.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "WorldTestSupport.h"
#include "agents/Agent.h"
#include "agents/AgentTestSupport.h"
#include "agents/EventScriptNumbers.h"
#include "common/DirectoryTable.h"
#include "common/Catalogue.h"
#include "common/OmbrelianArchive.h"
#include "platform/MessageBox.h"
#include "sound/SoundManager.h"
#include "sound/SoundToken.h"
#include "support/SpriteWriter.h"
#include "support/TestApp.h"
#include "support/WaveWriter.h"
#include "world/RunLength.h"

using namespace world_test;
using machine_test::RunResult;
using machine_test::RunScript;
namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class WorldSaveLoad : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        for (const char* folder : {"Images", "Exported", "Genetics"})
            fs::create_directories(temp.Path() / folder);
        theDirectoryTable().SetDirectory(IMAGES_DIR, temp.Dir("Images"));
        theDirectoryTable().SetDirectory(EXPORTED_RUDEDEVAV_DIR, temp.Dir("Exported"));
        theDirectoryTable().SetDirectory(GENETICS_DIR, temp.Dir("Genetics"));
        // Every load reads the catalogue again.
        theDirectoryTable().SetDirectory(CATALOGUE_DIR, OMB_SOURCE_DIR "/content/demo/Catalogue/");
        temp.Write("Images/box.s16", sprite_writer::MakeS16(1, {sprite_writer::Filled(8, 6, 0x1234)}));
    }

    static std::string Out(const std::string& source) {
        const RunResult r = RunScript(source);
        EXPECT_TRUE(r.finished && !r.failed) << source << ": " << r.error;
        return r.output;
    }
    fs::path Folder(const std::string& name) { return temp.Path() / "Worlds" / name; }
    fs::path Archive(const std::string& name) { return Folder(name) / World::kArchiveName; }
    // The application's own switch: a fresh world loads the name, and its
    // backup when that fails.
    World& Switch(const std::string& name) {
        application.app.SwitchWorld(name);
        world = nullptr;
        return TheWorld();
    }
    // A world "t1" with two agents, one holding the other in an OV.
    void MakeSavedWorld() {
        ASSERT_TRUE(TheWorld().Load("t1", false));
        TheWorld().SetWorldTick(500);
        Install(2, 3, 0, eventWorldLoaded, "addv ov50 1");
        Install(2, 3, 4, 1000, "setv ov51 wtik");
        Out("new: simp 2 3 4 \"box\" 1 0 500 setv ov00 7 sets ov01 \"words\" tick 10 mvto 100 200 seta va00 targ "
            "new: simp 2 3 5 \"box\" 1 0 500 seta ov02 va00 setv ov00 8 "
            "mesg wrt+ va00 1000 0 0 5 setv game \"g1\" 42 sets game \"g2\" \"two\" door 0 1 40 "
            "hist evnt \"m-1\" 100 \"a\" \"b\"");
        ASSERT_TRUE(TheWorld().Save());
    }

    // The application switches worlds: its world is the test's.
    void AdoptWorld(std::unique_ptr<World> world) override { application.app.AdoptWorld(std::move(world)); }
    TestApp application;
};

TEST_F(WorldSaveLoad, AWorldComesBackAsItWasSaved) {
    MakeSavedWorld();
    const int lastId = theAgentManager().GetLastUniqueId();
    World& loaded = Switch("t1");
    EXPECT_EQ(loaded.GetWorldName(), "t1");
    EXPECT_EQ(loaded.GetWorldTick(), 500u);
    EXPECT_EQ(Out("enum 2 3 4 outv ov00 outs ov01 outv tick outv ov50 next"), "7words101");
    EXPECT_EQ(Out("enum 2 3 5 outv ov00 outv ov50 targ ov02 outv fmly outv spcs next"), "8124");
    std::vector<AgentHandle> found;
    theAgentManager().FindAgentsByClassifier(found, Classifier(2, 3, 4, 0));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].GetAgent().position.x, 100.0f);
    EXPECT_EQ(found[0].GetAgent().position.y, 200.0f);
    // One agent is held by the other: the same object, not a copy.
    EXPECT_EQ(Out("enum 2 3 5 seta va00 ov02 next enum 2 3 4 doif va00 eq targ outs \"same\" endi next"), "same");
    EXPECT_EQ(Out("outv game \"g1\" outs game \"g2\" outv door 0 1"), "42two40");
    EXPECT_EQ(Out("outv hist coun \"m-1\" outs hist mon2 \"m-1\" 0"), "1b");
    // The message was due 5 ticks after it was posted, at the saved tick.
    for (int i = 0; i < 8; ++i)
        loaded.Update();
    EXPECT_EQ(Out("enum 2 3 4 outv ov51 next"), "505");
    Out("new: simp 2 3 6 \"box\" 1 0 500");
    EXPECT_GT(theAgentManager().GetLastUniqueId(), lastId);
    EXPECT_EQ(Out("outv totl 2 3 0"), "3");
    EXPECT_EQ(Out("enum 2 3 6 outv unid next"), std::to_string(theAgentManager().GetLastUniqueId()));
}

// The sound channel is not saved: a controlled sound that played when the
// world was saved starts again from its beginning at the loaded agent's
// first sound update, while the agent is on screen.
TEST_F(WorldSaveLoad, AControlledSoundPlayingAtTheSaveStartsAgainAfterTheLoad) {
    fs::create_directories(temp.Path() / "Sounds");
    theDirectoryTable().SetDirectory(SOUNDS_DIR, temp.Dir("Sounds"));
    temp.Write("Sounds/loop.wav", ConstantWave(100, 5000));
    theSoundManager->SetMaxCacheSize(2048);
    const int loop = static_cast<int>(SoundTokenFromName("loop"));
    const auto soundingAgent = [] {
        std::vector<AgentHandle> found;
        theAgentManager().FindAgentsByClassifier(found, Classifier(2, 3, 4, 0));
        return found.size() == 1 ? found[0] : AgentHandle();
    };
    ASSERT_TRUE(TheWorld().Load("t1", false));
    Out("new: simp 2 3 4 \"box\" 1 0 500 mvto 0 0 sndl \"loop\"");
    ASSERT_GE(soundingAgent().GetAgent().controlledSoundChannel, 0);
    ASSERT_TRUE(TheWorld().Save());

    Switch("t1");
    EXPECT_EQ(theSoundManager->GetActiveChannelCount(), 0) << "the old world's agent took its sound with it";
    AgentHandle agent = soundingAgent();
    ASSERT_TRUE(agent.IsValid());
    EXPECT_EQ(agent.GetAgent().controlledSound, loop);
    EXPECT_EQ(agent.GetAgent().controlledSoundLooping, 1);
    EXPECT_EQ(agent.GetAgent().controlledSoundChannel, -1);
    for (int i = 0; i < 5; ++i)
        theAgentManager().UpdateAllAgents();
    const int channel = agent.GetAgent().controlledSoundChannel;
    ASSERT_GE(channel, 0);
    EXPECT_FALSE(theSoundManager->FinishedControlledSound(channel));
    EXPECT_EQ(agent.GetAgent().controlledSound, loop);
}

TEST_F(WorldSaveLoad, TheFirstSaveAfterALoadKeepsTheLoadedFileAsTheBackup) {
    MakeSavedWorld();
    // A new world folder holds the Basement and the Porch only.
    EXPECT_TRUE(fs::is_directory(Folder("t1") / World::kBasement));
    EXPECT_TRUE(fs::is_directory(Folder("t1") / World::kPorch));
    EXPECT_FALSE(fs::exists(Folder("t1") / World::kAttic));
    EXPECT_FALSE(fs::exists(Folder("t1") / "TheWorldAndEverythingInIt.bak"));
    const std::string loadedBytes = ReadBytes(Archive("t1"));
    World& loaded = Switch("t1");
    EXPECT_TRUE(fs::is_directory(Folder("t1") / World::kAttic));
    Out("setv game \"g1\" 43");
    ASSERT_TRUE(loaded.Save());
    Out("setv game \"g1\" 44");
    ASSERT_TRUE(loaded.Save());
    EXPECT_EQ(ReadBytes(Folder("t1") / "TheWorldAndEverythingInIt.bak"), loadedBytes);
    EXPECT_NE(ReadBytes(Archive("t1")), loadedBytes);
    for (const auto& entry : fs::directory_iterator(Folder("t1")))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    Switch("t1");
    EXPECT_EQ(Out("outv game \"g1\""), "44");
}

TEST_F(WorldSaveLoad, ADamagedMainFileLoadsTheBackup) {
    MakeSavedWorld();
    Switch("t1");
    Out("setv game \"g1\" 99");
    ASSERT_TRUE(TheWorld().Save());
    fs::resize_file(Archive("t1"), 100);
    platform::ResetDialogAnswers();
    testing::internal::CaptureStderr();
    World& loaded = Switch("t1");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Out("outv game \"g1\" outv totl 2 3 0"), "422");
    EXPECT_EQ(loaded.GetWorldName(), "t1");
}

// A temporary file that cannot be made stops the save before the main file
// or its backup is touched.
TEST_F(WorldSaveLoad, ATemporaryFileThatCannotBeWrittenLeavesTheMainFileAndBackup) {
    MakeSavedWorld();
    World& first = Switch("t1");
    Out("setv game \"g1\" 43");
    ASSERT_TRUE(first.Save());
    // Loaded from the main file: a save would make that file the backup.
    World& loaded = Switch("t1");
    const std::string main = ReadBytes(Archive("t1"));
    const std::string backup = ReadBytes(Folder("t1") / "TheWorldAndEverythingInIt.bak");
    ASSERT_NE(main, backup);
    // A folder stands at the temporary name.
    const fs::path temporary = Folder("t1") / (std::string(World::kArchiveName) + World::kTemporarySuffix);
    fs::create_directory(temporary);
    Out("setv game \"g1\" 44");
    platform::ResetDialogAnswers();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loaded.Save());
    const std::string dialog = testing::internal::GetCapturedStderr();
    EXPECT_NE(dialog.find(theCatalogue().Get("archive_error", 3)), std::string::npos) << dialog;
    EXPECT_NE(dialog.find("World::Save"), std::string::npos) << dialog;
    EXPECT_EQ(ReadBytes(Archive("t1")), main);
    EXPECT_EQ(ReadBytes(Folder("t1") / "TheWorldAndEverythingInIt.bak"), backup);
    EXPECT_TRUE(fs::is_directory(temporary));
}

// A link at the temporary names of the archive and of the Basement journal
// is taken away, never written through, and the save goes on.
TEST_F(WorldSaveLoad, ALinkAtATemporaryNameIsNotWrittenThrough) {
    MakeSavedWorld();
    World& loaded = Switch("t1");
    const fs::path outside = temp.Path() / "outside";
    std::ofstream(outside, std::ios::binary) << "keep";
    const fs::path archiveTemporary = Folder("t1") / (std::string(World::kArchiveName) + World::kTemporarySuffix);
    const fs::path journal = Folder("t1") / World::kBasement / World::kBasementJournal;
    const fs::path journalTemporary = journal.string() + World::kTemporarySuffix;
    fs::create_symlink(outside, archiveTemporary);
    fs::create_symlink(outside, journalTemporary);
    // A file made now is recorded in the journal, which is rewritten.
    temp.Write("Genetics/made.gen", "g");
    loaded.MarkFileForBasement(FilePath("made.gen", GENETICS_DIR, false));
    Out("setv game \"g1\" 45");
    ASSERT_TRUE(loaded.Save());
    EXPECT_EQ(ReadBytes(outside), "keep");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Archive("t1"))));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(journal)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(archiveTemporary)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(journalTemporary)));
    Switch("t1");
    EXPECT_EQ(Out("outv game \"g1\""), "45");
}

TEST_F(WorldSaveLoad, WorldNamesThatAreNotPlainNeverReachTheDisk) {
    MakeSavedWorld();
    const auto before = fs::last_write_time(Archive("t1"));
    for (const char* bad : {"..", "x/y", "", "../t1"}) {
        Out(std::string("load \"") + bad + "\"");
        World fresh;
        fresh.Init();
        EXPECT_FALSE(fresh.Load(bad, false)) << bad;
        EXPECT_FALSE(fresh.Save()) << bad;
    }
    EXPECT_EQ(fs::last_write_time(Archive("t1")), before);
    EXPECT_FALSE(fs::exists(temp.Path() / "Worlds" / "x"));
    EXPECT_FALSE(fs::exists(temp.Path() / World::kArchiveName));
}

TEST_F(WorldSaveLoad, ASecondLoadOfOneWorldObjectIsRefused) {
    ASSERT_TRUE(world->Load("t2", false));
    platform::ResetDialogAnswers();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(world->Load("t3", false));
    const std::string dialog = testing::internal::GetCapturedStderr();
    EXPECT_NE(dialog.find(theCatalogue().Get("archive_error", 11)), std::string::npos) << dialog;
    EXPECT_EQ(world->GetWorldName(), "t2");
}

TEST_F(WorldSaveLoad, AnotherWorldsPasswordIsReadFromItsArchive) {
    ASSERT_TRUE(world->Load("a", false));
    Out("pswd \"p\"");
    world->ReadEngineSettings();
    ASSERT_TRUE(world->Save());
    Switch("b");
    EXPECT_EQ(Out("outs pswd wnti \"a\""), "p");
}

TEST_F(WorldSaveLoad, ANewWorldRunsEachBootstrapFolderOnceAndItsMagicFileOnce) {
    auto folder = [&](const std::string& name, const std::string& script) {
        fs::create_directories(temp.Path() / "Bootstrap" / name);
        temp.Write("Bootstrap/" + name + "/s.skv", script);
    };
    folder("000 Switcher", "addv game \"switcher\" 1");
    folder("010 First", "addv game \"first\" 1");
    folder("020 Second", "addv game \"second\" 1");
    fs::create_directories(Folder("t1"));
    temp.Write("Worlds/t1/magic.skv", "addv game \"magic\" 1");
    World& made = Switch("t1");
    EXPECT_EQ(Out("outv game \"switcher\" outv game \"first\" outv game \"second\" outv game \"magic\""), "0111");
    EXPECT_FALSE(fs::exists(Folder("t1") / World::kMagicScript));
    EXPECT_EQ(made.GetBootstrapFoldersRun(), (std::vector<std::string>{"000 Switcher", "010 First", "020 Second"}));
    ASSERT_TRUE(made.Save());
    folder("015 Later", "addv game \"later\" 1");
    Switch("t1");
    EXPECT_EQ(Out("outv game \"first\" outv game \"later\""), "11");
    ASSERT_TRUE(TheWorld().Save());
    Switch("t1");
    EXPECT_EQ(Out("outv game \"first\" outv game \"later\""), "11");
}

TEST_F(WorldSaveLoad, AtticAndBasementMovesFollowTheSavedState) {
    ASSERT_TRUE(world->Load("t1", false));
    auto genome = [&](const std::string& name) {
        temp.Write("Genetics/" + name, "g");
        return FilePath(name, GENETICS_DIR, false);
    };
    const FilePath old = genome("old.gen");
    const FilePath made = genome("made.gen");
    const FilePath unsaved = genome("unsaved.gen");
    // Marked for the attic and saved: carried at the next load, moved at
    // the one after.
    world->MarkFileForAttic(old);
    world->MarkFileForBasement(made);
    ASSERT_TRUE(world->Save());
    TheWorld().MarkFileForBasement(unsaved);
    // Made after the save: the next load puts it in the Basement.
    World& first = Switch("t1");
    EXPECT_TRUE(fs::exists(Folder("t1") / World::kBasement / "unsaved.gen"));
    EXPECT_FALSE(fs::exists(temp.Path() / "Genetics" / "unsaved.gen"));
    EXPECT_TRUE(fs::exists(temp.Path() / "Genetics" / "made.gen"));
    EXPECT_TRUE(fs::exists(temp.Path() / "Genetics" / "old.gen"));
    EXPECT_EQ(first.GetCarriedAtticMarks().size(), 1u);
    ASSERT_TRUE(first.Save());
    Switch("t1");
    EXPECT_TRUE(fs::exists(Folder("t1") / World::kAttic / "old.gen"));
    EXPECT_FALSE(fs::exists(temp.Path() / "Genetics" / "old.gen"));
    // A file marked for the attic and made again is taken off the marks.
    World& again = TheWorld();
    again.MarkFileForAttic(made);
    EXPECT_FALSE(again.MarkFileForBasement(made));
    EXPECT_TRUE(again.GetFilesForAttic().empty());
}

// The journal of the files made since the load is written once a tick, for
// all the files the tick made, and before a save: after either, a crash
// leaves every file made in the journal.
TEST_F(WorldSaveLoad, TheJournalListsEveryFileMadeOnceTheTickEndsAndBeforeASave) {
    ASSERT_TRUE(world->Load("t1", false));
    const fs::path journal = Folder("t1") / World::kBasement / World::kBasementJournal;
    auto listed = [&] {
        std::vector<std::string> names;
        std::ifstream in(journal, std::ios::binary);
        OmbrelianArchive archive(in, OmbrelianArchive::Load);
        int32_t count = 0;
        archive.ReadInt32(count);
        for (int32_t i = 0; i < count; ++i) {
            FilePath path;
            path.Read(archive);
            names.push_back(path.GetFileName());
        }
        return names;
    };
    auto made = [](const std::string& name) { return FilePath(name, GENETICS_DIR, false); };
    world->MarkFileForBasement(made("a.gen"));
    world->MarkFileForAttic(made("b.gen"));
    EXPECT_FALSE(world->MarkFileForBasement(made("B.GEN"))) << "taken off the attic marks instead";
    world->MarkFileForBasement(made("c.gen"));
    world->Update();
    EXPECT_EQ(listed(), (std::vector<std::string>{"a.gen", "c.gen"}));
    world->MarkFileForBasement(made("d.gen"));
    ASSERT_TRUE(world->Save());
    EXPECT_EQ(listed(), (std::vector<std::string>{"a.gen", "c.gen", "d.gen"}));
}

TEST_F(WorldSaveLoad, ThePorchHandsBackCreaturesNotSavedAndKeepsOnesThatClash) {
    ASSERT_TRUE(world->Load("t1", false));
    temp.Write("import-a.creature", "a");
    temp.Write("import-b.creature", "b");
    world->MoveExportedCreatureToPorch((temp.Path() / "import-a.creature").string());
    ASSERT_TRUE(world->Save());
    world->MoveExportedCreatureToPorch((temp.Path() / "import-b.creature").string());
    fs::create_directories(Folder("t1") / World::kPorch);
    temp.Write("Worlds/t1/Porch/clash.creature", "porch");
    temp.Write("Exported/clash.creature", "exported");
    Switch("t1");
    const fs::path porch = Folder("t1") / World::kPorch;
    // Saved with the world: deleted. Not saved: handed back. A clash stays.
    EXPECT_FALSE(fs::exists(porch / "import-a.creature"));
    EXPECT_FALSE(fs::exists(temp.Path() / "Exported" / "import-a.creature"));
    EXPECT_FALSE(fs::exists(porch / "import-b.creature"));
    EXPECT_EQ(ReadBytes(temp.Path() / "Exported" / "import-b.creature"), "b");
    EXPECT_TRUE(fs::exists(porch / "clash.creature"));
    EXPECT_EQ(ReadBytes(temp.Path() / "Exported" / "clash.creature"), "exported");
}

TEST_F(WorldSaveLoad, RunLengthIsTheTimeFromStartToSaveOnOneClock) {
    auto time = [](int year, int month, int day, int hour, int minute, int second = 0, int ms = 0) {
        SYSTEMTIME t{};
        t.wYear = static_cast<std::uint16_t>(year);
        t.wMonth = static_cast<std::uint16_t>(month);
        t.wDay = static_cast<std::uint16_t>(day);
        t.wHour = static_cast<std::uint16_t>(hour);
        t.wMinute = static_cast<std::uint16_t>(minute);
        t.wSecond = static_cast<std::uint16_t>(second);
        t.wMilliseconds = static_cast<std::uint16_t>(ms);
        t.wDayOfWeek = 3;
        return t;
    };
    struct Case {
        const char* what;
        SYSTEMTIME start, save;
        int days, hours, minutes, seconds, ms;
    };
    const Case cases[] = {
        {"days and hours", time(2026, 12, 2, 9, 0), time(2026, 12, 5, 11, 30), 3, 2, 30, 0, 0},
        {"over the hour", time(2026, 12, 2, 10, 50), time(2026, 12, 2, 11, 10), 0, 0, 20, 0, 0},
        {"over the month", time(2026, 11, 30, 22, 10), time(2026, 12, 2, 23, 5), 2, 0, 55, 0, 0},
        {"over the year", time(2025, 12, 31, 23, 59, 30, 500), time(2026, 1, 1, 0, 0, 10, 250), 0, 0, 0, 39, 750},
        {"over 29 February", time(2024, 2, 28, 12, 0), time(2024, 3, 1, 12, 0), 2, 0, 0, 0, 0},
        {"saved before the start", time(2026, 12, 2, 11, 10), time(2026, 12, 2, 10, 50), 0, 0, 0, 0, 0},
        {"no date", time(0, 0, 0, 10, 0), time(2026, 12, 2, 11, 0), 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const SYSTEMTIME length = RunLengthBetween(c.start, c.save);
        EXPECT_EQ(length.wYear, 0) << c.what;
        EXPECT_EQ(length.wMonth, 0) << c.what;
        EXPECT_EQ(length.wDayOfWeek, 0) << c.what;
        EXPECT_EQ(length.wDay, c.days) << c.what;
        EXPECT_EQ(length.wHour, c.hours) << c.what;
        EXPECT_EQ(length.wMinute, c.minutes) << c.what;
        EXPECT_EQ(length.wSecond, c.seconds) << c.what;
        EXPECT_EQ(length.wMilliseconds, c.ms) << c.what;
    }

    // A save stamps the length from the application's start.
    SYSTEMTIME& programStart = const_cast<SYSTEMTIME&>(application.app.GetStartTime());
    const SYSTEMTIME kept = programStart;
    programStart = time(2026, 12, 2, 21, 45);
    world->SetSaveTime(time(2026, 12, 3, 0, 15));
    world->StampRunLength();
    programStart = kept;
    EXPECT_EQ(world->GetRunLength().wHour, 2);
    EXPECT_EQ(world->GetRunLength().wMinute, 30);
    EXPECT_EQ(world->GetRunLength().wDay, 0);
}

TEST_F(WorldSaveLoad, TwinCopiesAnAgentWithOtherAgentsNulledOrKept) {
    world->Load("t1", false);
    Out("new: simp 2 3 4 \"box\" 1 0 500 seta va00 targ new: simp 2 3 5 \"box\" 1 0 500 seta ov02 va00 "
        "seta ov03 targ setv ov00 9 mvto 30 40");
    // With agent_null 1 the OV holding another agent reads as null; the one
    // holding the source reads as the copy.
    EXPECT_EQ(Out("enum 2 3 5 seta va01 twin targ 1 next targ va01 outv ov00 doif ov02 eq null outs \"null\" endi "
                  "doif ov03 eq va01 outs \"self\" endi"),
              "9nullself");
    EXPECT_EQ(Out("enum 2 3 5 doif ov02 ne null seta va01 twin targ 0 endi next targ va01 targ ov02 outv spcs"), "4");
    EXPECT_EQ(Out("outv totl 2 3 5"), "3");
    const RunResult twinOfNull = RunScript("seta va00 twin null 0");
    EXPECT_TRUE(twinOfNull.failed);
    EXPECT_NE(twinOfNull.error.find(theCatalogue().Get("skiv", 9)), std::string::npos) << twinOfNull.error;
}

}  // namespace
