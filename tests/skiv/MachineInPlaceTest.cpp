// The run loop performs the commonest commands in place; these cases sit on
// the edges between that and the handlers: stale variables left by an
// earlier script, a variable used as its own operand, mixed kinds, the
// budget and INST counted across commands done in place, errors right after
// them, and the frozen-script count over a loop done wholly in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HostInPlace.h"
#include "MachineTestSupport.h"
#include "common/OmbrelianArchive.h"
#include "support/ArchiveBytes.h"
#include "skiv/SKIVMachineShared.h"

namespace {

using machine_test::RunResult;
using machine_test::ScriptRun;

class MachineInPlace : public machine_test::ScriptTest {};

struct TwoScripts {
    const char* first;   // run to its end first, leaving its VA variables stale
    const char* second;  // then run on the same machine
    const char* expected;
};

TEST_F(MachineInPlace, StaleVariablesOfTheLastScriptReadAsZero) {
    const TwoScripts cases[] = {
        {"setv va00 5", "addv va00 1 outv va00", "1"},
        {"setv va00 2.5", "addv va00 1 outv va00", "1"},
        {"setv va00 2.5", "mulv va00 1.5 outv va00", "0.000000"},
        {"sets va00 \"text\"", "subv va00 2 outv va00", "-2"},
        {"setv va00 5", "addv va00 va00 outv va00", "0"},
        {"setv va01 5", "setv va00 3 addv va00 va01 outv va00", "3"},
        {"setv va00 5", "doif va00 = 0 outs \"zero\" endi", "zero"},
        {"setv va00 5", "loop addv va00 1 untl va00 = 2 outv va00", "2"},
        {"sets va00 \"text\"", "setv va00 4 outv va00", "4"},
        // A stale variable as the number SETV stores: 0, and the variable
        // itself reads 0 afterwards.
        {"setv va01 5", "setv va00 va01 outv va00 outs \" \" addv va01 2 outv va01", "0 2"},
        {"sets va01 \"text\"", "setv va00 va01 outv va00 outs \" \" outv va01", "0 0"},
        {"setv va00 5", "setv va00 va00 outv va00", "0"},
        {"setv va00 2.5 setv va01 7", "setv va00 va01 outv va00", "0"},
        // An integer stored over a float or a stale string makes an integer.
        {"setv va00 2.5", "setv va00 3 addv va00 1 outv va00", "4"},
        {"setv va00 2.5", "setv va01 7 setv va00 va01 addv va00 1 outv va00", "8"},
        {"sets va00 \"text\"", "setv va00 -3 outv va00", "-3"},
    };
    for (const TwoScripts& c : cases) {
        Orderiser orderiser;
        std::unique_ptr<MacroScript> second(orderiser.Compile(c.second));
        ASSERT_TRUE(second) << c.second;
        ScriptRun run(c.first);
        run.Start();
        ASSERT_TRUE(run.Update(-1).finished) << c.first;
        run.machine.StartScriptExecuting(second.get(), AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
        RunResult result = run.Update(-1);
        EXPECT_FALSE(result.failed) << c.second << ": " << result.error;
        EXPECT_EQ(result.output, c.expected) << c.first << " / " << c.second;
    }
}

// A stale variable that a script stores into, or reads as a SETV operand,
// counts as used: the script's stop makes it stale again for the next one.
TEST_F(MachineInPlace, VariablesASetReachesAreStaleForTheScriptAfter) {
    const struct {
        const char* first;
        const char* second;
        const char* third;
        const char* expected;
    } cases[] = {
        {"setv va00 5", "setv va00 7", "outv va00", "0"},
        {"setv va00 5", "setv va00 va01", "outv va00", "0"},
        {"setv va01 5", "setv va00 va01 setv va01 9", "outv va01", "0"},
        {"setv va01 5", "setv va00 va01 setv va01 9", "outv va00", "0"},
        {"setv va01 5", "setv va01 va01 addv va01 4", "outv va01", "0"},
    };
    for (const auto& c : cases) {
        ScriptRun run(c.first);
        run.Start();
        ASSERT_TRUE(run.Update(-1).finished) << c.first;
        for (const char* source : {c.second, c.third}) {
            Orderiser orderiser;
            std::unique_ptr<MacroScript> script(orderiser.Compile(source));
            ASSERT_TRUE(script) << source;
            run.machine.StartScriptExecuting(script.get(), AgentHandle(), AgentHandle(), theZeroSKIVVar,
                                             theZeroSKIVVar);
            RunResult result = run.Update(-1);
            EXPECT_TRUE(result.finished) << source << ": " << result.error;
        }
        EXPECT_EQ(run.output.str(), c.expected) << c.first << " / " << c.second << " / " << c.third;
    }
}

// P1 and P2 read as the parameters of the script now running: whatever an
// earlier script was given or wrote into them is gone.
TEST_F(MachineInPlace, TheParametersOfTheLastScriptAreGone) {
    SKIVVar seven;
    seven.SetInteger(7);
    SKIVVar half;
    half.SetFloat(2.5f);
    const struct {
        const char* first;
        const SKIVVar& p1;
        const SKIVVar& p2;
        const char* firstOutput;
    } cases[] = {
        {"setv _p1_ 5 outv _p1_", theZeroSKIVVar, theZeroSKIVVar, "5"},
        {"sets _p2_ \"text\" outs _p2_", theZeroSKIVVar, theZeroSKIVVar, "text"},
        {"outv _p1_ outs \" \" outv _p2_", seven, half, "7 2.500000"},
        {"outv _p1_ outs \" \" outv _p2_", theZeroSKIVVar, half, "0 2.500000"},
    };
    Orderiser orderiser;
    std::unique_ptr<MacroScript> second(orderiser.Compile("outv _p1_ outs \" \" outv _p2_"));
    ASSERT_TRUE(second);
    for (const auto& c : cases) {
        ScriptRun run(c.first);
        ASSERT_TRUE(run.Compiled()) << c.first;
        run.machine.StartScriptExecuting(run.Script(), AgentHandle(), AgentHandle(), c.p1, c.p2);
        RunResult result = run.Update(-1);
        ASSERT_TRUE(result.finished) << c.first;
        EXPECT_EQ(result.output, c.firstOutput) << c.first;
        run.output.str("");
        run.machine.StartScriptExecuting(second.get(), AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
        result = run.Update(-1);
        EXPECT_FALSE(result.failed) << result.error;
        EXPECT_EQ(result.output, "0 0") << "after " << c.first;
    }
}

TEST_F(MachineInPlace, MixedKindsAndOwnOperands) {
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"setv va00 1 addv va00 va00 outv va00", "2"},
        {"setv va00 2 setv va01 0.5 mulv va00 va01 outv va00", "1.000000"},
        {"setv va00 0.5 setv va01 3 addv va00 va01 outv va00", "3.500000"},
        {"setv va00 1.5 subv va00 2 outv va00", "-0.500000"},
        {"setv va00 va01 outv va00", "0"},
        {"setv va01 2.5 setv va00 va01 outv va00", "2.500000"},
        {"setv va00 3 doif va00 > 2.5 outs \"gt\" endi", "gt"},
        {"setv va00 2.5 doif 2 < va00 outs \"lt\" endi", "lt"},
        {"setv va00 16777217 setv va01 16777216 doif va00 <> va01 outs \"ne\" endi", "ne"},
        {"setv va00 1 doif va00 = 1 outs \"a\" elif va00 = 1 outs \"b\" endi", "a"},
        {"setv va00 2 doif va00 = 1 outs \"a\" elif va00 = 2 outs \"b\" endi", "b"},
        {"reps 3 gsub s repe outv va00 stop subr s addv va00 2 retn", "6"},
        {"setv va00 0 loop addv va00 1 untl va00 >= 4 outv va00", "4"},
        // A literal of the other kind than the variable's, integers that
        // wrap, and the last VA variable.
        {"setv va00 1 addv va00 0.5 outv va00", "1.500000"},
        {"setv va00 2.0 mulv va00 3 outv va00", "6.000000"},
        {"setv va00 1.5 addv va00 0.25 subv va00 1.0 outv va00", "0.750000"},
        {"setv va00 2147483647 addv va00 1 outv va00", "-2147483648"},
        {"setv va00 -2147483648 subv va00 1 outv va00", "2147483647"},
        {"setv va00 65536 mulv va00 65536 outv va00", "0"},
        {"setv va99 7 subv va99 10 mulv va99 -3 outv va99", "9"},
        // REPS blocks inside each other and around commands that use the
        // integer stack or go to their handlers.
        {"reps 3 reps 4 addv va00 1 repe addv va01 1 repe outv va00 outs \" \" outv va01", "12 3"},
        {"reps 2 setv va01 0 loop addv va01 1 addv va00 1 untl va01 = 3 repe outv va00", "6"},
        {"reps 3 reps 2 gsub s repe repe outv va00 stop subr s addv va00 1 retn", "6"},
        {"reps 3 outv va00 addv va00 1 repe", "012"},
        {"reps 2 reps 1 addv va00 1 repe repe outv va00", "2"},
    };
    for (const auto& c : cases) {
        RunResult result = machine_test::RunScript(c.source);
        ASSERT_TRUE(result.compiled) << c.source << ": " << result.error;
        EXPECT_FALSE(result.failed) << c.source << ": " << result.error;
        EXPECT_EQ(result.output, c.expected) << c.source;
    }
}

// Integer arithmetic wraps in 32-bit two's complement at the ends of the
// range, in place and in the handlers alike, for the machine's own
// variables and for others; the one quotient that does not fit (the most
// negative integer by -1) wraps to itself and its remainder is 0.
TEST_F(MachineInPlace, IntegerArithmeticWrapsAtTheEndsOfTheRange) {
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"setv va00 -2147483648 divv va00 -1 outv va00", "-2147483648"},
        {"setv va00 -2147483648 modv va00 -1 outv va00", "0"},
        {"setv va00 -2147483648 setv va01 -1 divv va00 va01 outv va00", "-2147483648"},
        {"setv va00 -2147483648 mulv va00 -1 outv va00", "-2147483648"},
        {"setv va00 -2147483648 mulv va00 2 outv va00", "0"},
        {"setv va00 -2147483648 addv va00 -2147483648 outv va00", "0"},
        {"setv va00 2147483647 addv va00 2147483647 outv va00", "-2"},
        {"setv va00 -2147483648 subv va00 2147483647 outv va00", "1"},
        {"setv va00 -2147483648 negv va00 outv va00", "-2147483648"},
        {"setv va00 -2147483648 absv va00 outv va00", "-2147483648"},
        {"setv va00 -2147483647 absv va00 outv va00", "2147483647"},
        {"setv va00 7 divv va00 -1 outv va00 modv va00 -1 outs \" \" outv va00", "-7 0"},
        {"setv va00 -2147483648 divv va00 2147483647 outv va00", "-1"},
        {"setv va00 -2147483648 modv va00 2147483647 outv va00", "-1"},
        {"setv va00 -2147483648 divv va00 -1.0 outv va00", "2147483648.000000"},
        // A variable that is not the machine's own goes another way.
        {"setv _p1_ -2147483648 divv _p1_ -1 outv _p1_", "-2147483648"},
        {"setv _p1_ -2147483648 modv _p1_ -1 outv _p1_", "0"},
        {"setv _p1_ -2147483648 mulv _p1_ -1 subv _p1_ 1 outv _p1_", "2147483647"},
        // A function's operand read from a variable.
        {"setv va00 -2147483648 setv va01 va00 divv va01 -1 outv va01", "-2147483648"},
    };
    for (bool inPlace : {true, false}) {
        SKIVMachine::SetInPlaceForms(inPlace);
        for (const auto& c : cases) {
            RunResult result = machine_test::RunScript(c.source);
            EXPECT_FALSE(result.failed) << c.source << ": " << result.error;
            EXPECT_EQ(result.output, c.expected) << c.source << (inPlace ? "" : " (handlers)");
        }
    }
    SKIVMachine::SetInPlaceForms(true);
}

// A variable against an integer literal is compared in place without a
// branch on the comparison; a variable against a variable goes the general
// way. Both must answer as the comparison itself, at the ends of the range.
TEST_F(MachineInPlace, EveryComparisonOfIntegersAnswersAsItSays) {
    const struct {
        const char* name;
        bool (*holds)(long long, long long);
    } comparisons[] = {
        {"=", [](long long a, long long b) { return a == b; }},
        {"<>", [](long long a, long long b) { return a != b; }},
        {">", [](long long a, long long b) { return a > b; }},
        {"<", [](long long a, long long b) { return a < b; }},
        {">=", [](long long a, long long b) { return a >= b; }},
        {"<=", [](long long a, long long b) { return a <= b; }},
    };
    const long long values[][2] = {
        {3, 3}, {2, 3}, {3, 2}, {-1, 0}, {0, -1}, {-2147483647 - 1, 2147483647}, {2147483647, -2147483647 - 1}};
    for (const auto& comparison : comparisons) {
        for (const auto& pair : values) {
            const std::string left = std::to_string(pair[0]), right = std::to_string(pair[1]);
            const std::string expected = comparison.holds(pair[0], pair[1]) ? "t" : "f";
            for (const std::string& test : {"va00 " + std::string(comparison.name) + " " + right,
                                            "va00 " + std::string(comparison.name) + " va01"}) {
                const std::string source =
                    "setv va00 " + left + " setv va01 " + right + " doif " + test + " outs \"t\" else outs \"f\" endi";
                RunResult result = machine_test::RunScript(source);
                ASSERT_TRUE(result.compiled) << source << ": " << result.error;
                EXPECT_EQ(result.output, expected) << source;
            }
        }
    }
}

TEST_F(MachineInPlace, BudgetAndInstCountCommandsDoneInPlace) {
    ScriptRun run("setv va00 0 addv va00 1 addv va00 1 addv va00 1 addv va00 1 outv va00");
    run.Start();
    run.Update(2);
    EXPECT_EQ(run.machine.GetLocalVariable(0).GetInteger(), 1);
    run.Update(2);
    EXPECT_EQ(run.machine.GetLocalVariable(0).GetInteger(), 3);
    EXPECT_EQ(run.Update(2).output, "4");

    // With INST the loop runs through in one update; SLOW and what follows
    // take the budget again.
    ScriptRun inst("inst setv va00 0 reps 10 addv va00 1 repe slow outv va00 outs \"!\"");
    inst.Start();
    RunResult result = inst.Update(2);
    EXPECT_EQ(result.output, "10");
    EXPECT_FALSE(result.finished);
    EXPECT_EQ(inst.Update(1).output, "10!");
}

TEST_F(MachineInPlace, ErrorAfterCommandsDoneInPlaceKeepsBudgetAndPosition) {
    ScriptRun run("setv va00 1 addv va00 2 divv va00 0");
    run.Start();
    RunResult result = run.Update(10);
    ASSERT_TRUE(result.failed);
    EXPECT_EQ(result.error, SkivText(12));
    EXPECT_EQ(result.excerpt, " ...  va00 1 addv va00 2 {@}divv va00 0]");
    EXPECT_EQ(run.machine.GetBudget(), 8) << "two instructions were done before the failing one";
    EXPECT_EQ(run.machine.GetLocalVariable(0).GetInteger(), 3);

    // RETN with nothing on the stack goes to its handler's run error.
    RunResult empty = machine_test::RunScript("outs \"a\" retn");
    EXPECT_TRUE(empty.failed);
    EXPECT_EQ(empty.excerpt, " [outs \"a\" {@}retn]");
}

TEST_F(MachineInPlace, FailingArithmeticLeavesTheVariableAsItWas) {
    const struct {
        const char* source;
        int message;
        const char* left;  // VA00 afterwards, as OUTV or OUTS would write it
    } cases[] = {
        {"setv va00 5 divv va00 0", 12, "5"},
        {"setv va00 5 divv va00 0.0", 12, "5"},
        {"setv va00 2.5 modv va00 0", 16, "2.500000"},
        {"sets va00 \"text\" addv va00 1", 28, "text"},
        {"sets va00 \"text\" mulv va00 2.0", 28, "text"},
        {"sets va00 \"text\" setv va01 va00", 28, "text"},
    };
    for (const auto& c : cases) {
        ScriptRun run(c.source);
        run.Start();
        RunResult result = run.Update(-1);
        ASSERT_TRUE(result.failed) << c.source;
        EXPECT_EQ(result.error, SkivText(c.message)) << c.source;
        const SKIVVar& variable = run.machine.GetLocalVariable(0);
        std::ostringstream left;
        if (variable.GetType() == SKIVVar::typeString)
            left << variable.GetString();
        else if (variable.GetType() == SKIVVar::typeFloat)
            left << std::to_string(variable.GetFloat());
        else
            left << variable.GetInteger();
        EXPECT_EQ(left.str(), c.left) << c.source;
    }
}

// A REPS block's count goes down in place while the loop runs; whenever the
// loop stops (budget, run error, a handler, the archive) the integer stack
// must hold what REPE's handler would have left there: the body address
// and the count still to run.
TEST_F(MachineInPlace, RepeatCountIsOnTheStackWheneverTheLoopStops) {
    const struct {
        const char* source;
        int budget;
        bool fails;
        int32_t count;  // on top of the stack afterwards
        int va00;
    } cases[] = {
        // REPS, then three ADDV and REPE pairs: 10 less 3, stopped right
        // after a REPE that went back to the body.
        {"reps 10 addv va00 1 repe", 7, false, 7, 3},
        // Stopped in the body, after the ADDV.
        {"reps 10 addv va00 1 repe", 8, false, 7, 4},
        // A run error in the third pass: two passes have gone by.
        {"reps 5 addv va00 1 doif va00 = 3 divv va00 0 endi repe", -1, true, 3, 3},
        // Inner block finished, outer held: the outer count is on top.
        {"reps 4 reps 2 addv va00 1 repe addv va01 1 repe", 8, false, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        ScriptRun run(c.source);
        run.Start();
        RunResult result = run.Update(c.budget);
        EXPECT_EQ(result.failed, c.fails) << result.error;
        EXPECT_FALSE(result.finished);
        const std::vector<int32_t>& stack = run.machine.GetIntegerStack();
        ASSERT_GE(stack.size(), 2u);
        EXPECT_EQ(stack.back(), c.count);
        EXPECT_EQ(run.machine.GetLocalVariable(0).GetInteger(), c.va00);
    }

    // Archived in the middle of the loop, the machine goes on from there.
    ScriptRun run("reps 10 addv va00 1 repe outv va00");
    run.Start();
    run.Update(9);
    std::unique_ptr<SKIVMachine> machine =
        archive_bytes::LoadedObject<SKIVMachine>(archive_bytes::SavedObject(run.machine));
    ASSERT_TRUE(machine);
    std::unique_ptr<MacroScript> script(machine->GetScript());
    EXPECT_EQ(machine->GetIntegerStack().back(), 6);
    std::ostringstream output;
    machine->SetOutputStream(&output, false);
    EXPECT_TRUE(machine->UpdateVM(-1));
    EXPECT_EQ(output.str(), "10");
    machine.reset();
}

// STOP ends the slice with the budget, the opcode and the machine's state
// just as its handler leaves them: the budget settled for the commands done
// in place before it, then one more unless INST was on.
TEST_F(MachineInPlace, StopLeavesTheBudgetAndOpcodeAsItsHandlerDoes) {
    const std::vector<std::string>& names = SKIVMachine::GetCommandNames();
    const auto stop = std::find(names.begin(), names.end(), "STOP");
    ASSERT_NE(stop, names.end());
    const struct {
        const char* source;
        int budget;
        int budgetAfter;
    } cases[] = {
        {"stop", 10, 9},
        {"setv va00 1 stop", 10, 8},
        {"addv va00 1 addv va00 1 stop", 3, 0},
        {"inst setv va00 1 stop", 10, 9},
        {"setv va00 1 stop", -1, -1},
        {"outs \"a\" stop", 5, 3},
        // Stopped inside a REPS block whose count the loop holds.
        {"reps 3 addv va00 1 doif va00 = 2 stop endi repe", -1, -1},
        {"reps 3 addv va00 1 doif va00 = 2 stop endi repe", 20, 12},
    };
    for (const auto& c : cases) {
        ScriptRun run(c.source);
        run.Start();
        RunResult result = run.Update(c.budget);
        EXPECT_TRUE(result.finished) << c.source << ": " << result.error;
        EXPECT_FALSE(run.machine.IsRunning()) << c.source;
        EXPECT_EQ(run.machine.GetBudget(), c.budgetAfter) << c.source;
        EXPECT_EQ(run.machine.GetOpcode(), stop - names.begin()) << c.source;
        EXPECT_EQ(run.machine.GetInstructionPointer(), 0) << c.source;
        EXPECT_TRUE(run.machine.GetIntegerStack().empty()) << c.source;
        EXPECT_EQ(run.machine.GetScript(), nullptr) << c.source;
        EXPECT_EQ(run.Script()->GetLockCount(), 0) << c.source;
    }
}

// The run loop picks its in-place forms by command name: a name the
// command table does not have would silently never run in place.
TEST_F(MachineInPlace, EveryInPlaceFormNamesACommand) {
    const std::vector<std::string>& names = SKIVMachine::GetCommandNames();
    for (const skiv_machine::InPlaceCommand& command : skiv_machine::kInPlaceCommands)
        EXPECT_NE(std::find(names.begin(), names.end(), command.name), names.end()) << command.name;
}

TEST_F(MachineInPlace, FrozenScriptCountIncludesCommandsDoneInPlace) {
    int questions = 0;
    SKIVMachine* askedMachine = nullptr;
    int va00AtQuestion = 0;
    const machine_test::QuestionHost host([&] {
        ++questions;
        va00AtQuestion = askedMachine->GetLocalVariable(0).GetInteger();
        return ScriptHost::FrozenScriptAnswer::Abort;
    });
    // LOOP, then ADDV and UNTL in turn, both done in place: the question
    // comes after the millionth instruction, an ADDV, with VA00 added to
    // 500,000 times.
    ScriptRun run("loop addv va00 1 untl va00 < 0");
    askedMachine = &run.machine;
    questions = 0;
    run.Start();
    RunResult result = run.Update(-1);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(va00AtQuestion, 500000);
    ASSERT_TRUE(result.failed);
    EXPECT_EQ(result.error, SkivText(101));
    EXPECT_EQ(result.excerpt, " [loop {@}addv va00 1 untl va00 < 0]");
}

}  // namespace
