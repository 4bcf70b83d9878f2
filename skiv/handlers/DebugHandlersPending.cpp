// The handlers of this family whose subsystem is not built yet: each raises
// a script run error naming its row. A handler moves out of this file
// when it is built.
#include "skiv/handlers/DebugHandlers.h"
#include "skiv/handlers/PendingHandlers.h"

OMB_PENDING_COMMAND(DebugHandlers, MEMX, "MEMX")
OMB_PENDING_INTEGER_RV(DebugHandlers, PAWS, "PAWS")
OMB_PENDING_INTEGER_RV(DebugHandlers, CODF, "CODF")
OMB_PENDING_INTEGER_RV(DebugHandlers, CODG, "CODG")
OMB_PENDING_INTEGER_RV(DebugHandlers, CODS, "CODS")
OMB_PENDING_INTEGER_RV(DebugHandlers, CODE, "CODE")
OMB_PENDING_INTEGER_RV(DebugHandlers, CODP, "CODP")
OMB_PENDING_INTEGER_RV(DebugHandlers, HEAP, "HEAP")
OMB_PENDING_STRING_RV(DebugHandlers, DBGHash, "DBG#")
OMB_PENDING_STRING_RV(DebugHandlers, DBGA, "DBGA")
OMB_PENDING_AGENT_RV(DebugHandlers, TACK, "TACK")
OMB_PENDING_COMMAND(DebugHandlers, PAWS, "DBG: PAWS")
OMB_PENDING_COMMAND(DebugHandlers, PLAY, "DBG: PLAY")
OMB_PENDING_COMMAND(DebugHandlers, TOCK, "DBG: TOCK")
OMB_PENDING_COMMAND(DebugHandlers, FLSH, "DBG: FLSH")
OMB_PENDING_COMMAND(DebugHandlers, POLL, "DBG: POLL")
OMB_PENDING_COMMAND(DebugHandlers, OUTV, "DBG: OUTV")
OMB_PENDING_COMMAND(DebugHandlers, OUTS, "DBG: OUTS")
OMB_PENDING_COMMAND(DebugHandlers, PROF, "DBG: PROF")
OMB_PENDING_COMMAND(DebugHandlers, CPRO, "DBG: CPRO")
OMB_PENDING_COMMAND(DebugHandlers, ASRT, "DBG: ASRT")
OMB_PENDING_COMMAND(DebugHandlers, WTIK, "DBG: WTIK")
OMB_PENDING_COMMAND(DebugHandlers, TACK, "DBG: TACK")
