// Worlds saved into their folders and loaded back: the state scripts see,
// the backup rotation, damaged archives refused whole, bootstrap folders and
// magic files run once, the Basement, Attic and Porch, and TWIN.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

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
#include "support/TempDir.h"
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

// A save that fails names the file and the system's reason, and leaves the
// world as it was: the main file and its backup untouched, nothing of the
// failed save left beside them, and the world itself still saved whole once
// the cause is gone.
enum class SaveFault { FolderAtTheTemporaryName, UnwritableWorldFolder, NameTooLong };

struct FailedSave {
    const char* what;
    SaveFault fault;
    const char* reason;  // the system's text of why
};

const FailedSave kFailedSaves[] = {
    {"FolderAtTheTemporaryName", SaveFault::FolderAtTheTemporaryName, "Is a directory"},
    {"UnwritableWorldFolder", SaveFault::UnwritableWorldFolder, "Permission denied"},
    {"NameTooLong", SaveFault::NameTooLong, "File name too long"},
};

class WorldSaveFailure : public WorldSaveLoad, public testing::WithParamInterface<FailedSave> {
protected:
    static bool Writable(const fs::path& folder) {
        const fs::path probe = folder / "probe";
        const bool written = static_cast<bool>(std::ofstream(probe));
        std::error_code error;
        fs::remove(probe, error);
        return written;
    }
    static bool SetImmutable(const fs::path& folder, bool on) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        set = set && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return set;
    }

    fs::path TemporaryName() { return Folder("t1") / (std::string(World::kArchiveName) + World::kTemporarySuffix); }
    // Makes the next save fail; false when this system cannot.
    bool Cause(SaveFault fault) {
        switch (fault) {
        case SaveFault::FolderAtTheTemporaryName: return fs::create_directory(TemporaryName());
        case SaveFault::UnwritableWorldFolder:
            fs::permissions(Folder("t1"), fs::perms::owner_read | fs::perms::owner_exec);
            // The permissions bind everyone but a privileged user; a folder
            // marked unchangeable binds that user too, where the system lets
            // the test mark it.
            if (!Writable(Folder("t1")))
                return true;
            immutable = SetImmutable(Folder("t1"), true);
            reason = "Operation not permitted";
            return immutable && !Writable(Folder("t1"));
        case SaveFault::NameTooLong:
            // The Worlds directory moved, after the load, to a folder whose
            // name is longer than the file system takes.
            theDirectoryTable().SetDirectory(WORLDS_DIR, temp.Dir(std::string(300, 'w')));
            return true;
        }
        return false;
    }
    void Cure(SaveFault fault) {
        switch (fault) {
        case SaveFault::FolderAtTheTemporaryName: fs::remove(TemporaryName()); break;
        case SaveFault::UnwritableWorldFolder:
            if (immutable)
                SetImmutable(Folder("t1"), false);
            fs::permissions(Folder("t1"), fs::perms::owner_all);
            break;
        case SaveFault::NameTooLong: theDirectoryTable().SetDirectory(WORLDS_DIR, temp.Dir("Worlds")); break;
        }
    }

    bool immutable = false;
    // The system's text of why, as this system gives it.
    std::string reason = GetParam().reason;
};

TEST_P(WorldSaveFailure, NamesTheFileAndTheReasonAndKeepsTheWorld) {
    const FailedSave& c = GetParam();
    MakeSavedWorld();
    World& first = Switch("t1");
    Out("setv game \"g1\" 43");
    ASSERT_TRUE(first.Save());
    // Loaded from the main file: a save would make that file the backup.
    World& loaded = Switch("t1");
    const fs::path backupFile = Folder("t1") / "TheWorldAndEverythingInIt.bak";
    const std::string main = ReadBytes(Archive("t1"));
    const std::string backup = ReadBytes(backupFile);
    ASSERT_NE(main, backup);
    const std::vector<std::string> names = SortedNames(Folder("t1"));

    if (!Cause(c.fault)) {
        Cure(c.fault);
        GTEST_SKIP() << c.what
                     << ": this user writes into a folder without write permission, and the folder "
                        "cannot be marked unchangeable";
    }
    const std::string file = World::GetWorldFolder("t1") + World::kArchiveName + World::kTemporarySuffix;
    Out("setv game \"g1\" 44");
    platform::ResetDialogAnswers();
    testing::internal::CaptureStderr();
    const bool saved = loaded.Save();
    const std::string dialog = testing::internal::GetCapturedStderr();
    Cure(c.fault);
    EXPECT_FALSE(saved);
    EXPECT_NE(dialog.find("World::Save"), std::string::npos) << dialog;
    EXPECT_NE(dialog.find(file), std::string::npos) << dialog;
    EXPECT_NE(dialog.find(reason), std::string::npos) << dialog;
    EXPECT_EQ(dialog.find(theCatalogue().Get("archive_error", 3)), std::string::npos) << dialog;

    EXPECT_EQ(ReadBytes(Archive("t1")), main);
    EXPECT_EQ(ReadBytes(backupFile), backup);
    EXPECT_EQ(SortedNames(Folder("t1")), names);
    EXPECT_EQ(loaded.GetWorldName(), "t1");
    EXPECT_EQ(Out("outv game \"g1\" outv totl 2 3 0"), "442");
    // With the cause gone the same world saves, and the first save after
    // the load still keeps the loaded file as the backup.
    ASSERT_TRUE(loaded.Save());
    EXPECT_EQ(ReadBytes(backupFile), main);
    Switch("t1");
    EXPECT_EQ(Out("outv game \"g1\" outv totl 2 3 0"), "442");
}

INSTANTIATE_TEST_SUITE_P(Causes, WorldSaveFailure, testing::ValuesIn(kFailedSaves),
                         [](const testing::TestParamInfo<FailedSave>& info) { return info.param.what; });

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

// Names that are not one plain folder name, or too long for the file
// system to hold the world's folder, are refused: a world loaded under such
// a name could never be saved.
TEST_F(WorldSaveLoad, WorldNamesThatAreNotPlainNeverReachTheDisk) {
    MakeSavedWorld();
    const auto before = fs::last_write_time(Archive("t1"));
    const std::vector<std::string> names = SortedNames(temp.Path() / "Worlds");
    const std::string tooLong(300, 'x');
    for (const std::string& bad :
         {std::string(".."), std::string("x/y"), std::string(), std::string("../t1"), tooLong}) {
        EXPECT_FALSE(World::IsUsableWorldName(bad)) << bad;
        Out("load \"" + bad + "\"");
        World fresh;
        fresh.Init();
        EXPECT_FALSE(fresh.Load(bad, false)) << bad;
        platform::ResetDialogAnswers();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(fresh.Save()) << bad;
        testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(fs::last_write_time(Archive("t1")), before);
    EXPECT_EQ(SortedNames(temp.Path() / "Worlds"), names);
    EXPECT_FALSE(fs::exists(temp.Path() / World::kArchiveName));
    // The longest name the file system takes is a world.
    EXPECT_TRUE(World::IsUsableWorldName(std::string(255, 'x')));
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
    // Files of the world's own copy of the directory.
    auto genome = [&](const std::string& name) {
        temp.Write("Worlds/t1/Genetics/" + name, "g");
        return FilePath(name, GENETICS_DIR);
    };
    const fs::path genetics = Folder("t1") / "Genetics";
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
    EXPECT_FALSE(fs::exists(genetics / "unsaved.gen"));
    EXPECT_TRUE(fs::exists(genetics / "made.gen"));
    EXPECT_TRUE(fs::exists(genetics / "old.gen"));
    EXPECT_EQ(first.GetCarriedAtticMarks().size(), 1u);
    ASSERT_TRUE(first.Save());
    Switch("t1");
    EXPECT_TRUE(fs::exists(Folder("t1") / World::kAttic / "old.gen"));
    EXPECT_FALSE(fs::exists(genetics / "old.gen"));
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

// A journal may list one file more than once (a photograph taken twice
// under one name): the file is moved once, and nothing listed is lost. Two
// files of one name from two folders: the first listed takes the name in
// the Basement and the other stays where it was.
TEST_F(WorldSaveLoad, AFileTheJournalListsTwiceIsMovedOnceAndNothingIsLost) {
    struct Made {
        int directory;
        const char* folder;
        const char* name;
        bool written = true;  // false: listed, then deleted before the load
    };
    struct Case {
        const char* world;
        std::vector<Made> listed;  // in the order made; a file is written at its first mark
        std::vector<std::pair<std::string, std::string>> basement;  // name, content
        std::vector<std::string> leftInPlace;                       // folder/name
    };
    const Made one{IMAGES_DIR, "Images", "one.s16"}, two{IMAGES_DIR, "Images", "two.s16"},
        twoUpper{IMAGES_DIR, "Images", "TWO.S16"}, image{IMAGES_DIR, "Images", "x.s16"},
        genome{GENETICS_DIR, "Genetics", "x.s16"}, deletedGenome{GENETICS_DIR, "Genetics", "x.s16", false};
    // The files are the world's own; contents name them from the world's
    // folder.
    const Case cases[] = {
        {"Second",
         {one, two, two},
         {{"one.s16", "Worlds/Second/Images/one.s16"}, {"two.s16", "Worlds/Second/Images/two.s16"}},
         {}},
        {"Case", {two, twoUpper}, {{"two.s16", "Worlds/Case/Images/two.s16"}}, {}},
        {"Thrice",
         {two, one, two, two},
         {{"one.s16", "Worlds/Thrice/Images/one.s16"}, {"two.s16", "Worlds/Thrice/Images/two.s16"}},
         {}},
        {"Clash", {image, genome, image}, {{"x.s16", "Worlds/Clash/Images/x.s16"}}, {"Worlds/Clash/Genetics/x.s16"}},
        {"Deleted", {deletedGenome, image}, {{"x.s16", "Worlds/Deleted/Images/x.s16"}}, {}},
    };
    for (const Case& c : cases) {
        World& unsaved = Switch(c.world);
        std::set<std::string> written;
        for (const Made& m : c.listed) {
            // Names that differ in letter case only are the one file.
            const std::string path = "Worlds/" + std::string(c.world) + "/" + m.folder + "/" + m.name;
            std::string key = path;
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char ch) { return std::tolower(ch); });
            if (m.written && written.insert(key).second)
                temp.Write(path, path);
            unsaved.MarkFileForBasement(FilePath(m.name, m.directory));
        }
        Switch("Demo");
        Switch(c.world);
        const fs::path basement = Folder(c.world) / World::kBasement;
        std::vector<std::string> expected;
        for (const auto& [name, content] : c.basement) {
            EXPECT_EQ(ReadBytes(basement / name), content) << c.world << ": " << name;
            expected.push_back(name);
        }
        EXPECT_EQ(SortedNames(basement), expected) << c.world;
        for (const std::string& path : c.leftInPlace) {
            EXPECT_EQ(ReadBytes(temp.Path() / path), path) << c.world;
            fs::remove(temp.Path() / path);
        }
    }
}

// The Attic and the Porch move files with the same rule: a file listed
// twice is moved once and survives in its folder.
TEST_F(WorldSaveLoad, AtticAndPorchMovesOfAFileListedTwiceLoseNothing) {
    ASSERT_TRUE(world->Load("t1", false));
    temp.Write("Worlds/t1/Genetics/old.gen", "old");
    const FilePath old("old.gen", GENETICS_DIR);
    world->MarkFileForAttic(old);
    world->MarkFileForAttic(FilePath("OLD.GEN", GENETICS_DIR));
    world->MarkFileForAttic(old);
    // The same creature file taken into the Porch twice.
    temp.Write("import-a.creature", "a");
    world->MoveExportedCreatureToPorch((temp.Path() / "import-a.creature").string());
    world->MoveExportedCreatureToPorch((temp.Path() / "import-a.creature").string());
    EXPECT_EQ(ReadBytes(Folder("t1") / World::kPorch / "import-a.creature"), "a");
    ASSERT_TRUE(world->Save());
    // Not saved with the world since: the next load hands it back whole.
    temp.Write("import-b.creature", "b");
    TheWorld().MoveExportedCreatureToPorch((temp.Path() / "import-b.creature").string());
    TheWorld().MoveExportedCreatureToPorch((temp.Path() / "import-b.creature").string());
    World& carried = Switch("t1");
    EXPECT_EQ(ReadBytes(temp.Path() / "Exported" / "import-b.creature"), "b");
    EXPECT_EQ(carried.GetCarriedAtticMarks().size(), 3u);
    ASSERT_TRUE(carried.Save());
    Switch("t1");
    EXPECT_EQ(ReadBytes(Folder("t1") / World::kAttic / "old.gen"), "old");
    EXPECT_EQ(SortedNames(Folder("t1") / World::kAttic), std::vector<std::string>{"old.gen"});
    EXPECT_FALSE(fs::exists(Folder("t1") / "Genetics" / "old.gen"));
}

// Two imports of creature files of one name, the world saved between them
// (a creature taken back into the world it left): the Porch keeps both
// files, and a load of the state saved between lets the first go and hands
// the second back under the name it came with.
TEST_F(WorldSaveLoad, ThePorchKeepsEachImportsFileApart) {
    ASSERT_TRUE(world->Load("t1", false));
    const fs::path porch = Folder("t1") / World::kPorch;
    temp.Write("Exported/m.creature", "first");
    world->MoveExportedCreatureToPorch((temp.Path() / "Exported" / "m.creature").string());
    ASSERT_TRUE(world->Save());
    temp.Write("Exported/m.creature", "second");
    TheWorld().MoveExportedCreatureToPorch((temp.Path() / "Exported" / "m.creature").string());
    EXPECT_EQ(SortedNames(porch), (std::vector<std::string>{"m.creature", "m~1.creature"}));
    EXPECT_EQ(ReadBytes(porch / "m.creature"), "first");
    Switch("t1");
    EXPECT_EQ(ReadBytes(temp.Path() / "Exported" / "m.creature"), "second");
    EXPECT_EQ(SortedNames(porch), std::vector<std::string>());
}

// LOFT and HIST FOTO of a sprite of the game's own Images (the world has
// no copy of it) let the world's mark go, but the file is every world's:
// across save, load, save, load it stays where it is. A picture of the
// world's own copy goes to the Attic as before.
TEST_F(WorldSaveLoad, OnlyTheWorldsOwnFilesGoToItsAttic) {
    ASSERT_TRUE(world->Load("t1", false));
    const std::string sprite = sprite_writer::MakeS16(1, {sprite_writer::Filled(4, 4, 0x4321)});
    temp.Write("Images/poster.s16", sprite);
    temp.Write("Images/egg.s16", sprite);
    temp.Write("Worlds/t1/Images/shot.s16", sprite);
    EXPECT_EQ(Out("outv loft \"poster\" outv loft \"shot\""), "00");
    Out("hist evnt \"m-2\" 100 \"\" \"\" hist foto \"m-2\" 0 \"egg\" hist foto \"m-2\" 0 \"\"");
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(TheWorld().Save());
        Switch("t1");
    }
    for (const char* name : {"poster.s16", "egg.s16"}) {
        EXPECT_EQ(ReadBytes(temp.Path() / "Images" / name), sprite) << name;
        EXPECT_FALSE(fs::exists(Folder("t1") / World::kAttic / name)) << name;
    }
    EXPECT_EQ(ReadBytes(Folder("t1") / World::kAttic / "shot.s16"), sprite);
    EXPECT_FALSE(fs::exists(Folder("t1") / "Images" / "shot.s16"));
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

// A file written over rather than made stays in place and, at a load, goes
// back to what it held when the loaded state was saved: its first bytes when
// written over twice unsaved, the bytes it had at the save when a save came
// between. The copies kept for that go at the load.
TEST_F(WorldSaveLoad, AFileWrittenOverGetsTheBytesOfTheSavedStateBack) {
    ASSERT_TRUE(world->Load("t1", false));
    const FilePath file("kept.gen", GENETICS_DIR, false);
    const fs::path path = temp.Path() / "Genetics" / "kept.gen";
    const auto bytes = [&path] { return ReadBytes(path); };
    const auto writeOver = [&](World& at, const std::string& with) {
        const std::string earlier = bytes();
        at.MarkFileRewritten(file, &earlier);
        temp.Write("Genetics/kept.gen", with);
    };
    temp.Write("Genetics/kept.gen", "first");
    world->MarkFileForAttic(file);
    ASSERT_TRUE(world->Save());
    writeOver(*world, "second");
    EXPECT_TRUE(world->GetFilesForAttic().empty()) << "needed again";
    writeOver(*world, "third");
    World& loaded = Switch("t1");
    EXPECT_EQ(bytes(), "first");
    EXPECT_FALSE(fs::exists(Folder("t1") / World::kBasement / "kept.gen"));

    writeOver(loaded, "second");
    ASSERT_TRUE(loaded.Save());
    writeOver(loaded, "third");
    Switch("t1");
    EXPECT_EQ(bytes(), "second");
    for (const auto& entry : fs::directory_iterator(Folder("t1") / World::kBasement))
        EXPECT_EQ(entry.path().filename().string().find(EarlierBytes::kJournal), std::string::npos) << entry.path();
}
