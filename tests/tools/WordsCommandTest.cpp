// ombtool words, run as the separate program it is.
#include <gtest/gtest.h>

#include <string>

#include "support/OmbtoolRun.h"

namespace {

// Runs ombtool words once per table row and compares exit status and standard output exactly, so a
// row refused with status 2 must also leave standard output empty.
TEST(WordsCommand, PrintsPronunciationsAndLearningSteps) {
    // In the --perfect row the first word, cup, starts at 1.00 and each mug heard takes 0.10 from
    // it. Nine mugs leave cup at 0.10; the tenth replaces it, and the line turns to mug, said as
    // mumu, at 0.14.
    const struct {
        std::string args;
        int status;
        std::string out;
    } cases[] = {
        {"babytalk apple strawberry tree eat hmm dog", 0, "apap\nstrastra\ntre\neat\n\ndodo\n"},
        {"mispronounce this three rabbit sheep glass", 0, "thith\ndree\nwabbit\ntheep\nglas\n"},
        {"babytalk", 0, ""},
        {"learn 1 ball ball", 0, "ball\tbaba\t0.17\nball\tball\t0.31\n"},
        {"learn 2 phone phone", 0, "phone\tfone\t0.66\nphone\tphone\t0.80\n"},
        {"learn --perfect 3 cup mug mug mug mug mug mug mug mug mug mug", 0,
         "cup\tcup\t1.00\ncup\tcup\t0.90\ncup\tcup\t0.80\ncup\tcup\t0.70\ncup\tcup\t0.60\ncup\tcup\t0.50\n"
         "cup\tcup\t0.40\ncup\tcup\t0.30\ncup\tcup\t0.20\ncup\tcup\t0.10\nmug\tmumu\t0.14\n"},
        {"learn --default dada 0 papa", 0, "papa\tdada\t0.00\n"},
        {"learn 1 Ball", 0, "Ball\tBaBa\t0.17\n"},  // as given: no change of case
        {"", 2, ""},
        {"shout hello", 2, ""},
        {"learn two ball", 2, ""},
        {"learn 1", 2, ""},
        {"learn --default", 2, ""},
        {"learn --loud 1 ball", 2, ""},
        {"learn 99999999999 ball", 2, ""},
    };
    for (const auto& c : cases) {
        const ombtool_run::Result result = ombtool_run::Run("words " + c.args);
        EXPECT_EQ(result.status, c.status) << c.args << ": " << result.err;
        EXPECT_EQ(result.out, c.out) << c.args;
    }
}

}  // namespace
