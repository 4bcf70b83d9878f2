/*
 * Declares the entry points through which scripts act on creatures and query them. The class holds
 * no data but two constant tables, so whatever a handler changes lives in the machine passed to it
 * or in what it reaches from there. Commands return nothing, integer, float and agent functions
 * return their value, and string functions fill a reference. BRN: and GENE each pair a dispatcher
 * with a table of handlers sized by its sub-table.
 */
#pragma once
// Script handlers of rudedevav: chemistry, drives, body, speech, brain and genome slots.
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

class CreatureHandlers {
public:
    // Commands
    static void Command_STIM(SKIVMachine& vm);
    static void Command_GAIT(SKIVMachine& vm);
    static void Command_MVFT(SKIVMachine& vm);
    static void Command_URGE(SKIVMachine& vm);
    static void Command_LOCI(SKIVMachine& vm);
    static void Command_CHEM(SKIVMachine& vm);
    static void Command_INJR(SKIVMachine& vm);
    // Runs again for as long as it leaves the machine blocked, walking and taking a new direction
    // on each pass. It unblocks when IT is reached or the foot is in no room. Without IT, a door
    // direction sets an aim 500 to that side: direction 7 from x 1200 aims at x 700. Other
    // directions send a stimulus, 48 plus the direction, so 2 sends 50.
    static void Command_APPR(SKIVMachine& vm);
    static void Command_WALK(SKIVMachine& vm);
    // Starts the reach only on the pass that blocks the machine; later passes just poll the pose,
    // so the reach is not restarted.
    static void Command_TOUC(SKIVMachine& vm);
    static void Command_SAYN(SKIVMachine& vm);
    // The two bounds may come in either order. A draw of 300 is latched as 44, its low byte.
    static void Command_LTCY(SKIVMachine& vm);
    static void Command_DREA(SKIVMachine& vm);
    static void Command_MATE(SKIVMachine& vm);
    static void Command_DIRN(SKIVMachine& vm);
    static void Command_WEAR(SKIVMachine& vm);
    static void Command_SWAY(SKIVMachine& vm);
    static void Command_ASLP(SKIVMachine& vm);
    static void Command_UNCS(SKIVMachine& vm);
    static void Command_BODY(SKIVMachine& vm);
    static void Command_NUDE(SKIVMachine& vm);
    static void Command_AGES(SKIVMachine& vm);
    static void Command_DRIV(SKIVMachine& vm);
    static void Command_FACE(SKIVMachine& vm);
    static void Command_ORDR(SKIVMachine& vm);
    static void Command_QUIB(SKIVMachine& vm);
    static void Command_VOCB(SKIVMachine& vm);
    static void Command_SPNL(SKIVMachine& vm);
    static void Command_HAIR(SKIVMachine& vm);
    static void Command_BORN(SKIVMachine& vm);
    static void Command_NOHH(SKIVMachine& vm);
    static void Command_DEAD(SKIVMachine& vm);
    static void Command_DONE(SKIVMachine& vm);
    static void Command_FORF(SKIVMachine& vm);
    static void Command_LIKE(SKIVMachine& vm);
    static void Command_ZOMB(SKIVMachine& vm);

    // Integer functions
    static int IntegerRV_DRVBang(SKIVMachine& vm);
    static int IntegerRV_DEAD(SKIVMachine& vm);
    static int IntegerRV_INSHash(SKIVMachine& vm);
    static int IntegerRV_DIRN(SKIVMachine& vm);
    static int IntegerRV_CAGE(SKIVMachine& vm);
    static int IntegerRV_BYIT(SKIVMachine& vm);
    // FACE is a command, an integer function and a string function; the prefixes keep them apart,
    // as C++ cannot overload on return type alone.
    static int IntegerRV_FACE(SKIVMachine& vm);
    static int IntegerRV_BVAR(SKIVMachine& vm);
    static int IntegerRV_ASLP(SKIVMachine& vm);
    static int IntegerRV_UNCS(SKIVMachine& vm);
    // The same number from which APPR picks the CA channel to follow.
    static int IntegerRV_ATTN(SKIVMachine& vm);
    static int IntegerRV_DECN(SKIVMachine& vm);
    static int IntegerRV_CREA(SKIVMachine& vm);
    // Works from its three operands alone and needs no creature as TARG.
    static int IntegerRV_CATI(SKIVMachine& vm);
    static int IntegerRV_BODY(SKIVMachine& vm);
    static int IntegerRV_TAGE(SKIVMachine& vm);
    static int IntegerRV_EXPR(SKIVMachine& vm);
    static int IntegerRV_ORGN(SKIVMachine& vm);
    static int IntegerRV_ORGI(SKIVMachine& vm);
    static int IntegerRV_DREA(SKIVMachine& vm);
    static int IntegerRV_ZOMB(SKIVMachine& vm);

    // Float functions
    static float FloatRV_DRIV(SKIVMachine& vm);
    static float FloatRV_CHEM(SKIVMachine& vm);
    static float FloatRV_LOCI(SKIVMachine& vm);
    static float FloatRV_DFTX(SKIVMachine& vm);
    static float FloatRV_DFTY(SKIVMachine& vm);
    static float FloatRV_UFTX(SKIVMachine& vm);
    static float FloatRV_UFTY(SKIVMachine& vm);
    static float FloatRV_MTHX(SKIVMachine& vm);
    static float FloatRV_MTHY(SKIVMachine& vm);
    static float FloatRV_ORGF(SKIVMachine& vm);

    // String functions
    static void StringRV_FACE(SKIVMachine& vm, std::string& result);
    static void StringRV_CATX(SKIVMachine& vm, std::string& result);
    static void StringRV_GTOS(SKIVMachine& vm, std::string& result);

    // Agent functions
    static AgentHandle AgentRV_IITT(SKIVMachine& vm);
    static AgentHandle AgentRV_MTOC(SKIVMachine& vm);
    static AgentHandle AgentRV_MTOA(SKIVMachine& vm);
    static AgentHandle AgentRV_HHLD(SKIVMachine& vm);

    // The BRN: command dispatcher and its second words, in sub-table order
    static void Command_BRN(SKIVMachine& vm);
    static void Command_SETN(SKIVMachine& vm);
    static void Command_SETD(SKIVMachine& vm);
    static void Command_SETL(SKIVMachine& vm);
    static void Command_SETT(SKIVMachine& vm);
    static void Command_DMPB(SKIVMachine& vm);
    static void Command_DMPL(SKIVMachine& vm);
    static void Command_DMPT(SKIVMachine& vm);
    static void Command_DMPN(SKIVMachine& vm);
    static void Command_DMPD(SKIVMachine& vm);
    // Entries must keep the order of BrnSubTable. The size follows that table, but too short an
    // initialiser still compiles and leaves empty entries at the end.
    static const std::array<CommandHandler, std::size(BrnSubTable)> BrnSubHandlers;

    // The GENE command dispatcher and its second words, in sub-table order
    static void Command_GENE(SKIVMachine& vm);
    static void Command_CROS(SKIVMachine& vm);
    static void Command_MOVE(SKIVMachine& vm);
    static void Command_KILL(SKIVMachine& vm);
    static void Command_LOAD(SKIVMachine& vm);
    static void Command_CLON(SKIVMachine& vm);
    static const std::array<CommandHandler, std::size(GeneSubTable)> GeneSubHandlers;
};
