// The handlers of this family whose subsystem is not built yet: each raises
// a script run error naming its row. A handler moves out of this file
// when it is built.
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/PendingHandlers.h"

OMB_PENDING_COMMAND(AgentHandlers, EPAS, "EPAS")
OMB_PENDING_COMMAND(AgentHandlers, PART, "PART")
OMB_PENDING_COMMAND(AgentHandlers, CABN, "CABN")
OMB_PENDING_COMMAND(AgentHandlers, DPAS, "DPAS")
OMB_PENDING_COMMAND(AgentHandlers, GPAS, "GPAS")
OMB_PENDING_COMMAND(AgentHandlers, SPAS, "SPAS")
OMB_PENDING_COMMAND(AgentHandlers, RPAS, "RPAS")
OMB_PENDING_COMMAND(AgentHandlers, CABP, "CABP")
OMB_PENDING_COMMAND(AgentHandlers, NEWC, "NEWC")
OMB_PENDING_COMMAND(AgentHandlers, CABW, "CABW")
OMB_PENDING_COMMAND(AgentHandlers, CABV, "CABV")
OMB_PENDING_INTEGER_RV(AgentHandlers, CABL, "CABL")
OMB_PENDING_INTEGER_RV(AgentHandlers, CABR, "CABR")
OMB_PENDING_INTEGER_RV(AgentHandlers, CABB, "CABB")
OMB_PENDING_INTEGER_RV(AgentHandlers, CABT, "CABT")
OMB_PENDING_INTEGER_RV(AgentHandlers, CABP, "CABP")
OMB_PENDING_INTEGER_RV(AgentHandlers, CABV, "CABV")
OMB_PENDING_COMMAND(AgentHandlers, COMP, "NEW: COMP")
OMB_PENDING_COMMAND(AgentHandlers, VHCL, "NEW: VHCL")
