#pragma once
// One row of the SKIV dictionary: a command, value function, variable or
// second word of a two-word command. A row's position in its table is the
// number that compiled code carries, so rows are never reordered.
#include <string>

#include "skiv/DictionaryTableIds.h"

class SKIVMachine;
class SKIVVar;
class AgentHandle;
class OmbrelianArchive;

typedef void (*CommandHandler)(SKIVMachine& vm);
typedef int (*IntegerRVHandler)(SKIVMachine& vm);
typedef float (*FloatRVHandler)(SKIVMachine& vm);
typedef void (*StringRVHandler)(SKIVMachine& vm, std::string& result);
typedef AgentHandle (*AgentRVHandler)(SKIVMachine& vm);
typedef SKIVVar* (*VariableHandler)(SKIVMachine& vm);

// The six handler slots; a row fills only the slot of its own table.
struct OpSpecHandlers {
    CommandHandler commandHandler = nullptr;
    IntegerRVHandler integerRVHandler = nullptr;
    FloatRVHandler floatRVHandler = nullptr;
    StringRVHandler stringRVHandler = nullptr;
    AgentRVHandler agentRVHandler = nullptr;
    VariableHandler variableHandler = nullptr;

    // One maker per slot, the five others null.
    static OpSpecHandlers Command(CommandHandler h) {
        OpSpecHandlers x;
        x.commandHandler = h;
        return x;
    }
    static OpSpecHandlers IntegerRV(IntegerRVHandler h) {
        OpSpecHandlers x;
        x.integerRVHandler = h;
        return x;
    }
    static OpSpecHandlers FloatRV(FloatRVHandler h) {
        OpSpecHandlers x;
        x.floatRVHandler = h;
        return x;
    }
    static OpSpecHandlers StringRV(StringRVHandler h) {
        OpSpecHandlers x;
        x.stringRVHandler = h;
        return x;
    }
    static OpSpecHandlers AgentRV(AgentRVHandler h) {
        OpSpecHandlers x;
        x.agentRVHandler = h;
        return x;
    }
    static OpSpecHandlers Variable(VariableHandler h) {
        OpSpecHandlers x;
        x.variableHandler = h;
        return x;
    }
};

class OpSpec {
public:
    OpSpec() = default;

    // Plain row: flow kind 0, sub-table 0.
    OpSpec(const char* name, const OpSpecHandlers& handlers, const char* parameterLetters, const char* parameterNames,
           int category, const char* helpText)
        : m_name(name),
          m_parameterLetters(parameterLetters),
          m_parameterNames(parameterNames),
          m_category(category),
          m_helpText(helpText),
          m_handlers(handlers) {}

    // Flow-control row.
    OpSpec(const char* name, const OpSpecHandlers& handlers, const char* parameterLetters, int flowKind,
           const char* parameterNames, int category, const char* helpText)
        : m_name(name),
          m_parameterLetters(parameterLetters),
          m_flowKind(flowKind),
          m_parameterNames(parameterNames),
          m_category(category),
          m_helpText(helpText),
          m_handlers(handlers) {}

    // Head row of a two-word command: letters "*".
    OpSpec(const char* name, const OpSpecHandlers& handlers, int subTableId, const char* parameterNames, int category,
           const char* helpText)
        : m_name(name),
          m_parameterLetters("*"),
          m_subTableId(subTableId),
          m_parameterNames(parameterNames),
          m_category(category),
          m_helpText(helpText),
          m_handlers(handlers) {}

    // Row of a sub-table: built with its position, no handlers.
    OpSpec(int position, const char* name, const char* parameterLetters, const char* parameterNames, int category,
           const char* helpText)
        : m_id(position),
          m_name(name),
          m_parameterLetters(parameterLetters),
          m_parameterNames(parameterNames),
          m_category(category),
          m_helpText(helpText) {}

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetParameters() const { return m_parameterLetters; }
    int GetFlowKind() const { return m_flowKind; }
    int GetSubTableId() const { return m_subTableId; }
    const std::string& GetParameterNames() const { return m_parameterNames; }
    int GetCategory() const { return m_category; }
    const std::string& GetHelpText() const { return m_helpText; }
    int GetTableId() const { return m_tableId; }
    void SetTableId(int tableId) { m_tableId = tableId; }
    const OpSpecHandlers& GetHandlers() const { return m_handlers; }

    // Full name ("NEW: SIMP" for a sub-table row), table word, return type,
    // sub-command test and the syntax-file form live with the registry.
    std::string GetFullName() const;
    std::string GetTableName() const;
    std::string GetReturnTypeName() const;
    bool IsSubCommand() const { return m_tableId >= tableNewSub; }
    void Write(OmbrelianArchive& archive) const;

    // Used by the help writers for the extra "OVxx"-style records.
    OpSpec(const char* name, int category, int tableId, const char* helpText)
        : m_name(name), m_category(category), m_helpText(helpText), m_tableId(tableId) {}

private:
    int m_id = -1;
    std::string m_name;
    std::string m_parameterLetters;
    int m_flowKind = 0;
    int m_subTableId = 0;
    std::string m_parameterNames;
    int m_category = 0;
    std::string m_helpText;
    int m_tableId = -1;
    OpSpecHandlers m_handlers;
};
