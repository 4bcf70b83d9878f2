#include "world/DefaultMap.h"

#include "world/Map.h"

namespace {
constexpr int kMapSize = 8000;
constexpr int kGridCellSize = 200;

struct RoomCorners {
    int xLeft, xRight, yLeftCeiling, yRightCeiling, yLeftFloor, yRightFloor;
};
// Two rooms over two, with sloping floors between them.
constexpr RoomCorners kRooms[] = {
    {0, 200, 0, 0, 100, 300},
    {200, 400, 0, 0, 300, 200},
    {0, 200, 100, 300, 500, 500},
    {200, 400, 300, 200, 500, 500},
};
}  // namespace

void BuildDefaultMap(Map& map, const std::string& background) {
    // Each step's answer is ignored: on an empty map none of them can fail.
    map.SetMapDimensions(kMapSize, kMapSize);
    int metaRoom = 0;
    map.AddMetaRoom(0, 0, kMapSize, kMapSize, background, metaRoom);
    for (const RoomCorners& r : kRooms) {
        int id = 0;
        map.AddRoom(metaRoom, r.xLeft, r.xRight, r.yLeftCeiling, r.yRightCeiling, r.yLeftFloor, r.yRightFloor, id);
    }
    map.SetDoorPermiability(1, 3, 0);
    map.AddBackground(metaRoom, background);
    map.SetCurrentBackground(metaRoom, background);
    map.SetCurrentMetaRoom(metaRoom);
    map.SetGridCellSize(kGridCellSize);
}
