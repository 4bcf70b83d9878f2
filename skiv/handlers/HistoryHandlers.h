#pragma once
// Script handlers of the life histories of rudedevav.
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

class HistoryHandlers {
public:
    // Integer functions
    static int IntegerRV_OOWW(SKIVMachine& vm);

    // The HIST command dispatcher and its second words, in sub-table order
    static void Command_HIST(SKIVMachine& vm);
    static void Command_EVNT(SKIVMachine& vm);
    static void Command_UTXT(SKIVMachine& vm);
    static void Command_NAME(SKIVMachine& vm);
    static void Command_WIPE(SKIVMachine& vm);
    static void Command_FOTO(SKIVMachine& vm);
    static const std::array<CommandHandler, std::size(HistCommandSubTable)> HistCommandSubHandlers;

    // The HIST integer function dispatcher and its second words, in sub-table order
    static int IntegerRV_HIST(SKIVMachine& vm);
    static int IntegerRV_COUN(SKIVMachine& vm);
    static int IntegerRV_TYPE(SKIVMachine& vm);
    static int IntegerRV_WTIK(SKIVMachine& vm);
    static int IntegerRV_TAGE(SKIVMachine& vm);
    static int IntegerRV_RTIM(SKIVMachine& vm);
    static int IntegerRV_CAGE(SKIVMachine& vm);
    static int IntegerRV_GEND(SKIVMachine& vm);
    static int IntegerRV_GNUS(SKIVMachine& vm);
    static int IntegerRV_VARI(SKIVMachine& vm);
    static int IntegerRV_FIND(SKIVMachine& vm);
    static int IntegerRV_FINR(SKIVMachine& vm);
    static int IntegerRV_SEAN(SKIVMachine& vm);
    static int IntegerRV_TIME(SKIVMachine& vm);
    static int IntegerRV_YEAR(SKIVMachine& vm);
    static int IntegerRV_DATE(SKIVMachine& vm);
    static int IntegerRV_MUTE(SKIVMachine& vm);
    static int IntegerRV_CROS(SKIVMachine& vm);
    static const std::array<IntegerRVHandler, std::size(HistIntegerRVSubTable)> HistIntegerRVSubHandlers;

    // The HIST string function dispatcher and its second words, in sub-table order
    static void StringRV_HIST(SKIVMachine& vm, std::string& result);
    static void StringRV_MON1(SKIVMachine& vm, std::string& result);
    static void StringRV_MON2(SKIVMachine& vm, std::string& result);
    static void StringRV_UTXT(SKIVMachine& vm, std::string& result);
    static void StringRV_WNAM(SKIVMachine& vm, std::string& result);
    static void StringRV_WUID(SKIVMachine& vm, std::string& result);
    static void StringRV_NAME(SKIVMachine& vm, std::string& result);
    static void StringRV_NEXT(SKIVMachine& vm, std::string& result);
    static void StringRV_PREV(SKIVMachine& vm, std::string& result);
    static void StringRV_FOTO(SKIVMachine& vm, std::string& result);
    static const std::array<StringRVHandler, std::size(HistStringRVSubTable)> HistStringRVSubHandlers;
};
