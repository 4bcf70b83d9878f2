/*
 * Gathers the functions that carry out script words on agents, as static members grouped by the
 * way they hand back a result. The class keeps no changeable state of its own: a handler gets its
 * input from the SKIVMachine passed in and, in the handlers for appearance, acts on that machine's
 * target agent and current part. Commands return nothing, integer and float functions return the
 * value, string functions fill the caller's string and variable handlers return a pointer. NEW and
 * MESG stand in front of families of second words, whose handlers sit in arrays sized from the
 * dictionary's sub-tables.
 */
#pragma once
// Script handlers of agents: creation, motion, appearance, messages, vehicles, their variables.
// Every handler takes the running machine and fetches its own operands
// in the order of its row's parameter letters.
#include <array>
#include <iterator>
#include <string>

#include "agentvalues/AgentHandle.h"
#include "skiv/OpDescription.h"
#include "skiv/dictionary/Dictionary.h"

// Only references and pointers to these two classes appear below, so a declaration is enough here.
// A source file that calls the machine's methods needs its full definition.
class SKIVMachine;
class SKIVVar;

// The prefix tells apart words that exist in two forms: Command_POSE sets a pose and
// IntegerRV_POSE reads it back. All members are static, so no object is needed to call one.
class AgentHandlers {
public:
    // Commands
    static void Command_EPAS(SKIVMachine& vm);
    static void Command_KILL(SKIVMachine& vm);
    static void Command_TICK(SKIVMachine& vm);
    static void Command_STAR(SKIVMachine& vm);
    static void Command_RTAR(SKIVMachine& vm);
    static void Command_TTAR(SKIVMachine& vm);
    // Takes its poses as raw bytes that follow a count in the script, whereas ANMS parses them
    // from a string at run time.
    static void Command_ANIM(SKIVMachine& vm);
    // Waits by marking the machine blocked and returning, never by looping inside the handler.
    static void Command_OVER(SKIVMachine& vm);
    // A refused pose is reported together with the part and that part's current base image.
    static void Command_POSE(SKIVMachine& vm);
    static void Command_BASE(SKIVMachine& vm);
    static void Command_MVTO(SKIVMachine& vm);
    static void Command_MVSF(SKIVMachine& vm);
    static void Command_MVBY(SKIVMachine& vm);
    static void Command_PART(SKIVMachine& vm);
    static void Command_CABN(SKIVMachine& vm);
    static void Command_DPAS(SKIVMachine& vm);
    static void Command_GPAS(SKIVMachine& vm);
    static void Command_SPAS(SKIVMachine& vm);
    static void Command_FRIC(SKIVMachine& vm);
    static void Command_ATTR(SKIVMachine& vm);
    static void Command_IMSK(SKIVMachine& vm);
    static void Command_ACCG(SKIVMachine& vm);
    static void Command_ELAS(SKIVMachine& vm);
    static void Command_AERO(SKIVMachine& vm);
    static void Command_CLAC(SKIVMachine& vm);
    static void Command_PERM(SKIVMachine& vm);
    // Applies to the current part, as does its integer counterpart, which reads the plane back.
    static void Command_PLNE(SKIVMachine& vm);
    static void Command_RNGE(SKIVMachine& vm);
    static void Command_VELO(SKIVMachine& vm);
    static void Command_RPAS(SKIVMachine& vm);
    static void Command_PUPT(SKIVMachine& vm);
    static void Command_PUHL(SKIVMachine& vm);
    static void Command_CABP(SKIVMachine& vm);
    // A missing sprite file brings up a message and leaves the agent as it was, while other
    // failures in the appearance commands are raised as run errors.
    static void Command_GALL(SKIVMachine& vm);
    static void Command_BHVR(SKIVMachine& vm);
    static void Command_FLTO(SKIVMachine& vm);
    static void Command_CLIK(SKIVMachine& vm);
    static void Command_MOUS(SKIVMachine& vm);
    static void Command_PURE(SKIVMachine& vm);
    static void Command_PAUS(SKIVMachine& vm);
    static void Command_STPT(SKIVMachine& vm);
    // Accepts a string of whole numbers from 0 to 255, at least one of them. Any other token
    // raises a run error before the agent is touched.
    static void Command_ANMS(SKIVMachine& vm);
    // Accepts rates from 1 to 255; zero is refused.
    static void Command_FRAT(SKIVMachine& vm);
    static void Command_FREL(SKIVMachine& vm);
    // Works on the whole agent and ignores the current part, as MIRA does.
    static void Command_SHOW(SKIVMachine& vm);
    static void Command_VOIS(SKIVMachine& vm);
    static void Command_VOIC(SKIVMachine& vm);
    static void Command_SEZZ(SKIVMachine& vm);
    static void Command_NEWC(SKIVMachine& vm);
    static void Command_CABW(SKIVMachine& vm);
    static void Command_MIRA(SKIVMachine& vm);
    static void Command_CABV(SKIVMachine& vm);
    static void Command_HAND(SKIVMachine& vm);

    // Integer functions
    static int IntegerRV_FALL(SKIVMachine& vm);
    static int IntegerRV_TMVT(SKIVMachine& vm);
    static int IntegerRV_TMVB(SKIVMachine& vm);
    static int IntegerRV_TMVF(SKIVMachine& vm);
    static int IntegerRV_MOVS(SKIVMachine& vm);
    static int IntegerRV_FRIC(SKIVMachine& vm);
    static int IntegerRV_WDTH(SKIVMachine& vm);
    static int IntegerRV_HGHT(SKIVMachine& vm);
    static int IntegerRV_UNID(SKIVMachine& vm);
    static int IntegerRV_WALL(SKIVMachine& vm);
    static int IntegerRV_TICK(SKIVMachine& vm);
    static int IntegerRV_CABL(SKIVMachine& vm);
    static int IntegerRV_CABR(SKIVMachine& vm);
    static int IntegerRV_CABB(SKIVMachine& vm);
    static int IntegerRV_CABT(SKIVMachine& vm);
    static int IntegerRV_FMLY(SKIVMachine& vm);
    static int IntegerRV_GNUS(SKIVMachine& vm);
    static int IntegerRV_SPCS(SKIVMachine& vm);
    static int IntegerRV_TOTL(SKIVMachine& vm);
    static int IntegerRV_TOUC(SKIVMachine& vm);
    static int IntegerRV_SEEE(SKIVMachine& vm);
    static int IntegerRV_POSE(SKIVMachine& vm);
    static int IntegerRV_PERM(SKIVMachine& vm);
    static int IntegerRV_ATTR(SKIVMachine& vm);
    static int IntegerRV_AERO(SKIVMachine& vm);
    static int IntegerRV_IMSK(SKIVMachine& vm);
    static int IntegerRV_ELAS(SKIVMachine& vm);
    static int IntegerRV_PLNE(SKIVMachine& vm);
    static int IntegerRV_PUPT(SKIVMachine& vm);
    static int IntegerRV_PUHL(SKIVMachine& vm);
    static int IntegerRV_CABP(SKIVMachine& vm);
    static int IntegerRV_BHVR(SKIVMachine& vm);
    static int IntegerRV_BASE(SKIVMachine& vm);
    static int IntegerRV_PURE(SKIVMachine& vm);
    static int IntegerRV_PAUS(SKIVMachine& vm);
    // Unlike the functions that read base image, pose and plane, this one takes an operand, which
    // it hands on to the agent's visibility test.
    static int IntegerRV_VISI(SKIVMachine& vm);
    static int IntegerRV_TYPE(SKIVMachine& vm);
    static int IntegerRV_CLIK(SKIVMachine& vm);
    static int IntegerRV_CLAC(SKIVMachine& vm);
    static int IntegerRV_MOWS(SKIVMachine& vm);
    static int IntegerRV_MIRA(SKIVMachine& vm);
    static int IntegerRV_CABV(SKIVMachine& vm);

    // Float functions
    static float FloatRV_ACCG(SKIVMachine& vm);
    static float FloatRV_RNGE(SKIVMachine& vm);
    static float FloatRV_RELX(SKIVMachine& vm);
    static float FloatRV_RELY(SKIVMachine& vm);
    static float FloatRV_POSX(SKIVMachine& vm);
    static float FloatRV_POSY(SKIVMachine& vm);
    static float FloatRV_POSL(SKIVMachine& vm);
    static float FloatRV_POSR(SKIVMachine& vm);
    static float FloatRV_POSB(SKIVMachine& vm);
    static float FloatRV_POST(SKIVMachine& vm);
    static float FloatRV_OBST(SKIVMachine& vm);
    static float FloatRV_FLTX(SKIVMachine& vm);
    static float FloatRV_FLTY(SKIVMachine& vm);
    static float FloatRV_DISQ(SKIVMachine& vm);

    // String functions
    static void StringRV_VOIS(SKIVMachine& vm, std::string& result);
    static void StringRV_HAND(SKIVMachine& vm, std::string& result);

    // Agent functions
    static AgentHandle AgentRV_PNTR(SKIVMachine& vm);
    static AgentHandle AgentRV_QUIB(SKIVMachine& vm);
    static AgentHandle AgentRV_NULL(SKIVMachine& vm);
    static AgentHandle AgentRV_HELD(SKIVMachine& vm);
    static AgentHandle AgentRV_CARR(SKIVMachine& vm);
    static AgentHandle AgentRV_AGNT(SKIVMachine& vm);
    static AgentHandle AgentRV_HOTS(SKIVMachine& vm);
    static AgentHandle AgentRV_TWIN(SKIVMachine& vm);
    static AgentHandle AgentRV_NCLS(SKIVMachine& vm);
    static AgentHandle AgentRV_PCLS(SKIVMachine& vm);

    // Variables
    static SKIVVar* Variable_VELX(SKIVMachine& vm);
    // The pointer is not const, so whoever receives it can change the variable as well as read it,
    // which an int or float result would not allow.
    static SKIVVar* Variable_VELY(SKIVMachine& vm);
    static SKIVVar* Variable_AVAR(SKIVMachine& vm);
    static SKIVVar* Variable_OVxx(SKIVMachine& vm);
    static SKIVVar* Variable_MVxx(SKIVMachine& vm);

    // The NEW: command dispatcher and its second words, in sub-table order
    static void Command_NEW(SKIVMachine& vm);
    static void Command_SIMP(SKIVMachine& vm);
    static void Command_COMP(SKIVMachine& vm);
    static void Command_VHCL(SKIVMachine& vm);
    static void Command_CREA(SKIVMachine& vm);
    // The length comes from NewSubTable, so a row added there lengthens this array too. The
    // compiler rejects too many initialisers but accepts too few and value-initialises the rest,
    // and it cannot notice two swapped handlers because they share one signature. Edit both
    // together: the word in row 2 needs its handler at index 2.
    static const std::array<CommandHandler, std::size(NewSubTable)> NewSubHandlers;

    // The MESG command dispatcher and its second words, in sub-table order
    static void Command_MESG(SKIVMachine& vm);
    static void Command_WRIT(SKIVMachine& vm);
    static void Command_WRTPlus(SKIVMachine& vm);
    // Tied to MesgSubTable in the same way, with a length of its own, so a word added to one
    // family does not shift the indices of the other.
    static const std::array<CommandHandler, std::size(MesgSubTable)> MesgSubHandlers;
};
