/*
 * Gives the script machine one static function for each word of the core language, grouped by what
 * the word yields: nothing, an integer, a float, a string written into a caller's reference, or a
 * pointer to a variable. The class holds no running state, so flow control leaves loop counts and
 * addresses on the stacks of the machine it is given. The words that open and close a loop or
 * subroutine therefore work in pairs and must leave the stacks balanced. GIDS and FILE take a
 * second word, whose handlers stand in tables of their own sized by the dictionary's sub-tables.
 */
#pragma once
// Script handlers of the core language: flow control, variables, strings, scripts, files, time, the world.
// Every handler takes the running machine and fetches its own operands
// in the order of its row's parameter letters.
#include <array>
#include <iterator>
#include <string>

#include "agentvalues/AgentHandle.h"
#include "skiv/OpDescription.h"
#include "skiv/dictionary/Dictionary.h"

// A forward declaration is enough here, since the handlers take the machine by reference and hand
// variables back by pointer.
class SKIVMachine;
class SKIVVar;

// A scope for static functions. The prefix of a name is part of its meaning: CHAR, WRLD, WPAU and
// PSWD exist both as a command and as a value, and the prefix tells the two apart.
class GeneralHandlers {
public:
    // Commands
    static void Command_DOIF(SKIVMachine& vm);
    // Runs the code of DOIF: reads a jump target, evaluates the condition, and jumps when it is
    // false.
    static void Command_ELIF(SKIVMachine& vm);
    // Reads its integer operand and drops it, so that execution goes on with the instruction after
    // it.
    static void Command_ELSE(SKIVMachine& vm);
    static void Command_ENDI(SKIVMachine& vm);
    // Pushes the agents found, their count and the body's address, then jumps to the loop's end,
    // where NEXT takes over. With no match the count is 0.
    static void Command_ENUM(SKIVMachine& vm);
    // Picks the viewer before any operand is fetched: OWNR if valid, else TARG, else a run error.
    static void Command_ESEE(SKIVMachine& vm);
    static void Command_ETCH(SKIVMachine& vm);
    // Pops the body's address and the count. From 1 up it pops an agent into TARG, pushes the
    // count less one and the address, and jumps back; at 0 TARG becomes the owner. Agents come off
    // the stack last found first.
    static void Command_NEXT(SKIVMachine& vm);
    // Pushes the body's address and then the count, the order REPE relies on. A count of 0 or less
    // raises a run error, as REPE ends a loop at exactly 1.
    static void Command_REPS(SKIVMachine& vm);
    // A count of 3 runs the body three times: REPE leaves 2, then 1, then drops both entries.
    static void Command_REPE(SKIVMachine& vm);
    static void Command_LOOP(SKIVMachine& vm);
    static void Command_UNTL(SKIVMachine& vm);
    // Jumps back without dropping the address LOOP pushed, so the entry serves the next pass too.
    static void Command_EVER(SKIVMachine& vm);
    static void Command_GOTO(SKIVMachine& vm);
    static void Command_GSUB(SKIVMachine& vm);
    // Pops the top integer as the return address GSUB pushed. A loop begun inside the subroutine
    // must have ended by then, or its entry would be taken instead.
    static void Command_RETN(SKIVMachine& vm);
    static void Command_ADDV(SKIVMachine& vm);
    static void Command_SUBV(SKIVMachine& vm);
    static void Command_MULV(SKIVMachine& vm);
    static void Command_DIVV(SKIVMachine& vm);
    static void Command_MODV(SKIVMachine& vm);
    static void Command_NEGV(SKIVMachine& vm);
    static void Command_ANDV(SKIVMachine& vm);
    static void Command_ORRV(SKIVMachine& vm);
    static void Command_SETV(SKIVMachine& vm);
    static void Command_INST(SKIVMachine& vm);
    static void Command_SLOW(SKIVMachine& vm);
    static void Command_WAIT(SKIVMachine& vm);
    static void Command_ABSV(SKIVMachine& vm);
    static void Command_OUTS(SKIVMachine& vm);
    static void Command_OUTX(SKIVMachine& vm);
    static void Command_OUTV(SKIVMachine& vm);
    static void Command_DELG(SKIVMachine& vm);
    static void Command_SCRX(SKIVMachine& vm);
    static void Command_SETS(SKIVMachine& vm);
    static void Command_ADDS(SKIVMachine& vm);
    static void Command_SETA(SKIVMachine& vm);
    static void Command_CHAR(SKIVMachine& vm);
    static void Command_SAVE(SKIVMachine& vm);
    static void Command_LOAD(SKIVMachine& vm);
    static void Command_DELW(SKIVMachine& vm);
    static void Command_QUIT(SKIVMachine& vm);
    static void Command_WRLD(SKIVMachine& vm);
    static void Command_WPAU(SKIVMachine& vm);
    static void Command_PSWD(SKIVMachine& vm);
    static void Command_RGAM(SKIVMachine& vm);
    static void Command_REAF(SKIVMachine& vm);
    static void Command_STRK(SKIVMachine& vm);

    // Integer functions
    static int IntegerRV_SEAN(SKIVMachine& vm);
    static int IntegerRV_TIME(SKIVMachine& vm);
    static int IntegerRV_YEAR(SKIVMachine& vm);
    static int IntegerRV_RAND(SKIVMachine& vm);
    static int IntegerRV_KEYD(SKIVMachine& vm);
    static int IntegerRV_MOPX(SKIVMachine& vm);
    static int IntegerRV_MOPY(SKIVMachine& vm);
    static int IntegerRV_LEFT(SKIVMachine& vm);
    static int IntegerRV_RGHT(SKIVMachine& vm);
    static int IntegerRV__UP_(SKIVMachine& vm);
    static int IntegerRV_DOWN(SKIVMachine& vm);
    static int IntegerRV_STRL(SKIVMachine& vm);
    static int IntegerRV_CHAR(SKIVMachine& vm);
    static int IntegerRV_WTIK(SKIVMachine& vm);
    static int IntegerRV_ETIK(SKIVMachine& vm);
    static int IntegerRV_NWLD(SKIVMachine& vm);
    static int IntegerRV_VMNR(SKIVMachine& vm);
    static int IntegerRV_VMJR(SKIVMachine& vm);
    static int IntegerRV_WPAU(SKIVMachine& vm);
    static int IntegerRV_STOI(SKIVMachine& vm);
    static int IntegerRV_RTIM(SKIVMachine& vm);
    static int IntegerRV_REAN(SKIVMachine& vm);
    static int IntegerRV_REAQ(SKIVMachine& vm);
    static int IntegerRV_DATE(SKIVMachine& vm);
    static int IntegerRV_INNI(SKIVMachine& vm);
    static int IntegerRV_INOK(SKIVMachine& vm);
    static int IntegerRV_DAYT(SKIVMachine& vm);
    static int IntegerRV_MONT(SKIVMachine& vm);
    static int IntegerRV_FTOI(SKIVMachine& vm);
    static int IntegerRV_MUTE(SKIVMachine& vm);
    static int IntegerRV_WOLF(SKIVMachine& vm);
    static int IntegerRV_RACE(SKIVMachine& vm);
    static int IntegerRV_SCOL(SKIVMachine& vm);
    static int IntegerRV_SORQ(SKIVMachine& vm);
    static int IntegerRV_MSEC(SKIVMachine& vm);
    static int IntegerRV_WNTI(SKIVMachine& vm);

    // Float functions
    static float FloatRV_MOVX(SKIVMachine& vm);
    static float FloatRV_MOVY(SKIVMachine& vm);
    static float FloatRV_SIN_(SKIVMachine& vm);
    static float FloatRV_COS_(SKIVMachine& vm);
    static float FloatRV_TAN_(SKIVMachine& vm);
    static float FloatRV_ASIN(SKIVMachine& vm);
    static float FloatRV_ACOS(SKIVMachine& vm);
    static float FloatRV_ATAN(SKIVMachine& vm);
    static float FloatRV_SQRT(SKIVMachine& vm);
    static float FloatRV_PACE(SKIVMachine& vm);
    static float FloatRV_STOF(SKIVMachine& vm);
    static float FloatRV_INNF(SKIVMachine& vm);
    static float FloatRV_ITOF(SKIVMachine& vm);

    // String functions
    static void StringRV_VTOS(SKIVMachine& vm, std::string& result);
    static void StringRV_SORC(SKIVMachine& vm, std::string& result);
    static void StringRV_READ(SKIVMachine& vm, std::string& result);
    static void StringRV_SUBS(SKIVMachine& vm, std::string& result);
    static void StringRV_BUTY(SKIVMachine& vm, std::string& result);
    static void StringRV_WILD(SKIVMachine& vm, std::string& result);
    static void StringRV_WRLD(SKIVMachine& vm, std::string& result);
    static void StringRV_SKIV(SKIVMachine& vm, std::string& result);
    static void StringRV_WNAM(SKIVMachine& vm, std::string& result);
    static void StringRV_GNAM(SKIVMachine& vm, std::string& result);
    static void StringRV_PSWD(SKIVMachine& vm, std::string& result);
    static void StringRV_WUID(SKIVMachine& vm, std::string& result);
    static void StringRV_RTIF(SKIVMachine& vm, std::string& result);
    static void StringRV_INNL(SKIVMachine& vm, std::string& result);
    static void StringRV_GAMN(SKIVMachine& vm, std::string& result);
    static void StringRV_FVWM(SKIVMachine& vm, std::string& result);

    // Variables
    static SKIVVar* Variable_GAME(SKIVMachine& vm);

    // The GIDS command dispatcher and its second words, in sub-table order
    static void Command_GIDS(SKIVMachine& vm);
    static void Command_ROOT(SKIVMachine& vm);
    static void Command_FMLY(SKIVMachine& vm);
    static void Command_GNUS(SKIVMachine& vm);
    static void Command_SPCS(SKIVMachine& vm);
    // Indexed by the second word's place in GidsSubTable, so the order of the initialisers must
    // follow that table.
    static const std::array<CommandHandler, std::size(GidsSubTable)> GidsSubHandlers;

    // The FILE command dispatcher and its second words, in sub-table order
    static void Command_FILE(SKIVMachine& vm);
    static void Command_OOPE(SKIVMachine& vm);
    static void Command_OCLO(SKIVMachine& vm);
    static void Command_OFLU(SKIVMachine& vm);
    static void Command_IOPE(SKIVMachine& vm);
    static void Command_ICLO(SKIVMachine& vm);
    static void Command_JDEL(SKIVMachine& vm);
    static void Command_GLOB(SKIVMachine& vm);
    // Follows the order of FileSubTable, which also fixes its size; a row moved there must be
    // moved here.
    static const std::array<CommandHandler, std::size(FileSubTable)> FileSubHandlers;
};
