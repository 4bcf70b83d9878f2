#pragma once
// Script handlers of debugging and the help commands.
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

class DebugHandlers {
public:
    // Commands
    static void Command_MANN(SKIVMachine& vm);
    static void Command_HELP(SKIVMachine& vm);
    static void Command_APRO(SKIVMachine& vm);
    static void Command_MEMX(SKIVMachine& vm);

    // Integer functions
    static int IntegerRV_PAWS(SKIVMachine& vm);
    static int IntegerRV_CODF(SKIVMachine& vm);
    static int IntegerRV_CODG(SKIVMachine& vm);
    static int IntegerRV_CODS(SKIVMachine& vm);
    static int IntegerRV_CODE(SKIVMachine& vm);
    static int IntegerRV_CODP(SKIVMachine& vm);
    static int IntegerRV_HEAP(SKIVMachine& vm);

    // String functions
    static void StringRV_DBGHash(SKIVMachine& vm, std::string& result);
    static void StringRV_DBGA(SKIVMachine& vm, std::string& result);

    // Agent functions
    static AgentHandle AgentRV_TACK(SKIVMachine& vm);

    // The DBG: command dispatcher and its second words, in sub-table order
    static void Command_DBG(SKIVMachine& vm);
    static void Command_PAWS(SKIVMachine& vm);
    static void Command_PLAY(SKIVMachine& vm);
    static void Command_TOCK(SKIVMachine& vm);
    static void Command_FLSH(SKIVMachine& vm);
    static void Command_POLL(SKIVMachine& vm);
    static void Command_OUTV(SKIVMachine& vm);
    static void Command_OUTS(SKIVMachine& vm);
    static void Command_PROF(SKIVMachine& vm);
    static void Command_CPRO(SKIVMachine& vm);
    static void Command_HTML(SKIVMachine& vm);
    static void Command_ASRT(SKIVMachine& vm);
    static void Command_WTIK(SKIVMachine& vm);
    static void Command_TACK(SKIVMachine& vm);
    static const std::array<CommandHandler, std::size(DbgSubTable)> DbgSubHandlers;
};
