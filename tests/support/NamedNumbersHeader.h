#pragma once
// Reads the enumerators of one enum of a vocabulary header ("enum Name : int
// {" up to "};"), so that tests can hold each name against what gives the
// number its meaning. Every line inside the enum that is not blank or a
// comment must be one "prefixName = number," (with an optional trailing
// comment), so that a line the pattern misses cannot hide a name.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace named_numbers {

struct NamedNumber {
    std::string name;
    int number = 0;
    std::string comment;  // the trailing comment, without its "//"
};

inline std::vector<NamedNumber> ReadEnum(const std::filesystem::path& header, const std::string& enumName,
                                         const std::string& prefix) {
    std::ifstream in(header, std::ios::binary);
    EXPECT_TRUE(in) << header;
    const std::regex entry("^\\s*(" + prefix + "[A-Z0-9]\\w*)\\s*=\\s*(\\d+),\\s*(?://(.*))?$");
    const std::regex skip(R"(^\s*(//.*)?$)");
    std::vector<NamedNumber> numbers;
    bool inside = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!inside) {
            inside = line.rfind("enum " + enumName + " ", 0) == 0;
            continue;
        }
        if (line.rfind("};", 0) == 0)
            break;
        std::smatch match;
        if (std::regex_match(line, match, entry))
            numbers.push_back({match[1], std::stoi(match[2]), match[3]});
        else
            EXPECT_TRUE(std::regex_match(line, skip)) << "unreadable line in " << header << ": " << line;
    }
    EXPECT_FALSE(numbers.empty()) << "no enum " << enumName << " in " << header;
    return numbers;
}

// Fails for each number that has more than one name.
inline void ExpectEachNumberNamedOnce(const std::vector<NamedNumber>& numbers) {
    std::map<int, std::string> names;
    for (const NamedNumber& named : numbers) {
        const auto [it, added] = names.emplace(named.number, named.name);
        EXPECT_TRUE(added) << "number " << named.number << " is named " << it->second << " and " << named.name;
    }
}

// Letters and digits only, in lower case: "@Greedy Cabin@" and "GreedyCabin"
// both give "greedycabin".
inline std::string Squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace named_numbers
