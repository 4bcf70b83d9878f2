/*
 * Turns a dictionary row's table id into the words used to describe it, and writes the row's
 * descriptive fields to an archive. The name and return type getters share one lookup, which gives
 * null for an id outside the table, and they answer "unknown" then.
 */
#include "skiv/OpDescription.h"

#include <cstdint>

#include "common/OmbrelianArchive.h"

namespace {

// Tables 17, 18 and 19 share the word "PRAY", so only the return type tells them apart.
struct TableWords {
    const char* tableName;
    const char* returnType;
};

// Indexed by table id: the word naming the table and the kind of value its
// rows give.
const TableWords theTableWords[tablePrtAgentRVSub + 1] = {
    {"command", "command"}, {"integer", "integer"}, {"variable", "variable"}, {"float", "float"},  {"string", "string"},
    {"agent", "agent"},     {"NEW:", "command"},    {"MESG", "command"},      {"STIM", "command"}, {"URGE", "command"},
    {"SWAY", "command"},    {"ORDR", "command"},    {"GIDS", "command"},      {"PRT:", "command"}, {"PAT:", "command"},
    {"DBG:", "command"},    {"BRN:", "command"},    {"PRAY", "command"},      {"PRAY", "integer"}, {"PRAY", "string"},
    {"GENE", "command"},    {"FILE", "command"},    {"HIST", "command"},      {"HIST", "integer"}, {"HIST", "string"},
    {"PRT:", "integer"},    {"PRT:", "string"},     {"PRT:", "agent"},
};

const TableWords* WordsOf(int tableId) {
    // A row whose table was never set still has id -1 and ends here.
    if (tableId < 0 || tableId > tablePrtAgentRVSub)
        return nullptr;
    return &theTableWords[tableId];
}

}  // namespace

std::string OpSpec::GetFullName() const {
    // Tables 0 to 5 give the bare name; an id of 28 or more gets the prefix "unknown".
    if (IsSubCommand())
        return GetTableName() + " " + m_name;
    return m_name;
}

std::string OpSpec::GetTableName() const {
    const TableWords* words = WordsOf(m_tableId);
    return words ? words->tableName : "unknown";
}

std::string OpSpec::GetReturnTypeName() const {
    const TableWords* words = WordsOf(m_tableId);
    return words ? words->returnType : "unknown";
}

// The order of these fields is the stored layout, so a reader must follow it. The handlers are
// left out, being addresses valid only in this process.
void OpSpec::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(static_cast<int32_t>(m_id));
    archive.WriteString(m_name);
    archive.WriteString(m_parameterLetters);
    archive.WriteInt32(static_cast<int32_t>(m_flowKind));
    archive.WriteInt32(static_cast<int32_t>(m_subTableId));
    archive.WriteString(m_parameterNames);
    archive.WriteInt32(static_cast<int32_t>(m_category));
    archive.WriteString(m_helpText);
    archive.WriteInt32(static_cast<int32_t>(m_tableId));
}
