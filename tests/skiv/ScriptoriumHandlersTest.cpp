// The script commands over the world's scriptorium (SCRX, SORC, SORQ, GIDS)
// and the instant-script value SKIV with its splitting, installing, flags
// and catches.
#include <gtest/gtest.h>

#include <string>

#include "ScriptoriumTestSupport.h"
#include "skiv/DebugInfo.h"
#include "skiv/Scriptorium.h"

namespace {

using machine_test::RunResult;
using machine_test::RunScript;
using scriptorium_test::WorldTest;

// Runs small scripts against a world's scriptorium and compares their output or error text with
// what the commands should give. The first group installs scripts directly and then asks for,
// lists or removes them by command. The second wraps a text in a script that evaluates SKIV on it,
// and checks the result, the report variable and what was installed. Where a refusal needs a
// script in use, a second machine starts it and must be stopped before the script can be removed.
class ScriptCommands : public WorldTest {};

TEST_F(ScriptCommands, SorcSorqAndScrxOverInstalledScripts) {
    Install(2, 5, 0, 9, "outs \"genus\"");
    Install(2, 5, 7, 1, "");

    // SORQ counts a fall-back as found: 2 5 7 9 has no script of its own but gets 1 through 2 5 0
    // 9, while 2 6 7 9 and 0 0 0 9 give 0. The script with an empty source leaves nothing between
    // the two bars.
    RunResult r = RunScript(
        "outv sorq 2 5 7 9 outv sorq 2 5 0 9 outv sorq 2 6 7 9 outv sorq 0 0 0 9 "
        "outs sorc 2 5 0 9 outs \"|\" outs sorc 2 5 7 1 outs \"|\"");
    ASSERT_TRUE(r.finished) << r.error;
    EXPECT_EQ(r.output, "1100outs \"genus\"||");

    // SORC takes no fall-back: the classifier for which SORQ just gave 1 is an error here.
    r = RunScript("outs sorc 2 5 7 9");
    EXPECT_TRUE(r.failed);
    // The message is a template; 11 is the length of its "%d %d %d %d", which the classifier's
    // numbers replace.
    EXPECT_EQ(r.error, SkivText(14).replace(SkivText(14).find("%d %d %d %d"), 11, "2 5 7 9"));

    // Nothing to remove: nothing happens.
    r = RunScript("scrx 9 9 9 9 scrx 2 5 7 1 outv sorq 2 5 7 1");
    ASSERT_TRUE(r.finished) << r.error;
    EXPECT_EQ(r.output, "0");
    EXPECT_EQ(Scripts().FindScriptExact(Classifier(2, 5, 7, 1)), nullptr);
}

TEST_F(ScriptCommands, ScrxRefusesARunningScript) {
    Install(4, 4, 4, 4, "wait 5");
    // Only this run's machine is wanted; its own script is never started. Starting the installed
    // script, without a single update, is already enough to make SCRX refuse it.
    machine_test::ScriptRun holder("stop");
    SKIVMachine& running = holder.machine;
    running.StartScriptExecuting(Scripts().FindScriptExact(Classifier(4, 4, 4, 4)), AgentHandle(), AgentHandle(),
                                 theZeroSKIVVar, theZeroSKIVVar);

    RunResult r = RunScript("scrx 4 4 4 4");
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.error, SkivText(13).replace(SkivText(13).find("%d %d %d %d"), 11, "4 4 4 4"));
    EXPECT_NE(Scripts().FindScriptExact(Classifier(4, 4, 4, 4)), nullptr);

    running.StopScriptExecuting();
    r = RunScript("scrx 4 4 4 4");
    EXPECT_TRUE(r.finished) << r.error;
    EXPECT_EQ(Scripts().FindScriptExact(Classifier(4, 4, 4, 4)), nullptr);
}

TEST_F(ScriptCommands, GidsListsSortedNumbersEachFollowedByASpace) {
    // Installed out of order and with repeats, so the lists must be sorted and free of duplicates:
    // family 1 occurs three times but is listed once, and events 9 and 7 come out as "7 9 ".
    for (const auto& c : {Classifier(4, 1, 1, 1), Classifier(1, 3, 2, 9), Classifier(1, 3, 2, 7),
                          Classifier(1, 2, 5, 9), Classifier(2, 1, 1, 1)})
        Install(c.Family(), c.Genus(), c.Species(), c.Event(), "");
    struct Case {
        const char* script;
        const char* output;
    } cases[] = {
        {"gids root", "1 2 4 "},     {"gids fmly 1", "2 3 "}, {"gids gnus 1 3", "2 "},
        {"gids spcs 1 3 2", "7 9 "}, {"gids fmly 77", ""},
    };
    for (const Case& c : cases) {
        RunResult r = RunScript(c.script);
        ASSERT_TRUE(r.finished) << c.script << ": " << r.error;
        EXPECT_EQ(r.output, c.output) << c.script;
    }

    // Without an output stream, before anything is fetched.
    machine_test::ScriptRun run("gids spcs 1 3 2");
    run.machine.SetOutputStream(nullptr, false);
    run.Start();
    RunResult r = run.Update(-1);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.error, SkivText(94));
}

// Shared by the tests of SKIV: one helper builds and runs the calling script, the other turns its
// result into a single string, so that a table can hold successes and errors in one column.
class InstantScripts : public WorldTest {
protected:
    // Runs the SKIV value on text (written into a script as a literal) with
    // the flags given; the output is "[result]" then "|" and the report.
    static RunResult Skiv(const std::string& text, int throws, int catches, int inlineState = 0) {
        // The text is escaped so that SKIV receives it exactly as the test gave it: a quote or
        // backslash gains a backslash, and a line end becomes \n.
        std::string literal;
        for (char c : text) {
            if (c == '\n') {
                literal += "\\n";
                continue;
            }
            if (c == '"' || c == '\\')
                literal += '\\';
            literal += c;
        }
        // After SKIV come the inline flag, a number left at 0, P1, P2, the text, the two flags and
        // the report variable. va90 is filled beforehand, so "untouched" in the output shows that
        // SKIV wrote no report.
        machine_test::ScriptRun run("sets va90 \"untouched\" sets va91 skiv " + std::to_string(inlineState) +
                                    " 0 0 0 \"" + literal + "\" " + std::to_string(throws) + " " +
                                    std::to_string(catches) + " va90 outs \"[\" outs va91 outs \"]|\"");
        if (!run.Compiled()) {
            RunResult result;
            result.error = run.CompileError();
            return result;
        }
        run.Start();
        RunResult result = run.Update(-1);
        // Read from the machine and not printed by the script, because the report may be a string
        // (an error's text) or an integer (a failure number such as 70), and the script would need
        // a different command for each.
        SKIVVar& report = run.machine.GetLocalVariable(90);
        if (!result.failed)
            result.output +=
                report.GetType() == SKIVVar::typeString ? report.GetString() : std::to_string(report.GetInteger());
        return result;
    }
    static std::string Outcome(const RunResult& r) { return r.failed ? "error: " + r.error : r.output; }
};

TEST_F(InstantScripts, PiecesRunInOrderAndEventScriptsAreInstalled) {
    // The first and last pieces print 7 and 9. The middle one is installed and not run, so its 3
    // is missing from the output; its source keeps the spaces after the last header number and
    // before "endm".
    RunResult r = Skiv("outv 7 endm scrp 3 7 11 6 outv 3 endm outv 9", 0, 0);
    ASSERT_TRUE(r.finished) << r.error;
    EXPECT_EQ(r.output, "[79]|untouched");
    MacroScript* installed = Scripts().FindScriptExact(Classifier(3, 7, 11, 6));
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->GetDebugInfo()->GetSource(), " outv 3 ");
}

TEST_F(InstantScripts, SplittingRespectsLiteralsAndSkipsOnlySpaces) {
    struct Case {
        const char* text;
        const char* output;
    } cases[] = {
        {"outs \"a endm b\" endm outs \"c\"", "[a endm bc]|untouched"},
        {"outs \"q\\\" endm\" endm outv 1", "[q\" endm1]|untouched"},  // escaped quote inside the literal
        {"outs \"x\\\\\" endm outv 2", "[x\\2]|untouched"},            // an even run of backslashes closes it
        {"outv 1 endm    ", "[1]|untouched"},
        {"outv 1 endm endm outv 2", "[12]|untouched"},  // an empty piece runs as an empty script
        {"", "[]|untouched"},
    };
    for (const Case& c : cases) {
        RunResult r = Skiv(c.text, 1, 1);
        EXPECT_EQ(Outcome(r), c.output) << c.text;
    }

    // A line end before "scrp" makes it a plain script, which then fails to
    // compile as "scrp" is no command.
    RunResult r = Skiv("outv 1 endm\nscrp 5 5 5 5 outv 2", 0, 0);
    // Only the first six characters are fixed; the compiler's own text follows them.
    EXPECT_EQ(r.output.substr(0, 6), "[###]|") << Outcome(r);
    EXPECT_EQ(Scripts().FindScriptExact(Classifier(5, 5, 5, 5)), nullptr);
}

TEST_F(InstantScripts, FailuresAndCatches) {
    const std::string divide = SkivText(12);
    // A failure replaces the whole result, so the 1 printed by the first piece is lost: "[###]"
    // stands for a piece that failed to compile or run, "[***]" for a header or an installation
    // that failed, with its number in the report.
    struct Case {
        const char* text;
        int throws;
        int catches;
        std::string outcome;
    } cases[] = {
        // Run errors: caught into the report, or the caller's own run error.
        {"outv 1 endm divv va00 0", 0, 1, "[###]|" + divide},
        {"outv 1 endm divv va00 0", 1, 0, "error: " + divide},
        // An unreadable header: failure 70.
        {"scrp 1 2 3 outv 1", 0, 0, "[***]|70"},
        {"scrp 1 2 3 outv 1", 1, 1, "error: " + SkivText(70)},
        // Compile errors never throw.
        {"outv 1 endm frob", 1, 0, "[###]|"},
    };
    for (const Case& c : cases) {
        RunResult r = Skiv(c.text, c.throws, c.catches);
        std::string outcome = Outcome(r);
        if (c.outcome == "[###]|")  // the compiler's text, whatever it says
            outcome = outcome.substr(0, 6);
        EXPECT_EQ(outcome, c.outcome) << c.text << " throws " << c.throws << " catches " << c.catches;
    }

    // Installing over a running script: failure 71; the pieces before it stay done.
    Install(6, 6, 6, 6, "wait 3");
    machine_test::ScriptRun holder("stop");
    holder.machine.StartScriptExecuting(Scripts().FindScriptExact(Classifier(6, 6, 6, 6)), AgentHandle(), AgentHandle(),
                                        theZeroSKIVVar, theZeroSKIVVar);
    // 6 6 6 7 is installed before the locked 6 6 6 6 is reached, and it is not taken back when the
    // second piece fails.
    RunResult r = Skiv("scrp 6 6 6 7 outv 1 endm scrp 6 6 6 6 outv 2", 0, 0);
    EXPECT_EQ(Outcome(r), "[***]|71");
    EXPECT_NE(Scripts().FindScriptExact(Classifier(6, 6, 6, 7)), nullptr);
    r = Skiv("scrp 6 6 6 6 outv 2", 1, 0);
    EXPECT_EQ(Outcome(r), "error: " + SkivText(71));
    holder.machine.StopScriptExecuting();
}

TEST_F(InstantScripts, InlineSharesTheCallersVariablesAndRunPiecesHaveNoInput) {
    // Inline, the pieces work on the caller's va00: it becomes 5, then 6. Without the flag the 9
    // goes to variables of the piece's own, so the caller prints 6 again.
    RunResult r = RunScript(
        "setv va00 1 sets va01 skiv 1 0 0 0 \"setv va00 5 endm addv va00 1\" 0 0 va02 outv va00 "
        "sets va01 skiv 0 0 0 0 \"setv va00 9\" 0 0 va02 outv va00");
    ASSERT_TRUE(r.finished) << r.error;
    EXPECT_EQ(r.output, "66");

    // P1 and P2 arrive; a run piece has no input stream and cannot wait.
    r = RunScript("outs skiv 0 0 3 \"x\" \"outv _p1_ outs _p2_\" 0 0 va00");
    EXPECT_EQ(Outcome(r), "3x");
    // With the catch flag set, each refusal's text lands in va00 and the calling script goes on to
    // the next case.
    r = RunScript(
        "sets va01 skiv 0 0 0 0 \"outv inni\" 0 1 va00 outs va00 outs \"|\" "
        "sets va01 skiv 0 0 0 0 \"wait 1\" 0 1 va00 outs va00");
    EXPECT_EQ(Outcome(r), SkivText(97) + "|" + SkivText(6));
}

TEST_F(InstantScripts, AReportCanBeAGameVariableThatAPieceChanges) {
    // The first piece turns the report variable from a string into the integer 4 before the second
    // one fails. The error's text must still end up in it, so the report is written over whatever
    // the pieces left there.
    RunResult r = RunScript(
        "sets game \"rep\" \"x\" sets va01 skiv 0 0 0 0 \"setv game \\\"rep\\\" 4 endm divv va00 0\" "
        "0 1 game \"rep\" outs game \"rep\"");
    EXPECT_EQ(Outcome(r), SkivText(12));
}

}  // namespace
