/*
 * Builds short rules from opcode, operand type and operand, runs them over four arrays of eight
 * floats, and checks the arrays, the returned flag, the tract's learning state and the random seed
 * afterwards. The first tests pin down single opcodes with worked numbers. Three larger ones
 * compare runs: two set Execute against ExecuteLineByLine, and one sets unusual operands against
 * the same value in an array, in both interpreters. Since random draws are part of a rule's
 * effect, runs that are compared start from a chosen seed. The last tests cover the archive and
 * the binary dump.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <tuple>
#include <vector>

#include "RuleValues.h"
#include "common/OmbrelianArchive.h"
#include "common/Random.h"
#include "creature/brain/SVRule.h"
#include "creature/brain/TractPlasticity.h"
#include "support/ArchiveBytes.h"

namespace {

// One line of a rule, with the fields in the order SetInstruction takes them, so that a rule can
// be written as a braced table.
struct Line {
    int opcode, type, operand;
};

SVRule MakeRule(const std::vector<Line>& lines) {
    SVRule rule;
    for (size_t i = 0; i < lines.size(); ++i)
        rule.SetInstruction(static_cast<int>(i), lines[i].opcode, lines[i].type, lines[i].operand);
    return rule;
}

// The four arrays of one run, each filled with a distinct pattern so that an
// unexpected write shows.
struct Arrays {
    // The arrays start at zero, and a test sets the elements it needs. Element 0 of the input is
    // also what the accumulator holds when a run begins.
    float input[8] = {};
    float dendrite[8] = {};
    float neuron[8] = {};
    float spare[8] = {};
    // Without a tract the rule runs as it does in a lobe, where the learning opcodes have no
    // effect. The numbers a and b are the offsets that the chemical operand types add. The result
    // is the flag a rule can raise, for example with opcode 31.
    bool Run(const SVRule& rule, TractPlasticity* tract = nullptr, int a = 0, int b = 0) {
        return rule.Execute(input, dendrite, neuron, spare, a, b, tract);
    }
};

constexpr int kStoreNeuron = 3;  // operand type of the neuron array
constexpr int kValue = 11;       // operand type: the instruction's value
constexpr int kRuleWhole = 15;   // operand type: the operand as a whole number

TEST(SVRule, ValuesFromOperandsAndSetFloatLimits) {
    SVRule rule = MakeRule({{3, kValue, 255}, {3, kValue, 124}, {3, kValue, 0}});
    EXPECT_FLOAT_EQ(rule.GetInstruction(0).value, 1.0f);
    EXPECT_FLOAT_EQ(rule.GetInstruction(1).value, 0.5f);
    EXPECT_FALSE(rule.SetFloat(2, 1.5f));
    EXPECT_FLOAT_EQ(rule.GetInstruction(2).value, 0.0f);
    EXPECT_TRUE(rule.SetFloat(2, -1.0f));
    EXPECT_FLOAT_EQ(rule.GetInstruction(2).value, -1.0f);
    EXPECT_FALSE(rule.SetFloat(16, 0.5f));
    EXPECT_FALSE(rule.SetFloat(0, std::numeric_limits<float>::quiet_NaN()));
}

// If the stop were passed, opcode 31 would make the result true and the store would put the
// input's 0.5 into state 0. State 3 shows that a stopped run doesn't clear the array either.
TEST(SVRule, StopFirstChangesNothing) {
    Arrays arrays;
    arrays.input[0] = 0.5f;
    arrays.neuron[3] = 0.25f;
    EXPECT_FALSE(arrays.Run(MakeRule({{0, 0, 0}, {31, 0, 0}, {2, kStoreNeuron, 0}})));
    EXPECT_EQ(arrays.neuron[0], 0.0f);
    EXPECT_EQ(arrays.neuron[3], 0.25f);
}

// One rule, one input, what lands in the neuron's states.
struct NeuronCase {
    const char* what;
    std::vector<Line> lines;
    float input;
    std::vector<float> neuronBefore;  // states 0..n-1
    int state;
    float expected;
    bool result;
};

TEST(SVRule, NeuronResults) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Worked values: tending from 0.6 to 1 at rate 62/248 = 0.25 gives 0.6 + 0.25 * 0.4 = 0.7.
    // Opcode 50 gives 0.25 / 0.5 + 0.25 = 0.75, and opcode 51 gives 0.5 * 4 + 0.25 = 2.25, stored
    // as 1. Indexes wrap at eight, so -3 becomes 5. The product of five 255s, about 1.08e12, is
    // too big for a 32-bit integer, yet it gives index 0, and state 4's 0.5 turns up there.
    const std::vector<NeuronCase> cases = {
        {"store clamps the input", {{2, kStoreNeuron, 0}}, 1.7f, {}, 0, 1.0f, false},
        {"store keeps a value in range", {{2, kStoreNeuron, 0}}, -0.3f, {}, 0, -0.3f, false},
        {"tend to 1 at rate 62/248",
         {{24, kValue, 62}, {25, kValue, 248}, {2, kStoreNeuron, 0}},
         0.6f,
         {},
         0,
         0.7f,
         false},
        {"division by 0 skipped", {{20, 9, 0}, {2, kStoreNeuron, 0}}, 0.4f, {}, 0, 0.4f, false},
        {"into 0 skipped", {{3, 9, 0}, {21, 10, 0}, {2, kStoreNeuron, 0}}, 0.4f, {}, 0, 0.0f, false},
        {"whole-number operand",
         {{3, kRuleWhole, 100}, {19, kValue, 124}, {45, kStoreNeuron, 0}},
         0.0f,
         {},
         0,
         1.0f,
         false},
        {"opcode 50 with 0 does neither step", {{50, 9, 0}}, 0.5f, {0, 0.25f}, 1, 0.25f, false},
        {"opcode 50 divides then adds", {{50, kValue, 124}}, 0.25f, {0, 0.25f}, 1, 0.75f, false},
        {"opcode 51 multiplies then adds, clamped", {{51, kRuleWhole, 4}}, 0.5f, {0, 0.25f}, 1, 1.0f, false},
        {"-1 rounds to index 7", {{63, 12, 248}}, 0.0f, {0, 0, 0, 0, 0, 0, 0, 0.5f}, 4, 0.5f, false},
        {"NaN index reads state 0", {{63, 0, 0}}, nan, {0.125f}, 4, 0.125f, false},
        {"2.5 rounds away from zero, index 3", {{63, 1, 0}}, 2.5f, {0, 0, 0, 0.5f}, 4, 0.5f, false},
        {"-2.5 rounds to -3, index 5", {{63, 1, 0}}, -2.5f, {0, 0, 0, 0, 0, 0.5f}, 4, 0.5f, false},
        {"a go-to to a NaN line is ignored",
         {{52, 1, 0}, {3, kValue, 124}, {2, kStoreNeuron, 0}},
         nan,
         {},
         0,
         0.5f,
         false},
        {"a go-to to minus infinity is ignored",
         {{52, 1, 0}, {3, kValue, 124}, {2, kStoreNeuron, 0}},
         -std::numeric_limits<float>::infinity(),
         {},
         0,
         0.5f,
         false},
        {"a go-to to a line past any integer stops",
         {{52, 1, 0}, {3, kValue, 124}, {2, kStoreNeuron, 0}},
         1e30f,
         {},
         0,
         0.0f,
         false},
        {"huge index stays inside",
         {{3, kRuleWhole, 255},
          {19, kRuleWhole, 255},
          {19, kRuleWhole, 255},
          {19, kRuleWhole, 255},
          {19, kRuleWhole, 255},
          {64, 0, 0}},
         0.0f,
         {0, 0, 0, 0, 0.5f},
         0,
         0.5f,
         false},
        {"register sets the result", {{31, 0, 0}}, 0.0f, {}, 0, 0.0f, true},
        {"if fails on the last line ends the run",
         {{30, 0, 0},
          {30, 0, 0},
          {30, 0, 0},
          {30, 0, 0},
          {30, 0, 0},
          {30, 0, 0},
          {30, 0, 0},
          {30, 0, 0},
          {30, 0, 0},
          {30, 0, 0},
          {30, 0, 0},
          {30, 0, 0},
          {30, 0, 0},
          {30, 0, 0},
          {2, kStoreNeuron, 0},
          {11, 9, 0}},
         0.5f,
         {},
         0,
         0.5f,
         false},
    };
    for (const NeuronCase& c : cases) {
        // Puts the case's description into any failure message below, since the checks share the
        // same two lines for the whole table.
        SCOPED_TRACE(c.what);
        Arrays arrays;
        arrays.input[0] = c.input;
        for (size_t i = 0; i < c.neuronBefore.size(); ++i)
            arrays.neuron[i] = c.neuronBefore[i];
        // The rule is built anew for each case, and the arrays above are new as well, so no case
        // sees what an earlier one left behind.
        EXPECT_EQ(arrays.Run(MakeRule(c.lines)), c.result);
        EXPECT_FLOAT_EQ(arrays.neuron[c.state], c.expected);
    }
}

// Each case marks which lines ran by storing into neuron state = line index.
TEST(SVRule, GotoOnlyJumpsForward) {
    struct Case {
        const char* what;
        int gotoLine;          // the line (0-based) holding the go-to
        int target;            // operand of (52, 15, target)
        std::vector<int> ran;  // lines after the go-to that ran
    };
    // A rule has 16 lines, so target 17 is the place just after the last one and 18 lies beyond
    // it. Both end the run without another line being executed, which is why their lists are
    // empty.
    const std::vector<Case> cases = {
        {"backward from instruction 5 is ignored", 5, 3, {6, 7}},
        {"forward from instruction 0 to line 3", 0, 3, {2, 3, 4, 5, 6, 7}},
        {"beyond line 17 stops", 0, 18, {}},
        {"to line 17 ends normally", 0, 17, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Eight lines, one for each neuron state. Every line but the go-to uses opcode 1 to set
        // its own state to zero.
        std::vector<Line> lines;
        for (int i = 0; i < 8; ++i)
            lines.push_back(i == c.gotoLine ? Line{52, kRuleWhole, c.target} : Line{1, 3, i});
        SVRule rule = MakeRule(lines);
        Arrays arrays;
        // The states start at 1 because the marker written is 0; starting from zero, a line that
        // ran would look the same as one that was passed over.
        for (float& state : arrays.neuron)
            state = 1.0f;
        arrays.Run(rule);
        // Lines before the go-to are left out: they run in any case and say nothing about the
        // jump.
        for (int i = c.gotoLine + 1; i < 8; ++i) {
            const bool expected = std::find(c.ran.begin(), c.ran.end(), i) != c.ran.end();
            EXPECT_EQ(arrays.neuron[i] == 0.0f, expected) << "line " << i;
        }
    }
}

// Declared ahead of its definition, which stands with the archive tests further down, because the
// next test needs a saved rule as well.
std::string Save(const SVRule& rule);

// A run ends at the first stop unless a skip on the line just before it or a
// go-to passes it; the rule read back from an archive, and a rule whose value
// changed after it was set, run the same way.
TEST(SVRule, StopsAreReachedOnlyAsTheLinesBeforeThemSay) {
    struct Case {
        const char* what;
        std::vector<Line> lines;
        float input;
        float expected;  // neuron state 0 after the run
    };
    // A value that no line in the table produces, so finding it in state 0 afterwards proves that
    // the store was not reached.
    const float untouched = 0.125f;
    // Opcode 6 fails for 0.5 against 248/248 = 1 and passes against 0. A failed one skips exactly
    // one line, so with a line between it and the stop, the run still ends there. Go-to target 3
    // is index 2, the store just after the stop.
    const std::vector<Case> cases = {
        {"a failed if skips the stop", {{6, kValue, 248}, {0, 0, 0}, {2, kStoreNeuron, 0}}, 0.5f, 0.5f},
        {"a passed if runs the stop", {{6, kValue, 0}, {0, 0, 0}, {2, kStoreNeuron, 0}}, 0.5f, untouched},
        {"an if two lines before does not reach past it",
         {{6, kValue, 248}, {30, 0, 0}, {0, 0, 0}, {2, kStoreNeuron, 0}},
         0.5f,
         untouched},
        {"a go-to jumps over the stop", {{52, kRuleWhole, 3}, {0, 0, 0}, {2, kStoreNeuron, 0}}, 0.5f, 0.5f},
        {"a go-to after the stop never runs",
         {{0, 0, 0}, {52, kRuleWhole, 4}, {30, 0, 0}, {2, kStoreNeuron, 0}},
         0.5f,
         untouched},
        {"lines before the stop run",
         {{2, kStoreNeuron, 0}, {0, 0, 0}, {3, kValue, 0}, {2, kStoreNeuron, 0}},
         0.5f,
         0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SVRule rule = MakeRule(c.lines);
        // Reading a rule is a second way to fill its lines. Whatever a rule works out about its
        // stops when a line is set has to be there after Read too, so both rules run through the
        // same checks.
        SVRule read;
        std::istringstream in(Save(rule), std::ios::binary);
        OmbrelianArchive archive(in, OmbrelianArchive::Load);
        ASSERT_TRUE(read.Read(archive));
        for (const SVRule* run : {&rule, static_cast<const SVRule*>(&read)}) {
            Arrays arrays;
            arrays.input[0] = c.input;
            arrays.neuron[0] = untouched;
            arrays.Run(*run);
            EXPECT_EQ(arrays.neuron[0], c.expected);
        }
    }

    // The constant a line loads follows its value.
    for (const auto& [type, value, expected] :
         {std::tuple{kValue, -0.25f, -0.25f}, std::tuple{13, 0.05f, 0.5f}, std::tuple{kRuleWhole, 0.5f, 1.0f}}) {
        // SetInstruction gives the line the value for operand 0, and SetFloat then replaces it.
        // The run has to use the new one in the scale of its type: type 13 multiplies by 10, so
        // 0.05 loads 0.5, while type 15 turns 0.5 into 124, which the store limits to 1.
        SVRule rule = MakeRule({{3, type, 0}, {2, kStoreNeuron, 0}});
        ASSERT_TRUE(rule.SetFloat(0, value));
        Arrays arrays;
        arrays.Run(rule);
        EXPECT_FLOAT_EQ(arrays.neuron[0], expected) << type;
    }
}

// Random operands and noise draw once per line that runs, and only then.
TEST(SVRule, OnlyLinesThatRunDrawRandomNumbers) {
    struct Case {
        const char* what;
        std::vector<Line> lines;
        int draws;
    };
    // The counts add up line by line. In "random operand and noise" the load draws one number and
    // opcode 41 draws two, its operand and its noise, making 3. In "skipped line" the failed
    // opcode 6 passes over the first load, so just the second one draws.
    const std::vector<Case> cases = {
        {"noise draws once", {{3, kValue, 124}, {41, kValue, 124}}, 1},
        {"random operand, then a stop before another", {{3, 5, 0}, {2, kStoreNeuron, 1}, {0, 0, 0}, {3, 5, 0}}, 1},
        {"a store does not draw its random operand", {{2, 5, 0}, {1, 5, 0}, {31, 5, 0}}, 0},
        {"random operand and noise", {{3, 5, 0}, {41, 5, 0}}, 3},
        {"skipped line", {{6, kValue, 248}, {3, 5, 0}, {3, 5, 0}}, 1},
        {"none at all", {{3, kValue, 124}, {2, kStoreNeuron, 1}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        theRandomSeed() = 12345;
        // Stepping the generator by the expected number of draws gives the seed the run must end
        // on. The seed then goes back to 12345, so one comparison detects a draw too many as well
        // as one too few.
        for (int i = 0; i < c.draws; ++i)
            RandomStep();
        const std::uint32_t expected = theRandomSeed();
        theRandomSeed() = 12345;
        Arrays arrays;
        arrays.Run(MakeRule(c.lines));
        EXPECT_EQ(theRandomSeed(), expected);
    }
}

// The spare array stands for the best neuron so far and the neuron array for the one being run.
// State 0 is what is compared, and state 2 holds the winner's output.
TEST(SVRule, WinnerTakesAllTiesGoToTheLaterNeuron) {
    Arrays arrays;
    arrays.neuron[0] = 0.5f;
    arrays.spare[0] = 0.5f;
    arrays.spare[2] = 0.5f;
    // A tie of 0.5 against 0.5 goes to the neuron being run: the earlier winner's state 2 is
    // cleared, this neuron's state 2 takes its state 0, and the run returns true.
    EXPECT_TRUE(arrays.Run(MakeRule({{42, 0, 0}})));
    EXPECT_EQ(arrays.spare[2], 0.0f);
    EXPECT_EQ(arrays.neuron[2], 0.5f);
    // With 0.25 against 0.5 the neuron loses. State 2 is set to zero first because the winning run
    // had filled it, and it must still be zero afterwards.
    arrays.neuron[0] = 0.25f;
    arrays.neuron[2] = 0.0f;
    EXPECT_FALSE(arrays.Run(MakeRule({{42, 0, 0}})));
    EXPECT_EQ(arrays.neuron[2], 0.0f);
}

TEST(SVRule, TractOpcodesActOnlyInTracts) {
    // threshold 0.5, rate 10 clamped to 1, chemical from the accumulator (300.7
    // truncates to 300, low byte 44), exchange rate 0.5, then the exchange.
    const SVRule rule =
        MakeRule({{57, kValue, 124}, {58, 13, 248}, {59, 0, 0}, {43, 12, 124}, {44, kValue, 62}, {62, 12, 248}});
    // The same rule without a tract: the dendrite's states have to stay as they were. The values
    // match those of the tract run below, so the tract is the one difference between the two.
    Arrays lobe;
    lobe.input[0] = 300.7f;
    lobe.dendrite[0] = 0.0f;
    lobe.dendrite[1] = 1.0f;
    lobe.Run(rule);
    EXPECT_EQ(lobe.dendrite[0], 0.0f);
    EXPECT_EQ(lobe.dendrite[1], 1.0f);

    TractPlasticity tract;
    Arrays arrays;
    arrays.input[0] = 300.7f;
    arrays.dendrite[0] = 0.0f;
    arrays.dendrite[1] = 1.0f;
    arrays.Run(rule, &tract);
    EXPECT_TRUE(tract.reinforcement[0].active);
    EXPECT_FLOAT_EQ(tract.reinforcement[0].threshold, 0.5f);
    EXPECT_FLOAT_EQ(tract.reinforcement[0].rate, 1.0f);
    EXPECT_EQ(tract.reinforcement[0].chemical, 44);
    // The line that sets this rate has an operand of type 12, which is negative: -124/248 = -0.5.
    // The stored rate is 0.5, so the sign is dropped.
    EXPECT_FLOAT_EQ(tract.weightExchangeRate, 0.5f);
    // The two states move toward each other. State 0 goes from 0 toward 1 at the stored rate: 0 +
    // 0.5 * (1 - 0) = 0.5. State 1 goes from 1 toward state 0's earlier value at the line's own
    // operand, 62/248 = 0.25: 1 + 0.25 * (0 - 1) = 0.75.
    EXPECT_FLOAT_EQ(arrays.dendrite[0], 0.5f);
    EXPECT_FLOAT_EQ(arrays.dendrite[1], 0.75f);
    // -1 truncates to -1, whose low byte is 255.
    EXPECT_TRUE(tract.reinforcement[1].active);
    EXPECT_EQ(tract.reinforcement[1].chemical, 255);
}

// Type 6 adds a to the operand and type 8 adds b, both wrapping at 256: 250 + 10 = 260 reads
// chemical 4, and 0 + 266 reads chemical 10. Type 7 uses its operand as it stands, so 10 is
// chemical 10 although a is 10 as well.
TEST(SVRule, ChemicalOperandsWrapTheirOffsets) {
    float chemicals[256] = {};
    chemicals[4] = 0.25f;
    chemicals[10] = 0.5f;
    SVRule rule = MakeRule(
        {{3, 6, 250}, {2, kStoreNeuron, 0}, {3, 8, 0}, {2, kStoreNeuron, 1}, {3, 7, 10}, {2, kStoreNeuron, 2}});
    rule.SetChemicals(chemicals);
    Arrays arrays;
    arrays.Run(rule, nullptr, 10, 266);
    EXPECT_EQ(arrays.neuron[0], 0.25f);
    EXPECT_EQ(arrays.neuron[1], 0.5f);
    EXPECT_EQ(arrays.neuron[2], 0.5f);
}

// Execute runs rules that draw no random numbers through a copy of the
// interpreter with one dispatch per line; over many random rules, arrays
// that do and do not overlap (lobes pass one scratch block as input,
// dendrite and spare), with and without a tract's learning state, it must
// leave every float bit for bit as the line-by-line loop does.
TEST(SVRule, ExecuteMatchesTheLineByLineLoopOverRandomRules) {
    // A fixed seed gives the same rules on each test run with one standard library, so a failing
    // round can be found again by its number. This generator is separate from the one the rules
    // draw from.
    std::mt19937 random(2026);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // One value in five comes from the special list: both zeros, the limits of the clamp and
    // values beyond them. Evenly drawn numbers would hardly ever hit these exactly.
    auto value = [&] {
        static const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e-3f, 3.0f, -2.5f};
        if (pick(0, 4) == 0)
            return special[pick(0, 7)];
        return std::uniform_real_distribution<float>(-1.5f, 1.5f)(random);
    };
    // Holds the arrays and the learning state a run may change, so that copying one object gives
    // both interpreters the same start.
    struct Memory {
        float arrays[4][8];
        float chemicals[256];
        TractPlasticity tract;
    };
    // Compares floats by their bits, so 0.0 and -0.0 count as different and a NaN equals itself.
    // The learning state is compared field by field, because a memcmp of the whole struct would
    // also compare any padding between its fields.
    auto same = [](const Memory& x, const Memory& y) {
        const TractPlasticity& s = x.tract;
        const TractPlasticity& t = y.tract;
        bool tractSame = std::memcmp(&s.weightExchangeRate, &t.weightExchangeRate, sizeof(float)) == 0;
        for (int r = 0; r < 2; ++r)
            tractSame = tractSame && s.reinforcement[r].active == t.reinforcement[r].active &&
                        std::memcmp(&s.reinforcement[r].threshold, &t.reinforcement[r].threshold, sizeof(float)) == 0 &&
                        std::memcmp(&s.reinforcement[r].rate, &t.reinforcement[r].rate, sizeof(float)) == 0 &&
                        s.reinforcement[r].chemical == t.reinforcement[r].chemical;
        return tractSame && std::memcmp(x.arrays, y.arrays, sizeof x.arrays) == 0;
    };

    int drawing = 0, compared = 0;
    for (int round = 0; round < 4000; ++round) {
        SVRule rule;
        // Stops are rarer than other opcodes so that most runs go on; skips,
        // go-tos (with whole-number targets) and tract opcodes all appear.
        for (int line = 0; line < SVRule::kLength; ++line) {
            // A tenth of the lines are stops. The others are drawn evenly from 1 up to the highest
            // opcode, so a run usually gets through several lines before it ends.
            const int opcode = pick(0, 9) == 0 ? 0 : pick(1, SVRule::kMaxOpcode);
            const bool jumps = opcode == 48 || opcode == 49 || opcode == 52 || opcode == 67 || opcode == 68;
            // About half of the jump lines get a whole-number operand from 0 to 18, which covers
            // every line, the place after the last one and one beyond. With the other types the
            // target is often a fraction, or comes from an array or a chemical.
            const int type = jumps && pick(0, 1) ? 15 : pick(0, SVRule::kMaxOperandType);
            const int operand = jumps && type == 15 ? pick(0, 18) : pick(0, SVRule::MaxOperand(type));
            rule.SetInstruction(line, opcode, type, operand);
            // One line in eight gets a value that its operand would not give, as a changed rule
            // has. The clamp is needed because SetFloat refuses anything outside -1 to 1.
            if (pick(0, 7) == 0)
                rule.SetFloat(line, std::clamp(value(), -1.0f, 1.0f));
        }
        Memory start{};
        for (auto& array : start.arrays)
            for (float& element : array)
                element = value();
        for (float& chemical : start.chemicals)
            chemical = value();
        // Both interpreters read the chemicals of start and not those of their own copies. The
        // rule uses this array during the runs, so start has to outlive them.
        rule.SetChemicals(start.chemicals);
        // Offsets up to 300 go past the 256 chemicals, so the wrapping is covered too.
        const int a = pick(0, 300), b = pick(0, 300);
        for (const bool shared : {false, true}) {
            for (const bool inTract : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << "round " << round << (shared ? ", shared" : "") << (inTract ? ", in a tract" : ""));
                Memory fast = start, plain = start;
                auto run = [&](Memory& m, bool lineByLine) {
                    float* input = m.arrays[0];
                    // In the shared case, input, dendrite and spare are one block, so a store to
                    // one of them must be seen by a later read of the others. The neuron array
                    // stays apart here; the register test below covers sharing that one.
                    float* dendrite = shared ? input : m.arrays[1];
                    float* spare = shared ? input : m.arrays[3];
                    TractPlasticity* tract = inTract ? &m.tract : nullptr;
                    // Both runs start from the same seed, so lines that draw see the same numbers.
                    // The seed each run ends on is compared as well.
                    theRandomSeed() = 99;
                    return lineByLine ? rule.ExecuteLineByLine(input, dendrite, m.arrays[2], spare, a, b, tract)
                                      : rule.Execute(input, dendrite, m.arrays[2], spare, a, b, tract);
                };
                const bool fastResult = run(fast, false);
                const std::uint32_t fastSeed = theRandomSeed();
                const bool plainResult = run(plain, true);
                // A seed that has moved from 99 shows that the rule drew a number. Such runs don't
                // set the two interpreters against each other, so they are counted for the check
                // at the end.
                if (fastSeed != 99 || theRandomSeed() != 99)
                    ++drawing;
                EXPECT_EQ(fastResult, plainResult);
                EXPECT_EQ(fastSeed, theRandomSeed());
                ASSERT_TRUE(same(fast, plain));
                ++compared;
            }
        }
    }
    // Most rules drew nothing, so the comparison mostly pitted the two
    // interpreters against each other.
    EXPECT_LT(drawing, compared / 2);
}

// The accumulator, a chemical at an offset of a or b, or a random number as
// a line's operand has the effect of the same value read from an array, for
// every opcode that takes an operand, in both interpreters.
TEST(SVRule, OperandsOutsideTheArraysActAsTheSameValueInAnArray) {
    constexpr int kAccumulator = 0, kRandom = 5, kChemicalPlusA = 6, kChemicalPlusB = 8;
    constexpr int kInput = 1, kWhere = 6;  // the plain rule reads input element 6
    // Opcodes left out of the comparison: they don't read a value from their operand, or, like the
    // stores, use it as a place to write. Replacing the operand's type would change what such a
    // line does.
    const std::vector<int> noOperand = {0, 1, 2, 30, 31, 34, 35, 42, 45};
    std::mt19937 random(77);
    auto value = [&] {
        static const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.0f, 17.0f, -3.0f};
        if (std::uniform_int_distribution<int>(0, 3)(random) == 0)
            return special[std::uniform_int_distribution<int>(0, 7)(random)];
        return std::uniform_real_distribution<float>(-1.5f, 1.5f)(random);
    };
    int checked = 0;
    for (int round = 0; round < 12; ++round) {
        Arrays start;
        for (float* array : {start.input, start.dendrite, start.neuron, start.spare})
            for (int e = 0; e < 8; ++e)
                array[e] = value();
        float chemicals[256];
        for (float& chemical : chemicals)
            chemical = value();
        const int a = std::uniform_int_distribution<int>(0, 300)(random);
        const int b = std::uniform_int_distribution<int>(0, 300)(random);
        const int operand = std::uniform_int_distribution<int>(0, 255)(random);
        for (int opcode = 0; opcode <= SVRule::kMaxOpcode; ++opcode) {
            if (std::find(noOperand.begin(), noOperand.end(), opcode) != noOperand.end())
                continue;
            for (const int type : {kAccumulator, kRandom, kChemicalPlusA, kChemicalPlusB}) {
                // Load neuron 1, the line under test, store the accumulator.
                SVRule special = MakeRule({{3, kStoreNeuron, 1}, {opcode, type, operand}, {2, kStoreNeuron, 7}});
                SVRule plain = MakeRule({{3, kStoreNeuron, 1}, {opcode, kInput, kWhere}, {2, kStoreNeuron, 7}});
                special.SetChemicals(chemicals);
                plain.SetChemicals(chemicals);
                constexpr std::uint32_t kSeed = 4242;
                theRandomSeed() = kSeed;
                float operandValue = 0.0f;
                // Works out the value the special operand will have. For the random type it is
                // drawn from kSeed, just as the rule will draw it, which also moves the seed on by
                // one step.
                switch (type) {
                case kAccumulator: operandValue = start.neuron[1]; break;
                case kRandom: operandValue = RandomFloat(); break;
                case kChemicalPlusA: operandValue = chemicals[(operand + a) % 256]; break;
                default: operandValue = chemicals[(operand + b) % 256]; break;
                }
                // The plain rule draws what follows the operand (signal noise).
                const std::uint32_t plainSeed = theRandomSeed();
                for (const bool lineByLine : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << "opcode " << opcode << " type " << type << " round " << round
                                                      << (lineByLine ? " line by line" : ""));
                    Arrays x = start, y = start;
                    // Element 6 is set in both copies, although just the plain rule reads it as
                    // its operand, so that the whole arrays can be compared afterwards.
                    x.input[kWhere] = y.input[kWhere] = operandValue;
                    TractPlasticity tx{}, ty{};
                    auto run = [&](const SVRule& rule, Arrays& m, TractPlasticity& t) {
                        return lineByLine ? rule.ExecuteLineByLine(m.input, m.dendrite, m.neuron, m.spare, a, b, &t)
                                          : rule.Execute(m.input, m.dendrite, m.neuron, m.spare, a, b, &t);
                    };
                    theRandomSeed() = kSeed;
                    const bool specialResult = run(special, x, tx);
                    theRandomSeed() = plainSeed;
                    const bool plainResult = run(plain, y, ty);
                    EXPECT_EQ(specialResult, plainResult);
                    // Arrays is 32 floats in a row, so comparing the whole object compares every
                    // element bit for bit.
                    EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0);
                    EXPECT_EQ(std::memcmp(&tx.weightExchangeRate, &ty.weightExchangeRate, sizeof(float)), 0);
                    for (int r = 0; r < 2; ++r) {
                        EXPECT_EQ(std::memcmp(&tx.reinforcement[r].threshold, &ty.reinforcement[r].threshold, 4), 0);
                        EXPECT_EQ(std::memcmp(&tx.reinforcement[r].rate, &ty.reinforcement[r].rate, 4), 0);
                        EXPECT_EQ(tx.reinforcement[r].chemical, ty.reinforcement[r].chemical);
                        EXPECT_EQ(tx.reinforcement[r].active, ty.reinforcement[r].active);
                    }
                    ++checked;
                }
            }
        }
    }
    // Guards against loops that skip too much. Sixty opcodes with four types, two interpreters and
    // twelve rounds make 5760 checks.
    EXPECT_GT(checked, 5000);
}

// Execute keeps the neuron's states 0 and 1 in registers for a run and
// reads each line's operand or store by its kind; a run must leave what the
// line-by-line loop leaves, bit for bit (NaN as one NaN). Every opcode, with
// every operand type (array operands and stores at the neuron's states 0, 1
// and beyond), sits between lines that set the accumulator from the input,
// store it, and mix the neuron's states 0 and 1, over arrays and chemicals
// of ordinary and special values; in a tract and out of one, and with the
// neuron's array apart from the others or shared with the input or the
// spare, where the run cannot keep its states in registers.
TEST(SVRule, RunsWithNeuronStatesInRegistersMatchTheLineByLineLoop) {
    using rule_values::Bits;
    using rule_values::Value;
    constexpr int kInput = 1, kNeuron = 3, kPersistence = 40, kRegister = 31, kLoad = 3, kStoreAbs = 45;
    // Chooses operands by what the type does with them. Types 1 to 4 index an array, so they get
    // states 0 and 1, which a run keeps in registers, and two others. Types 0 and 5 ignore the
    // operand, so one value is enough. The rest get 0, 1 and a large one.
    auto operandsOf = [](int type) -> std::vector<int> {
        if (type >= 1 && type <= 4)
            return {0, 1, 2, 7};
        if (type == 0 || type == 5)
            return {0};
        return {0, 1, 200};
    };
    struct Memory {
        float input[8], dendrite[8], neuron[8], spare[8];
        TractPlasticity tract;
    };
    // Flattens everything a run can change, and its result, into one list of words. Bits turns
    // every NaN into the same one, which a memcmp would not do, while signed zeros and denormals
    // stay distinct.
    auto words = [&](const Memory& m, bool result) {
        std::vector<std::uint32_t> all;
        for (const float* array : {m.input, m.dendrite, m.neuron, m.spare})
            for (int e = 0; e < 8; ++e)
                all.push_back(Bits(array[e]));
        all.push_back(Bits(m.tract.weightExchangeRate));
        for (const ReinforcementRecord& record : m.tract.reinforcement)
            all.insert(all.end(), {Bits(record.threshold), Bits(record.rate), record.chemical, record.active});
        all.push_back(result);
        return all;
    };
    float chemicals[SVRule::kChemicalCount];
    // A step of 7 shares no factor with the 29 values, so the chemicals go through all of them.
    for (int c = 0; c < SVRule::kChemicalCount; ++c)
        chemicals[c] = Value(c * 7 + 3);
    enum Sharing { kApart, kWithInput, kWithSpare };
    int compared = 0;
    for (int opcode = 0; opcode <= SVRule::kMaxOpcode; ++opcode) {
        for (int type = 0; type <= SVRule::kMaxOperandType; ++type) {
            for (const int operand : operandsOf(type)) {
                // Which input element the accumulator is loaded from before the line under test,
                // so that each opcode meets three different accumulator values in a round.
                for (const int at : {0, 1, 4}) {
                    // The line under test after the accumulator is set from
                    // the input, and before lines that show the accumulator
                    // and mix the states the run keeps in registers.
                    SVRule rule = MakeRule({{kLoad, kInput, at},
                                            {opcode, type, operand},
                                            {kStoreAbs, kNeuron, 6},
                                            {kPersistence, kInput, 3},
                                            {kRegister, 0, 0}});
                    rule.SetChemicals(chemicals);
                    for (int round = 0; round < rule_values::kValueCount; ++round) {
                        Memory start{};
                        int next = round;
                        // The index moves on by 5 for each element and starts one further each
                        // round. Element 0 of the input is Value(5) in round 0 and Value(6) in
                        // round 1, so over the 29 rounds every element takes every value.
                        for (float* array : {start.input, start.dendrite, start.neuron, start.spare})
                            for (int e = 0; e < 8; ++e)
                                array[e] = Value(next += 5);
                        // The sharing changes in steps of three and the tract in steps of two, so
                        // six rounds in a row cover all six combinations.
                        const Sharing sharing = static_cast<Sharing>(round % 3);
                        const bool inTract = round % 2 == 0;
                        SCOPED_TRACE(::testing::Message() << "opcode " << opcode << " type " << type << " operand "
                                                          << operand << " at " << at << " round " << round);
                        Memory fast = start, plain = start;
                        auto run = [&](Memory& m, bool lineByLine) {
                            // Sharing makes the input or the spare point at the neuron array
                            // itself. A store through one name must then be seen through the
                            // other, which a state held in a register would miss.
                            float* input = sharing == kWithInput ? m.neuron : m.input;
                            float* spare = sharing == kWithSpare ? m.neuron : m.spare;
                            TractPlasticity* tract = inTract ? &m.tract : nullptr;
                            theRandomSeed() = 7;
                            return lineByLine
                                       ? rule.ExecuteLineByLine(input, m.dendrite, m.neuron, spare, round, 3, tract)
                                       : rule.Execute(input, m.dendrite, m.neuron, spare, round, 3, tract);
                        };
                        const bool fastResult = run(fast, false);
                        const bool plainResult = run(plain, true);
                        // The first mismatch ends the test, since one faulty opcode would fail
                        // again in hundreds of later rounds. The trace above names the
                        // combination.
                        ASSERT_EQ(words(fast, fastResult), words(plain, plainResult));
                        ++compared;
                    }
                }
            }
        }
    }
    // With 69 opcodes, 48 pairs of type and operand, three inputs and 29 rounds there are about
    // 288000 comparisons; the limit catches a loop that has become nearly empty.
    EXPECT_GT(compared, 60000);
}

// Returns the archive's bytes as a string, so that a test can load them through a stream of its
// own.
std::string Save(const SVRule& rule) {
    return archive_bytes::Saved([&](OmbrelianArchive& archive) { rule.Write(archive); });
}

TEST(SVRule, ArchiveRoundTripAndRangeChecks) {
    SVRule rule = MakeRule({{25, kValue, 200}, {2, 4, 7}, {68, kRuleWhole, 3}});
    // Operand 200 would give 200/248, about 0.81, so -0.75 can come back just when the value
    // itself is archived and not worked out again from the operand.
    rule.SetFloat(0, -0.75f);
    SVRule read;
    {
        std::istringstream in(Save(rule), std::ios::binary);
        OmbrelianArchive archive(in, OmbrelianArchive::Load);
        ASSERT_TRUE(read.Read(archive));
    }
    for (int i = 0; i < SVRule::kLength; ++i) {
        EXPECT_EQ(read.GetInstruction(i).opcode, rule.GetInstruction(i).opcode);
        EXPECT_EQ(read.GetInstruction(i).operandType, rule.GetInstruction(i).operandType);
        EXPECT_EQ(read.GetInstruction(i).operand, rule.GetInstruction(i).operand);
        EXPECT_EQ(read.GetInstruction(i).value, rule.GetInstruction(i).value);
    }
    // An array element beyond 7, an opcode beyond 68, a type beyond 15.
    for (Line bad : {Line{2, 3, 8}, Line{69, 0, 0}, Line{3, 16, 0}}) {
        std::ostringstream out(std::ios::binary);
        {
            OmbrelianArchive archive(out, OmbrelianArchive::Save);
            for (int i = 0; i < SVRule::kLength; ++i) {
                archive.WriteInt32(static_cast<int32_t>(i == 0 ? bad.opcode : 0));
                archive.WriteInt32(static_cast<int32_t>(i == 0 ? bad.type : 0));
                archive.WriteInt32(static_cast<int32_t>(i == 0 ? bad.operand : 0));
                archive.WriteInt32(0.0f);
            }
            // The archive has to be finished before its bytes are taken from the stream below.
            archive.Finish();
        }
        std::istringstream in(out.str(), std::ios::binary);
        OmbrelianArchive archive(in, OmbrelianArchive::Load);
        SVRule refused;
        EXPECT_FALSE(refused.Read(archive)) << bad.opcode << " " << bad.type << " " << bad.operand;
    }
}

TEST(SVRule, DumpIsSixteenBytesPerLine) {
    const SVRule rule = MakeRule({{3, kValue, 124}});
    std::ostringstream out(std::ios::binary);
    rule.Dump(out);
    const std::string bytes = out.str();
    // Sixteen lines of sixteen bytes: the unused lines are dumped too.
    ASSERT_EQ(bytes.size(), 256u);
    // Four little-endian fields: opcode 3, type 11 (0x0b), operand 124 (0x7c) and the float 0.5,
    // whose bits are 0x3f000000. The length of 16 has to be given, since the string would
    // otherwise end at its first zero byte.
    EXPECT_EQ(bytes.substr(0, 16), std::string("\x03\0\0\0\x0b\0\0\0\x7c\0\0\0\0\0\0\x3f", 16));
}

}  // namespace
