// Scripts that run scripts at once nest machines on the thread's stack: the
// nesting ends in a run error with its text at a fixed depth, whichever
// scripts make it, long before the stack ends.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "MachineTestSupport.h"
#include "skiv/ByteCode.h"
#include "skiv/DebugInfo.h"
#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "skiv/SKIVDescription.h"
#include "support/ArchiveBytes.h"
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

// On a thread whose stack is 2 MB, a quarter of what the main thread has:
// the nesting ends with its run error before the stack does, for levels
// that each nest their operands deeply as for levels that do not.
TEST_F(MachineNesting, TheLimitHoldsOnASmallStack) {
    constexpr std::size_t kStackBytes = std::size_t{2} << 20;
    std::string nested = "outs ";
    for (int i = 0; i < 200; ++i)
        nested += "subs ";
    nested += "skiv 0 0 0 0 game \\\"rq\\\" 0 0 va01";
    for (int i = 0; i < 200; ++i)
        nested += " 1 -1";
    const std::string lines[] = {
        "sets game \"rq\" \"addv game \\\"depth\\\" 1 outs skiv 0 0 0 0 game \\\"rq\\\" 0 0 va01\" "
        "outs skiv 0 0 0 0 game \"rq\" 0 0 va01",
        "sets game \"rq\" \"addv game \\\"depth\\\" 1 " + nested + "\" outs skiv 0 0 0 0 game \"rq\" 0 0 va01",
    };
    for (const std::string& line : lines) {
        struct Outcome {
            std::string line;
            RunResult result;
        } outcome{line, {}};
        pthread_attr_t attributes;
        ASSERT_EQ(pthread_attr_init(&attributes), 0);
        ASSERT_EQ(pthread_attr_setstacksize(&attributes, kStackBytes), 0);
        pthread_t thread;
        const auto run = [](void* argument) -> void* {
            Outcome& on = *static_cast<Outcome*>(argument);
            on.result = RunScript("setv game \"depth\" 0 " + on.line);
            return nullptr;
        };
        ASSERT_EQ(pthread_create(&thread, &attributes, run, &outcome), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
        ASSERT_TRUE(outcome.result.compiled) << outcome.result.error;
        EXPECT_TRUE(outcome.result.failed);
        EXPECT_EQ(outcome.result.error, NestingText());
        EXPECT_GE(GameInteger("depth"), 1);
        EXPECT_LT(GameInteger("depth"), SKIVMachine::kDeepestNesting);
    }
}

}  // namespace

// Code that no compiler wrote, as a saved world may keep it when its source
// no longer compiles: OUTV of an integer function whose operand is the same
// function, levels deep. Reading it finds once whether any offset of the
// code nests deeper than the compiler writes: such a script is refused with
// the nesting's run error when it runs, and going on ends it.
TEST_F(MachineNesting, ValuesNestedBeyondWhatTheCompilerWritesAreRefusedWhenRead) {
    const OpSpec* outv = SKIVDescription::FindCommand("OUTV");
    const OpSpec* keyd = SKIVDescription::FindIntegerRV("KEYD");
    const OpSpec* stop = SKIVDescription::FindCommand("STOP");
    ASSERT_TRUE(outv && keyd && stop);
    auto put16 = [](std::vector<unsigned char>& code, int value) {
        code.push_back(static_cast<unsigned char>(value & 0xFF));
        code.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
    };
    // OUTV of the values nested, and STOP; or the nested values alone after
    // STOP, where only a jump leads.
    const auto code = [&](int levels, bool afterStop) {
        std::vector<unsigned char> bytes;
        bytes.reserve(12 + 4 * static_cast<std::size_t>(levels));
        put16(bytes, afterStop ? stop->GetId() : outv->GetId());
        for (int level = 0; level < levels; ++level) {
            put16(bytes, ByteCode::tagIntegerRV);
            put16(bytes, keyd->GetId());
        }
        put16(bytes, ByteCode::tagIntegerLiteral);
        bytes.insert(bytes.end(), 4, 0);
        put16(bytes, stop->GetId());
        return bytes;
    };
    const int deepest = Orderiser::kMaxNesting + 1;
    struct Case {
        int levels;
        bool afterStop;
        bool refused;
    } cases[] = {
        {deepest, false, false}, {deepest + 1, false, true}, {1000000, false, true},
        {deepest, true, false},  {deepest + 1, true, true},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> bytes = code(c.levels, c.afterStop);
        // A source that does not compile: the stored code is kept.
        MacroScript stored(bytes.data(), static_cast<int>(bytes.size()), std::make_unique<DebugInfo>("frob"));
        std::unique_ptr<MacroScript> script =
            archive_bytes::LoadedObject<MacroScript>(archive_bytes::SavedObject(stored));
        ASSERT_TRUE(script);
        ASSERT_EQ(script->GetCodeLength(), static_cast<int>(bytes.size()));
        EXPECT_EQ(script->NestsTooDeeply(), c.refused) << c.levels << (c.afterStop ? " after STOP" : "");
        if (!c.refused)
            continue;
        SKIVMachine machine;
        machine.StartScriptExecuting(script.get(), AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
        try {
            machine.UpdateVM(-1);
            ADD_FAILURE() << "the nesting ran";
        } catch (const SKIVMachine::RunError& error) {
            EXPECT_EQ(error.message(), NestingText());
        }
        bool finished = false;
        EXPECT_NO_THROW(finished = machine.UpdateVM(-1));
        EXPECT_TRUE(finished);
        machine.StopScriptExecuting();
    }
    // What the compiler writes is never refused.
    std::string source = "outv ";
    for (int level = 0; level < 100; ++level)
        source += "keyd ";
    source += "0";
    Orderiser orderiser;
    std::unique_ptr<MacroScript> compiled(orderiser.Compile(source.c_str()));
    ASSERT_TRUE(compiled) << orderiser.GetErrorText();
    std::unique_ptr<MacroScript> read = archive_bytes::LoadedObject<MacroScript>(archive_bytes::SavedObject(*compiled));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->NestsTooDeeply());
}
