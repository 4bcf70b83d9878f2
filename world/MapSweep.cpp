// Swept searches: the first contact of a rectangle or a creature body moving
// by a given motion, against the room system's blocking pieces or the sides
// of a vehicle cabin. Nothing here allocates.
#include <algorithm>
#include <cmath>

#include "world/Map.h"
#include "world/MapGeometry.h"
#include "world/RoomSystemShapes.h"

using namespace map_geometry;
using namespace room_system_shapes;

namespace {
// Rooms and pieces are looked at when their bounds come this near the
// swept box.
constexpr float kOverlapMargin = 0.5f;

// A cheap test before the exact crossing checks. The margin lets touching boxes through: with a
// room ending at x 100, a box starting at 100.4 still counts and one starting at 100.5 does not.
bool Overlaps(const Vector2D& lowest, const Vector2D& highest, const Vector2D& boxLowest, const Vector2D& boxHighest) {
    return boxHighest.x + kOverlapMargin > lowest.x && boxLowest.x - kOverlapMargin < highest.x &&
           boxHighest.y + kOverlapMargin > lowest.y && boxLowest.y - kOverlapMargin < highest.y;
}

// The outline's bounds widened by the motion.
void SweptBox(const Vector2D& lowest, const Vector2D& highest, const Vector2D& motion, Vector2D& boxLowest,
              Vector2D& boxHighest) {
    // Only the side the motion points to moves outwards. A box from 10 to 20 on both axes with
    // motion (-5, 3) becomes 5 to 20 in x and 10 to 23 in y.
    boxLowest = Vector2D(lowest.x + std::min(0.0f, motion.x), lowest.y + std::min(0.0f, motion.y));
    boxHighest = Vector2D(highest.x + std::max(0.0f, motion.x), highest.y + std::max(0.0f, motion.y));
}

Vector2D Negate(const Vector2D& v) { return Vector2D(-v.x, -v.y); }

// A cabin side as a segment: 0 left, 1 right, 2 top, 3 bottom.
void CabinSide(int side, float left, float right, float top, float bottom, Vector2D& start, Vector2D& direction) {
    // The numbers must agree with CabinSidesFacing and with the order of the moving points in
    // SweepRectangleInCabin. Each segment starts at its left or top end.
    switch (side) {
    case 0: start = Vector2D(left, top), direction = Vector2D(0.0f, bottom - top); break;
    case 1: start = Vector2D(right, top), direction = Vector2D(0.0f, bottom - top); break;
    case 2: start = Vector2D(left, top), direction = Vector2D(right - left, 0.0f); break;
    default: start = Vector2D(left, bottom), direction = Vector2D(right - left, 0.0f); break;
    }
}

// The sides a motion can strike, horizontal side first.
int CabinSidesFacing(const Vector2D& motion, int sides[2]) {
    // y grows downwards, so a positive motion.y leads to the bottom. Without motion the count is 0
    // and the cabin sweeps report no contact.
    int count = 0;
    if (motion.x < 0.0f)
        sides[count++] = 0;
    else if (motion.x > 0.0f)
        sides[count++] = 1;
    if (motion.y < 0.0f)
        sides[count++] = 2;
    else if (motion.y > 0.0f)
        sides[count++] = 3;
    return count;
}

// The two constants are equal but unrelated: this one is a CabinSide number, the next is compared
// with the result of ClassifyBoundary.
const int kBottomSide = 3;
const int kSweepFloorWall = 3;
}  // namespace

// --- Rectangles --------------------------------------------------------------

bool Map::SweepRectangleInRoom(const Room& room, const Vector2D leading[3], const Vector2D& edge1,
                               const Vector2D& edge2, const Vector2D& motion, const Vector2D& boxLowest,
                               const Vector2D& boxHighest, int permiability, SweepContact& contact) {
    // Contacts are sought both ways: the outline's leading corners run forward onto the pieces,
    // and the pieces' ends run backward onto the leading edges, which catches a piece end that
    // slips between two corners. contact holds the nearest hit so far, also from rooms swept
    // earlier, and is overwritten only by one at least as good.
    bool found = false;
    const Vector2D backwards = Negate(motion);
    // The edge reported for each leading corner; the middle corner belongs to both edges and
    // reports the first.
    const Vector2D* leadingEdges[] = {&edge1, &edge1, &edge2};
    for (const Door* piece : room.pieces) {
        // A piece blocks when its permiability is below the requested one. For a request of 50 a
        // door at 40 blocks and one at 60 is ignored.
        if (piece->permiability >= permiability ||
            !Overlaps(piece->boundingMinimum, piece->boundingMaximum, boxLowest, boxHighest))
            continue;
        for (int i = 0; i < 3; ++i) {
            Vector2D stop, hit;
            if (!FindBoundaryCrossing(leading[i], motion, piece->start, piece->direction, stop, hit))
                continue;
            const Vector2D moved = Subtract(stop, leading[i]);
            const float squared = SquaredLength(moved);
            // Distances are compared squared, which gives the same order without a root. On a tie
            // the earlier contact stays.
            if (squared < contact.squaredDistance) {
                contact.contactPoint = stop;
                contact.displacement = moved;
                contact.piece = piece;
                contact.cornerContact = false;
                contact.edgeInterior = false;
                contact.edgeDirection = *leadingEdges[i];
                contact.squaredDistance = squared;
                found = true;
            }
        }
        // The piece's end points, moving against the motion, onto the
        // leading edges.
        for (const Vector2D* end : {&piece->start, &piece->end}) {
            Vector2D stop, struck;
            int edge = 0;
            // The second edge is tried only if the first is missed, so an end meeting the corner
            // between them counts for the first.
            if (FindBoundaryCrossing(*end, backwards, leading[0], edge1, stop, struck))
                edge = 1;
            else if (FindBoundaryCrossing(*end, backwards, leading[1], edge2, stop, struck))
                edge = 2;
            if (edge == 0)
                continue;
            const float squared = SquaredLength(Subtract(stop, *end));
            // Unlike the corner test above, an equal distance is accepted here, so a piece end
            // replaces a corner contact that is just as near.
            if (squared > contact.squaredDistance)
                continue;
            contact.cornerContact = true;
            contact.cornerPoint = *end;
            // A contact at an end point has no single piece to slide along; cornerPoint and the
            // edge direction describe it instead.
            contact.piece = nullptr;
            contact.edgeDirection = edge == 1 ? edge1 : edge2;
            // True only when the edge was struck between its ends, not at one of the outline's own
            // corners.
            contact.edgeInterior =
                edge == 1 ? struck != leading[0] && struck != leading[1] : struck != leading[1] && struck != leading[2];
            // The end point moved against the motion, so the outline's own path is the reverse. An
            // end at x 50 carried back to 40 means the outline may move 10 to the right.
            contact.displacement = Subtract(*end, stop);
            // This equals the struck point of the edge moved along by the displacement, which is
            // where that point is at the moment of contact.
            contact.contactPoint = Add(*end, Subtract(struck, stop));
            contact.squaredDistance = squared;
            contact.footOnFloor = false;
            found = true;
        }
    }
    return found;
}

bool Map::SweepRectangle(const Vector2D& topLeft, float width, float height, const Vector2D& motion, int permiability,
                         SweepContact& contact) {
    const Diamond diamond(topLeft, width, height);
    // The outline leads with the two edges that face the motion.
    const float diagonalSlope = (height - 1.0f) / (width - 1.0f);
    Vector2D leading[3];
    // A zero motion.x is tested first, so the division is not reached with it.
    if (motion.x == 0.0f || std::fabs(motion.y / motion.x) > diagonalSlope) {
        leading[0] = diamond.left;
        leading[1] = motion.y > 0.0f ? diamond.bottom : diamond.top;
        leading[2] = diamond.right;
    } else {
        leading[0] = diamond.top;
        leading[1] = motion.x > 0.0f ? diamond.right : diamond.left;
        leading[2] = diamond.bottom;
    }
    // The edges join neighbouring leading points in order; SweepRectangleInRoom pairs edge1 with
    // leading[0] and edge2 with leading[1] as their starts.
    const Vector2D edge1 = Subtract(leading[1], leading[0]);
    const Vector2D edge2 = Subtract(leading[2], leading[1]);

    Vector2D boxLowest, boxHighest;
    SweptBox(topLeft, Vector2D(topLeft.x + width - 1.0f, topLeft.y + height - 1.0f), motion, boxLowest, boxHighest);
    int firstColumn, firstRow, lastColumn, lastRow;
    GetGridCell(boxLowest, firstColumn, firstRow);
    GetGridCell(boxHighest, lastColumn, lastRow);
    CollectRoomsInCells(firstColumn, firstRow, lastColumn, lastRow);
    // Returns before contact is touched, so callers must go by the result and not read contact
    // after false.
    if (IsBoxInsideOneRoom(boxLowest, boxHighest))
        return false;
    // Reset once, ahead of all rooms, so that the nearest contact over the whole path remains.
    contact.squaredDistance = SweepContact::kNoDistance;
    bool found = false;
    // A room whose lowest permiability already reaches the request has no blocking piece and is
    // skipped whole.
    for (const Room* room : m_scratchRooms)
        if (room->lowestPermiability < permiability &&
            Overlaps(room->boundingTopLeft, room->boundingBottomRight, boxLowest, boxHighest))
            found |= SweepRectangleInRoom(*room, leading, edge1, edge2, motion, boxLowest, boxHighest, permiability,
                                          contact);
    return found;
}

// --- Bodies ------------------------------------------------------------------

bool Map::SweepBodyInRoom(const Room& room, const Vector2D points[4], const Vector2D starts[3], const Vector2D ends[3],
                          const Vector2D& motion, const Vector2D& boxLowest, const Vector2D& boxHighest,
                          int permiability, SweepContact& contact) {
    // Works in the same two directions as SweepRectangleInRoom, but with the body's four points
    // and three outline segments, and it also records which foot lands on a floor.
    bool found = false;
    const Vector2D backwards = Negate(motion);
    // A foot landing on a floor wins ties; anything else must be nearer.
    const auto keeps = [&](bool foot, float squared) {
        // If a head point and a foot both travel a squared distance of 25, the foot's contact
        // stays whichever is found first.
        return foot ? squared <= contact.squaredDistance : squared < contact.squaredDistance;
    };
    for (const Door* piece : room.pieces) {
        if (piece->permiability >= permiability ||
            !Overlaps(piece->boundingMinimum, piece->boundingMaximum, boxLowest, boxHighest))
            continue;
        // The class depends on the motion as well as the piece, so it is worked out anew for each
        // sweep.
        const bool floor = ClassifyBoundary(*piece, motion) == kSweepFloorWall;
        for (int i = 0; i < 4; ++i) {
            Vector2D stop, hit;
            if (!FindBoundaryCrossing(points[i], motion, piece->start, piece->direction, stop, hit))
                continue;
            const Vector2D moved = Subtract(stop, points[i]);
            const float squared = SquaredLength(moved);
            // Points 0 and 1 are the feet. Only a foot that meets a floor gets the preference on
            // ties; a foot against another kind of piece is treated like the rest.
            const bool foot = floor && i < 2;
            if (!keeps(foot, squared))
                continue;
            contact.footOnFloor = foot;
            // Any other contact leaves the former index in place, so footIndex has meaning only
            // while footOnFloor is true.
            contact.footIndex = foot ? i : contact.footIndex;
            contact.cornerContact = false;
            contact.piece = piece;
            contact.contactPoint = stop;
            contact.displacement = moved;
            contact.squaredDistance = squared;
            found = true;
        }
        for (int j = 0; j < 3; ++j) {
            const Vector2D segment = Subtract(ends[j], starts[j]);
            for (const Vector2D* end : {&piece->start, &piece->end}) {
                Vector2D stop, struck;
                if (!FindBoundaryCrossing(*end, backwards, starts[j], segment, stop, struck))
                    continue;
                // A piece end that strikes the outline exactly at a foot counts as that foot
                // landing; elsewhere on the segment it is an ordinary corner contact.
                const int footIndex = struck == points[0] ? 0 : struck == points[1] ? 1 : -1;
                const bool foot = floor && footIndex >= 0;
                const float squared = SquaredLength(Subtract(*end, stop));
                if (!keeps(foot, squared))
                    continue;
                contact.footOnFloor = foot;
                contact.footIndex = foot ? footIndex : contact.footIndex;
                contact.cornerContact = true;
                contact.cornerPoint = *end;
                contact.piece = nullptr;
                contact.contactPoint = Add(*end, Subtract(struck, stop));
                contact.displacement = Subtract(*end, stop);
                contact.squaredDistance = squared;
                found = true;
            }
        }
    }
    return found;
}

bool Map::SweepBody(const Vector2D& foot1, const Vector2D& foot2, float top, const Vector2D& motion, int permiability,
                    SweepContact& contact) {
    Vector2D points[4], starts[3], ends[3], lowest, highest;
    // Fills the points, the segments and the bounds together; the bounds are then widened by the
    // motion to choose the rooms.
    BuildBodyOutline(foot1, foot2, top, points, starts, ends, lowest, highest);
    Vector2D boxLowest, boxHighest;
    SweptBox(lowest, highest, motion, boxLowest, boxHighest);
    int firstColumn, firstRow, lastColumn, lastRow;
    GetGridCell(boxLowest, firstColumn, firstRow);
    GetGridCell(boxHighest, lastColumn, lastRow);
    CollectRoomsInCells(firstColumn, firstRow, lastColumn, lastRow);
    if (IsBoxInsideOneRoom(boxLowest, boxHighest))
        return false;
    // Comes after the early return, so a body that stays inside one room leaves contact as the
    // caller passed it.
    contact.squaredDistance = SweepContact::kNoDistance;
    bool found = false;
    for (const Room* room : m_scratchRooms)
        if (room->lowestPermiability < permiability &&
            Overlaps(room->boundingTopLeft, room->boundingBottomRight, boxLowest, boxHighest))
            found |= SweepBodyInRoom(*room, points, starts, ends, motion, boxLowest, boxHighest, permiability, contact);
    return found;
}

// --- Cabins ------------------------------------------------------------------

bool Map::SweepRectangleInCabin(const Vector2D& topLeft, float width, float height, const Vector2D& motion, float left,
                                float right, float top, float bottom, SweepContact& contact) {
    const Diamond diamond(topLeft, width, height);
    // Ordered by side number: the diamond's left point is the one to reach the left side first,
    // and so on for the others.
    const Vector2D* moving[] = {&diamond.left, &diamond.right, &diamond.top, &diamond.bottom};
    int sides[2];
    const int count = CabinSidesFacing(motion, sides);
    contact.squaredDistance = SweepContact::kNoDistance;
    bool found = false;
    // A diagonal motion tests two sides and keeps the nearer. With the right point 10 short of its
    // side, the bottom point 60 short of the floor and motion (20, 20), only the right side is
    // hit, with displacement (10, 10).
    for (int i = 0; i < count; ++i) {
        Vector2D start, direction, stop, hit;
        CabinSide(sides[i], left, right, top, bottom, start, direction);
        const Vector2D& point = *moving[sides[i]];
        if (!FindBoundaryCrossing(point, motion, start, direction, stop, hit))
            continue;
        const Vector2D moved = Subtract(stop, point);
        const float squared = SquaredLength(moved);
        // On equal distances the left or right side stays, because CabinSidesFacing lists it
        // first.
        if (squared >= contact.squaredDistance)
            continue;
        contact.side = sides[i];
        contact.sideDirection = direction;
        contact.contactPoint = stop;
        contact.displacement = moved;
        contact.squaredDistance = squared;
        found = true;
    }
    return found;
}

bool Map::SweepBodyInCabin(const Vector2D& foot1, const Vector2D& foot2, float top, const Vector2D& motion, float left,
                           float right, float cabinTop, float bottom, SweepContact& contact) {
    // The feet must come first, since an index below 2 marks a foot further down.
    const Vector2D points[] = {foot1, foot2, Vector2D(foot1.x, top), Vector2D(foot2.x, top)};
    int sides[2];
    const int count = CabinSidesFacing(motion, sides);
    contact.squaredDistance = SweepContact::kNoDistance;
    bool found = false;
    for (int i = 0; i < count; ++i) {
        Vector2D start, direction;
        CabinSide(sides[i], left, right, cabinTop, bottom, start, direction);
        // All four points are tried against each side, as either end of the body may be the one
        // that gets there first.
        for (int p = 0; p < 4; ++p) {
            Vector2D stop, hit;
            if (!FindBoundaryCrossing(points[p], motion, start, direction, stop, hit))
                continue;
            const Vector2D moved = Subtract(stop, points[p]);
            const float squared = SquaredLength(moved);
            const bool foot = sides[i] == kBottomSide && p < 2;
            // The bottom is tested after the left or right side, so a foot reaching a corner of
            // the cabin is reported as standing on the floor and not as hitting the wall.
            if (foot ? squared > contact.squaredDistance : squared >= contact.squaredDistance)
                continue;
            contact.side = sides[i];
            contact.sideDirection = direction;
            contact.footOnFloor = foot;
            // When both feet land at the same distance the second is kept, giving index 1.
            contact.footIndex = foot ? p : contact.footIndex;
            contact.contactPoint = stop;
            contact.displacement = moved;
            contact.squaredDistance = squared;
            found = true;
        }
    }
    return found;
}
