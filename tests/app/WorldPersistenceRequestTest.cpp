// Worlds saved and loaded by the real engine through outside requests: the
// state survives an orderly stop and a new engine, and saves interrupted by
// SIGKILL at any moment leave a world that loads with all its agents.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/EngineGame.h"
#include "support/SpriteWriter.h"

namespace fs = std::filesystem;
using engine_game::DemoGame;
using engine_game::RunRequestTool;

namespace {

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

}  // namespace
