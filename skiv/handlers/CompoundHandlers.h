#pragma once
// Script handlers of compound agents and their parts.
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

class CompoundHandlers {
public:
    // Commands
    static void Command_PTXT(SKIVMachine& vm);
    static void Command_SCAM(SKIVMachine& vm);
    static void Command_FCUS(SKIVMachine& vm);
    static void Command_GRPL(SKIVMachine& vm);
    static void Command_GRPV(SKIVMachine& vm);
    static void Command_FRMT(SKIVMachine& vm);
    static void Command_PAGE(SKIVMachine& vm);

    // Integer functions
    static int IntegerRV_PAGE(SKIVMachine& vm);
    static int IntegerRV_NPGS(SKIVMachine& vm);

    // String functions
    static void StringRV_PTXT(SKIVMachine& vm, std::string& result);

    // The PAT: command dispatcher and its second words, in sub-table order
    static void Command_PAT(SKIVMachine& vm);
    static void Command_DULL(SKIVMachine& vm);
    static void Command_BUTT(SKIVMachine& vm);
    static void Command_TEXT(SKIVMachine& vm);
    static void Command_FIXD(SKIVMachine& vm);
    static void Command_CMRA(SKIVMachine& vm);
    static void Command_GRPH(SKIVMachine& vm);
    static void Command_KILL(SKIVMachine& vm);
    static const std::array<CommandHandler, std::size(PatSubTable)> PatSubHandlers;
};
