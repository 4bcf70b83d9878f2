// Handlers that the dictionary's rows fix by themselves: the dispatchers of
// the head rows of two-word commands, which read the position of the second
// word and call the handler at that position of their family's array, and
// ENDI, whose work the compiler has already done.
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/SubCommandDispatch.h"
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/GeneralHandlers.h"
#include "skiv/handlers/CreatureHandlers.h"
#include "skiv/handlers/MapHandlers.h"
#include "skiv/handlers/DisplayHandlers.h"
#include "skiv/handlers/SoundHandlers.h"
#include "skiv/handlers/CompoundHandlers.h"
#include "skiv/handlers/DebugHandlers.h"
#include "skiv/handlers/PortHandlers.h"
#include "skiv/handlers/HistoryHandlers.h"

// Takes no operands and changes nothing, so execution simply goes on after it.
void GeneralHandlers::Command_ENDI(SKIVMachine&) {}

// The order here must be that of NewSubTable, because the position is the index: 0 runs SIMP, 1
// COMP, 2 VHCL and 3 CREA. The length follows the table through std::size, but the order is kept
// by hand. All entries have the same type, so two swapped names would still compile and run the
// wrong command.
const std::array<CommandHandler, std::size(NewSubTable)> AgentHandlers::NewSubHandlers =
    ListSubHandlers<std::size(NewSubTable)>(&AgentHandlers::Command_SIMP, &AgentHandlers::Command_COMP,
                                            &AgentHandlers::Command_VHCL, &AgentHandlers::Command_CREA);
// The first call picks the handler from the position, and the second runs it on the same machine.
// The position has to be read first, since the handler then fetches its own operands from that
// machine.
void AgentHandlers::Command_NEW(SKIVMachine& vm) { SubHandlerAt(vm, NewSubHandlers)(vm); }

// Position 0 is WRIT and position 1 is WRTPlus. A row added to MesgSubTable needs its handler
// added here at the same place.
const std::array<CommandHandler, std::size(MesgSubTable)> AgentHandlers::MesgSubHandlers =
    ListSubHandlers<std::size(MesgSubTable)>(&AgentHandlers::Command_WRIT, &AgentHandlers::Command_WRTPlus);
void AgentHandlers::Command_MESG(SKIVMachine& vm) { SubHandlerAt(vm, MesgSubHandlers)(vm); }

// Eight commands, from INEW at 0 to KRAK at 7. The integer, string and agent functions of PRT have
// arrays of their own further down, because their handlers return different types.
const std::array<CommandHandler, std::size(PrtCommandSubTable)> PortHandlers::PrtCommandSubHandlers =
    ListSubHandlers<std::size(PrtCommandSubTable)>(&PortHandlers::Command_INEW, &PortHandlers::Command_IZAP,
                                                   &PortHandlers::Command_ONEW, &PortHandlers::Command_OZAP,
                                                   &PortHandlers::Command_JOIN, &PortHandlers::Command_SEND,
                                                   &PortHandlers::Command_BANG, &PortHandlers::Command_KRAK);
void PortHandlers::Command_PRT(SKIVMachine& vm) { SubHandlerAt(vm, PrtCommandSubHandlers)(vm); }

// The four listings go in the order root, family, genus, species, at positions 0 to 3.
const std::array<CommandHandler, std::size(GidsSubTable)> GeneralHandlers::GidsSubHandlers =
    ListSubHandlers<std::size(GidsSubTable)>(&GeneralHandlers::Command_ROOT, &GeneralHandlers::Command_FMLY,
                                             &GeneralHandlers::Command_GNUS, &GeneralHandlers::Command_SPCS);
void GeneralHandlers::Command_GIDS(SKIVMachine& vm) { SubHandlerAt(vm, GidsSubHandlers)(vm); }

// KILL at position 6 is the compound agents' own. GENE has a KILL too, in CreatureHandlers, and
// the class name keeps the two apart.
const std::array<CommandHandler, std::size(PatSubTable)> CompoundHandlers::PatSubHandlers =
    ListSubHandlers<std::size(PatSubTable)>(&CompoundHandlers::Command_DULL, &CompoundHandlers::Command_BUTT,
                                            &CompoundHandlers::Command_TEXT, &CompoundHandlers::Command_FIXD,
                                            &CompoundHandlers::Command_CMRA, &CompoundHandlers::Command_GRPH,
                                            &CompoundHandlers::Command_KILL);
// PAT has no work of its own: the part commands above do everything, including reading their
// operands.
void CompoundHandlers::Command_PAT(SKIVMachine& vm) { SubHandlerAt(vm, PatSubHandlers)(vm); }

// Positions run from PAWS at 0 to TACK at 12. PAWS and TACK also exist as functions without the
// DBG: prefix; those are separate handlers and do not pass through this array.
const std::array<CommandHandler, std::size(DbgSubTable)> DebugHandlers::DbgSubHandlers =
    ListSubHandlers<std::size(DbgSubTable)>(
        &DebugHandlers::Command_PAWS, &DebugHandlers::Command_PLAY, &DebugHandlers::Command_TOCK,
        &DebugHandlers::Command_FLSH, &DebugHandlers::Command_POLL, &DebugHandlers::Command_OUTV,
        &DebugHandlers::Command_OUTS, &DebugHandlers::Command_PROF, &DebugHandlers::Command_CPRO,
        &DebugHandlers::Command_HTML, &DebugHandlers::Command_ASRT, &DebugHandlers::Command_WTIK,
        &DebugHandlers::Command_TACK);
// Each DBG: command passes through here, so its position is consumed before a handler such as OUTS
// fetches its operand.
void DebugHandlers::Command_DBG(SKIVMachine& vm) { SubHandlerAt(vm, DbgSubHandlers)(vm); }

// The two groups are not in the same order: SETN, SETD, SETL, SETT stand at 0 to 3, but the dumps
// go DMPB, DMPL, DMPT, DMPN, DMPD at 4 to 8. Do not line them up unless BrnSubTable changes with
// them.
const std::array<CommandHandler, std::size(BrnSubTable)> CreatureHandlers::BrnSubHandlers =
    ListSubHandlers<std::size(BrnSubTable)>(
        &CreatureHandlers::Command_SETN, &CreatureHandlers::Command_SETD, &CreatureHandlers::Command_SETL,
        &CreatureHandlers::Command_SETT, &CreatureHandlers::Command_DMPB, &CreatureHandlers::Command_DMPL,
        &CreatureHandlers::Command_DMPT, &CreatureHandlers::Command_DMPN, &CreatureHandlers::Command_DMPD);
void CreatureHandlers::Command_BRN(SKIVMachine& vm) { SubHandlerAt(vm, BrnSubHandlers)(vm); }

// CROS is at 0 and CLON at 4. The CROS of HIST is a different handler, an integer function in
// HistoryHandlers.
const std::array<CommandHandler, std::size(GeneSubTable)> CreatureHandlers::GeneSubHandlers =
    ListSubHandlers<std::size(GeneSubTable)>(&CreatureHandlers::Command_CROS, &CreatureHandlers::Command_MOVE,
                                             &CreatureHandlers::Command_KILL, &CreatureHandlers::Command_LOAD,
                                             &CreatureHandlers::Command_CLON);
void CreatureHandlers::Command_GENE(SKIVMachine& vm) { SubHandlerAt(vm, GeneSubHandlers)(vm); }

// Output commands come first, at 0 to 2, then the input ones at 3 and 4, then JDEL at 5 and GLOB
// at 6.
const std::array<CommandHandler, std::size(FileSubTable)> GeneralHandlers::FileSubHandlers =
    ListSubHandlers<std::size(FileSubTable)>(&GeneralHandlers::Command_OOPE, &GeneralHandlers::Command_OCLO,
                                             &GeneralHandlers::Command_OFLU, &GeneralHandlers::Command_IOPE,
                                             &GeneralHandlers::Command_ICLO, &GeneralHandlers::Command_JDEL,
                                             &GeneralHandlers::Command_GLOB);
void GeneralHandlers::Command_FILE(SKIVMachine& vm) { SubHandlerAt(vm, FileSubHandlers)(vm); }

// HIST is split by result type, and a word can occur in more than one array with its own position:
// UTXT is 1 here and 2 among the string functions, NAME is 2 and 5, FOTO is 4 and 8.
const std::array<CommandHandler, std::size(HistCommandSubTable)> HistoryHandlers::HistCommandSubHandlers =
    ListSubHandlers<std::size(HistCommandSubTable)>(&HistoryHandlers::Command_EVNT, &HistoryHandlers::Command_UTXT,
                                                    &HistoryHandlers::Command_NAME, &HistoryHandlers::Command_WIPE,
                                                    &HistoryHandlers::Command_FOTO);
void HistoryHandlers::Command_HIST(SKIVMachine& vm) { SubHandlerAt(vm, HistCommandSubHandlers)(vm); }

// Seventeen integer functions, COUN at 0 to CROS at 16. With a list this long, an entry put in the
// middle shifts all the later ones, so it must go in at the same place in HistIntegerRVSubTable.
const std::array<IntegerRVHandler, std::size(HistIntegerRVSubTable)> HistoryHandlers::HistIntegerRVSubHandlers =
    ListSubHandlers<std::size(HistIntegerRVSubTable)>(
        &HistoryHandlers::IntegerRV_COUN, &HistoryHandlers::IntegerRV_TYPE, &HistoryHandlers::IntegerRV_WTIK,
        &HistoryHandlers::IntegerRV_TAGE, &HistoryHandlers::IntegerRV_RTIM, &HistoryHandlers::IntegerRV_CAGE,
        &HistoryHandlers::IntegerRV_GEND, &HistoryHandlers::IntegerRV_GNUS, &HistoryHandlers::IntegerRV_VARI,
        &HistoryHandlers::IntegerRV_FIND, &HistoryHandlers::IntegerRV_FINR, &HistoryHandlers::IntegerRV_SEAN,
        &HistoryHandlers::IntegerRV_TIME, &HistoryHandlers::IntegerRV_YEAR, &HistoryHandlers::IntegerRV_DATE,
        &HistoryHandlers::IntegerRV_MUTE, &HistoryHandlers::IntegerRV_CROS);
// The handler's integer is passed back unchanged as the value of the whole HIST expression.
int HistoryHandlers::IntegerRV_HIST(SKIVMachine& vm) { return SubHandlerAt(vm, HistIntegerRVSubHandlers)(vm); }

// FROM, at position 2, gives an integer; the function that gives an agent is FRMA, in the agent
// array below.
const std::array<IntegerRVHandler, std::size(PrtIntegerRVSubTable)> PortHandlers::PrtIntegerRVSubHandlers =
    ListSubHandlers<std::size(PrtIntegerRVSubTable)>(&PortHandlers::IntegerRV_ITOT, &PortHandlers::IntegerRV_OTOT,
                                                     &PortHandlers::IntegerRV_FROM);
int PortHandlers::IntegerRV_PRT(SKIVMachine& vm) { return SubHandlerAt(vm, PrtIntegerRVSubHandlers)(vm); }

// String functions share a type that returns nothing and fills a string given by reference, so
// they cannot sit with the integer functions.
const std::array<StringRVHandler, std::size(HistStringRVSubTable)> HistoryHandlers::HistStringRVSubHandlers =
    ListSubHandlers<std::size(HistStringRVSubTable)>(
        &HistoryHandlers::StringRV_MON1, &HistoryHandlers::StringRV_MON2, &HistoryHandlers::StringRV_UTXT,
        &HistoryHandlers::StringRV_WNAM, &HistoryHandlers::StringRV_WUID, &HistoryHandlers::StringRV_NAME,
        &HistoryHandlers::StringRV_NEXT, &HistoryHandlers::StringRV_PREV, &HistoryHandlers::StringRV_FOTO);
// The caller's string goes straight to the chosen handler, which writes the result into it.
void HistoryHandlers::StringRV_HIST(SKIVMachine& vm, std::string& result) {
    SubHandlerAt(vm, HistStringRVSubHandlers)(vm, result);
}

// One entry, so 0 is the one valid position. The array form is kept so that PRT's string functions
// dispatch like the others.
const std::array<StringRVHandler, std::size(PrtStringRVSubTable)> PortHandlers::PrtStringRVSubHandlers =
    ListSubHandlers<std::size(PrtStringRVSubTable)>(&PortHandlers::StringRV_NAME);
void PortHandlers::StringRV_PRT(SKIVMachine& vm, std::string& result) {
    SubHandlerAt(vm, PrtStringRVSubHandlers)(vm, result);
}

// Also a single entry, at position 0, with a handler type that returns an AgentHandle.
const std::array<AgentRVHandler, std::size(PrtAgentRVSubTable)> PortHandlers::PrtAgentRVSubHandlers =
    ListSubHandlers<std::size(PrtAgentRVSubTable)>(&PortHandlers::AgentRV_FRMA);
AgentHandle PortHandlers::AgentRV_PRT(SKIVMachine& vm) { return SubHandlerAt(vm, PrtAgentRVSubHandlers)(vm); }
