// The handlers of this family whose subsystem is not built yet: each raises
// a script run error naming its row. A handler moves out of this file
// when it is built.
#include "skiv/handlers/SoundHandlers.h"
#include "skiv/handlers/PendingHandlers.h"

OMB_PENDING_COMMAND(SoundHandlers, RMSC, "RMSC")
OMB_PENDING_COMMAND(SoundHandlers, RCLR, "RCLR")
OMB_PENDING_COMMAND(SoundHandlers, MIDI, "MIDI")
OMB_PENDING_COMMAND(SoundHandlers, MCLR, "MCLR")
OMB_PENDING_COMMAND(SoundHandlers, MMSC, "MMSC")
OMB_PENDING_STRING_RV(SoundHandlers, RMSC, "RMSC")
OMB_PENDING_STRING_RV(SoundHandlers, MMSC, "MMSC")
