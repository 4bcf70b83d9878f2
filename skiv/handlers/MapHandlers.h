/*
 * Declares a class of static functions that holds no data of its own: the state they read and
 * change lives in the running machine, the current map, the agents and the cameras. Commands
 * return nothing, while the other three groups hand back an integer, a float or a text, the text
 * through result. A word such as DOOR or META stands in two groups, once to set and once to read,
 * so the prefix and not the four letters tells them apart.
 */
#pragma once
// Script handlers of the map: metarooms, rooms, doors, links and cellular-automaton values.
// Every handler takes the running machine and fetches its own operands
// in the order of its row's parameter letters.
#include <string>

#include "agentvalues/AgentHandle.h"
#include "skiv/OpDescription.h"

class SKIVMachine;
class SKIVVar;

class MapHandlers {
public:
    // Commands
    static void Command_DELR(SKIVMachine& vm);
    static void Command_DELM(SKIVMachine& vm);
    static void Command_MAPK(SKIVMachine& vm);
    static void Command_DOOR(SKIVMachine& vm);
    static void Command_MAPD(SKIVMachine& vm);
    static void Command_ADDB(SKIVMachine& vm);
    static void Command_META(SKIVMachine& vm);
    static void Command_BKGD(SKIVMachine& vm);
    static void Command_RTYP(SKIVMachine& vm);
    static void Command_PROP(SKIVMachine& vm);
    static void Command_RATE(SKIVMachine& vm);
    static void Command_EMIT(SKIVMachine& vm);
    static void Command_CACL(SKIVMachine& vm);
    static void Command_ALTR(SKIVMachine& vm);
    static void Command_LINK(SKIVMachine& vm);
    static void Command_BRMI(SKIVMachine& vm);
    // A count of zero or less runs no cycle and raises nothing; one above 10000 is refused before
    // the map is touched.
    static void Command_DOCA(SKIVMachine& vm);

    // Integer functions
    static int IntegerRV_GRID(SKIVMachine& vm);
    static int IntegerRV_DOOR(SKIVMachine& vm);
    static int IntegerRV_MAPW(SKIVMachine& vm);
    static int IntegerRV_MAPH(SKIVMachine& vm);
    static int IntegerRV_ADDM(SKIVMachine& vm);
    static int IntegerRV_ADDR(SKIVMachine& vm);
    static int IntegerRV_META(SKIVMachine& vm);
    static int IntegerRV_RTYP(SKIVMachine& vm);
    static int IntegerRV_ROOM(SKIVMachine& vm);
    // The third operand is only tested against 0, so 1 and 5 give the same answer.
    static int IntegerRV_HIRP(SKIVMachine& vm);
    static int IntegerRV_LORP(SKIVMachine& vm);
    static int IntegerRV_GRAP(SKIVMachine& vm);
    static int IntegerRV_LINK(SKIVMachine& vm);
    static int IntegerRV_GMAP(SKIVMachine& vm);

    // Float functions
    static float FloatRV_PROP(SKIVMachine& vm);
    static float FloatRV_TORX(SKIVMachine& vm);
    static float FloatRV_TORY(SKIVMachine& vm);

    // String functions
    static void StringRV_BKGD(SKIVMachine& vm, std::string& result);
    static void StringRV_RATE(SKIVMachine& vm, std::string& result);
    static void StringRV_EMID(SKIVMachine& vm, std::string& result);
    static void StringRV_ERID(SKIVMachine& vm, std::string& result);
    static void StringRV_RLOC(SKIVMachine& vm, std::string& result);
    static void StringRV_MLOC(SKIVMachine& vm, std::string& result);
    static void StringRV_BKDS(SKIVMachine& vm, std::string& result);
};
