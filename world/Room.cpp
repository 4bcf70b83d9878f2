/*
 * Answers the height of a room's floor and ceiling at a given x, and stores the room in an
 * archive. Write and Read go through the same fields in the same order, which is all that tells
 * one value from the next, so they must be changed together. The doors and links are held as plain
 * pointers and are not deleted here.
 */
#include "world/Room.h"

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "world/Door.h"
#include "world/Link.h"
#include "world/Map.h"
#include "world/MapReadPool.h"

namespace {
const int roomRegistration = ClassRegistry::Register("Room", MakeTrackedMapObject<Room>);
constexpr const char* kRoomReader = "Room::Read";

// The y of the line through start along direction at x; a vertical line
// answers its start.
float LineYAt(const Vector2D& start, const Vector2D& direction, float x) {
    // Without this test a vertical line would divide by zero.
    if (direction.x == 0.0f)
        return start.y;
    // The line is not cut off at its ends: an x outside the room gets the height of the line
    // carried on. From (100, 50) along (200, 20), x 150 gives 50 + 0.1 * 50 = 55.
    return start.y + direction.y / direction.x * (x - start.x);
}
}  // namespace

Room::~Room() = default;

float Room::CeilingYAt(float x) const { return LineYAt(ceilingStart, ceilingDirection, x); }

float Room::FloorYAt(float x) const { return LineYAt(floorStart, floorDirection, x); }

bool Room::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(static_cast<int32_t>(id));
    archive.WriteInt32(static_cast<int32_t>(metaRoom));
    // The order of this list is part of the stored form and has to equal the one in Read; the same
    // holds for the lists of pieces and neighbours below.
    for (const Vector2D* v : {&floorStart, &floorEnd, &floorDirection, &ceilingStart, &ceilingEnd, &ceilingDirection,
                              &centre, &boundingTopLeft, &boundingBottomRight})
        archive.WriteVector2D(*v);
    archive.WriteInt32(static_cast<int32_t>(lowestPermiability));
    for (const std::vector<Door*>* list : {&pieces, &floorPieces, &ceilingPieces, &leftWallPieces, &rightWallPieces})
        map_archive::WriteObjectList(archive, *list);
    for (const std::vector<int>* list :
         {&leftNeighbours, &rightNeighbours, &upperNeighbours, &lowerNeighbours, &allNeighbours})
        map_archive::WriteIntList(archive, *list);
    archive.WriteInt32(static_cast<int32_t>(roomType));
    // The three values of one channel are stored side by side, channel after channel, not as three
    // whole arrays. A different kChannelCount would shift everything that follows.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        archive.WriteInt32(caValues[channel]);
        archive.WriteInt32(previousCAValues[channel]);
        archive.WriteInt32(olderCAValues[channel]);
    }
    archive.WriteInt32(ownChange);
    archive.WriteInt32(caInput);
    archive.WriteInt32(transferSum);
    archive.WriteInt32(perimeter);
    archive.WriteString(music);
    archive.WriteInt32(static_cast<int32_t>(leftNeighbour));
    archive.WriteInt32(static_cast<int32_t>(rightNeighbour));
    archive.WriteObject(leftFloorDoor);
    archive.WriteObject(rightFloorDoor);
    map_archive::WriteObjectList(archive, links);
    return true;
}

bool Room::Read(OmbrelianArchive& archive) {
    // Tested before the first value is taken, so a refused room is left as it was.
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    // Takes each stored 32-bit number in turn before it goes to its field, so it must be copied
    // out before the next read.
    int32_t value = 0;
    archive.ReadInt32(value);
    id = value;
    archive.ReadInt32(value);
    metaRoom = value;
    for (Vector2D* v : {&floorStart, &floorEnd, &floorDirection, &ceilingStart, &ceilingEnd, &ceilingDirection, &centre,
                        &boundingTopLeft, &boundingBottomRight})
        archive.ReadVector2D(*v);
    archive.ReadInt32(value);
    lowestPermiability = value;
    for (std::vector<Door*>* list : {&pieces, &floorPieces, &ceilingPieces, &leftWallPieces, &rightWallPieces})
        map_archive::ReadObjectList(archive, *list, map_archive::kMaxListEntries, kRoomReader);
    for (std::vector<int>* list :
         {&leftNeighbours, &rightNeighbours, &upperNeighbours, &lowerNeighbours, &allNeighbours})
        map_archive::ReadIntList(archive, *list, map_archive::kMaxListEntries, kRoomReader);
    archive.ReadInt32(value);
    roomType = value;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        archive.ReadInt32(caValues[channel]);
        // The stored value is read first and then dropped, because skipping the read would put
        // every later value out of step. The previous and older values of such a channel are kept
        // as stored.
        if (Map::IsNavigableCA(channel))
            caValues[channel] = 0.0f;
        archive.ReadInt32(previousCAValues[channel]);
        archive.ReadInt32(olderCAValues[channel]);
    }
    archive.ReadInt32(ownChange);
    archive.ReadInt32(caInput);
    archive.ReadInt32(transferSum);
    archive.ReadInt32(perimeter);
    archive.ReadString(music);
    archive.ReadInt32(value);
    leftNeighbour = value;
    archive.ReadInt32(value);
    rightNeighbour = value;
    leftFloorDoor = map_archive::ReadTyped<Door>(archive);
    rightFloorDoor = map_archive::ReadTyped<Door>(archive);
    map_archive::ReadObjectList(archive, links, map_archive::kMaxListEntries, kRoomReader);
    return true;
}
