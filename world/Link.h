#pragma once
// A cellular-automaton connection between two rooms that need not touch.
#include "common/PersistantObject.h"

class Link : public PersistantObject {
public:
    const char* GetClassName() const override { return "Link"; }
    ~Link() override;
    bool Write(OmbrelianArchive& archive) const override;
    // Accepts every archive version.
    bool Read(OmbrelianArchive& archive) override;

    // The room at the other end from room, or -1 when room is neither end.
    int GetOtherRoom(int room) const { return room == room1 ? room2 : room == room2 ? room1 : -1; }
    bool Joins(int a, int b) const { return (room1 == a && room2 == b) || (room1 == b && room2 == a); }

    int room1 = -1;
    int room2 = -1;
    int permiability = 0;
    float length = 0.0f;
    float transferToRoom1 = 0.0f;
    float transferToRoom2 = 0.0f;
};
