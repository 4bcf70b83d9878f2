// The run-error numbers are named once, in skiv/RunErrorNumbers.h: every
// number has a single name there, names a text of the demo catalogue's
// "skiv" tag, and no other source file gives a run-error number a name or
// makes one from a plain integer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/Catalogue.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = OMB_SOURCE_DIR;
const fs::path kHeader = kSourceDir / "skiv" / "RunErrorNumbers.h";

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct NamedNumber {
    std::string name;
    int number;
};

// The enumerators of the header, in order. Every line inside the enum that
// is not blank or a comment must be one "runErrorName = number," so that a
// line the pattern misses cannot hide a name.
std::vector<NamedNumber> HeaderNumbers() {
    std::istringstream lines(ReadWhole(kHeader));
    const std::regex entry(R"(^\s*(runError[A-Z]\w*)\s*=\s*(\d+),\s*(//.*)?$)");
    const std::regex skip(R"(^\s*(//.*)?$)");
    std::vector<NamedNumber> numbers;
    bool inside = false;
    std::string line;
    while (std::getline(lines, line)) {
        if (!inside) {
            inside = line.rfind("enum RunErrorNumber", 0) == 0;
            continue;
        }
        if (line.rfind("};", 0) == 0)
            break;
        std::smatch match;
        if (std::regex_match(line, match, entry))
            numbers.push_back({match[1], std::stoi(match[2])});
        else
            EXPECT_TRUE(std::regex_match(line, skip)) << "unreadable line in the header: " << line;
    }
    return numbers;
}

// The engine's own sources: every folder of code but the tests, benchmarks,
// fuzz targets and content.
std::vector<fs::path> EngineSources() {
    std::vector<fs::path> files;
    for (const char* folder :
         {"agents", "app", "common", "creature", "display", "platform", "pray", "skiv", "sound", "tools", "world"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / folder)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h"))
                files.push_back(entry.path());
        }
    }
    return files;
}

TEST(RunErrorNumbers, EachNumberHasOneNameAndACatalogueText) {
    const std::vector<NamedNumber> numbers = HeaderNumbers();
    ASSERT_FALSE(numbers.empty()) << kHeader;

    std::map<int, std::vector<std::string>> namesOf;
    for (const NamedNumber& named : numbers)
        namesOf[named.number].push_back(named.name);
    for (const auto& [number, names] : namesOf) {
        std::string list;
        for (const std::string& name : names)
            list += " " + name;
        EXPECT_EQ(names.size(), 1u) << "number " << number << " is named" << list;
    }

    Catalogue catalogue;
    catalogue.ReadDirectory((kSourceDir / "content" / "demo" / "Catalogue").string(), "en");
    const int count = catalogue.GetTagCount("skiv");
    for (const NamedNumber& named : numbers) {
        ASSERT_LT(named.number, count) << named.name << " is past the catalogue's \"skiv\" texts";
        EXPECT_STRNE(catalogue.Get("skiv", named.number), "") << named.name << " has an empty text";
    }
}

// Ways a number could be named or made outside the header; each line of
// code matching one is reported.
TEST(RunErrorNumbers, NoOtherFileNamesOrMakesOne) {
    struct Rule {
        const char* what;
        std::regex pattern;
    };
    const Rule rules[] = {
        {"a second definition of a run-error name", std::regex(R"(\brunError[A-Z]\w*\s*=\s*\d)")},
        {"a second name for a run-error number",
         std::regex(
             R"(\bRunErrorNumber\s+\w+\s*[={]|\b(constexpr|const)\b[^;(]*=\s*runError[A-Z]|^\s*\w+\s*=\s*runError[A-Z]\w*\s*,)")},
        {"a run-error number made from an integer",
         std::regex(R"(static_cast\s*<\s*RunErrorNumber\s*>|\bRunErrorNumber\s*[({]\s*\d)")},
        {"a bare \"skiv\" text number", std::regex(R"re(Get\(\s*"skiv"\s*,\s*\d)re")},
    };
    const std::vector<NamedNumber> numbers = HeaderNumbers();
    std::map<std::string, int> uses;
    for (const NamedNumber& named : numbers)
        uses[named.name] = 0;
    const std::regex nameUse(R"(\brunError[A-Z]\w*)");

    for (const fs::path& file : EngineSources()) {
        if (fs::equivalent(file, kHeader))
            continue;
        std::istringstream lines(ReadWhole(file));
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            // Every rule and every name needs one of these words: the
            // patterns run only on the few lines that hold one.
            if (line.find("unError") == std::string::npos && line.find("\"skiv\"") == std::string::npos)
                continue;
            for (const Rule& rule : rules)
                EXPECT_FALSE(std::regex_search(line, rule.pattern))
                    << rule.what << " at " << fs::relative(file, kSourceDir).string() << ":" << number << ": " << line;
            for (auto it = std::sregex_iterator(line.begin(), line.end(), nameUse); it != std::sregex_iterator();
                 ++it) {
                const auto found = uses.find(it->str());
                if (found != uses.end())
                    ++found->second;
            }
        }
    }
    // A name nothing raises is a number that left the code but not the header.
    for (const auto& [name, count] : uses)
        EXPECT_GT(count, 0) << name << " is named but never used";
}

}  // namespace
