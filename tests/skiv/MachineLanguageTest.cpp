// The core language end to end: compiled source run on a fresh machine,
// compared by what it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MachineLanguageCases.h"
#include "MachineTestSupport.h"

namespace {

using machine_test::OutputCase;
using machine_test::RunScript;

// Each table row becomes a test of its own, so a row that fails does not keep the others from
// running.
class MachineLanguage : public machine_test::ScriptTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(MachineLanguage, WritesExpectedOutput) {
    const OutputCase& c = GetParam();
    machine_test::RunResult result = RunScript(c.source);
    // The two asserts come first because a script that did not compile or broke off has no output
    // worth comparing; both stages leave their text in error.
    ASSERT_TRUE(result.compiled) << c.source << ": " << result.error;
    ASSERT_FALSE(result.failed) << c.source << ": " << result.error;
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.output, c.expected) << c.source;
}

// One fixture is instantiated three times, so each table needs its own prefix to keep the test
// names apart.
INSTANTIATE_TEST_SUITE_P(Numbers, MachineLanguage, ::testing::ValuesIn(machine_test::kNumbers));
INSTANTIATE_TEST_SUITE_P(Flow, MachineLanguage, ::testing::ValuesIn(machine_test::kFlow));
INSTANTIATE_TEST_SUITE_P(Strings, MachineLanguage, ::testing::ValuesIn(machine_test::kStrings));

class MachineCatalogue : public machine_test::ScriptTest {};

TEST_F(MachineCatalogue, TextsAreReadByReadReanAndWild) {
    machine_test::RunResult result = RunScript("outs read \"skiv\" 12 outs \"|\" outv rean \"skiv\"");
    ASSERT_FALSE(result.failed) << result.error;
    EXPECT_EQ(result.output, SkivText(12) + "|" + std::to_string(theCatalogue().GetTagCount("skiv")));

    // WILD falls back to the stub's " 0 0 0" tag when no specific tag exists.
    std::istringstream texts("TAG \"machine wild 0 0 0\"\n\"general\"\nTAG \"machine wild 2 3 0\"\n\"genus\"\n");
    theCatalogue().ReadStream(texts, "machine-wild.catalogue");
    // No tag ends in "2 3 4", so the first WILD takes "machine wild 2 3 0" and writes genus; 9 9 9
    // matches neither number of that tag and drops to "0 0 0", which writes general.
    result = RunScript("outs wild 2 3 4 \"machine wild\" 0 outs \"|\" outs wild 9 9 9 \"machine wild\" 0");
    ASSERT_FALSE(result.failed) << result.error;
    EXPECT_EQ(result.output, "genus|general");

    result = RunScript("outs read \"no such tag here\" 0");
    EXPECT_TRUE(result.failed);
    EXPECT_NE(result.error.find("CLE0016"), std::string::npos) << result.error;
}

}  // namespace
