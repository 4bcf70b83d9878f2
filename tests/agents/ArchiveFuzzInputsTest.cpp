// Every kept input of the archive fuzz target (seeds and inputs that once
// crashed the reader) is read here by the same harness.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fuzz/ArchiveFuzzHarness.h"
#include "support/KeptFuzzInputs.h"

TEST(ArchiveFuzzInputs, EveryKeptInputIsReadOrRefusedWithoutHarm) {
    // The start of the refusal expected for named inputs ("" read in full).
    const std::map<std::string, std::string> expected = {
        {"graph", ""},          {"whole", ""},          {"floats", ""},
        {"clone", ""},          {"clone2", ""},         {"huge-string", "OBQ0004"},
        {"wrong-class", "OBQ0008"},
    };
    ExpectKeptFuzzInputs("archive", expected, archive_fuzz::ReadInput);
    EXPECT_TRUE(archive_fuzz::Live().empty());
}
