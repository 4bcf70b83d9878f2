// Run errors: the catalogue text of each failing case, the fixed texts of
// our own errors, and the source excerpt that points at the failing step.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "MachineTestSupport.h"
#include "skiv/DebugInfo.h"

namespace {

using machine_test::RunScript;

struct ErrorCase {
    const char* source;
    int message;  // "skiv" message, or -1 for a fixed text containing `fixed`
    const char* fixed;
};

class MachineRunErrors : public machine_test::ScriptTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(MachineRunErrors, RaiseTheirText) {
    const ErrorCase& c = GetParam();
    machine_test::RunResult result = RunScript(c.source);
    ASSERT_TRUE(result.compiled) << c.source << ": " << result.error;
    ASSERT_TRUE(result.failed) << c.source << " wrote " << result.output;
    if (c.message >= 0)
        EXPECT_EQ(result.error, SkivText(c.message)) << c.source;
    else
        EXPECT_NE(result.error.find(c.fixed), std::string::npos) << c.source << ": " << result.error;
}

const ErrorCase kErrors[] = {
    {"divv va00 0", 12, nullptr},
    {"divv va00 0.0", 12, nullptr},
    {"modv va00 0", 12, nullptr},
    {"setv va00 1.5 modv va00 0", 16, nullptr},
    {"sets va00 \"a\" andv va00 1", 16, nullptr},
    {"setv va00 5 adds va00 \"x\"", 18, nullptr},
    {"outs va00", 18, nullptr},
    {"setv va00 1 outs va00", 18, nullptr},
    {"sets va00 \"a\" addv va00 1", 28, nullptr},
    {"sets va00 \"a\" negv va00", 28, nullptr},
    {"sets va00 \"a\" outv va00", 28, nullptr},
    {"sets va00 \"a\" setv va01 va00", 28, nullptr},
    {"seta va00 va01", 19, nullptr},
    {"reps 0 repe", 81, nullptr},
    {"reps -1 repe", 81, nullptr},
    {"outv char \"abc\" 0", 32, nullptr},
    {"outv char \"abc\" 4", 32, nullptr},
    {"sets va00 \"abc\" char va00 4 256", 32, nullptr},
    {"sets va00 \"abc\" char va00 1 256", 33, nullptr},
    {"setv va00 1 char va00 1 65", 18, nullptr},
    {"outs subs \"hello\" 4 3", 34, nullptr},
    {"outs subs \"hello\" 0 1", 34, nullptr},
    {"outs subs \"hello\" 2147483647 2147483647", 34, nullptr},
    {"outv sqrt -1", 112, nullptr},
    {"wait 1", 6, nullptr},
    // With neither OWNR nor TARG there is no viewer.
    {"esee 0 0 0 next", 7, nullptr},
    {"etch 0 0 0 next", 7, nullptr},
    // Our own errors: an empty stack is a run error, never a crash.
    {"retn", -1, "stack is empty"},
    // A jump into a block finds the stack without the block's entries.
    {"goto inner reps 2 subr inner repe", -1, "stack is empty"},
    {"goto inner enum 0 0 0 subr inner next", -1, "stack is empty"},
    {"goto inner loop subr inner ever", -1, "stack is empty"},
    {"goto inner loop subr inner untl 1 = 1", -1, "stack is empty"},
};
INSTANTIATE_TEST_SUITE_P(Cases, MachineRunErrors, ::testing::ValuesIn(kErrors));

class MachineErrorDetail : public machine_test::ScriptTest {};

TEST_F(MachineErrorDetail, ExcerptMarksTheFailingInstruction) {
    machine_test::RunResult result = RunScript("outs \"partial\" divv va00 0");
    ASSERT_TRUE(result.failed);
    EXPECT_EQ(result.error, SkivText(12));
    EXPECT_EQ(result.excerpt, " [outs \"partial\" {@}divv va00 0]");
    EXPECT_EQ(result.output, "partial");

    // A failure inside a condition points at the DOIF; the variable that the
    // failed division named is unchanged.
    machine_test::ScriptRun run("setv va00 5 doif 1 = 1 divv va00 0 endi");
    run.Start();
    result = run.Update(-1);
    ASSERT_TRUE(result.failed);
    EXPECT_EQ(result.excerpt, " ... v va00 5 doif 1 = 1 {@}divv va00 0 endi]");
    EXPECT_EQ(run.machine.GetLocalVariable(0).GetInteger(), 5);
}

TEST_F(MachineErrorDetail, WriteSourceExcerptKeepsTwentyBeforeAndFiftyInAll) {
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    const std::string hundred(100, 'x');
    struct Case {
        int position;
        std::string source;
        std::string expected;
    } cases[] = {
        {5, thirty, " [abcde{@}fghijklmnopqrstuvwxyz0123]"},
        {0, thirty, " [{@}" + thirty + "]"},
        {30, thirty, " ... klmnopqrstuvwxyz0123{@}]"},
        {25, thirty, " ... fghijklmnopqrstuvwxy{@}z0123]"},
        {40, hundred, " ... " + std::string(20, 'x') + "{@}" + std::string(30, 'x') + " ... "},
        {10, hundred, " [" + std::string(10, 'x') + "{@}" + std::string(40, 'x') + " ... "},
        {0, "", " [{@}]"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        WriteSourceExcerpt(out, c.position, c.source);
        EXPECT_EQ(out.str(), c.expected) << c.position << " in " << c.source.size();
    }
}

TEST_F(MachineErrorDetail, DamagedCodeIsARunError) {
    // Hand-made code: an opcode past the command table, a truncated operand,
    // a jump out of the code, an operand tag that does not exist.
    auto make = [](std::vector<unsigned char> bytes) {
        return std::make_unique<MacroScript>(bytes.data(), static_cast<int>(bytes.size()),
                                             std::make_unique<DebugInfo>(""));
    };
    const OpSpec* setv = SKIVDescription::FindCommand("SETV");
    const OpSpec* gotoRow = SKIVDescription::FindCommand("GOTO");
    const OpSpec* outv = SKIVDescription::FindCommand("OUTV");
    ASSERT_TRUE(setv && gotoRow && outv);
    auto lo = [](int v) { return static_cast<unsigned char>(v & 0xFF); };
    auto hi = [](int v) { return static_cast<unsigned char>((v >> 8) & 0xFF); };
    struct Case {
        std::vector<unsigned char> code;
        const char* text;
    } cases[] = {
        {{0xFF, 0xFF}, "Unknown command number 65535"},
        {{lo(setv->GetId()), hi(setv->GetId()), 0, 0, 0}, "ends unexpectedly"},
        {{lo(gotoRow->GetId()), hi(gotoRow->GetId()), 100, 0, 0, 0}, "ends unexpectedly"},
        {{lo(outv->GetId()), hi(outv->GetId()), 4, 0, 0xFF, 0x7F}, "Unknown integer function number 32767"},
        {{lo(outv->GetId()), hi(outv->GetId()), 3, 0, 0xFF, 0x7F}, "Unknown variable number 32767"},
        {{lo(outv->GetId()), hi(outv->GetId()), 9, 0}, ""},
    };
    for (const Case& c : cases) {
        auto script = make(c.code);
        SKIVMachine machine;
        machine.StartScriptExecuting(script.get(), AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
        try {
            machine.UpdateVM(-1);
            ADD_FAILURE() << "no run error for " << c.text;
        } catch (const SKIVMachine::RunError& error) {
            if (*c.text)
                EXPECT_NE(std::string(error.what()).find(c.text), std::string::npos) << error.what();
            else
                EXPECT_EQ(error.message(), SkivText(28));
        }
        machine.StopScriptExecuting();
    }
}

// Going on after a run error (as the run-error dialog's first choice does)
// starts at the instruction after the failed one, wherever inside it the
// error came: while an operand was read, inside a value function's own
// operands, or after all of them. No part of the failed instruction runs.
TEST_F(MachineErrorDetail, GoingOnAfterAnErrorStartsAtTheNextInstruction) {
    struct Case {
        const char* source;
        int message;
        const char* outputAfter;
    } cases[] = {
        // The first of two operands is not an agent.
        {"outs \"a\" mesg writ _p1_ 4 outv 7", 19, "a7"},
        // A value function's first operand fails, two more follow it.
        {"outs \"a\" outs subs va00 1 2 outv 7", 18, "a7"},
        {"outs \"a\" setv va01 strl va00 outv 7", 18, "a7"},
        // The condition of a DOIF: going on enters the block.
        {"outs \"a\" doif strl va00 = 0 outv 5 endi outv 7", 18, "a57"},
        // Every operand read, then the error.
        {"outs \"a\" setv va00 1 char va00 1 65 outv 7", 18, "a7"},
        {"outs \"a\" divv va00 0 outv 7", 12, "a7"},
        // The last instruction: the script ends.
        {"outs \"a\" outs va00", 18, "a"},
    };
    for (const Case& c : cases) {
        machine_test::ScriptRun run(c.source);
        run.Start();
        machine_test::RunResult result = run.Update(-1);
        ASSERT_TRUE(result.failed) << c.source;
        EXPECT_EQ(result.error, SkivText(c.message)) << c.source;
        result = run.Update(-1);
        EXPECT_FALSE(result.failed) << c.source << ": " << result.error;
        EXPECT_TRUE(result.finished) << c.source;
        EXPECT_EQ(result.output, c.outputAfter) << c.source;
    }

    // With a budget: the failed instruction counts, the rest of the update's
    // instructions follow in the next update.
    machine_test::ScriptRun run("outs subs va00 1 2 outv 1 outv 2 outv 3");
    run.Start();
    ASSERT_TRUE(run.Update(2).failed);
    machine_test::RunResult result = run.Update(2);
    EXPECT_FALSE(result.failed) << result.error;
    EXPECT_EQ(result.output, "12");
}

// Code that cannot be read to the end of the failed instruction leaves
// nothing to go on with: the script ends, with no second error.
TEST_F(MachineErrorDetail, GoingOnAfterDamagedCodeEndsTheScript) {
    const OpSpec* outv = SKIVDescription::FindCommand("OUTV");
    const OpSpec* outs = SKIVDescription::FindCommand("OUTS");
    ASSERT_TRUE(outv && outs);
    auto lo = [](int v) { return static_cast<unsigned char>(v & 0xFF); };
    auto hi = [](int v) { return static_cast<unsigned char>((v >> 8) & 0xFF); };
    const std::vector<std::vector<unsigned char>> codes = {
        // An operand tag that does not exist, then an OUTV 1.
        {lo(outv->GetId()), hi(outv->GetId()), 9, 0, lo(outv->GetId()), hi(outv->GetId()), 0, 0, 1, 0, 0, 0},
        // A string variable's operand cut short by the end of the code.
        {lo(outs->GetId()), hi(outs->GetId()), 3, 0, 0, 0},
    };
    for (const auto& code : codes) {
        MacroScript script(code.data(), static_cast<int>(code.size()), std::make_unique<DebugInfo>(""));
        SKIVMachine machine;
        std::ostringstream output;
        machine.SetOutputStream(&output, false);
        machine.StartScriptExecuting(&script, AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
        EXPECT_THROW(machine.UpdateVM(-1), SKIVMachine::RunError);
        bool finished = false;
        EXPECT_NO_THROW(finished = machine.UpdateVM(-1));
        EXPECT_TRUE(finished);
        EXPECT_EQ(output.str(), "");
        machine.StopScriptExecuting();
    }
}

TEST_F(MachineErrorDetail, OtherExceptionsBecomeRunErrorsWithTheirText) {
    // The catalogue's own error for a missing tag travels as a run error.
    machine_test::RunResult result = RunScript("outv rean \"no such tag here\"");
    ASSERT_TRUE(result.failed);
    EXPECT_NE(result.error.find("CLE0015"), std::string::npos) << result.error;
}

}  // namespace
