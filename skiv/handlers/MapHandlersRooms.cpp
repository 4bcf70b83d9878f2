// Building and reading the map from scripts: metarooms, rooms, doors, links,
// room types, size, id bases, backgrounds and the id and location texts.
#include <sstream>

#include "common/FilePath.h"
#include "display/MainCamera.h"
#include "skiv/handlers/ChosenCamera.h"
#include "skiv/handlers/MapHandlers.h"
#include "skiv/handlers/MapHandlersSupport.h"

using namespace map_handlers;

namespace {
// Joins the numbers, each preceded by one blank.
std::string BlankPrefixed(const std::vector<int>& ids) {
    // The leading blank stays in the result: 3 and 7 give " 3 7", and an empty list gives an empty
    // text.
    std::string text;
    for (int id : ids)
        text += " " + std::to_string(id);
    return text;
}
}  // namespace

namespace {
// After a change of the rooms or their connections: the main camera's
// tracking and picture follow at once.
void RefreshMainCamera() { theMainCamera().Refresh(); }
}  // namespace

// The refresh has to follow the reset, or the camera would be brought up to date with the map as
// it was before.
void MapHandlers::Command_MAPK(SKIVMachine&) {
    CurrentMap().Reset();
    RefreshMainCamera();
}

void MapHandlers::Command_MAPD(SKIVMachine& vm) {
    const int width = vm.FetchIntegerRV();
    const int height = vm.FetchIntegerRV();
    CurrentMap().SetMapDimensions(width, height);
    RefreshMainCamera();
}

int MapHandlers::IntegerRV_MAPW(SKIVMachine&) {
    int width = 0, height = 0;
    CurrentMap().GetMapDimensions(width, height);
    return width;
}

int MapHandlers::IntegerRV_MAPH(SKIVMachine&) {
    int width = 0, height = 0;
    CurrentMap().GetMapDimensions(width, height);
    return height;
}

// Changes no room or connection, so no camera refresh follows.
void MapHandlers::Command_BRMI(SKIVMachine& vm) {
    const int metaRoomBase = vm.FetchIntegerRV();
    const int roomBase = vm.FetchIntegerRV();
    CurrentMap().SetIndexBases(metaRoomBase, roomBase);
}

int MapHandlers::IntegerRV_ADDM(SKIVMachine& vm) {
    const int x = vm.FetchIntegerRV();
    const int y = vm.FetchIntegerRV();
    const int width = vm.FetchIntegerRV();
    const int height = vm.FetchIntegerRV();
    std::string background;
    vm.FetchStringRV(background);
    // The name is checked once all operands are fetched and before the map is touched.
    CheckContentName(background);
    int id = -1;
    const bool added = CurrentMap().AddMetaRoom(x, y, width, height, background, id);
    // Refreshed before the result is checked, so the camera is brought up to date whether or not
    // the metaroom was added. The other handlers that keep their result in a bool first do so for
    // the same order.
    RefreshMainCamera();
    Check(added, runErrorAddMetaRoom);
    return id;
}

int MapHandlers::IntegerRV_ADDR(SKIVMachine& vm) {
    // Fetched in a loop and not inside the call's argument list, because C++ does not fix the
    // order in which arguments are evaluated and the operands must be read in script order.
    int values[7];
    for (int& value : values)
        value = vm.FetchIntegerRV();
    int id = -1;
    const bool added =
        CurrentMap().AddRoom(values[0], values[1], values[2], values[3], values[4], values[5], values[6], id);
    RefreshMainCamera();
    Check(added, runErrorAddRoom);
    return id;
}

void MapHandlers::Command_ADDB(SKIVMachine& vm) {
    const int metaRoom = vm.FetchIntegerRV();
    std::string background;
    vm.FetchStringRV(background);
    CheckContentName(background);
    Check(CurrentMap().AddBackground(metaRoom, background), runErrorAddBackground);
}

void MapHandlers::Command_DELR(SKIVMachine& vm) {
    const bool removed = CurrentMap().RemoveRoom(vm.FetchIntegerRV());
    RefreshMainCamera();
    Check(removed, runErrorRemoveRoom);
}

void MapHandlers::Command_DELM(SKIVMachine& vm) {
    const bool removed = CurrentMap().RemoveMetaRoom(vm.FetchIntegerRV());
    RefreshMainCamera();
    Check(removed, runErrorRemoveMetaRoom);
}

void MapHandlers::Command_DOOR(SKIVMachine& vm) {
    const int room1 = vm.FetchIntegerRV();
    const int room2 = vm.FetchIntegerRV();
    const int permiability = vm.FetchIntegerRV();
    const bool set = CurrentMap().SetDoorPermiability(room1, room2, permiability);
    RefreshMainCamera();
    Check(set, runErrorSetDoor);
}

// A failed look-up is a run error and not a 0, so a script that gets 0 back knows it was read from
// the map.
int MapHandlers::IntegerRV_DOOR(SKIVMachine& vm) {
    const int room1 = vm.FetchIntegerRV();
    const int room2 = vm.FetchIntegerRV();
    int permiability = 0;
    Check(CurrentMap().GetDoorPermiability(room1, room2, permiability), runErrorNoDoor);
    return permiability;
}

void MapHandlers::Command_LINK(SKIVMachine& vm) {
    const int room1 = vm.FetchIntegerRV();
    const int room2 = vm.FetchIntegerRV();
    const int permiability = vm.FetchIntegerRV();
    const bool set = CurrentMap().SetLinkPermiability(room1, room2, permiability);
    RefreshMainCamera();
    Check(set, runErrorSetLink);
}

int MapHandlers::IntegerRV_LINK(SKIVMachine& vm) {
    const int room1 = vm.FetchIntegerRV();
    const int room2 = vm.FetchIntegerRV();
    int permiability = 0;
    Check(CurrentMap().GetLinkPermiability(room1, room2, permiability), runErrorGetLink);
    return permiability;
}

void MapHandlers::Command_RTYP(SKIVMachine& vm) {
    const int room = vm.FetchIntegerRV();
    const int type = vm.FetchIntegerRV();
    Check(CurrentMap().SetRoomType(room, type), runErrorRoomType);
}

// Answers -1 for a negative room and for a failed look-up, where the command of the same word
// raises a run error.
int MapHandlers::IntegerRV_RTYP(SKIVMachine& vm) {
    const int room = vm.FetchIntegerRV();
    int type = -1;
    if (room < 0 || !CurrentMap().GetRoomType(room, type))
        return -1;
    return type;
}

// Metarooms and backgrounds: a machine's own camera (SCAM) moves alone;
// without one the main camera and the world's current metaroom follow.

void MapHandlers::Command_META(SKIVMachine& vm) {
    const int metaRoom = vm.FetchIntegerRV();
    // Not const, since the machine's own camera may have them replaced by the metaroom's stored
    // camera location below.
    int cameraX = vm.FetchIntegerRV();
    int cameraY = vm.FetchIntegerRV();
    const int transition = vm.FetchIntegerRV();
    Camera* camera = ChosenCamera(vm);
    if (!camera) {
        // Negative coordinates are passed on as they are; the replacement below serves only a
        // machine's own camera. The transition is used only on this path.
        Check(handler_world::CurrentWorld().SetMetaRoom(metaRoom, transition, cameraX, cameraY, false),
              runErrorOutsideMap);
        return;
    }
    Map& map = CurrentMap();
    int x = 0, y = 0, width = 0, height = 0;
    Check(map.GetMetaRoomLocation(metaRoom, x, y, width, height), runErrorOutsideMap);
    std::string background;
    // A metaroom with no background to show leaves the camera where it is, without a run error.
    if (!map.GetCurrentBackground(metaRoom, background) || background.empty())
        return;
    // One negative coordinate is enough to look up both: -1 and 200 drops the 200 as well.
    if (cameraX < 0 || cameraY < 0)
        Check(map.GetMetaRoomCameraLocation(metaRoom, cameraX, cameraY), runErrorOutsideMap);
    // The rectangle's right and bottom edges are inclusive: x 100 with width 50 ends at 149.
    camera->ChangeMetaRoom(background, IntRect(x, y, x + width - 1, y + height - 1), cameraX, cameraY, 0, false);
}

// A machine's own camera has no metaroom number to ask for here, so the answer is worked out from
// the centre of its view; otherwise it is the map's current metaroom.
int MapHandlers::IntegerRV_META(SKIVMachine& vm) {
    Camera* camera = ChosenCamera(vm);
    if (!camera)
        return CurrentMap().GetCurrentMetaRoom();
    int x = 0, y = 0;
    camera->GetViewCentre(x, y);
    int mapWidth = 0, mapHeight = 0;
    CurrentMap().GetMapDimensions(mapWidth, mapHeight);
    // On a map 1000 wide, x 999 passes and 1000 is a run error. A centre on the map but in no
    // metaroom passes too and gives -1 below.
    Check(x >= 0 && y >= 0 && x < mapWidth && y < mapHeight, runErrorOutsideMap);
    int id = -1;
    if (!CurrentMap().GetMetaRoomIDAt(Vector2D(static_cast<float>(x), static_cast<float>(y)), id))
        return -1;
    return id;
}

void MapHandlers::Command_BKGD(SKIVMachine& vm) {
    const int metaRoom = vm.FetchIntegerRV();
    std::string background;
    vm.FetchStringRV(background);
    const int transition = vm.FetchIntegerRV();
    CheckContentName(background);
    Map& map = CurrentMap();
    // The camera changes only to a background the metaroom lists; another name is passed over
    // without a run error. The metaroom's current background in the map is not set on this path.
    if (Camera* camera = ChosenCamera(vm)) {
        std::set<std::string> names;
        if (map.GetBackgroundNames(metaRoom, names) && names.count(background) != 0)
            camera->ChangeBackground(background, 0);
        return;
    }
    Check(map.SetCurrentBackground(metaRoom, background), runErrorBackground);
    // For a metaroom other than the current one the choice is only recorded in the map, and the
    // main camera is left alone.
    if (metaRoom != map.GetCurrentMetaRoom())
        return;
    // The main camera shows the new background where it stands.
    int x = 0, y = 0, width = 0, height = 0;
    map.GetMetaRoomLocation(metaRoom, x, y, width, height);
    IntRect view;
    // The view's own left and top are handed back as the position, which keeps the camera from
    // moving while the picture changes.
    theMainCamera().GetViewArea(view);
    theMainCamera().ChangeMetaRoomWithTransition(background, IntRect(x, y, x + width - 1, y + height - 1), view.left,
                                                 view.top, transition, false, -1, -1);
}

// The metaroom operand is fetched even when a chosen camera answers and it goes unused, so that
// the script's next operand is read from the right place.
void MapHandlers::StringRV_BKGD(SKIVMachine& vm, std::string& result) {
    const int metaRoom = vm.FetchIntegerRV();
    if (Camera* camera = ChosenCamera(vm)) {
        camera->GetBackgroundName(result);
        return;
    }
    Check(CurrentMap().GetCurrentBackground(metaRoom, result), runErrorCurrentBackground);
}

// The set yields the names sorted and without duplicates, so "sea" and "hill" come out as
// "hill,sea", not in the order they were added.
void MapHandlers::StringRV_BKDS(SKIVMachine& vm, std::string& result) {
    std::set<std::string> names;
    Check(CurrentMap().GetBackgroundNames(vm.FetchIntegerRV(), names), runErrorBackgrounds);
    result.clear();
    for (const std::string& name : names)
        result += (result.empty() ? "" : ",") + name;
}

// Gives x, y, width and height with single blanks between and none in front, unlike the id lists:
// "100 0 800 600".
void MapHandlers::StringRV_MLOC(SKIVMachine& vm, std::string& result) {
    int x = 0, y = 0, width = 0, height = 0;
    Check(CurrentMap().GetMetaRoomLocation(vm.FetchIntegerRV(), x, y, width, height), runErrorOutsideMap);
    result = std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " + std::to_string(height);
}

void MapHandlers::StringRV_RLOC(SKIVMachine& vm, std::string& result) {
    int values[6];
    Check(CurrentMap().GetRoomLocation(vm.FetchIntegerRV(), values[0], values[1], values[2], values[3], values[4],
                                       values[5]),
          runErrorRoomLocation);
    // Must be emptied first, because the loop decides on a separator by whether result is still
    // empty; old text would stay in front of the six numbers.
    result.clear();
    for (int value : values)
        result += (result.empty() ? "" : " ") + std::to_string(value);
}

// Keeps the order in which the map hands out the ids; a map without metarooms gives an empty text.
void MapHandlers::StringRV_EMID(SKIVMachine&, std::string& result) {
    std::vector<int> ids;
    CurrentMap().GetMetaRoomIDs(ids);
    result = BlankPrefixed(ids);
}

void MapHandlers::StringRV_ERID(SKIVMachine& vm, std::string& result) {
    const int metaRoom = vm.FetchIntegerRV();
    std::vector<int> ids;
    // Only -1 asks for the rooms of the whole map. Another negative number goes to the metaroom
    // look-up like any id, and a failure there is a run error.
    if (metaRoom == -1) {
        CurrentMap().GetRoomIDs(ids);
    } else {
        // The call demands a count, but the text is built from ids alone.
        int count = 0;
        Check(CurrentMap().GetRoomIDsInMetaRoom(metaRoom, ids, count), runErrorMetaRoomRooms);
    }
    result = BlankPrefixed(ids);
}
