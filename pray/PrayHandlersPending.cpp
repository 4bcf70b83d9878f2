// The handlers of this family whose subsystem is not built yet: each raises
// a script run error naming its row. A handler moves out of this file
// when it is built.
#include "pray/PrayHandlers.h"
#include "skiv/handlers/PendingHandlers.h"

OMB_PENDING_COMMAND(PrayHandlers, REFR, "PRAY REFR")
OMB_PENDING_COMMAND(PrayHandlers, GARB, "PRAY GARB")
OMB_PENDING_INTEGER_RV(PrayHandlers, COUN, "PRAY COUN")
OMB_PENDING_INTEGER_RV(PrayHandlers, AGTI, "PRAY AGTI")
OMB_PENDING_INTEGER_RV(PrayHandlers, DEPS, "PRAY DEPS")
OMB_PENDING_INTEGER_RV(PrayHandlers, FILE, "PRAY FILE")
OMB_PENDING_INTEGER_RV(PrayHandlers, TEST, "PRAY TEST")
OMB_PENDING_INTEGER_RV(PrayHandlers, INJT, "PRAY INJT")
OMB_PENDING_INTEGER_RV(PrayHandlers, SIZE, "PRAY SIZE")
OMB_PENDING_INTEGER_RV(PrayHandlers, EXPO, "PRAY EXPO")
OMB_PENDING_INTEGER_RV(PrayHandlers, IMPO, "PRAY IMPO")
OMB_PENDING_INTEGER_RV(PrayHandlers, MAKE, "PRAY MAKE")
OMB_PENDING_STRING_RV(PrayHandlers, PREV, "PRAY PREV")
OMB_PENDING_STRING_RV(PrayHandlers, NEXT, "PRAY NEXT")
OMB_PENDING_STRING_RV(PrayHandlers, AGTS, "PRAY AGTS")
