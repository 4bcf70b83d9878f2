// The event script numbers, attribute bits and creature permission bits are
// each named once, in their vocabulary header, and each name is the one the
// documentation table for script authors gives that number: a name on the
// wrong number runs or tests the wrong thing while the code reads right.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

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

TEST(DocumentedNumbers, EachNameIsTheDocumentedNameOfItsNumber) {
    struct Vocabulary {
        const char* header;
        const char* enumName;
        const char* prefix;
        const char* table;
    };
    const Vocabulary vocabularies[] = {
        {"agents/EventScriptNumbers.h", "EventScriptNumber", "event", "Script Numbers"},
        {"agents/AttributeFlags.h", "AttributeFlag", "attribute", "Attribute Flags"},
        {"agents/AttributeFlags.h", "CreaturePermission", "permission", "Creature Permissions"},
    };
    for (const Vocabulary& v : vocabularies) {
        SCOPED_TRACE(v.enumName);
        const std::vector<NamedNumber> numbers = named_numbers::ReadEnum(kSourceDir / v.header, v.enumName, v.prefix);
        named_numbers::ExpectEachNumberNamedOnce(numbers);
        const std::map<int, std::string> documented = DocumentedNames(v.table);
        for (const NamedNumber& named : numbers) {
            const auto row = documented.find(named.number);
            if (row == documented.end()) {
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
    }
}

}  // namespace
