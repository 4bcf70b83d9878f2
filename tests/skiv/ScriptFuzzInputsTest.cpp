// The script fuzz target's kept inputs, run again through its harness: the
// ones of the families whose handlers are all built run to their end
// cleanly, those kept for an error end in it, the rest (whose outcome moves
// as handlers are built) need only do no harm. Its libFuzzer dictionary must match the language's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/ScriptDictionary.h"
#include "fuzz/ScriptFuzzHarness.h"
#include "support/KeptFuzzInputs.h"

namespace {

const char kDictionaryPath[] = OMB_FIXTURES_DIR "/fuzz/script.dict";

TEST(ScriptFuzzInputs, EachFamilyRunsCleanAndKeptFailuresFailAsBefore) {
    const std::map<std::string, std::string> expected = {
        {"variables.skv", ""},
        {"flow.skv", ""},
        {"strings.skv", ""},
        {"streams.skv", ""},
        {"timing.skv", ""},
        {"wait.skv", "unfinished"},
        {"game.skv", ""},
        {"help.skv", ""},
        {"debug.skv", ""},
        {"scripts.skv", ""},
        {"errors.skv", "run: "},
        {"compile-error.skv", "compile: "},
        {"ticker-left-running.skv", ""},
    };
    ExpectKeptFuzzInputs("script", expected, [](const unsigned char* data, std::size_t size) {
        const script_fuzz::Outcome outcome = script_fuzz::Run(data, size);
        if (!outcome.compiled)
            return "compile: " + outcome.error;
        if (!outcome.error.empty())
            return "run: " + outcome.error;
        return outcome.finished ? std::string() : std::string("unfinished");
    });
}

TEST(ScriptFuzzInputs, RunsAreBoundedAndStartAfresh) {
    const auto run = [](const std::string& source) {
        return script_fuzz::Run(reinterpret_cast<const unsigned char*>(source.data()), source.size());
    };
    // INST does not lift the budget's bound; an endless loop ends unfinished.
    for (const char* endless : {"loop ever", "inst loop ever"}) {
        SCOPED_TRACE(endless);
        const script_fuzz::Outcome outcome = run(endless);
        EXPECT_TRUE(outcome.compiled);
        EXPECT_FALSE(outcome.finished);
    }
    // Game variables of one input are gone at the next.
    EXPECT_EQ(run("setv game \"kept\" 5 outv game \"kept\"").output, "5");
    EXPECT_EQ(run("outv game \"kept\"").output, "0");
}

TEST(ScriptFuzzDictionary, MatchesTheLanguageDictionary) {
    SKIVDescription::RegisterTables();
    const std::string made = script_fuzz::MakeDictionary();
    for (const char* name : {"\"outv\"\n", "\"dbg: html\"\n", "\"html\"\n", "\"va00\"\n", "\"new: simp\"\n"})
        EXPECT_NE(made.find(name), std::string::npos) << name;
    EXPECT_EQ(made.find("xx\""), std::string::npos);

    if (std::getenv("OMB_WRITE_FUZZ_DICTIONARY"))
        std::ofstream(kDictionaryPath, std::ios::binary | std::ios::trunc) << made;
    std::ifstream in(kDictionaryPath, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(kept == made)
        << kDictionaryPath << " is stale; write it again with\n"
        << "  OMB_WRITE_FUZZ_DICTIONARY=1 BUILD/bin/test_skiv --gtest_filter=ScriptFuzzDictionary.*";
}

}  // namespace
