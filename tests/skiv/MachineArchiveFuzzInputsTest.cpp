// Every kept input of the machine archive fuzz target (seeds and inputs that
// once broke the reader) is read here by the same harness.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fuzz/MachineArchiveFuzzHarness.h"
#include "support/KeptFuzzInputs.h"

TEST(MachineArchiveFuzzInputs, EveryKeptInputIsReadOrRefusedWithoutHarm) {
    // The start of the refusal expected for named inputs ("" read in full).
    const std::map<std::string, std::string> expected = {
        {"blocked-object", ""},
        {"blocked-own", ""},
        {"values", ""},
        {"handles", ""},
    };
    ExpectKeptFuzzInputs("machine_archive", expected, machine_archive_fuzz::ReadInput);
    EXPECT_TRUE(machine_archive_fuzz::Live().empty());
}
