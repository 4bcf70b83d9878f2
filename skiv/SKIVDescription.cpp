/*
 * Keeps the rows of the language in numbered tables and answers lookups, help queries and sort
 * comparisons over them. AddTable fills the tables of one shared instance, and the Find functions
 * return pointers straight into them. The help queries work on fresh copies from CollectAllRecords
 * instead, which carry their table id and include the numbered variable families. FormatHelp turns
 * one row into plain text; GetHelp joins such texts and Apropos searches them.
 */
#include "skiv/SKIVDescription.h"

#include "common/AsciiCase.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

std::string LowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Second words count as commands when records are ordered by table.
int OrderingTable(const OpSpec& record) { return record.IsSubCommand() ? 0 : record.GetTableId(); }

std::vector<OpSpec> SortedRecords() {
    std::vector<OpSpec> records;
    SKIVDescription::CollectAllRecords(records);
    std::sort(records.begin(), records.end(), CompareOpSpecNames);
    return records;
}

}  // namespace

SKIVDescription& SKIVDescription::Instance() {
    static SKIVDescription description;
    return description;
}

// A table is appended even when the call then returns early, so the table count grows by one per
// call. Ids have to arrive in ascending order from 0: a first call with id 2 finds a size of 1,
// leaves the new table empty and copies no rows.
void SKIVDescription::AddTable(int tableId, const OpSpec* records, int count) {
    auto& tables = Instance().m_tables;
    tables.emplace_back();
    if (tableId < 0 || tableId >= static_cast<int>(tables.size()) || records == nullptr)
        return;
    auto& table = tables[tableId];
    for (int i = 0; i < count; ++i) {
        table.push_back(records[i]);
        // The id counts from 0: the third row makes the size 3 and gets id 2. SKIVMachine fills
        // its handler tables in this same order, so the id is also the handler's index.
        table.back().SetId(static_cast<int>(table.size()) - 1);
    }
}

const OpSpec* SKIVDescription::FindInTable(std::string_view name, int tableId) {
    const auto& tables = Instance().m_tables;
    if (tableId < 0 || tableId >= static_cast<int>(tables.size()))
        return nullptr;
    // Of two rows with the same name the earlier one wins. The returned pointer leads into the
    // table itself and holds only until rows are added to that table or the dictionary is emptied.
    for (const OpSpec& record : tables[tableId]) {
        if (EqualNoCaseAscii(record.GetName(), name))
            return &record;
    }
    return nullptr;
}

const OpSpec* SKIVDescription::FindSubCommand(std::string_view name, const OpSpec& parent) {
    return FindInTable(name, parent.GetSubTableId());
}

void SKIVDescription::CollectAllRecords(std::vector<OpSpec>& out) {
    const auto& tables = Instance().m_tables;
    for (size_t tableId = 0; tableId < tables.size(); ++tableId) {
        for (const OpSpec& record : tables[tableId]) {
            out.push_back(record);
            // Set on the copy only; CompareOpSpecTables needs it to put a command before a
            // function of the same name.
            out.back().SetTableId(static_cast<int>(tableId));
        }
    }
    // These three rows go only into the caller's list, so help can show them while lookups through
    // m_tables are unaffected.
    out.emplace_back("OVxx", 19, tableVariables,
                     "OV00 to OV99 are variables specific to an agent.  They are read from @#TARG@, the target agent.");
    out.emplace_back("VAxx", 19, tableVariables,
                     "VA00 to VA99 are local variables, whose values are lost when the current script ends.");
    out.emplace_back("MVxx", 19, tableVariables,
                     "MV00 to MV99 are variables specific to an agent. They are read from @#OWNR@, the owner agent of "
                     "the current script.");
}

std::string SKIVDescription::GetParameterTypeName(char letter) {
    switch (letter) {
    case '#': return "label";
    case '*': return "subcommand";
    case 'a': return "agent";
    case 'b': return "byte-string";
    case 'c': return "condition";
    case 'd': return "decimal";
    case 'f': return "float";
    case 'i': return "integer";
    case 'm': return "anything";
    case 's': return "string";
    case 'v': return "variable";
    default: return "unknown";
    }
}

std::string SKIVDescription::FormatHelp(const OpSpec& record) {
    std::string result = record.GetFullName() + " (" + record.GetReturnTypeName() + ") ";

    // Names pair with letters in order, and '-' uses up no name: letters "i-s" with names "count
    // text" give "count (integer) text (string) ". When the names run out, the type still follows
    // an empty name.
    std::istringstream names(record.GetParameterNames());
    for (char letter : record.GetParameters()) {
        if (letter == '-')
            continue;
        std::string name;
        if (!(names >> name))
            name.clear();
        result += name + " (" + GetParameterTypeName(letter) + ") ";
    }
    result += "\n";

    // Markup to plain text: link and anchor marks vanish, <br> and <p> become
    // line ends, other tags vanish.
    bool inTag = false;
    std::string tag;
    for (char c : record.GetHelpText()) {
        if (c == '#' || c == '@')
            continue;
        if (c == '<') {
            inTag = true;
            tag.clear();
        } else if (c == '>') {
            if (inTag) {
                // Tags are compared exactly, so "BR" or "/p" matches neither case and adds
                // nothing.
                if (tag == "br")
                    result += "\n";
                else if (tag == "p")
                    result += "\n\n";
            }
            inTag = false;
            tag.clear();
        } else if (inTag) {
            tag += c;
        } else {
            result += c;
        }
    }
    return result;
}

std::string SKIVDescription::GetHelp(const std::string& name) {
    std::vector<OpSpec> records;
    CollectAllRecords(records);
    std::string result;
    bool first = true;
    // Rows come in table order, so a command from table 0 precedes a function that shares its
    // name. No match gives an empty string.
    for (const OpSpec& record : records) {
        if (!EqualNoCaseAscii(record.GetFullName(), name))
            continue;
        if (!first)
            result += "\n\n";
        result += FormatHelp(record);
        first = false;
    }
    return result;
}

std::string SKIVDescription::GetAllNames() {
    std::string result;
    std::string previous;
    bool first = true;
    for (const OpSpec& record : SortedRecords()) {
        std::string name = record.GetFullName();
        if (first || name != previous)
            result += name + " ";
        previous = name;
        first = false;
    }
    return result;
}

std::string SKIVDescription::Apropos(const std::string& text) {
    const std::string wanted = LowerCase(text);
    std::string result;
    for (const OpSpec& record : SortedRecords()) {
        // The search covers the whole formatted text, so return types and parameter words match
        // too. An empty text matches every row, and a name shared by two matching rows appears
        // twice.
        if (LowerCase(FormatHelp(record)).find(wanted) != std::string::npos)
            result += record.GetFullName() + " ";
    }
    return result;
}

int SKIVDescription::GetTableCount() { return static_cast<int>(Instance().m_tables.size()); }

const std::vector<OpSpec>& SKIVDescription::GetTable(int tableId) {
    static const std::vector<OpSpec> none;
    const auto& tables = Instance().m_tables;
    if (tableId < 0 || tableId >= static_cast<int>(tables.size()))
        return none;
    return tables[tableId];
}

const std::string& SKIVDescription::GetVersion() { return Instance().m_version; }

const std::vector<std::string>& SKIVDescription::GetCategoryNames() { return Instance().m_categoryNames; }

const std::vector<std::string>& SKIVDescription::GetEventNames() { return Instance().m_eventNames; }

bool CompareOpSpecTables(const OpSpec& a, const OpSpec& b) { return OrderingTable(a) < OrderingTable(b); }

bool CompareOpSpecNames(const OpSpec& a, const OpSpec& b) {
    const std::string nameA = a.GetFullName();
    const std::string nameB = b.GetFullName();
    const int order = nameA.compare(nameB);
    if (order != 0)
        return order < 0;
    // Without this tie-break, rows with equal names would come out in no fixed order, since
    // std::sort is not stable.
    return CompareOpSpecTables(a, b);
}

bool CompareOpSpecCategories(const OpSpec& a, const OpSpec& b) {
    if (a.GetCategory() != b.GetCategory())
        return a.GetCategory() < b.GetCategory();
    return CompareOpSpecNames(a, b);
}
