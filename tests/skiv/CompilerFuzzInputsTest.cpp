// Every kept input of the compiler fuzz target is compiled here by the same
// harness: the scripts come out well formed, and the one kept for its
// errors is refused with an error placed inside its source.
#include <gtest/gtest.h>

#include <string>

#include "fuzz/CompilerFuzzHarness.h"
#include "support/KeptFuzzInputs.h"

TEST(CompilerFuzzInputs, KeptScriptsCompileWellFormedAndKeptErrorsAreRefused) {
    const std::map<std::string, std::string> expected = {
        {"conditions.skv", ""}, {"loops.skv", ""}, {"worked.skv", ""}, {"errors.skv", "refused"}};
    ExpectKeptFuzzInputs("compiler", expected, [](const unsigned char* data, std::size_t size) {
        const compiler_fuzz::Outcome outcome = compiler_fuzz::Compile(data, size);
        if (!outcome.fault.empty())
            return "fault: " + outcome.fault;
        return outcome.compiled ? std::string() : std::string("refused");
    });
}
