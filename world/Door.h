#pragma once
// One boundary piece of a room: a wall (one room, permiability 0) or a door
// between two rooms (permiability 0..100). The map owns every piece; rooms
// list them by pointer.
#include "common/PersistantObject.h"
#include "common/Vector2D.h"

class Door : public PersistantObject {
public:
    enum Orientation { vertical = 0, horizontal = 1 };
    enum Kind { wall = 1, door = 2 };

    const char* GetClassName() const override { return "Door"; }
    ~Door() override;
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // Stores the given values and derives direction, length and bounds.
    void Set(int orientation, int permiability, int kind, int room1, int room2, const Vector2D& start,
             const Vector2D& end);
    // Derives direction, length and bounds from start and end.
    void DeriveGeometry();
    // Copies every data field of another piece (a scratch piece that
    // reports which piece was struck).
    void CopyFrom(const Door& other);

    int orientation = vertical;
    int permiability = 0;
    int kind = wall;
    int room1 = -1;  // left of a vertical piece, above a horizontal one
    int room2 = -1;
    Vector2D start;
    Vector2D end;
    Vector2D direction;
    float length = 0.0f;
    Vector2D boundingMinimum;
    Vector2D boundingMaximum;
    float transferToRoom1 = 0.0f;
    float transferToRoom2 = 0.0f;
};
