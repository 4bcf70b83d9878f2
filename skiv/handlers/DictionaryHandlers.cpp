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

void GeneralHandlers::Command_ENDI(SKIVMachine&) {}

const CommandHandler AgentHandlers::NewSubHandlers[4] = {
    &AgentHandlers::Command_SIMP,
    &AgentHandlers::Command_COMP,
    &AgentHandlers::Command_VHCL,
    &AgentHandlers::Command_CREA,
};
void AgentHandlers::Command_NEW(SKIVMachine& vm) {
    NewSubHandlers[ReadSubCommandPosition(vm, 4)](vm);
}

const CommandHandler AgentHandlers::MesgSubHandlers[2] = {
    &AgentHandlers::Command_WRIT,
    &AgentHandlers::Command_WRTPlus,
};
void AgentHandlers::Command_MESG(SKIVMachine& vm) {
    MesgSubHandlers[ReadSubCommandPosition(vm, 2)](vm);
}

const CommandHandler PortHandlers::PrtCommandSubHandlers[8] = {
    &PortHandlers::Command_INEW,
    &PortHandlers::Command_IZAP,
    &PortHandlers::Command_ONEW,
    &PortHandlers::Command_OZAP,
    &PortHandlers::Command_JOIN,
    &PortHandlers::Command_SEND,
    &PortHandlers::Command_BANG,
    &PortHandlers::Command_KRAK,
};
void PortHandlers::Command_PRT(SKIVMachine& vm) {
    PrtCommandSubHandlers[ReadSubCommandPosition(vm, 8)](vm);
}

const CommandHandler GeneralHandlers::GidsSubHandlers[4] = {
    &GeneralHandlers::Command_ROOT,
    &GeneralHandlers::Command_FMLY,
    &GeneralHandlers::Command_GNUS,
    &GeneralHandlers::Command_SPCS,
};
void GeneralHandlers::Command_GIDS(SKIVMachine& vm) {
    GidsSubHandlers[ReadSubCommandPosition(vm, 4)](vm);
}

const CommandHandler CompoundHandlers::PatSubHandlers[7] = {
    &CompoundHandlers::Command_DULL,
    &CompoundHandlers::Command_BUTT,
    &CompoundHandlers::Command_TEXT,
    &CompoundHandlers::Command_FIXD,
    &CompoundHandlers::Command_CMRA,
    &CompoundHandlers::Command_GRPH,
    &CompoundHandlers::Command_KILL,
};
void CompoundHandlers::Command_PAT(SKIVMachine& vm) {
    PatSubHandlers[ReadSubCommandPosition(vm, 7)](vm);
}

const CommandHandler DebugHandlers::DbgSubHandlers[13] = {
    &DebugHandlers::Command_PAWS,
    &DebugHandlers::Command_PLAY,
    &DebugHandlers::Command_TOCK,
    &DebugHandlers::Command_FLSH,
    &DebugHandlers::Command_POLL,
    &DebugHandlers::Command_OUTV,
    &DebugHandlers::Command_OUTS,
    &DebugHandlers::Command_PROF,
    &DebugHandlers::Command_CPRO,
    &DebugHandlers::Command_HTML,
    &DebugHandlers::Command_ASRT,
    &DebugHandlers::Command_WTIK,
    &DebugHandlers::Command_TACK,
};
void DebugHandlers::Command_DBG(SKIVMachine& vm) {
    DbgSubHandlers[ReadSubCommandPosition(vm, 13)](vm);
}

const CommandHandler CreatureHandlers::BrnSubHandlers[9] = {
    &CreatureHandlers::Command_SETN,
    &CreatureHandlers::Command_SETD,
    &CreatureHandlers::Command_SETL,
    &CreatureHandlers::Command_SETT,
    &CreatureHandlers::Command_DMPB,
    &CreatureHandlers::Command_DMPL,
    &CreatureHandlers::Command_DMPT,
    &CreatureHandlers::Command_DMPN,
    &CreatureHandlers::Command_DMPD,
};
void CreatureHandlers::Command_BRN(SKIVMachine& vm) {
    BrnSubHandlers[ReadSubCommandPosition(vm, 9)](vm);
}

const CommandHandler CreatureHandlers::GeneSubHandlers[5] = {
    &CreatureHandlers::Command_CROS,
    &CreatureHandlers::Command_MOVE,
    &CreatureHandlers::Command_KILL,
    &CreatureHandlers::Command_LOAD,
    &CreatureHandlers::Command_CLON,
};
void CreatureHandlers::Command_GENE(SKIVMachine& vm) {
    GeneSubHandlers[ReadSubCommandPosition(vm, 5)](vm);
}

const CommandHandler GeneralHandlers::FileSubHandlers[7] = {
    &GeneralHandlers::Command_OOPE,
    &GeneralHandlers::Command_OCLO,
    &GeneralHandlers::Command_OFLU,
    &GeneralHandlers::Command_IOPE,
    &GeneralHandlers::Command_ICLO,
    &GeneralHandlers::Command_JDEL,
    &GeneralHandlers::Command_GLOB,
};
void GeneralHandlers::Command_FILE(SKIVMachine& vm) {
    FileSubHandlers[ReadSubCommandPosition(vm, 7)](vm);
}

const CommandHandler HistoryHandlers::HistCommandSubHandlers[5] = {
    &HistoryHandlers::Command_EVNT,
    &HistoryHandlers::Command_UTXT,
    &HistoryHandlers::Command_NAME,
    &HistoryHandlers::Command_WIPE,
    &HistoryHandlers::Command_FOTO,
};
void HistoryHandlers::Command_HIST(SKIVMachine& vm) {
    HistCommandSubHandlers[ReadSubCommandPosition(vm, 5)](vm);
}

const IntegerRVHandler HistoryHandlers::HistIntegerRVSubHandlers[17] = {
    &HistoryHandlers::IntegerRV_COUN,
    &HistoryHandlers::IntegerRV_TYPE,
    &HistoryHandlers::IntegerRV_WTIK,
    &HistoryHandlers::IntegerRV_TAGE,
    &HistoryHandlers::IntegerRV_RTIM,
    &HistoryHandlers::IntegerRV_CAGE,
    &HistoryHandlers::IntegerRV_GEND,
    &HistoryHandlers::IntegerRV_GNUS,
    &HistoryHandlers::IntegerRV_VARI,
    &HistoryHandlers::IntegerRV_FIND,
    &HistoryHandlers::IntegerRV_FINR,
    &HistoryHandlers::IntegerRV_SEAN,
    &HistoryHandlers::IntegerRV_TIME,
    &HistoryHandlers::IntegerRV_YEAR,
    &HistoryHandlers::IntegerRV_DATE,
    &HistoryHandlers::IntegerRV_MUTE,
    &HistoryHandlers::IntegerRV_CROS,
};
int HistoryHandlers::IntegerRV_HIST(SKIVMachine& vm) {
    return HistIntegerRVSubHandlers[ReadSubCommandPosition(vm, 17)](vm);
}

const IntegerRVHandler PortHandlers::PrtIntegerRVSubHandlers[3] = {
    &PortHandlers::IntegerRV_ITOT,
    &PortHandlers::IntegerRV_OTOT,
    &PortHandlers::IntegerRV_FROM,
};
int PortHandlers::IntegerRV_PRT(SKIVMachine& vm) {
    return PrtIntegerRVSubHandlers[ReadSubCommandPosition(vm, 3)](vm);
}

const StringRVHandler HistoryHandlers::HistStringRVSubHandlers[9] = {
    &HistoryHandlers::StringRV_MON1,
    &HistoryHandlers::StringRV_MON2,
    &HistoryHandlers::StringRV_UTXT,
    &HistoryHandlers::StringRV_WNAM,
    &HistoryHandlers::StringRV_WUID,
    &HistoryHandlers::StringRV_NAME,
    &HistoryHandlers::StringRV_NEXT,
    &HistoryHandlers::StringRV_PREV,
    &HistoryHandlers::StringRV_FOTO,
};
void HistoryHandlers::StringRV_HIST(SKIVMachine& vm, std::string& result) {
    HistStringRVSubHandlers[ReadSubCommandPosition(vm, 9)](vm, result);
}

const StringRVHandler PortHandlers::PrtStringRVSubHandlers[1] = {
    &PortHandlers::StringRV_NAME,
};
void PortHandlers::StringRV_PRT(SKIVMachine& vm, std::string& result) {
    PrtStringRVSubHandlers[ReadSubCommandPosition(vm, 1)](vm, result);
}

const AgentRVHandler PortHandlers::PrtAgentRVSubHandlers[1] = {
    &PortHandlers::AgentRV_FRMA,
};
AgentHandle PortHandlers::AgentRV_PRT(SKIVMachine& vm) {
    return PrtAgentRVSubHandlers[ReadSubCommandPosition(vm, 1)](vm);
}
