// Going on after an agent's run error, in the engine as a person meets it:
// the headless engine answers the run-error dialog with its first choice,
// and the script goes on at the instruction after the failed one, with no
// second error from the rest of the failed instruction's code.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/EngineGame.h"
#include "support/InProcessGame.h"
#include "support/SpriteWriter.h"

namespace {

using engine_game::DemoGame;
using engine_game::RunRequestTool;

// How often the text appears in the engine's output.
int Occurrences(const std::string& output, const std::string& text) {
    int count = 0;
    for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size()))
        ++count;
    return count;
}

TEST(ScriptGoesOnRequests, AMessageScriptGoesOnAfterItsFailedInstruction) {
    DemoGame demo("OmbScriptGoesOn" + std::to_string(getpid()));
    const auto image = sprite_writer::Filled(8, 8, 0x7bef);
    std::filesystem::create_directories(demo.Folder("Images"));
    std::ofstream(demo.Folder("Images") / "ball.s16", std::ios::binary)
        << sprite_writer::MakeS16(1, {image, image, image, image});
    ASSERT_TRUE(engine_game::StartInProcess(demo)) << demo.EngineOutput();

    ASSERT_EQ(RunRequestTool(demo, "scrp 2 75 1 1001\nmesg writ _p1_ 4 setv game \"after\" 7").exitCode, 0);
    const engine_game::ToolResult made =
        RunRequestTool(demo, "execute\nnew: simp 2 75 1 \"ball\" 4 0 1000 mesg wrt+ targ 1001 0 0 0");
    ASSERT_EQ(made.exitCode, 0) << made.out;
    // The message arrives and its first instruction fails; the script goes
    // on in the agent's next update.
    ASSERT_TRUE(engine_game::StepTicks(demo, 3));

    const engine_game::ToolResult after = RunRequestTool(demo, "execute\noutv game \"after\"");
    EXPECT_EQ(after.out, "7");

    // The engine's standard error reaches its output file through a copier:
    // a mark written after the ticks shows when all they wrote is there.
    const std::string mark = "-- the ticks are over --";
    std::fprintf(stderr, "%s\n", mark.c_str());
    std::fflush(stderr);
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((output = demo.EngineOutput()).find(mark) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_NE(output.find(mark), std::string::npos);
    // One run error, reported once; none from the failed instruction's code.
    EXPECT_EQ(Occurrences(output, "Script: 2 75 1 1001"), 1) << output;
    EXPECT_EQ(Occurrences(output, "An agent was expected."), 1) << output;
    EXPECT_EQ(Occurrences(output, "unknown operand"), 0) << output;
}

}  // namespace
