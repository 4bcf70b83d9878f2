#pragma once
// Script handlers of ports and their connections.
// Every handler takes the running machine and fetches its own operands
// in the order of its row's parameter letters.
#include <array>
#include <iterator>
#include <string>

#include "agentvalues/AgentHandle.h"
#include "skiv/OpDescription.h"
#include "skiv/dictionary/Dictionary.h"

class SKIVMachine;
class SKIVVar;

class PortHandlers {
public:
    // Commands
    static void Command_ECON(SKIVMachine& vm);

    // The PRT: command dispatcher and its second words, in sub-table order
    static void Command_PRT(SKIVMachine& vm);
    static void Command_INEW(SKIVMachine& vm);
    static void Command_IZAP(SKIVMachine& vm);
    static void Command_ONEW(SKIVMachine& vm);
    static void Command_OZAP(SKIVMachine& vm);
    static void Command_JOIN(SKIVMachine& vm);
    static void Command_SEND(SKIVMachine& vm);
    static void Command_BANG(SKIVMachine& vm);
    static void Command_KRAK(SKIVMachine& vm);
    static const std::array<CommandHandler, std::size(PrtCommandSubTable)> PrtCommandSubHandlers;

    // The PRT: integer function dispatcher and its second words, in sub-table order
    static int IntegerRV_PRT(SKIVMachine& vm);
    static int IntegerRV_ITOT(SKIVMachine& vm);
    static int IntegerRV_OTOT(SKIVMachine& vm);
    static int IntegerRV_FROM(SKIVMachine& vm);
    static const std::array<IntegerRVHandler, std::size(PrtIntegerRVSubTable)> PrtIntegerRVSubHandlers;

    // The PRT: string function dispatcher and its second words, in sub-table order
    static void StringRV_PRT(SKIVMachine& vm, std::string& result);
    static void StringRV_NAME(SKIVMachine& vm, std::string& result);
    static const std::array<StringRVHandler, std::size(PrtStringRVSubTable)> PrtStringRVSubHandlers;

    // The PRT: agent function dispatcher and its second words, in sub-table order
    static AgentHandle AgentRV_PRT(SKIVMachine& vm);
    static AgentHandle AgentRV_FRMA(SKIVMachine& vm);
    static const std::array<AgentRVHandler, std::size(PrtAgentRVSubTable)> PrtAgentRVSubHandlers;
};
