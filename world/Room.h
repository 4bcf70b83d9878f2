#pragma once
// A four-sided area of a metaroom: vertical left and right walls, a straight
// ceiling and floor that may slope, its boundary pieces and neighbours, and
// its cellular-automaton values. The map owns it; the pieces and links it
// lists belong to the map.
#include <string>
#include <vector>

#include "common/PersistantObject.h"
#include "common/Vector2D.h"

class Door;
class Link;

class Room : public PersistantObject {
public:
    static constexpr int kChannelCount = 20;
    static constexpr int kRoomTypeCount = 16;

    Room() = default;
    Room(int id, int metaRoom) : id(id), metaRoom(metaRoom) {}
    ~Room() override;

    const char* GetClassName() const override { return "Room"; }
    bool Write(OmbrelianArchive& archive) const override;
    // Reads what Write wrote; a navigable channel's current value reads as 0.
    // Ids and pieces are checked by the map that reads the room.
    bool Read(OmbrelianArchive& archive) override;

    // The y of the ceiling (floor) line at x.
    float CeilingYAt(float x) const;
    float FloorYAt(float x) const;

    int id = -1;
    int metaRoom = -1;
    Vector2D floorStart, floorEnd, floorDirection;
    Vector2D ceilingStart, ceilingEnd, ceilingDirection;
    Vector2D centre;
    Vector2D boundingTopLeft, boundingBottomRight;

    std::vector<Door*> pieces;
    std::vector<Door*> floorPieces;
    std::vector<Door*> ceilingPieces;
    std::vector<Door*> leftWallPieces;
    std::vector<Door*> rightWallPieces;

    std::vector<int> leftNeighbours, rightNeighbours, upperNeighbours, lowerNeighbours, allNeighbours;
    int lowestPermiability = 0x7fffffff;

    int roomType = 0;
    float caValues[kChannelCount] = {};
    float previousCAValues[kChannelCount] = {};
    float olderCAValues[kChannelCount] = {};
    float ownChange = 0.0f;
    float caInput = 0.0f;
    float transferSum = 0.0f;
    float perimeter = 0.0f;
    std::string music;

    int leftNeighbour = -1;
    int rightNeighbour = -1;
    Door* leftFloorDoor = nullptr;
    Door* rightFloorDoor = nullptr;
    std::vector<Link*> links;
};
