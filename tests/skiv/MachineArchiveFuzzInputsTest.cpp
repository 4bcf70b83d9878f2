// Every kept input of the machine archive fuzz target (seeds and inputs that
// once broke the reader) is read here by the same harness.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "fuzz/MachineArchiveFuzzHarness.h"

TEST(MachineArchiveFuzzInputs, EveryKeptInputIsReadOrRefusedWithoutHarm) {
    // The start of the refusal expected for named inputs ("" read in full).
    const std::map<std::string, std::string> expected = {
        {"blocked-object", ""},
        {"blocked-own", ""},
        {"values", ""},
        {"handles", ""},
    };
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(OMB_FIXTURES_DIR "/fuzz/machine_archive")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string refusal =
            machine_archive_fuzz::ReadInput(reinterpret_cast<const unsigned char*>(data.data()), data.size());
        auto known = expected.find(name);
        if (known != expected.end() && known->second.empty())
            EXPECT_EQ(refusal, "");
        else if (known != expected.end())
            EXPECT_EQ(refusal.substr(0, known->second.size()), known->second) << refusal;
        ++inputs;
    }
    EXPECT_GE(inputs, static_cast<int>(expected.size()));
    EXPECT_TRUE(machine_archive_fuzz::Live().empty());
}
