// The catalogue numbers the engine reads are named once, in
// common/CatalogueMessageNumbers.h, one enum per tag: every number has a
// single name there and names a text of that tag in the demo catalogue, and
// no other source file reads one of those tags by a plain number.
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
const fs::path kHeader = kSourceDir / "common" / "CatalogueMessageNumbers.h";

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

// Each tag's enumerators. Each enum follows a line // Tag "name"; every line
// inside an enum that is not blank or a comment must be one "name = number,"
// so that a line the pattern misses cannot hide a name.
std::map<std::string, std::vector<NamedNumber>> HeaderTags() {
    std::istringstream lines(ReadWhole(kHeader));
    const std::regex tagLine(R"re(^// Tag "([^"]+)")re");
    const std::regex entry(R"(^\s*([a-z]\w*)\s*=\s*(\d+),\s*(//.*)?$)");
    const std::regex skip(R"(^\s*(//.*)?$)");
    std::map<std::string, std::vector<NamedNumber>> tags;
    std::string tag;
    bool inside = false;
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (!inside) {
            if (std::regex_search(line, match, tagLine)) {
                tag = match[1];
            } else if (line.rfind("enum ", 0) == 0) {
                EXPECT_FALSE(tag.empty()) << "an enum without its // Tag line: " << line;
                inside = true;
            }
            continue;
        }
        if (line.rfind("};", 0) == 0) {
            inside = false;
            tag.clear();
        } else if (std::regex_match(line, match, entry)) {
            tags[tag].push_back({match[1], std::stoi(match[2])});
        } else {
            EXPECT_TRUE(std::regex_match(line, skip)) << "unreadable line in the header: " << line;
        }
    }
    return tags;
}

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

TEST(CatalogueMessageNumbers, EachNumberHasOneNameAndATextOfItsTag) {
    const auto tags = HeaderTags();
    ASSERT_FALSE(tags.empty()) << kHeader;
    Catalogue catalogue;
    catalogue.ReadDirectory((kSourceDir / "content" / "demo" / "Catalogue").string(), "en");
    for (const auto& [tag, numbers] : tags) {
        std::map<int, std::string> nameOf;
        for (const NamedNumber& named : numbers) {
            const auto [it, added] = nameOf.emplace(named.number, named.name);
            EXPECT_TRUE(added) << "\"" << tag << "\" " << named.number << " is named " << it->second << " and "
                               << named.name;
        }
        ASSERT_TRUE(catalogue.TagPresent(tag)) << tag;
        const int count = catalogue.GetTagCount(tag);
        for (const NamedNumber& named : numbers) {
            ASSERT_LT(named.number, count) << named.name << " is past the catalogue's \"" << tag << "\" texts";
            EXPECT_STRNE(catalogue.Get(tag, named.number), "") << named.name << " has an empty text";
        }
    }
}

// A tag of the header read with a plain number, in a call that names the
// tag itself; and a name of the header that nothing uses.
TEST(CatalogueMessageNumbers, NoFileReadsTheirTagsByPlainNumbers) {
    const auto tags = HeaderTags();
    std::map<std::string, int> uses;
    for (const auto& [tag, numbers] : tags) {
        for (const NamedNumber& named : numbers)
            uses[named.name] = 0;
    }
    const std::regex bare(R"re((Get|Format|Show|FormatCatalogueText|CatalogueInteger)\(\s*"([^"]+)"\s*,\s*\d)re");
    const std::regex word(R"(\b[a-z]\w*\b)");
    for (const fs::path& file : EngineSources()) {
        if (fs::equivalent(file, kHeader))
            continue;
        std::istringstream lines(ReadWhole(file));
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            std::smatch match;
            if (std::regex_search(line, match, bare)) {
                EXPECT_EQ(tags.count(match[2]), 0u) << "a plain \"" << match[2] << "\" number at "
                                                    << fs::relative(file, kSourceDir).string() << ":" << number;
            }
            for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator(); ++it) {
                const auto found = uses.find(it->str());
                if (found != uses.end())
                    ++found->second;
            }
        }
    }
    for (const auto& [name, count] : uses)
        EXPECT_GT(count, 0) << name << " is named but never used";
}

}  // namespace
