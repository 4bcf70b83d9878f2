// The handlers of this family whose subsystem is not built yet: each raises
// a script run error naming its row. A handler moves out of this file
// when it is built.
#include "skiv/handlers/CompoundHandlers.h"
#include "skiv/handlers/PendingHandlers.h"

OMB_PENDING_COMMAND(CompoundHandlers, PTXT, "PTXT")
OMB_PENDING_COMMAND(CompoundHandlers, SCAM, "SCAM")
OMB_PENDING_COMMAND(CompoundHandlers, FCUS, "FCUS")
OMB_PENDING_COMMAND(CompoundHandlers, GRPL, "GRPL")
OMB_PENDING_COMMAND(CompoundHandlers, GRPV, "GRPV")
OMB_PENDING_COMMAND(CompoundHandlers, FRMT, "FRMT")
OMB_PENDING_COMMAND(CompoundHandlers, PAGE, "PAGE")
OMB_PENDING_INTEGER_RV(CompoundHandlers, PAGE, "PAGE")
OMB_PENDING_INTEGER_RV(CompoundHandlers, NPGS, "NPGS")
OMB_PENDING_STRING_RV(CompoundHandlers, PTXT, "PTXT")
OMB_PENDING_COMMAND(CompoundHandlers, DULL, "PAT: DULL")
OMB_PENDING_COMMAND(CompoundHandlers, BUTT, "PAT: BUTT")
OMB_PENDING_COMMAND(CompoundHandlers, TEXT, "PAT: TEXT")
OMB_PENDING_COMMAND(CompoundHandlers, FIXD, "PAT: FIXD")
OMB_PENDING_COMMAND(CompoundHandlers, CMRA, "PAT: CMRA")
OMB_PENDING_COMMAND(CompoundHandlers, GRPH, "PAT: GRPH")
OMB_PENDING_COMMAND(CompoundHandlers, KILL, "PAT: KILL")
