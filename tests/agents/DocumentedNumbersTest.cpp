// The event script numbers, message numbers, attribute bits and creature
// permission bits are each named once, in their vocabulary header, and each
// name is the one the documentation table for script authors gives that
// number: a name on the wrong number runs or tests the wrong thing while the
// code reads right.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "skiv/DocumentationTable.h"
#include "support/NamedNumbersHeader.h"

namespace {

namespace fs = std::filesystem;
using named_numbers::NamedNumber;
using named_numbers::Squeezed;

const fs::path kSourceDir = OMB_SOURCE_DIR;

// The "Name" cell of each numbered row of a documentation table.
std::map<int, std::string> DocumentedNames(const std::string& title) {
    std::map<int, std::string> names;
    const DocumentationTableEntry* table = FindDocumentationTable(title);
    EXPECT_NE(table, nullptr) << title;
    if (table == nullptr)
        return names;
    for (int i = 2; i < table->rowCount; ++i) {
        const DocumentationRow& row = table->rows[i];
        if (row.size() >= 2 && !row[0].empty() && row[0].find_first_not_of("0123456789") == std::string::npos)
            names[std::stoi(row[0])] = row[1];
    }
    return names;
}

// How much of a vocabulary its table documents.
enum class Coverage {
    everyNameDocumented,   // each number has a row
    tableFullyNamed,       // as well, each row has a name
    documentedOrRemarked,  // a number without a row says what it is in its comment
};

struct Vocabulary {
    const char* header;
    const char* enumName;
    const char* prefix;
    const char* table;
    Coverage coverage;
};

const Vocabulary kVocabularies[] = {
    {"agents/EventScriptNumbers.h", "EventScriptNumber", "event", "Script Numbers", Coverage::everyNameDocumented},
    {"agents/AttributeFlags.h", "AttributeFlag", "attribute", "Attribute Flags", Coverage::everyNameDocumented},
    {"agents/AttributeFlags.h", "CreaturePermission", "permission", "Creature Permissions",
     Coverage::everyNameDocumented},
    // The messages an agent handles itself are exactly the documented ones.
    {"agents/MessageNumbers.h", "MessageNumber", "message", "Message Numbers", Coverage::tableFullyNamed},
    // Any other message runs the script of its number, and so goes by the
    // script's name.
    {"agents/MessageNumbers.h", "ScriptMessageNumber", "message", "Script Numbers", Coverage::documentedOrRemarked},
};

std::vector<NamedNumber> ReadVocabulary(const Vocabulary& v) {
    return named_numbers::ReadEnum(kSourceDir / v.header, v.enumName, v.prefix);
}

TEST(DocumentedNumbers, EachNameIsTheDocumentedNameOfItsNumber) {
    for (const Vocabulary& v : kVocabularies) {
        SCOPED_TRACE(v.enumName);
        const std::vector<NamedNumber> numbers = ReadVocabulary(v);
        named_numbers::ExpectEachNumberNamedOnce(numbers);
        const std::map<int, std::string> documented = DocumentedNames(v.table);
        for (const NamedNumber& named : numbers) {
            const auto row = documented.find(named.number);
            if (row == documented.end()) {
                if (v.coverage != Coverage::documentedOrRemarked || named.comment.empty())
                    ADD_FAILURE() << named.name << " = " << named.number << " has no row in \"" << v.table << "\"";
                continue;
            }
            // The first of a run of numbers may go by the run's name; its
            // comment then quotes the documented name of the first.
            const std::string ownName = Squeezed(named.name.substr(std::string(v.prefix).size()));
            const bool quoted = named.comment.find("\"" + row->second + "\"") != std::string::npos;
            EXPECT_TRUE(ownName == Squeezed(row->second) || quoted)
                << named.name << " = " << named.number << " is documented as \"" << row->second << "\"";
        }
        if (v.coverage == Coverage::tableFullyNamed) {
            std::set<int> named;
            for (const NamedNumber& number : numbers)
                named.insert(number.number);
            for (const auto& [number, name] : documented)
                EXPECT_TRUE(named.count(number)) << "\"" << name << "\" (" << number << ") has no name";
        }
    }
}

// The two message enums are one vocabulary: no number in both, and none of
// the messages that merely run a script is one an agent handles itself.
TEST(DocumentedNumbers, MessageNumbersAreNamedOnceAcrossBothEnums) {
    const fs::path header = kSourceDir / "agents/MessageNumbers.h";
    std::vector<NamedNumber> all = named_numbers::ReadEnum(header, "MessageNumber", "message");
    const std::vector<NamedNumber> scripted = named_numbers::ReadEnum(header, "ScriptMessageNumber", "message");
    all.insert(all.end(), scripted.begin(), scripted.end());
    named_numbers::ExpectEachNumberNamedOnce(all);
}

}  // namespace
