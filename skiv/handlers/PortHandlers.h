#pragma once
// Script handlers of ports and their connections.
// Every handler takes the running machine and fetches its own operands
// in the order of its row's parameter letters.
#include <string>

#include "agents/AgentHandle.h"
#include "skiv/OpDescription.h"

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
    static const CommandHandler PrtCommandSubHandlers[8];

    // The PRT: integer function dispatcher and its second words, in sub-table order
    static int IntegerRV_PRT(SKIVMachine& vm);
    static int IntegerRV_ITOT(SKIVMachine& vm);
    static int IntegerRV_OTOT(SKIVMachine& vm);
    static int IntegerRV_FROM(SKIVMachine& vm);
    static const IntegerRVHandler PrtIntegerRVSubHandlers[3];

    // The PRT: string function dispatcher and its second words, in sub-table order
    static void StringRV_PRT(SKIVMachine& vm, std::string& result);
    static void StringRV_NAME(SKIVMachine& vm, std::string& result);
    static const StringRVHandler PrtStringRVSubHandlers[1];

    // The PRT: agent function dispatcher and its second words, in sub-table order
    static AgentHandle AgentRV_PRT(SKIVMachine& vm);
    static AgentHandle AgentRV_FRMA(SKIVMachine& vm);
    static const AgentRVHandler PrtAgentRVSubHandlers[1];
};
