// A creature's feet along floors: the rooms a step may reach, walls in the
// way, the floors under both feet and the slope of the floor stood on; and
// the same step in a vehicle cabin.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "world/Map.h"

namespace {
// Besides being a limit, this serves as the starting value of a minimum, and its negative as that
// of a maximum, so the first candidate replaces it.
constexpr float kLargest = std::numeric_limits<float>::max();
// A floor further below a foot than this does not hold it.
constexpr float kMostDrop = 50.0f;
// Feet stand this far above a floor and stop this far short of a wall.
constexpr float kStandOff = 0.1f;
// How far both feet shift towards a foot that found no floor.
constexpr float kSupportShift = 10.0f;
}  // namespace

// A short list of rooms in a fixed array. Add ignores null, so the result of a neighbour look-up
// can be passed in unchecked, and drops what comes after kMost. The limit is the one
// KeptWalkingRooms has, so either list can be copied whole into the other.
struct Map::WalkingRooms {
    static constexpr int kMost = KeptWalkingRooms::kMost;
    const Room* rooms[kMost] = {};
    int count = 0;
    void Add(const Room* room) {
        if (room && count < kMost)
            rooms[count++] = room;
    }
};

// The best floor found so far for one foot. point, drop and piece mean something only when found
// is set. drop is the floor's y minus the foot's, so it is positive for a floor below the foot and
// negative for one above.
struct Map::FootFloor {
    bool found = false;
    float bestY = kLargest;
    float marker = kLargest;
    Vector2D point;
    float drop = 0.0f;
    const Door* piece = nullptr;
};

// Leaves the list empty when no room holds the foot. A foot in one room gets that room and two
// neighbours on each side, up to five rooms; a foot in several gets the first two and one
// neighbour outwards of each, up to four. Walls and floors outside these rooms play no part in the
// step.
void Map::CollectWalkingRooms(const Vector2D& foot, WalkingRooms& walking) const {
    walking.count = 0;
    int ids[kMaxCandidates];
    Room* rooms[kMaxCandidates];
    int count = 0, chosen = 0;
    if (!FindRoomsAtPoint(foot, ids, rooms, count, chosen))
        return;
    // Answers null for a null room as well as for a failed look-up, so calls can be chained: the
    // neighbour of a missing neighbour is simply missing.
    const auto neighbour = [this](const Room* room, bool left) -> const Room* {
        Room* found = nullptr;
        if (!room || !GetRoom(left ? room->leftNeighbour : room->rightNeighbour, found))
            return nullptr;
        return found;
    };
    if (count == 1) {
        const Room* room = rooms[0];
        walking.Add(room);
        const Room* left = neighbour(room, true);
        walking.Add(left);
        walking.Add(neighbour(left, true));
        const Room* right = neighbour(room, false);
        walking.Add(right);
        walking.Add(neighbour(right, false));
        return;
    }
    const Room* first = rooms[0];
    const Room* second = rooms[1];
    // The room whose floor starts further left must come first, because the outward neighbours are
    // then taken to the left of first and to the right of second.
    if (second->floorStart.x < first->floorStart.x)
        std::swap(first, second);
    walking.Add(first);
    walking.Add(second);
    walking.Add(neighbour(first, true));
    walking.Add(neighbour(second, false));
}

// Reuses the last answer while the foot and the rooms are unchanged. The coordinates are compared
// as bits, so 0 and -0 count as different points. The kept list holds plain pointers to rooms, so
// the stamp has to match before one of them is used. An empty answer is kept too.
void Map::CollectWalkingRooms(const Vector2D& foot, WalkingRooms& walking, KeptWalkingRooms& kept) const {
    const std::uint32_t xBits = std::bit_cast<std::uint32_t>(foot.x);
    const std::uint32_t yBits = std::bit_cast<std::uint32_t>(foot.y);
    if (kept.rooms == m_roomsStamp && kept.xBits == xBits && kept.yBits == yBits) {
        walking.count = kept.count;
        std::copy_n(kept.list, kept.count, walking.rooms);
        return;
    }
    CollectWalkingRooms(foot, walking);
    kept.xBits = xBits;
    kept.yBits = yBits;
    kept.rooms = m_roomsStamp;
    kept.count = walking.count;
    std::copy_n(walking.rooms, walking.count, kept.list);
}

// Looks for a wall piece within the span fromX to toX that overlaps the body's height, both limits
// included. Only right walls are tested when moving right and only left walls otherwise. A piece
// stops the body when its permiability is below the one passed in; an equal value lets it through.
bool Map::FindWallInStep(const WalkingRooms& walking, int permiability, float fromX, float toX, float top, float bottom,
                         bool rightwards, float& correction) {
    // With no wall found this huge value stays in correction, so a caller may add it to a position
    // only when the result is true.
    correction = rightwards ? -kLargest : kLargest;
    bool found = false;
    for (int r = 0; r < walking.count; ++r) {
        const Room& room = *walking.rooms[r];
        for (const Door* piece : rightwards ? room.rightWallPieces : room.leftWallPieces) {
            const float x = piece->start.x;
            if (piece->permiability >= permiability || x < fromX || x > toX ||
                std::max(piece->start.y, piece->end.y) < top || std::min(piece->start.y, piece->end.y) > bottom)
                continue;
            found = true;
            // Moving right with toX 110 and a wall at 105 gives 105 - 110 - 0.1 = -5.1, which
            // brings the leading edge back to 104.9. Moving left with fromX 40 and a wall at 43
            // gives 3.1, so the edge ends at 43.1.
            correction =
                rightwards ? std::max(correction, x - toX - kStandOff) : std::min(correction, x - fromX + kStandOff);
        }
    }
    return found;
}

void Map::FindFloorsUnderFeet(const Vector2D& a, const Vector2D& b, const WalkingRooms& walking, int permiability,
                              bool rightwards, FootFloor floors[2]) {
    const Vector2D feet[] = {a, b};
    for (int f = 0; f < 2; ++f) {
        // PlaceFeetOnFloor may search twice with the same array, so the results of the first
        // search must not survive into the second.
        floors[f] = FootFloor();
        floors[f].marker = rightwards ? -kLargest : kLargest;
    }
    // Both feet in one pass over the pieces, each foot seeing them in the
    // same order as a pass of its own would: a step looks at few pieces,
    // and the loops cost more than the tests.
    for (int r = 0; r < walking.count; ++r)
        for (const Door* piece : walking.rooms[r]->floorPieces) {
            if (piece->permiability >= permiability)
                continue;
            for (int f = 0; f < 2; ++f) {
                const Vector2D& foot = feet[f];
                // Both ends belong to the piece, so a foot exactly where two pieces join is tested
                // against both and does not slip between them.
                if (!(piece->start.x <= foot.x && foot.x <= piece->end.x))
                    continue;
                FootFloor& floor = floors[f];
                // A vertical piece has no slope to divide by and answers its start. Otherwise a
                // piece from (0, 200) along (100, 50) has y 200 + 0.5 * 40 = 220 under a foot at x
                // 40.
                const float y = piece->direction.x == 0.0f ? piece->start.y
                                                           : piece->start.y + piece->direction.y / piece->direction.x *
                                                                                  (foot.x - piece->start.x);
                const float drop = y - foot.y;
                // y grows downwards, so the smallest y is the highest floor, and that one wins.
                // For a foot at y 300 a floor at 349 still holds it and one at 350 does not. The
                // limit applies downwards only: a floor above the foot has a negative drop and
                // passes.
                if (!(drop < kMostDrop && y <= floor.bestY))
                    continue;
                floor.found = true;
                floor.bestY = y;
                floor.point = Vector2D(foot.x, y - kStandOff);
                floor.drop = drop;
                // Between pieces at the same height, the one that starts furthest in the direction
                // of travel is kept. Walking right onto a join at x 100, the piece starting at 100
                // replaces the one starting at 0, so the slope comes from the floor ahead.
                if (rightwards ? piece->start.x > floor.marker : piece->start.x < floor.marker) {
                    floor.piece = piece;
                    floor.marker = piece->start.x;
                }
            }
        }
}

// Puts the body on one of its two feet and reports which, or reports a fall. The feet are taken by
// value because they may be shifted for a second search. All four results are set on each path.
void Map::PlaceFeetOnFloor(Vector2D a, Vector2D b, const WalkingRooms& walking, int permiability, bool rightwards,
                           Vector2D& position, const Door*& floor, bool& secondFootDown, bool& falling) {
    FootFloor floors[2];
    FindFloorsUnderFeet(a, b, walking, permiability, rightwards, floors);
    const auto stand = [&](int foot) {
        position = floors[foot].point;
        floor = floors[foot].piece;
        secondFootDown = foot == 1;
        falling = false;
    };
    // The foot with the smaller drop carries the body, and a tie goes to the first. With drops of
    // 3 and 8 the first foot goes down by 3 and stands; standing on the second would push the
    // first 5 below its floor.
    const auto fromBoth = [&] { stand(floors[1].drop >= floors[0].drop ? 0 : 1); };
    if (floors[0].found && floors[1].found) {
        fromBoth();
        return;
    }
    if (!floors[0].found && !floors[1].found) {
        position = a;
        floor = nullptr;
        secondFootDown = false;
        falling = true;
        return;
    }
    // One foot hangs over nothing: both shift towards it and look again.
    const Vector2D& unsupported = floors[0].found ? b : a;
    const Vector2D& supported = floors[0].found ? a : b;
    // Worked out before either foot moves, since supported and unsupported refer to a and b
    // themselves. With the held foot at 100 and the other at 130, the feet are searched again at
    // 110 and 140.
    const float shift = unsupported.x > supported.x ? kSupportShift : -kSupportShift;
    a.x += shift;
    b.x += shift;
    FindFloorsUnderFeet(a, b, walking, permiability, rightwards, floors);
    if (floors[0].found && floors[1].found)
        fromBoth();
    else if (floors[0].found)
        stand(0);
    else if (floors[1].found)
        stand(1);
    else {
        // This fall starts from the shifted foot, 10 to the side of where it was, unlike the fall
        // above, which starts from the foot as it was passed in.
        position = a;
        floor = nullptr;
        secondFootDown = false;
        falling = true;
    }
}

// As y grows downwards, a negative slope rises to the east. The factor for going downhill in the
// direction faced goes to first, uphill to second, and the other stays 0. A floor along (100, -50)
// has slope -0.5: facing east gives second 0.5, facing west gives first 0.5.
void Map::GetFloorSlopeFactors(bool falling, bool facingEast, const Door* floor, float& first, float& second) {
    first = second = 0.0f;
    if (falling || !floor || floor->direction.x == 0.0f)
        return;
    // A floor steeper than 45 degrees counts as 45, so neither factor exceeds 1.
    const float slope = std::clamp(floor->direction.y / floor->direction.x, -1.0f, 1.0f);
    if (slope == 0.0f)
        return;
    if (facingEast)
        (slope < 0.0f ? second : first) = std::fabs(slope);
    else
        (slope < 0.0f ? first : second) = std::fabs(slope);
}

void Map::StepBodyAlongFloor(const Vector2D& standingFoot, const Vector2D& steppingFootBefore,
                             const Vector2D& steppingFootAfter, float bodyLeft, float bodyRight, float top1, float top2,
                             int permiability, bool facingEast, Vector2D& position, float& firstSlope,
                             float& secondSlope, bool& wallHit, int& side, bool& secondFootDown, bool& falling) const {
    // Lives for this call only, so nothing is carried over to the next step; a caller that repeats
    // steps can pass its own to the other overload.
    KeptWalkingRooms kept;
    StepBodyAlongFloor(standingFoot, steppingFootBefore, steppingFootAfter, bodyLeft, bodyRight, top1, top2,
                       permiability, facingEast, position, firstSlope, secondSlope, wallHit, side, secondFootDown,
                       falling, kept);
}

// The order matters: walls correct the feet first, floors are then sought under the corrected
// feet, and the slope is read from the floor piece so found. Rooms are collected around the
// standing foot alone. side is written only when a wall was hit.
void Map::StepBodyAlongFloor(const Vector2D& standingFoot, const Vector2D& steppingFootBefore,
                             const Vector2D& steppingFootAfter, float bodyLeft, float bodyRight, float top1, float top2,
                             int permiability, bool facingEast, Vector2D& position, float& firstSlope,
                             float& secondSlope, bool& wallHit, int& side, bool& secondFootDown, bool& falling,
                             KeptWalkingRooms& kept) const {
    const float top = std::min(top1, top2);
    const float bottom = std::max(steppingFootBefore.y, steppingFootAfter.y);
    const bool rightwards = steppingFootAfter.x > steppingFootBefore.x;
    // The span runs from where the stepping foot was to the body's leading edge. A foot going from
    // 100 to 120 with bodyRight 135 tests walls from 100 to 135. A step without sideways movement
    // is treated as leftwards.
    const float fromX = rightwards ? steppingFootBefore.x : bodyLeft;
    const float toX = rightwards ? bodyRight : steppingFootBefore.x;
    WalkingRooms walking;
    CollectWalkingRooms(standingFoot, walking, kept);
    Vector2D standing = standingFoot, stepping = steppingFootAfter;
    float correction = 0.0f;
    wallHit = FindWallInStep(walking, permiability, fromX, toX, top, bottom, rightwards, correction);
    if (wallHit) {
        standing.x += correction;
        stepping.x += correction;
        side = rightwards ? 1 : 0;
    }
    const Door* floor = nullptr;
    PlaceFeetOnFloor(standing, stepping, walking, permiability, rightwards, position, floor, secondFootDown, falling);
    GetFloorSlopeFactors(falling, facingEast, floor, firstSlope, secondSlope);
}

// Moves both feet by the same dx, with no change of stride and no slope worked out. The body edges
// are those before the move, so dx is added here, whereas StepBodyAlongFloor uses its edges as
// they are given.
void Map::MoveBodyAlongFloor(const Vector2D& foot1, const Vector2D& foot2, float bodyLeft, float bodyRight, float top,
                             int permiability, float dx, Vector2D& position, bool& wallHit, int& side,
                             bool& secondFootDown, bool& falling) const {
    const float bottom = std::max(foot1.y, foot2.y);
    WalkingRooms walking;
    CollectWalkingRooms(foot1, walking);
    const bool rightwards = dx > 0.0f;
    const float fromX = rightwards ? std::min(foot1.x, foot2.x) : bodyLeft + dx;
    const float toX = rightwards ? bodyRight + dx : std::max(foot1.x, foot2.x);
    float correction = 0.0f;
    wallHit = FindWallInStep(walking, permiability, fromX, toX, top, bottom, rightwards, correction);
    Vector2D a(foot1.x + dx, foot1.y), b(foot2.x + dx, foot2.y);
    if (wallHit) {
        a.x += correction;
        b.x += correction;
        side = rightwards ? 1 : 0;
    }
    const Door* floor = nullptr;
    PlaceFeetOnFloor(a, b, walking, permiability, rightwards, position, floor, secondFootDown, falling);
}

void Map::StepBodyInCabin(const Vector2D& standingFoot, const Vector2D& steppingFoot, float bodyLeft, float bodyRight,
                          float left, float right, float top, float bottom, Vector2D& position, bool& wallHit,
                          int& side, bool& onCabinFloor) {
    static_cast<void>(top);  // the cabin's top takes no part in a step
    const float minX = std::min(standingFoot.x, steppingFoot.x);
    const float maxX = std::max(standingFoot.x, steppingFoot.x);
    // The stepping foot must leave room for the part of the body that reaches past the outermost
    // foot. With the cabin's left at 0, the body's left at 90 and the nearer foot at 100, the
    // limit is 10.1.
    const float limitLeft = left + (minX - bodyLeft) + kStandOff;
    const float limitRight = right - (bodyRight - maxX) - kStandOff;
    float x = steppingFoot.x;
    wallHit = false;
    if (steppingFoot.x < limitLeft) {
        wallHit = true;
        side = 0;
        x = limitLeft;
    } else if (steppingFoot.x > limitRight) {
        wallHit = true;
        side = 1;
        x = limitRight;
    }
    // On the cabin floor the body is placed by its stepping foot; otherwise by its standing foot,
    // moved sideways by the same wall correction. With bottom 300, a stepping foot at y 299.95 is
    // set to 299.9.
    if (steppingFoot.y > bottom - kStandOff) {
        onCabinFloor = true;
        position = Vector2D(x, bottom - kStandOff);
    } else {
        onCabinFloor = false;
        position = Vector2D(standingFoot.x + (x - steppingFoot.x), standingFoot.y);
    }
}
