// The handlers of this family whose subsystem is not built yet: each raises
// a script run error naming its row. A handler moves out of this file
// when it is built.
#include "skiv/handlers/PortHandlers.h"
#include "skiv/handlers/PendingHandlers.h"

OMB_PENDING_COMMAND(PortHandlers, ECON, "ECON")
OMB_PENDING_COMMAND(PortHandlers, INEW, "PRT: INEW")
OMB_PENDING_COMMAND(PortHandlers, IZAP, "PRT: IZAP")
OMB_PENDING_COMMAND(PortHandlers, ONEW, "PRT: ONEW")
OMB_PENDING_COMMAND(PortHandlers, OZAP, "PRT: OZAP")
OMB_PENDING_COMMAND(PortHandlers, JOIN, "PRT: JOIN")
OMB_PENDING_COMMAND(PortHandlers, SEND, "PRT: SEND")
OMB_PENDING_COMMAND(PortHandlers, BANG, "PRT: BANG")
OMB_PENDING_COMMAND(PortHandlers, KRAK, "PRT: KRAK")
OMB_PENDING_INTEGER_RV(PortHandlers, ITOT, "PRT: ITOT")
OMB_PENDING_INTEGER_RV(PortHandlers, OTOT, "PRT: OTOT")
OMB_PENDING_INTEGER_RV(PortHandlers, FROM, "PRT: FROM")
OMB_PENDING_STRING_RV(PortHandlers, NAME, "PRT: NAME")
OMB_PENDING_AGENT_RV(PortHandlers, FRMA, "PRT: FRMA")
