#pragma once
// The one dictionary of the SKIV language: 28 tables of OpSpec rows by table
// id (0 commands, 1 integer functions, 2 variables, 3 float functions,
// 4 string functions, 5 agent functions, 6-27 the second words of two-word
// commands), the engine version text, the 23 category names and the 256
// event names. Empty until RegisterTables runs at start-up, read-only after.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "skiv/DictionaryTableIds.h"
#include "skiv/OpDescription.h"

class SKIVDescription {
public:
    using enum DictionaryTableId;
    static constexpr int TableCount = tablePrtAgentRVSub + 1;
    static constexpr int EventNameCount = 256;
    static constexpr int SyntaxFileVersion = 6;

    // Empties the dictionary and registers the static tables of the
    // dictionary's folder, the version, the category and the event names.
    static void RegisterTables();

    // Appends one empty table, then copies the records into table tableId,
    // each copy's id set to its position.
    static void AddTable(int tableId, const OpSpec* records, int count);

    // The first row of the table whose name equals name ignoring ASCII case;
    // null when there is none (or no such table).
    static const OpSpec* FindInTable(std::string_view name, int tableId);
    static const OpSpec* FindCommand(std::string_view name) { return FindInTable(name, tableCommands); }
    static const OpSpec* FindIntegerRV(std::string_view name) { return FindInTable(name, tableIntegerRVs); }
    static const OpSpec* FindVariable(std::string_view name) { return FindInTable(name, tableVariables); }
    static const OpSpec* FindFloatRV(std::string_view name) { return FindInTable(name, tableFloatRVs); }
    static const OpSpec* FindStringRV(std::string_view name) { return FindInTable(name, tableStringRVs); }
    static const OpSpec* FindAgentRV(std::string_view name) { return FindInTable(name, tableAgentRVs); }
    // A second word, searched only in the head row's sub-table.
    static const OpSpec* FindSubCommand(std::string_view name, const OpSpec& parent);

    // Appends copies of all rows with their table id set, then the three rows
    // that stand for the numbered variable families: "OVxx", "VAxx", "MVxx".
    static void CollectAllRecords(std::vector<OpSpec>& out);

    // The word that help and documentation print for a parameter letter.
    static std::string GetParameterTypeName(char letter);

    // Writes "skiv.syntax" for outside tools; false when the file cannot be
    // written, with the system's reason in whyNot when one is given.
    static bool SaveSyntax(const std::string& path, std::string* whyNot = nullptr);

    // Plain-text help: the full name, return type and parameters on one line,
    // then the help text with its markup reduced to text.
    static std::string FormatHelp(const OpSpec& record);
    // The help of every row whose full name matches, ignoring case (MANN).
    static std::string GetHelp(const std::string& name);
    // Every full name once, alphabetically, each followed by a blank (HELP).
    static std::string GetAllNames();
    // The full names of the rows whose help contains the text (APRO).
    static std::string Apropos(const std::string& text);

    // The language documentation as one HTML page: the rows alphabetically
    // or by category, then the documentation tables.
    static void WriteHTMLDocumentation(std::ostream& out, bool alphabetical);

    static int GetTableCount();
    // The table of that id; an empty one for an id outside the dictionary.
    static const std::vector<OpSpec>& GetTable(int tableId);
    static const std::string& GetVersion();
    static const std::vector<std::string>& GetCategoryNames();
    static const std::vector<std::string>& GetEventNames();

private:
    SKIVDescription() = default;
    static SKIVDescription& Instance();

    std::vector<std::vector<OpSpec>> m_tables;
    std::string m_version;
    std::vector<std::string> m_categoryNames;
    std::vector<std::string> m_eventNames;
};

// Strict orderings of rows, for sorting copies made by CollectAllRecords.
// By table id, a second word counting as a command (table 0).
bool CompareOpSpecTables(const OpSpec& a, const OpSpec& b);
// By full name, bytewise; equal names by CompareOpSpecTables.
bool CompareOpSpecNames(const OpSpec& a, const OpSpec& b);
// By category; equal categories by CompareOpSpecNames.
bool CompareOpSpecCategories(const OpSpec& a, const OpSpec& b);

// Turns the markers of a help text or table cell into HTML in place:
// "@#NAME@" a link to NAME, "@Name@" an anchor named Name.
void MakeHTMLLinks(std::string& text);
