// The handlers of this family whose subsystem is not built yet: each raises
// a script run error naming its row. A handler moves out of this file
// when it is built.
#include "skiv/handlers/DisplayHandlers.h"
#include "skiv/handlers/PendingHandlers.h"

OMB_PENDING_COMMAND(DisplayHandlers, CMRA, "CMRA")
OMB_PENDING_COMMAND(DisplayHandlers, CMRP, "CMRP")
OMB_PENDING_COMMAND(DisplayHandlers, CMRT, "CMRT")
OMB_PENDING_COMMAND(DisplayHandlers, DMAP, "DMAP")
OMB_PENDING_COMMAND(DisplayHandlers, LINE, "LINE")
OMB_PENDING_COMMAND(DisplayHandlers, TRCK, "TRCK")
OMB_PENDING_COMMAND(DisplayHandlers, TRAN, "TRAN")
OMB_PENDING_COMMAND(DisplayHandlers, ZOOM, "ZOOM")
OMB_PENDING_COMMAND(DisplayHandlers, SNAP, "SNAP")
OMB_PENDING_COMMAND(DisplayHandlers, TNTW, "TNTW")
OMB_PENDING_COMMAND(DisplayHandlers, TINT, "TINT")
OMB_PENDING_COMMAND(DisplayHandlers, FRSH, "FRSH")
OMB_PENDING_COMMAND(DisplayHandlers, WDOW, "WDOW")
OMB_PENDING_INTEGER_RV(DisplayHandlers, WNDT, "WNDT")
OMB_PENDING_INTEGER_RV(DisplayHandlers, WNDB, "WNDB")
OMB_PENDING_INTEGER_RV(DisplayHandlers, CMRX, "CMRX")
OMB_PENDING_INTEGER_RV(DisplayHandlers, CMRY, "CMRY")
OMB_PENDING_INTEGER_RV(DisplayHandlers, WNDL, "WNDL")
OMB_PENDING_INTEGER_RV(DisplayHandlers, WNDR, "WNDR")
OMB_PENDING_INTEGER_RV(DisplayHandlers, WNDW, "WNDW")
OMB_PENDING_INTEGER_RV(DisplayHandlers, WNDH, "WNDH")
OMB_PENDING_INTEGER_RV(DisplayHandlers, LOFT, "LOFT")
OMB_PENDING_INTEGER_RV(DisplayHandlers, SNAX, "SNAX")
OMB_PENDING_INTEGER_RV(DisplayHandlers, WDOW, "WDOW")
OMB_PENDING_AGENT_RV(DisplayHandlers, TRCK, "TRCK")
