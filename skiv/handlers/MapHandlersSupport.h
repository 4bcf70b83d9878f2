#pragma once
// What the map handlers share: the current world's map and the run errors
// of its refusals.
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/CurrentWorld.h"
#include "world/Map.h"

namespace map_handlers {

inline Map& CurrentMap() { return handler_world::CurrentWorld().GetMap(); }

// Run errors of the map commands ("skiv" indexes).
enum MapRunError {
    errorRemoveRoom = 35,
    errorRemoveMetaRoom = 36,
    errorAddBackground = 37,
    errorMetaRoom = 38,
    errorBackground = 39,
    errorSetDoor = 40,
    errorRoomType = 41,
    errorSetProperty = 42,
    errorRates = 43,
    errorNoRoom = 44,
    errorAlterProperty = 45,
    errorNoDoor = 46,
    errorAddMetaRoom = 47,
    errorAddRoom = 48,
    errorGetProperty = 50,
    errorCurrentBackground = 51,
    errorHighest = 52,
    errorLowest = 53,
    errorSetLink = 72,
    errorGetLink = 73,
    errorGetRates = 75,
    errorMetaRoomRooms = 76,
    errorRoomLocation = 77,
    errorBackgrounds = 78,
    errorEmission = 110,
    errorCategory = 111,
};

// Raises the run error when the map refused.
inline void Check(bool accepted, int error) {
    if (!accepted)
        ThrowRunError(error);
}

}  // namespace map_handlers
