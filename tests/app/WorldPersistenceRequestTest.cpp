// Worlds saved and loaded by the real engine through outside requests: the
// state survives an orderly stop and a new engine, saves interrupted by
// SIGKILL at any moment leave a world that loads with all its agents, the
// backup is the file last loaded, names that are not plain or too long
// for the file system reach no disk and keep the current world,
// bootstrap folders and magic files run once, and histories and TWIN answer
// scripts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "common/Catalogue.h"
#include "support/EngineGame.h"
#include "support/SpriteWriter.h"

namespace fs = std::filesystem;
using engine_game::DemoGame;
using engine_game::RunRequestTool;
using engine_game::ToolResult;

namespace {

std::string PersistenceDemoText(const char* tag, int index) {
    static Catalogue catalogue = [] {
        Catalogue c;
        c.ReadFile(std::string(OMB_SOURCE_DIR) + "/content/demo/Catalogue/Script-en.catalogue");
        return c;
    }();
    return catalogue.Get(tag, index);
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every path under a folder with its size and time: what a request that
// must change nothing on disk leaves as it was.
std::string Listing(const fs::path& folder) {
    std::string out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        out += entry.path().string() + " ";
        if (entry.is_regular_file())
            out += std::to_string(entry.file_size()) + " " +
                   std::to_string(entry.last_write_time().time_since_epoch().count());
        out += "\n";
    }
    return out;
}

class PersistedWorld : public ::testing::Test {
protected:
    void SetUp() override {
        demo = std::make_unique<DemoGame>("OmbPersist" + std::to_string(getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::ofstream(demo->Folder("Images") / "box.s16", std::ios::binary)
            << sprite_writer::MakeS16(1, {sprite_writer::Filled(8, 6, 0x1234)});
    }
    void TearDown() override {
        if (engine)
            DemoGame::Stop(engine);
    }

    void Start() {
        engine = demo->Start();
        ASSERT_NE(engine, 0) << demo->EngineOutput();
    }
    std::string Run(const std::string& script) { return RunRequestTool(*demo, "execute\n" + script).out; }
    ToolResult RunWithCode(const std::string& script) { return RunRequestTool(*demo, "execute\n" + script); }
    void Install(const std::string& key, const std::string& body) {
        ASSERT_EQ(RunRequestTool(*demo, "scrp " + key + "\n" + body).exitCode, 0);
    }
    // Asks until the answer comes (the engine acts on LOAD and SAVE at its
    // next tick).
    bool WaitFor(const std::string& script, const std::string& answer) {
        for (int i = 0; i < 300; ++i) {
            if (Run(script) == answer)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void Load(const std::string& name) {
        Run("load \"" + name + "\"");
        ASSERT_TRUE(WaitFor("outs wnam", name)) << demo->EngineOutput();
    }
    fs::path Archive() const { return demo->Folder("Worlds") / "t1" / "TheWorldAndEverythingInIt"; }
    // Saves and waits for the main file to be replaced.
    void Save(const std::string& before = "") {
        std::error_code error;
        const fs::file_time_type saved =
            fs::exists(Archive(), error) ? fs::last_write_time(Archive(), error) : fs::file_time_type();
        Run(before + " save");
        ASSERT_TRUE(WaitForSave(saved)) << demo->EngineOutput();
    }
    void Restart() {
        EXPECT_EQ(DemoGame::Stop(engine), 1);
        engine = 0;
        Start();
    }
    // Waits for a SAVE to have replaced the main file.
    bool WaitForSave(fs::file_time_type after) {
        for (int i = 0; i < 300; ++i) {
            std::error_code error;
            if (fs::exists(Archive(), error) && fs::last_write_time(Archive(), error) != after)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::unique_ptr<DemoGame> demo;
    pid_t engine = 0;
};

TEST_F(PersistedWorld, AWorldSavedBeforeAnOrderlyStopComesBackInANewEngine) {
    Start();
    Run("wrld \"t1\" load \"t1\"");
    ASSERT_TRUE(WaitFor("outs wnam", "t1"));
    Install("2 3 0 128", "addv ov50 1");
    Install("2 3 4 1000", "setv ov51 wtik");
    const std::string posted =
        Run("new: simp 2 3 4 \"box\" 1 0 500 setv ov00 7 tick 10 mvto 100 200 seta va00 targ "
            "new: simp 2 3 5 \"box\" 1 0 500 seta ov02 va00 setv ov00 8 "
            "setv game \"g1\" 42 door 0 1 40 hist evnt \"m-1\" 100 \"a\" \"b\" "
            "mesg wrt+ va00 1000 0 0 5 outv wtik save");
    ASSERT_FALSE(posted.empty());
    ASSERT_TRUE(WaitForSave(fs::file_time_type()));
    const std::string ids = Run("enum 2 3 0 outv unid outs \" \" next");
    EXPECT_EQ(DemoGame::Stop(engine), 1);
    engine = 0;

    Start();
    Load("t1");
    EXPECT_EQ(Run("enum 2 3 4 outv ov00 outv tick outv ov50 next"), "7101");
    EXPECT_EQ(Run("enum 2 3 5 outv ov00 outv ov50 targ ov02 outv spcs next"), "814");
    EXPECT_EQ(Run("outv game \"g1\" outv door 0 1 outv hist coun \"m-1\" outs hist mon1 \"m-1\" 0"), "42401a");
    EXPECT_EQ(Run("enum 2 3 0 outv unid outs \" \" next"), ids);
    // The message arrives 5 ticks after the tick it was posted at.
    EXPECT_TRUE(WaitFor("enum 2 3 4 outv ov51 next", std::to_string(std::stoi(posted) + 5)));
    const std::string made = Run("new: simp 2 3 6 \"box\" 1 0 500 outv unid");
    EXPECT_EQ(ids.find(made + " "), std::string::npos) << made << " among " << ids;
}

TEST_F(PersistedWorld, PortsJoinedBothWaysComeBackInANewEngine) {
    Start();
    Run("wrld \"t1\" load \"t1\"");
    ASSERT_TRUE(WaitFor("outs wnam", "t1"));
    // a's output feeds b's input 3; b's output feeds a's input 2.
    Run("new: simp 2 3 7 \"box\" 1 0 500 seta va00 targ mvto 100 200 prt: onew 0 \"ao\" \"d\" 0 0 "
        "prt: inew 2 \"ai\" \"d\" 0 0 1001 "
        "new: simp 2 3 8 \"box\" 1 0 500 seta va01 targ mvto 150 200 prt: inew 3 \"bi\" \"d\" 0 0 1000 "
        "prt: onew 1 \"bo\" \"d\" 0 0 prt: join va00 0 va01 3 prt: join va01 1 va00 2");
    const std::string joined =
        "enum 2 3 8 outv prt: from 3 outs \" \" seta va00 prt: frma 3 next targ va00 outv fmly outv spcs "
        "outs \" \" outv prt: from 2 outs \" \" outs prt: name targ 0 2 outs \" \" seta va01 prt: frma 2 "
        "targ va01 outv spcs";
    const std::string before = Run(joined);
    ASSERT_EQ(before, "0 27 1 ai 8");
    Save();
    Restart();
    Load("t1");
    EXPECT_EQ(Run(joined), before);
}

TEST_F(PersistedWorld, SavesKilledAtAnyMomentLeaveAWorldWithAllItsAgents) {
    constexpr int kAgents = 200;
    Start();
    Run("wrld \"t1\" load \"t1\"");
    ASSERT_TRUE(WaitFor("outs wnam", "t1"));
    Run("reps " + std::to_string(kAgents) + " new: simp 2 3 4 \"box\" 1 0 500 setv ov00 5 repe save");
    ASSERT_TRUE(WaitForSave(fs::file_time_type()));
    std::mt19937 random(12345);
    for (int round = 0; round < 5; ++round) {
        std::atomic<bool> stop{false};
        std::thread saver([&] {
            while (!stop)
                RunRequestTool(*demo, "execute\nsave", "--timeout 2");
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 400));
        kill(engine, SIGKILL);
        waitpid(engine, nullptr, 0);
        engine = 0;
        stop = true;
        saver.join();
        Start();
        Load("t1");
        EXPECT_EQ(Run("outv totl 2 3 4"), std::to_string(kAgents)) << "round " << round;
    }
    // A main file cut short gives the backup's state: the file that was
    // loaded before the last save.
    fs::file_time_type saved = fs::last_write_time(Archive());
    Run("setv game \"mark\" 1 save");
    ASSERT_TRUE(WaitForSave(saved));
    EXPECT_EQ(DemoGame::Stop(engine), 1);
    Start();
    Load("t1");
    saved = fs::last_write_time(Archive());
    Run("setv game \"mark\" 2 save");
    ASSERT_TRUE(WaitForSave(saved));
    EXPECT_EQ(DemoGame::Stop(engine), 1);
    engine = 0;
    fs::resize_file(Archive(), 100);
    Start();
    Load("t1");
    EXPECT_EQ(Run("outv game \"mark\" outv totl 2 3 4"), "1" + std::to_string(kAgents));
}

TEST_F(PersistedWorld, TheBackupIsTheFileLastLoadedAndNamesThatAreNotPlainChangeNothing) {
    Start();
    // The password is taken by the next world loaded, and saved with it.
    Run("pswd \"p\" wrld \"t1\" load \"t1\"");
    ASSERT_TRUE(WaitFor("outs wnam", "t1"));
    const fs::path folder = demo->Folder("Worlds") / "t1";
    // A new world: the Basement and the Porch.
    EXPECT_TRUE(fs::is_directory(folder / "Basement"));
    EXPECT_TRUE(fs::is_directory(folder / "Porch"));
    EXPECT_FALSE(fs::exists(folder / "Attic"));
    Save();
    Restart();
    Load("t1");
    const std::string loaded = ReadBytes(Archive());
    EXPECT_TRUE(fs::is_directory(folder / "Attic"));
    Save("setv game \"g\" 1");
    Save("setv game \"g\" 2");
    EXPECT_EQ(ReadBytes(folder / "TheWorldAndEverythingInIt.bak"), loaded);
    EXPECT_NE(ReadBytes(Archive()), loaded);
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

    // A save that fails says which file and why, and changes no file.
    const fs::path temporary = folder / "TheWorldAndEverythingInIt.tmp";
    fs::create_directory(temporary);
    const std::string saved = ReadBytes(Archive());
    Run("save");
    const std::string cause = temporary.string() + " could not be created: Is a directory";
    bool told = false;
    for (int i = 0; i < 300 && !told; ++i) {
        told = demo->EngineOutput().find(cause) != std::string::npos;
        if (!told)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(told) << demo->EngineOutput();
    EXPECT_EQ(ReadBytes(Archive()), saved);
    fs::remove(temporary);

    const std::string before = Listing(demo->Folder("Worlds"));
    Run("load \"..\"");
    Run("load \"x/y\"");
    // Too long for the file system: a world that could never be saved.
    Run("load \"" + std::string(300, 'x') + "\"");
    // The engine acts on LOAD at its next tick: let a few pass.
    const int tick = std::stoi(Run("outv wtik"));
    ASSERT_TRUE(WaitFor("doif wtik gt " + std::to_string(tick + 5) + " outs \"on\" endi", "on"));
    EXPECT_EQ(Run("outs wnam"), "t1");
    EXPECT_EQ(Listing(demo->Folder("Worlds")), before);

    // Another world reads t1's password from its archive.
    Run("wrld \"t2\" load \"t2\"");
    ASSERT_TRUE(WaitFor("outs wnam", "t2"));
    EXPECT_EQ(Run("outs pswd wnti \"t1\""), "p");
}

TEST_F(PersistedWorld, ANewWorldRunsItsBootstrapFoldersAndMagicFileOnceAndLaterFoldersAtTheNextLoad) {
    auto folder = [&](const std::string& name, const std::string& script) {
        fs::create_directories(demo->Folder("Bootstrap") / name);
        std::ofstream(demo->Folder("Bootstrap") / name / "s.skv") << script;
    };
    folder("010 First", "addv game \"first\" 1");
    fs::create_directories(demo->Folder("Worlds") / "t1");
    std::ofstream(demo->Folder("Worlds") / "t1" / "magic.skv") << "addv game \"magic\" 1";
    Start();
    Run("wrld \"t1\" load \"t1\"");
    ASSERT_TRUE(WaitFor("outs wnam", "t1"));
    // Every folder but the switcher's, and the magic file, once.
    EXPECT_EQ(Run("outv game \"demo_switcher_runs\" outv game \"demo_world_scripts\" outv game \"first\" "
                  "outv game \"magic\""),
              "0111");
    EXPECT_FALSE(fs::exists(demo->Folder("Worlds") / "t1" / "magic.skv"));
    Save();
    folder("015 Later", "addv game \"later\" 1");
    Load("t1");
    EXPECT_TRUE(WaitFor("outv game \"first\" outv game \"later\" outv game \"magic\"", "111"));
    Save();
    Restart();
    Load("t1");
    EXPECT_EQ(Run("outv game \"first\" outv game \"later\" outv game \"magic\""), "111");
}

TEST_F(PersistedWorld, HistoriesAndTwinAnswerScripts) {
    Start();
    Run("wrld \"t1\" load \"t1\"");
    ASSERT_TRUE(WaitFor("outs wnam", "t1"));
    Install("2 3 4 127", "sets ov10 _p1_ setv ov11 _p2_ addv ov12 1");
    Run("new: simp 2 3 4 \"box\" 1 0 500");
    Run("hist evnt \"m-1\" 100 \"a\" \"b\"");
    EXPECT_EQ(Run("outv hist coun \"m-1\" outs \" \" outv hist type \"m-1\" 0 outs \" \" outs hist mon1 \"m-1\" 0 "
                  "outs \" \" outv hist tage \"m-1\" 0"),
              "1 100 a -1");
    // Script 127 is given the moniker and the event's index.
    EXPECT_TRUE(WaitFor("enum 2 3 4 outs ov10 outv ov11 outv ov12 next", "m-101"));
    // Counting makes no history; reading a value makes one.
    EXPECT_EQ(Run("outv hist coun \"x\" outs \"[\" outs hist next \"m-1\" outs \"]\""), "0[]");
    EXPECT_EQ(Run("outv hist gend \"x\" outs \" \" outs hist next \"m-1\""), "-1 x");
    const ToolResult outside = RunWithCode("outv hist type \"m-1\" 1");
    EXPECT_NE(outside.exitCode, 0);
    EXPECT_NE(outside.out.find(PersistenceDemoText("skiv", 96)), std::string::npos) << outside.out;
    Run("hist evnt \"m\" 3 \"\" \"\" hist evnt \"m\" 100 \"\" \"\" hist evnt \"m\" 3 \"\" \"\"");
    EXPECT_EQ(Run("outv hist find \"m\" 3 -5 outv hist finr \"m\" 3 -5 outv hist finr \"m\" 3 0"), "02-1");
    EXPECT_EQ(Run("outs hist next \"\" outs \" \" outs hist next \"m\" outs \" \" outs hist prev \"x\""), "m m-1 m-1");
    Run("hist evnt \"w\" 100 \"\" \"\" hist evnt \"w\" 101 \"\" \"\"");
    EXPECT_EQ(Run("outv ooww \"w\""), "7");
    Run("hist wipe \"w\"");
    EXPECT_EQ(Run("outv ooww \"w\""), "0");

    // TWIN: with agent_null 1 an OV holding another agent reads as null, with
    // 0 it is kept; one holding the source reads as the copy.
    Run("new: simp 2 3 5 \"box\" 1 0 500 seta va00 targ new: simp 2 3 6 \"box\" 1 0 500 seta ov02 va00 "
        "seta ov03 targ setv ov00 9");
    EXPECT_EQ(Run("enum 2 3 6 seta va01 twin targ 1 next targ va01 outv ov00 doif ov02 eq null outs \"null\" endi "
                  "doif ov03 eq va01 outs \"self\" endi"),
              "9nullself");
    EXPECT_EQ(Run("enum 2 3 6 doif ov02 ne null seta va01 twin targ 0 endi next targ va01 targ ov02 outv spcs"), "5");
    EXPECT_EQ(Run("outv totl 2 3 6"), "3");
    const ToolResult twinOfNull = RunWithCode("seta va00 twin null 0");
    EXPECT_NE(twinOfNull.exitCode, 0);
    EXPECT_NE(twinOfNull.out.find(PersistenceDemoText("skiv", 9)), std::string::npos) << twinOfNull.out;
}

}  // namespace
