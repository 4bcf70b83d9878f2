#pragma once
// What the map handlers share: the current world's map and the check that
// raises a run error when it refuses.
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/CurrentWorld.h"
#include "world/Map.h"

namespace map_handlers {

inline Map& CurrentMap() { return handler_world::CurrentWorld().GetMap(); }

// Raises the run error when the map refused.
inline void Check(bool accepted, RunErrorNumber error) {
    if (!accepted)
        ThrowRunError(error);
}

}  // namespace map_handlers
