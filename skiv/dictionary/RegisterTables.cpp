// Hands the static tables to the dictionary at start-up, in table-id order,
// with the version text, the category names and the event names.
#include <iterator>

#include "common/Version.h"
#include "skiv/DocumentationTable.h"
#include "skiv/SKIVDescription.h"
#include "skiv/dictionary/Dictionary.h"

namespace {

struct TableToRegister {
    const OpSpec* rows;
    int count;
};

// The count comes from the array bound declared in Dictionary.h, 40 for FloatRVTable, so that
// bound must match the rows defined.
#define OMB_TABLE(name) \
    TableToRegister { name, static_cast<int>(std::size(name)) }

// The position here is the table id. A missing entry at the end would still compile, leaving a
// null table with count 0.
const TableToRegister theTables[SKIVDescription::TableCount] = {
    OMB_TABLE(CommandTable),          OMB_TABLE(IntegerRVTable),       OMB_TABLE(VariableTable),
    OMB_TABLE(FloatRVTable),          OMB_TABLE(StringRVTable),        OMB_TABLE(AgentRVTable),
    OMB_TABLE(NewSubTable),           OMB_TABLE(MesgSubTable),         OMB_TABLE(StimSubTable),
    OMB_TABLE(UrgeSubTable),          OMB_TABLE(SwaySubTable),         OMB_TABLE(OrdrSubTable),
    OMB_TABLE(GidsSubTable),          OMB_TABLE(PrtCommandSubTable),   OMB_TABLE(PatSubTable),
    OMB_TABLE(DbgSubTable),           OMB_TABLE(BrnSubTable),          OMB_TABLE(PrayCommandSubTable),
    OMB_TABLE(PrayIntegerRVSubTable), OMB_TABLE(PrayStringRVSubTable), OMB_TABLE(GeneSubTable),
    OMB_TABLE(FileSubTable),          OMB_TABLE(HistCommandSubTable),  OMB_TABLE(HistIntegerRVSubTable),
    OMB_TABLE(HistStringRVSubTable),  OMB_TABLE(PrtIntegerRVSubTable), OMB_TABLE(PrtStringRVSubTable),
    OMB_TABLE(PrtAgentRVSubTable),
};

#undef OMB_TABLE

// Event n's name is the "Name" cell of the "Script Numbers" row numbered n,
// without its anchor marks.
std::vector<std::string> MakeEventNames() {
    std::vector<std::string> names(SKIVDescription::EventNameCount);
    const DocumentationTableEntry* scriptNumbers = FindDocumentationTable("Script Numbers");
    // Without the documentation table every event keeps an empty name; this is not treated as an
    // error.
    if (scriptNumbers == nullptr)
        return names;
    // Rows 0 and 1 are passed over.
    for (int i = 2; i < scriptNumbers->rowCount; ++i) {
        const DocumentationRow& row = scriptNumbers->rows[i];
        if (row.size() < 2)
            continue;
        int number = 0;
        try {
            number = std::stoi(row[0]);
        } catch (const std::exception&) {
            // A cell that does not begin with a number, or one too large for int, skips only its
            // own row.
            continue;
        }
        // Keeps the index below within the vector.
        if (number < 0 || number >= SKIVDescription::EventNameCount)
            continue;
        // Characters are appended, so two rows with the same number would have their names joined.
        for (char c : row[1]) {
            if (c != '@')
                names[number] += c;
        }
    }
    return names;
}

}  // namespace

// Call this after static initialisation, since FloatRVTable is filled at run time.
void SKIVDescription::RegisterTables() {
    SKIVDescription& description = Instance();
    // Clearing first lets a repeated call start from an empty list.
    description.m_tables.clear();
    for (int id = 0; id < TableCount; ++id)
        AddTable(id, theTables[id].rows, theTables[id].count);
    description.m_version = GetEngineVersionString();
    description.m_categoryNames.assign(std::begin(CategoryNames), std::end(CategoryNames));
    description.m_eventNames = MakeEventNames();
}
