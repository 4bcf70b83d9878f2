// The run loop's in-place forms checked against the handlers: the same
// scripts run with the forms on and off must leave the same trace (output,
// variables, stacks, budget, position and errors after every slice). The
// scripts are the language cases and generated ones over the commands that
// have in-place forms, run in the headless world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "MachineLanguageCases.h"
#include "common/Random.h"
#include "fuzz/ScriptFuzzHarness.h"
#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "skiv/SKIVMachine.h"

namespace {

// Instructions a traced script may run at most: generated loops need not end.
constexpr int kInstructionCap = 1500;
// The random generator's state at the start of every traced run.
constexpr uint32_t kRandomState = 12345;
// Generated script pairs, and the generator's seed of the first.
constexpr uint32_t kGeneratedPairs = 400;
constexpr uint32_t kFirstSeed = 1;

// The in-place forms on or off for the guard's life.
class InPlaceForms {
public:
    explicit InPlaceForms(bool on) : m_previous(SKIVMachine::InPlaceFormsOn()) { SKIVMachine::SetInPlaceForms(on); }
    ~InPlaceForms() { SKIVMachine::SetInPlaceForms(m_previous); }
    InPlaceForms(const InPlaceForms&) = delete;
    InPlaceForms& operator=(const InPlaceForms&) = delete;

private:
    bool m_previous;
};

// A variable as it would be seen: kind and exact value.
std::string VariableText(const SKIVVar& variable) {
    std::string text = std::to_string(variable.GetType()) + ":";
    switch (variable.GetType()) {
    case SKIVVar::typeInteger: return text + std::to_string(variable.GetInteger());
    case SKIVVar::typeFloat: {
        // By its bits, so that NaNs and negative zero compare too.
        const float value = variable.GetFloat();
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return text + std::to_string(bits);
    }
    case SKIVVar::typeString: return text + "\"" + variable.GetString() + "\"";
    default: return text;
    }
}

// The machine's visible state after a slice: VA variables by their
// staleness, one character each, and by their values where not integer 0.
std::string MachineState(SKIVMachine& machine, const std::ostringstream& output) {
    std::string state =
        "state " + std::to_string(machine.GetRunState()) + " ip " + std::to_string(machine.GetInstructionPointer()) +
        " at " + std::to_string(machine.GetCurrentInstruction()) + " budget " + std::to_string(machine.GetBudget()) +
        " written " + std::to_string(output.str().size()) + " stack";
    for (int32_t value : machine.GetIntegerStack())
        state += " " + std::to_string(value);
    state += " stale ";
    for (int i = 0; i < SKIVMachine::kLocalVariableCount; ++i)
        state += machine.GetLocalVariable(i).IsStale() ? 's' : '-';
    for (int i = 0; i < SKIVMachine::kLocalVariableCount; ++i) {
        const SKIVVar& variable = machine.GetLocalVariable(i);
        if (variable.GetType() != SKIVVar::typeInteger || variable.GetInteger() != 0)
            state += " va" + std::to_string(i) + "=" + VariableText(variable);
    }
    return state;
}

// Runs the scripts one after another on one machine in the world,
// budget instructions per slice (-1: all at once), and answers the state
// after every slice, then everything written.
std::vector<std::string> Trace(const std::vector<std::string>& scripts, int budget, bool inPlace) {
    const InPlaceForms forms(inPlace);
    theRandomSeed() = kRandomState;
    std::vector<std::string> trace;
    std::ostringstream output;
    SKIVMachine machine;
    machine.SetOutputStream(&output, false);
    const int slices = budget > 0 ? kInstructionCap / budget : 1;
    for (const std::string& source : scripts) {
        Orderiser orderiser;
        std::unique_ptr<MacroScript> script(orderiser.Compile(source.c_str()));
        if (!script) {
            trace.push_back("compile error " + orderiser.GetErrorText());
            continue;
        }
        machine.StartScriptExecuting(script.get(), AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
        for (int slice = 0; slice < slices; ++slice) {
            std::string step;
            bool ended = false;
            try {
                ended = machine.UpdateVM(budget);
            } catch (const BasicException& error) {
                std::ostringstream excerpt;
                machine.WriteCurrentSourceExcerpt(excerpt);
                step = "error " + error.message() + " at" + excerpt.str() + " ";
                ended = true;
            }
            trace.push_back(step + MachineState(machine, output));
            if (ended)
                break;
        }
        machine.StopScriptExecuting();
        trace.push_back("stopped " + MachineState(machine, output));
    }
    machine.SetOutputStream(nullptr, false);
    trace.push_back("output " + output.str());
    return trace;
}

// Runs the scripts both ways; empty when the traces agree, else where they
// part.
std::string Difference(const std::vector<std::string>& scripts, int budget) {
    const std::vector<std::string> inPlace = Trace(scripts, budget, true);
    const std::vector<std::string> handlers = Trace(scripts, budget, false);
    if (inPlace == handlers)
        return "";
    std::string text = "budget " + std::to_string(budget) + ", scripts:";
    for (const std::string& script : scripts)
        text += "\n  " + script;
    const auto parted = std::mismatch(inPlace.begin(), inPlace.end(), handlers.begin(), handlers.end());
    text += "\nat step " + std::to_string(parted.first - inPlace.begin()) + ":";
    text += "\n  in place: " + (parted.first == inPlace.end() ? std::string("(ended)") : *parted.first);
    text += "\n  handlers: " + (parted.second == handlers.end() ? std::string("(ended)") : *parted.second);
    return text;
}

// Random but valid scripts over the commands that the run loop performs in
// place (SETV, ADDV, SUBV, MULV, DOIF/ELIF, REPS/REPE, LOOP/UNTL,
// GSUB/RETN, STOP) with the operands that take them there or make them
// decline: few variables, so that they meet as each other's operands;
// integer, float and string values; literals at the ends of the range.
class ScriptGenerator {
public:
    explicit ScriptGenerator(uint32_t seed) : m_random(seed) {}

    std::string Script() {
        m_subroutines = 0;
        std::string script;
        Block(script, 0, 3 + Below(10));
        // Everything written at the end, so that every value is seen.
        for (const char* variable : kVariables)
            script += " outv " + std::string(variable) + " outs \" \"";
        if (m_subroutines > 0) {
            script += " stop";
            for (int i = 0; i < m_subroutines; ++i) {
                script += " subr s" + std::to_string(i);
                Block(script, kDeepest, 1 + Below(4));
                script += " retn";
            }
        }
        return script;
    }

    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(m_random() % n); }

private:
    static constexpr const char* kVariables[] = {"va00", "va01", "va02", "va99"};
    static constexpr const char* kIntegers[] = {"0",  "1",   "-1",    "2",          "3",          "7",
                                                "-5", "100", "65536", "2147483647", "-2147483648"};
    static constexpr const char* kFloats[] = {"0.5", "-1.5", "2.0", "0.25", "3.0", "-0.0", "10000000000.0"};
    static constexpr const char* kComparisons[] = {"=", "<>", ">", "<", ">=", "<=", "eq", "ne"};
    // Blocks nest no deeper; subroutines are flat, so that none calls itself.
    static constexpr int kDeepest = 3;
    static constexpr int kMostSubroutines = 3;

    template <size_t n>
    const char* Pick(const char* const (&choices)[n]) {
        return choices[Below(n)];
    }

    std::string Number() {
        switch (Below(5)) {
        case 0:
        case 1: return Pick(kIntegers);
        case 2: return Pick(kFloats);
        default: return Pick(kVariables);
        }
    }

    std::string Condition() {
        std::string condition = Number() + " " + Pick(kComparisons) + " " + Number();
        while (Below(4) == 0)
            condition +=
                std::string(Below(2) ? " and " : " or ") + Number() + " " + Pick(kComparisons) + " " + Number();
        return condition;
    }

    void Block(std::string& script, int depth, uint32_t statements) {
        for (uint32_t i = 0; i < statements; ++i)
            Statement(script, depth);
    }

    void Statement(std::string& script, int depth) {
        const bool nest = depth < kDeepest;
        switch (Below(nest ? 16 : 10)) {
        case 0:
        case 1: script += " setv " + std::string(Pick(kVariables)) + " " + Number(); break;
        case 2:
        case 3: script += " addv " + std::string(Pick(kVariables)) + " " + Number(); break;
        case 4: script += " subv " + std::string(Pick(kVariables)) + " " + Number(); break;
        case 5: script += " mulv " + std::string(Pick(kVariables)) + " " + Number(); break;
        case 6: script += " outv " + std::string(Pick(kVariables)) + " outs \",\""; break;
        case 7:
            // Rare: a string, which the arithmetic forms must decline, or a
            // division that can fail right after commands done in place.
            if (Below(2))
                script += " sets " + std::string(Pick(kVariables)) + " \"t\"";
            else
                script += " divv " + std::string(Pick(kVariables)) + " " + Number();
            break;
        case 8:
            if (depth > 0 && Below(3) == 0) {
                script += " stop";
                break;
            }
            {
                const int subroutine = static_cast<int>(Below(std::min(m_subroutines + 1, kMostSubroutines)));
                script += " gsub s" + std::to_string(subroutine);
                m_subroutines = std::max(m_subroutines, subroutine + 1);
                break;
            }
        case 9: script += " doif " + Condition() + " outs \"y\" endi"; break;
        case 10:
        case 11:
            script += " doif " + Condition();
            Block(script, depth + 1, 1 + Below(3));
            while (Below(3) == 0) {
                script += " elif " + Condition();
                Block(script, depth + 1, 1 + Below(3));
            }
            if (Below(2)) {
                script += " else";
                Block(script, depth + 1, 1 + Below(3));
            }
            script += " endi";
            break;
        case 12:
        case 13:
            script += " reps " + std::to_string(1 + Below(4));
            Block(script, depth + 1, 1 + Below(4));
            script += " repe";
            break;
        default:
            script += " loop";
            Block(script, depth + 1, 1 + Below(4));
            script += " untl " + Condition();
            break;
        }
    }

    std::mt19937 m_random;
    int m_subroutines = 0;
};

// Instructions per slice: one at a time, a few, and all at once (only for
// scripts that end).
constexpr int kBudgets[] = {1, 3, 7, -1};
constexpr int kGeneratedBudgets[] = {1, 3, 7, 50};

// The scripts do not change the world: one renewal per test is enough.
class MachineFormsAgainstHandlers : public ::testing::Test {
protected:
    void SetUp() override { script_fuzz::World().Renew(); }
};

TEST_F(MachineFormsAgainstHandlers, TurnedOffEveryCommandGoesThroughItsHandler) {
    const std::vector<std::string>& names = SKIVMachine::GetCommandNames();
    // The opcode a slice ends on is the last one whose handler was called:
    // SETV's own only when its form is off.
    for (const bool on : {true, false}) {
        const InPlaceForms forms(on);
        Orderiser orderiser;
        std::unique_ptr<MacroScript> script(orderiser.Compile("outs \"a\" setv va00 1 setv va00 2"));
        ASSERT_TRUE(script);
        std::ostringstream output;
        SKIVMachine machine;
        machine.SetOutputStream(&output, false);
        machine.StartScriptExecuting(script.get(), AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
        machine.UpdateVM(2);
        ASSERT_LT(machine.GetOpcode(), names.size());
        EXPECT_EQ(names[machine.GetOpcode()], on ? "OUTS" : "SETV");
        EXPECT_EQ(machine.GetLocalVariable(0).GetInteger(), 1);
        machine.StopScriptExecuting();
        machine.SetOutputStream(nullptr, false);
    }
    EXPECT_TRUE(SKIVMachine::InPlaceFormsOn());
}

TEST_F(MachineFormsAgainstHandlers, LanguageCasesTraceAlike) {
    std::vector<machine_test::OutputCase> cases(std::begin(machine_test::kNumbers), std::end(machine_test::kNumbers));
    cases.insert(cases.end(), std::begin(machine_test::kFlow), std::end(machine_test::kFlow));
    cases.insert(cases.end(), std::begin(machine_test::kStrings), std::end(machine_test::kStrings));
    for (const machine_test::OutputCase& c : cases) {
        for (const int budget : kBudgets)
            EXPECT_EQ(Difference({c.source}, budget), "");
    }
}

// Each pair runs on one machine, so that the second meets the variables the
// first left stale.
TEST_F(MachineFormsAgainstHandlers, GeneratedScriptsTraceAlike) {
    int failures = 0;
    for (uint32_t seed = kFirstSeed; seed < kFirstSeed + kGeneratedPairs && failures < 5; ++seed) {
        ScriptGenerator generator(seed);
        const std::vector<std::string> scripts = {generator.Script(), generator.Script()};
        for (const std::string& script : scripts) {
            Orderiser orderiser;
            EXPECT_TRUE(std::unique_ptr<MacroScript>(orderiser.Compile(script.c_str())))
                << script << ": " << orderiser.GetErrorText();
        }
        const int budget = kGeneratedBudgets[generator.Below(std::size(kGeneratedBudgets))];
        const std::string difference = Difference(scripts, budget);
        EXPECT_EQ(difference, "") << "seed " << seed;
        failures += !difference.empty();
    }
}

}  // namespace
