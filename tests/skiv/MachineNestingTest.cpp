// Scripts that run scripts at once nest machines on the thread's stack: the
// nesting ends in a run error with its text at a fixed depth, whichever
// scripts make it, long before the stack ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MachineTestSupport.h"
#include "skiv/ByteCode.h"
#include "skiv/DebugInfo.h"
#include "skiv/MacroScript.h"
#include "skiv/SKIVDescription.h"
#include "support/TestAppHost.h"
#include "world/World.h"

namespace {

using machine_test::RunResult;
using machine_test::RunScript;

class MachineNesting : public machine_test::ScriptTest {
protected:
    void SetUp() override { host.world = std::make_unique<World>(); }

    static std::string NestingText() { return SkivText(117); }
    int GameInteger(const std::string& name) { return host.world->GetGameVariable(name).GetInteger(); }

    TestAppHost host;
};

// An instant script that runs itself: each level counts itself in a game
// variable first. Uncaught, the error of the level past the limit ends every
// level with its text; caught by the deepest instant script, the levels
// above it end as usual. Either way the count shows where nesting stopped,
// and the next script nests as deeply again.
TEST_F(MachineNesting, AnInstantScriptRunningItselfStopsAtTheLimit) {
    const int inner = SKIVMachine::kDeepestNesting - 1;
    struct Case {
        int catches;
        bool failed;
        const char* output;
    } cases[] = {{0, true, ""}, {1, false, "###|"}, {0, true, ""}};
    for (const Case& c : cases) {
        const std::string catches = std::to_string(c.catches);
        RunResult result = RunScript(
            "setv game \"depth\" 0 sets game \"rq\" \"addv game \\\"depth\\\" 1 outs skiv 0 0 0 0 "
            "game \\\"rq\\\" 0 " +
            catches + " va01\" outs skiv 0 0 0 0 game \"rq\" 0 " + catches + " va01 outs \"|\"");
        ASSERT_TRUE(result.compiled) << result.error;
        EXPECT_EQ(result.failed, c.failed) << result.error;
        if (c.failed)
            EXPECT_EQ(result.error, NestingText());
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(GameInteger("depth"), inner) << c.catches;
    }

    // Every level's instant script deep inside the operands of others: the
    // stack each level takes ends the nesting sooner, and never the stack.
    std::string nested = "outs ";
    for (int i = 0; i < 200; ++i)
        nested += "subs ";
    nested += "skiv 0 0 0 0 game \\\"rq\\\" 0 0 va01";
    for (int i = 0; i < 200; ++i)
        nested += " 1 -1";
    RunResult deep = RunScript("setv game \"depth\" 0 sets game \"rq\" \"addv game \\\"depth\\\" 1 " + nested +
                               "\" outs skiv 0 0 0 0 game \"rq\" 0 0 va01");
    ASSERT_TRUE(deep.compiled) << deep.error;
    EXPECT_TRUE(deep.failed);
    EXPECT_EQ(deep.error, NestingText());
    EXPECT_GE(GameInteger("depth"), 1);
    EXPECT_LE(GameInteger("depth"), inner);

    // The line as a user wrote it.
    RunResult result = RunScript(
        "sets game \"rq\" \"outs skiv 0 0 0 0 game \\\"rq\\\" 0 0 va01\" outs skiv 0 0 0 0 game \"rq\" 0 0 va01");
    ASSERT_TRUE(result.failed);
    EXPECT_EQ(result.error, NestingText());
}

// A chain of distinct scripts, each running the next at once: a short chain
// runs to its end, one longer than the limit ends in the run error.
TEST_F(MachineNesting, AChainOfScriptsRunningTheNextStopsAtTheLimit) {
    const auto chain = [](int length) {
        std::string setup;
        for (int link = 0; link < length; ++link) {
            const std::string next = "\\\"s" + std::to_string(link + 1) + "\\\"";
            setup += "sets game \"s" + std::to_string(link) + "\" \"outv " + std::to_string(link) +
                     " outs skiv 0 0 0 0 game " + next + " 0 0 va00\" ";
        }
        setup += "sets game \"s" + std::to_string(length) + "\" \"outs \\\"end\\\"\" ";
        return setup + "outs skiv 0 0 0 0 game \"s0\" 0 0 va00";
    };
    RunResult result = RunScript(chain(10));
    EXPECT_FALSE(result.failed) << result.error;
    EXPECT_EQ(result.output, "0123456789end");

    result = RunScript(chain(SKIVMachine::kDeepestNesting + 10));
    ASSERT_TRUE(result.failed);
    EXPECT_EQ(result.error, NestingText());
}

}  // namespace

// Code that no compiler wrote, as a saved world may keep it: OUTV of an
// integer function whose operand is the same function, a million deep. The
// values end in the nesting's run error, not at the end of the stack.
TEST_F(MachineNesting, ValuesNestedBeyondWhatTheCompilerWritesStopAtTheLimit) {
    const OpSpec* outv = SKIVDescription::FindCommand("OUTV");
    const OpSpec* keyd = SKIVDescription::FindIntegerRV("KEYD");
    ASSERT_TRUE(outv && keyd);
    auto put16 = [](std::vector<unsigned char>& code, int value) {
        code.push_back(static_cast<unsigned char>(value & 0xFF));
        code.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
    };
    constexpr int kLevels = 1000000;
    std::vector<unsigned char> code;
    code.reserve(8 + 4 * kLevels);
    put16(code, outv->GetId());
    for (int level = 0; level < kLevels; ++level) {
        put16(code, ByteCode::tagIntegerRV);
        put16(code, keyd->GetId());
    }
    put16(code, ByteCode::tagIntegerLiteral);
    code.insert(code.end(), 4, 0);
    MacroScript script(code.data(), static_cast<int>(code.size()), std::make_unique<DebugInfo>(""));
    SKIVMachine machine;
    machine.StartScriptExecuting(&script, AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
    try {
        machine.UpdateVM(-1);
        ADD_FAILURE() << "the nesting ran to its end";
    } catch (const SKIVMachine::RunError& error) {
        EXPECT_EQ(error.message(), NestingText());
    }
    machine.StopScriptExecuting();
}
