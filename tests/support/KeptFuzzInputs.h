#pragma once
// Reads every kept input of a fuzz target (seeds and inputs that once broke
// a reader) through that target's harness, so that a normal test run meets
// them all again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

// readInput answers the refusal text of an input ("" when it was read).
// expected gives, for named inputs, the start of the refusal they must meet
// ("" read in full); the rest need only be read or refused without harm.
template <class ReadInput>
void ExpectKeptFuzzInputs(const std::string& target, const std::map<std::string, std::string>& expected,
                          ReadInput readInput) {
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(OMB_FIXTURES_DIR "/fuzz/" + target)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string refusal = readInput(reinterpret_cast<const unsigned char*>(data.data()), data.size());
        auto known = expected.find(name);
        if (known != expected.end() && known->second.empty()) {
            EXPECT_EQ(refusal, "");
        } else if (known != expected.end()) {
            EXPECT_EQ(refusal.substr(0, known->second.size()), known->second) << refusal;
        }
        ++inputs;
    }
    EXPECT_GE(inputs, static_cast<int>(expected.size()));
}
