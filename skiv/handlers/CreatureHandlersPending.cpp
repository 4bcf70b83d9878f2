// The handlers of this family whose subsystem is not built yet: each raises
// a script run error naming its row. A handler moves out of this file
// when it is built.
#include "skiv/handlers/CreatureHandlers.h"
#include "skiv/handlers/PendingHandlers.h"

