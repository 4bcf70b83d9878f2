// ombtool compile: the code and source map of a script, or the compiler's
// error with the texts of the catalogue named (the demo game's by default).
#include <gtest/gtest.h>

#include <string>

#include "support/OmbtoolRun.h"

namespace {

TEST(CompileCommand, PrintsCodeAndSourceMapOrTheError) {
    const std::string fixtures = OMB_FIXTURES_DIR "/skiv/compile/";
    const std::string worked = "'" + fixtures + "worked.skv'";
    const std::string undefinedLabel = "'" + fixtures + "undefined_label.skv'";
    struct Case {
        std::string arguments;
        int status;
        const char* out;  // null: not compared
    };
    const Case cases[] = {
        {worked, 0,
         "00001a000000030000000100000001000000000010002200000002002000000003001100\n"
         "0 0\n20 17\n32 22\n"},
        {"--catalogue '" + fixtures + "catalogue' " + undefinedLabel, 1, "error 31: [m11 nowhere|]\n"},
        {undefinedLabel, 1, "error 31: The label nowhere is not defined. (at \"\")\n"},
        {"", 2, nullptr},
        {"--catalogue x", 2, nullptr},
        {"'" + fixtures + "missing.skv'", 1, nullptr},
    };
    for (const Case& c : cases) {
        const ombtool_run::Result run = ombtool_run::Run("compile " + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
        if (c.out)
            EXPECT_EQ(run.out, c.out) << c.arguments;
    }
}

}  // namespace
