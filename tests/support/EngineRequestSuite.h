#pragma once
// A test suite that drives one headless engine with requests: the engine
// starts once for the suite in the test's process on a copy of the demo game
// (the suite writes its own files first), its ticks stepped by the test, and
// the agents a test made are killed after it. Suites that listen to the
// engine in real time start the engine program instead.
//
//   class Boxes : public engine_game::EngineRequestSuite<Boxes> {
//   protected:
//       static void SetUpTestSuite() {
//           StartEngine("OmbBoxes", [](DemoGame& demo) { ...write demo.Folder("Images")... });
//       }
//   };
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/EngineGame.h"
#include "support/InProcessGame.h"

namespace engine_game {

// Suite names the class deriving from it, so that each suite has an engine
// of its own.
template <class Suite>
class EngineRequestSuite : public ::testing::Test {
protected:
    // The engine on a demo game named name, after prepare wrote the suite's
    // files into it; its ticks run only when the test steps them.
    static void StartEngine(const std::string& name, const std::function<void(DemoGame&)>& prepare) {
        demo = new DemoGame(name + std::to_string(getpid()));
        prepare(*demo);
        engine = StartInProcess(*demo);
    }
    // The engine program itself, running freely on its own ticker and
    // reached through shared memory, for suites that hear what it plays in
    // real time.
    static void StartEngineProgram(const std::string& name, const std::function<void(DemoGame&)>& prepare) {
        demo = new DemoGame(name + std::to_string(getpid()));
        prepare(*demo);
        program = demo->Start();
        engine = program != 0;
    }
    static void TearDownTestSuite() {
        if (program)
            DemoGame::Stop(program);
        program = 0;
        engine = false;
        delete demo;
        demo = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(engine) << demo->EngineOutput(); }
    void TearDown() override { KillMade(); }
    // Kills the agents the test made so far.
    void KillMade() {
        for (int id : made)
            Execute("targ agnt " + std::to_string(id) + " doif targ ne null kill targ endi");
        made.clear();
    }

    static ToolResult Execute(const std::string& script) { return RunRequestTool(*demo, "execute\n" + script); }
    // The output of a script that must succeed.
    static std::string Output(const std::string& script) {
        const ToolResult result = Execute(script);
        EXPECT_EQ(result.exitCode, 0) << script << "\n" << result.out;
        return result.out;
    }
    // The script fails with a run error whose text holds text.
    static void ExpectFailure(const std::string& script, const std::string& text) {
        const ToolResult result = Execute(script);
        EXPECT_EQ(result.exitCode, 1) << script << "\n" << result.out;
        EXPECT_NE(result.out.find(text), std::string::npos) << script << "\n" << result.out;
    }
    // Installs body as the script of the classifier ("family genus species
    // event").
    static void Install(const std::string& classifier, const std::string& body) {
        const ToolResult result = RunRequestTool(*demo, "scrp " + classifier + "\n" + body);
        EXPECT_EQ(result.exitCode, 0) << classifier << "\n" << result.out;
    }
    static void Step(int ticks) { ASSERT_TRUE(StepTicks(*demo, ticks)); }

    // The id of the agent a script ending with a NEW: command made; it is
    // killed after the test.
    int Make(const std::string& script) {
        const int id = std::atoi(Output(script + " outv unid").c_str());
        made.push_back(id);
        return id;
    }

    static inline DemoGame* demo = nullptr;
    static inline bool engine = false;
    static inline pid_t program = 0;
    std::vector<int> made;
};

}  // namespace engine_game
