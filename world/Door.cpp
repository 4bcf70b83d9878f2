/*
 * Fills, copies and archives the boundary pieces of rooms. Set stores the two end points and then
 * derives direction, length and bounds from them, while CopyFrom and Read take those derived
 * values as they stand. The two transfer values are not derived here: they are only copied and
 * archived.
 */
#include "world/Door.h"

#include <algorithm>

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "world/MapGeometry.h"
#include "world/MapReadPool.h"

namespace {
const int doorRegistration = ClassRegistry::Register("Door", MakeTrackedMapObject<Door>);
}  // namespace

Door::~Door() = default;

// Leaves transferToRoom1 and transferToRoom2 as they were, so a piece that is set again keeps its
// old transfers.
void Door::Set(int orientation_, int permiability_, int kind_, int room1_, int room2_, const Vector2D& start_,
               const Vector2D& end_) {
    orientation = orientation_;
    permiability = permiability_;
    kind = kind_;
    room1 = room1_;
    room2 = room2_;
    start = start_;
    end = end_;
    // Comes last because it works from the start and end stored just above.
    DeriveGeometry();
}

// Must run again after start or end is changed directly, or the direction, length and bounds
// describe the old piece.
void Door::DeriveGeometry() {
    direction = map_geometry::Subtract(end, start);
    length = map_geometry::Length(direction);
    // Only y is sorted; x relies on start being the left end. From (0, 300) to (200, 100) the
    // bounds are (0, 100) and (200, 300).
    boundingMinimum = Vector2D(start.x, std::min(start.y, end.y));
    boundingMaximum = Vector2D(end.x, std::max(start.y, end.y));
}

void Door::CopyFrom(const Door& other) {
    orientation = other.orientation;
    permiability = other.permiability;
    kind = other.kind;
    room1 = other.room1;
    room2 = other.room2;
    start = other.start;
    end = other.end;
    direction = other.direction;
    length = other.length;
    boundingMinimum = other.boundingMinimum;
    boundingMaximum = other.boundingMaximum;
    transferToRoom1 = other.transferToRoom1;
    transferToRoom2 = other.transferToRoom2;
}

bool Door::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(static_cast<int32_t>(orientation));
    archive.WriteInt32(static_cast<int32_t>(permiability));
    archive.WriteInt32(static_cast<int32_t>(kind));
    archive.WriteInt32(static_cast<int32_t>(room1));
    archive.WriteInt32(static_cast<int32_t>(room2));
    archive.WriteVector2D(start);
    archive.WriteVector2D(end);
    archive.WriteVector2D(direction);
    archive.WriteInt32(length);
    archive.WriteVector2D(boundingMinimum);
    archive.WriteVector2D(boundingMaximum);
    archive.WriteInt32(transferToRoom1);
    archive.WriteInt32(transferToRoom2);
    return true;
}

// An archive older than kOldestObjectVersion is refused before a field is read, so the piece keeps
// its values. Otherwise the fields come in the order Write gives them.
bool Door::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    int32_t values[5];
    for (int32_t& value : values)
        archive.ReadInt32(value);
    orientation = values[0];
    permiability = values[1];
    kind = values[2];
    room1 = values[3];
    room2 = values[4];
    archive.ReadVector2D(start);
    archive.ReadVector2D(end);
    archive.ReadVector2D(direction);
    archive.ReadInt32(length);
    archive.ReadVector2D(boundingMinimum);
    archive.ReadVector2D(boundingMaximum);
    archive.ReadInt32(transferToRoom1);
    archive.ReadInt32(transferToRoom2);
    return true;
}
