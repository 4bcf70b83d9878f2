// The room-system questions of things that live in the rooms: line of sight,
// whether a rectangle, a creature body or either in a vehicle cabin lies
// validly, the nearest valid place, and the distance to an obstacle.
#include <algorithm>
#include <bit>
#include <cmath>

#include "world/Map.h"
#include "world/MapGeometry.h"
#include "world/RoomSystemShapes.h"

using namespace map_geometry;
using namespace room_system_shapes;

// What a traced line meets next. The trace goes on from it in one of two ways: from a corner by
// looking up the rooms at the point, from a piece by stepping out of room into the one on the
// other side.
struct Map::LineContact {
    Vector2D point;
    const Door* piece = nullptr;  // null at a piece's end point
    bool blocking = false;
    bool corner = false;
    int room = -1;
};

namespace {
// Below this squared distance a line has reached its end.
constexpr float kLineEndReached = 0.01f;
// A line that needs more traces than this runs along pieces in a way float
// arithmetic cannot settle; it counts as blocked.
constexpr int kMostLineTraces = 10000;
// The safe-place searches: steps of 5 pixels, 100 of them each way.
constexpr float kSafeStep = 5.0f;
// Reaches 500 pixels each way. A search that fails has tried 2 * (100 + 200 * 100) = 40200
// candidates, so the test it is given sets its cost.
constexpr int kSafeSteps = 100;

// The motion of a distance query; false for a direction outside 0..3.
bool DirectionMotion(int direction, float range, Vector2D& motion) {
    // With y growing downwards, 2 is up and 3 is down.
    switch (direction) {
    case 0: motion = Vector2D(-range, 0.0f); return true;
    case 1: motion = Vector2D(range, 0.0f); return true;
    case 2: motion = Vector2D(0.0f, -range); return true;
    case 3: motion = Vector2D(0.0f, range); return true;
    default: return false;
    }
}

bool IsOutlineInsideCabin(const Vector2D* points, int count, float left, float right, float top, float bottom) {
    // The comparisons are strict, so a point on a cabin wall is outside.
    for (int i = 0; i < count; ++i)
        if (!(left < points[i].x && points[i].x < right && top < points[i].y && points[i].y < bottom))
            return false;
    return true;
}

// Walks the candidates of a safe-place search in their order: each column
// (the start's, then left and right ones, nearer first) upwards from the
// start, then every column downwards. The offset is added to the start.
template <class Test>
bool SearchSafeOffsets(Test test) {
    // The negative step is the upward pass. The offset is stepped before each test, so the first
    // candidate is (0, -5). Neither the start itself nor a place level with it is ever tried.
    for (const float step : {-kSafeStep, kSafeStep}) {
        float dy = 0.0f;
        for (int k = 0; k < kSafeSteps; ++k)
            if (test(0.0f, dy += step))
                return true;
        float leftX = 0.0f, rightX = 0.0f;
        for (int n = 0; n < kSafeSteps; ++n) {
            leftX -= kSafeStep;
            rightX += kSafeStep;
            for (const float dx : {leftX, rightX}) {
                // Every column starts again from the start's height.
                float columnY = 0.0f;
                for (int k = 0; k < kSafeSteps; ++k)
                    if (test(dx, columnY += step))
                        return true;
            }
        }
    }
    return false;
}
}  // namespace

// --- Line of sight -------------------------------------------------------

bool Map::TraceLineInRoom(const Room& room, const Vector2D& start, const Vector2D& direction, int permiability,
                          LineContact& contact) const {
    bool haveCorner = false;
    // The first piece in list order that blocks, or is crossed away from its ends, settles the
    // trace. A passable corner is only remembered, and a later one replaces it.
    for (const Door* piece : room.pieces) {
        Vector2D crossing;
        // A trace that goes on begins at the last contact, which lies on the piece just passed.
        // Without leaving out a crossing at the start, it would meet that piece again and get no
        // further.
        if (!SegmentsCross(start, direction, piece->start, piece->direction, crossing) || crossing == start)
            continue;
        const bool corner = crossing == piece->start || crossing == piece->end;
        // A piece lets through lines whose permiability is no higher than its own: a line of 50 is
        // stopped by a piece of 30 and passes one of 50.
        const bool blocking = piece->permiability < permiability;
        if (blocking || !corner) {
            contact = LineContact{crossing, corner ? nullptr : piece, blocking, corner, room.id};
            return true;
        }
        // A passable corner: a piece further along may still block.
        contact = LineContact{crossing, nullptr, false, true, room.id};
        haveCorner = true;
    }
    return haveCorner;
}

// inRoom tells the two kinds of false apart: no room at the start, or rooms there but nothing met
// on the way.
bool Map::TraceLineFromPoint(const Vector2D& start, const Vector2D& direction, int permiability, LineContact& contact,
                             bool& inRoom) const {
    int ids[kMaxCandidates];
    Room* rooms[kMaxCandidates];
    int count = 0, chosen = 0;
    inRoom = FindRoomsAtPoint(start, ids, rooms, count, chosen);
    return inRoom && TraceLineFromRooms(rooms, count, start, direction, permiability, contact);
}

// Remembers the rooms of the last start, so that many lines from one point need a single look-up.
// The result refers to the shared m_lineStart, and a call with another start overwrites it.
const Map::LineStart& Map::RoomsAtLineStart(const Vector2D& start) const {
    LineStart& kept = m_lineStart;
    const std::uint32_t xBits = std::bit_cast<std::uint32_t>(start.x);
    const std::uint32_t yBits = std::bit_cast<std::uint32_t>(start.y);
    // Coordinates are compared bit by bit, so only the very same start is reused, and a changed
    // m_roomsStamp makes the kept rooms void.
    if (kept.rooms == m_roomsStamp && kept.xBits == xBits && kept.yBits == yBits)
        return kept;
    int ids[kMaxCandidates];
    int count = 0, chosen = 0;
    // A start in no room is kept too, as a count of 0, so asking again costs no look-up.
    if (!FindRoomsAtPoint(start, ids, kept.found.data(), count, chosen))
        count = 0;
    kept.xBits = xBits;
    kept.yBits = yBits;
    kept.rooms = m_roomsStamp;
    kept.count = count;
    return kept;
}

// Rooms may overlap at the start. The first to report a block or a crossing away from a corner
// decides; a passable corner counts only when no room has anything firmer.
bool Map::TraceLineFromRooms(Room* const rooms[], int count, const Vector2D& start, const Vector2D& direction,
                             int permiability, LineContact& contact) const {
    bool haveCorner = false;
    LineContact corner;
    for (int i = 0; i < count; ++i) {
        LineContact found;
        if (!TraceLineInRoom(*rooms[i], start, direction, permiability, found))
            continue;
        if (found.blocking || !found.corner) {
            contact = found;
            return true;
        }
        corner = found;
        haveCorner = true;
    }
    if (haveCorner)
        contact = corner;
    return haveCorner;
}

// The return value says whether the question could be answered, and clear holds the answer. A
// start off the map or in no room gives false and leaves clear untouched.
bool Map::TestLineInRoomSystem(const Vector2D& from, const Vector2D& to, int permiability, bool& clear) {
    if (!(from.x >= 0.0f && from.x < m_width && from.y >= 0.0f && from.y < m_height))
        return false;
    // A PERM below 1 would let a line pass a wall into no room.
    permiability = std::max(permiability, 1);
    LineContact contact;
    const LineStart& start = RoomsAtLineStart(from);
    if (start.count == 0)
        return false;
    bool inRoom = true;
    const bool found =
        TraceLineFromRooms(start.found.data(), start.count, from, Subtract(to, from), permiability, contact);
    clear = true;
    // Nothing met means that the line ends within the starting rooms.
    if (!found)
        return true;
    // Each round passes one contact and traces the rest of the line from there, until it is
    // blocked, reaches its end or meets nothing more.
    for (int traces = 0;; ++traces) {
        if (contact.blocking || traces == kMostLineTraces) {
            clear = false;
            return true;
        }
        const Vector2D rest = Subtract(to, contact.point);
        // The limit is a squared distance, so 0.01 means within 0.1 of the end. As the block is
        // tested first, a blocking piece right at the end still stops the line.
        if (SquaredLength(rest) < kLineEndReached)
            return true;
        LineContact next;
        bool more = false;
        // Several rooms can meet at a corner and no single piece leads on, so the rooms are looked
        // up afresh.
        if (contact.corner) {
            more = TraceLineFromPoint(contact.point, rest, permiability, next, inRoom);
        } else {
            Room* other = nullptr;
            // A piece with no room behind it ends the line as blocked, even when its permiability
            // would let the line through.
            if (!GetRoom(GetOtherRoom(*contact.piece, contact.room), other)) {
                clear = false;
                return true;
            }
            more = TraceLineInRoom(*other, contact.point, rest, permiability, next);
        }
        if (!more)
            return true;
        contact = next;
    }
}

// --- Places ----------------------------------------------------------------

bool Map::TestOutlineInRoomSystem(int count, const Vector2D starts[], const Vector2D ends[], const Vector2D& lowest,
                                  const Vector2D& highest, int permiability) {
    int ids[kMaxCandidates];
    Room* rooms[kMaxCandidates];
    int found = 0, chosen = 0;
    // Only the second start is looked up: the top of a rectangle's diamond, or foot2 of a body.
    // The crossing tests below cover the rest, so callers must keep that point at index 1.
    if (!FindRoomsAtPoint(starts[1], ids, rooms, found, chosen))
        return false;
    int firstColumn, firstRow, lastColumn, lastRow;
    GetGridCell(lowest, firstColumn, firstRow);
    GetGridCell(highest, lastColumn, lastRow);
    // The bounds must enclose the whole outline, because pieces of rooms outside these cells are
    // not tested. count may not exceed kMaxOutlineSegments.
    CollectRoomsInCells(firstColumn, firstRow, lastColumn, lastRow);
    Vector2D directions[kMaxOutlineSegments];
    for (int i = 0; i < count; ++i)
        directions[i] = Subtract(ends[i], starts[i]);
    for (const Room* room : m_scratchRooms)
        for (const Door* piece : room->pieces) {
            if (piece->permiability >= permiability)
                continue;
            for (int i = 0; i < count; ++i) {
                Vector2D crossing;
                if (IntersectSegments(starts[i], directions[i], piece->start, piece->direction, crossing))
                    return false;
            }
        }
    return true;
}

// Tests the closed diamond through the rectangle, not its four corners. The bounds count pixels: a
// width of 10 from x = 20 ends at 29.
bool Map::TestRectangleInRoomSystem(const Vector2D& topLeft, float width, float height, int permiability) {
    const Diamond diamond(topLeft, width, height);
    const Vector2D starts[] = {diamond.left, diamond.top, diamond.right, diamond.bottom};
    const Vector2D ends[] = {diamond.top, diamond.right, diamond.bottom, diamond.left};
    return TestOutlineInRoomSystem(4, starts, ends, topLeft,
                                   Vector2D(topLeft.x + width - 1.0f, topLeft.y + height - 1.0f), permiability);
}

// The outline is two uprights and the line joining their tops. No segment joins the feet, so the
// ground between them is not tested. top must lie no lower than either foot, since it is taken as
// the smallest y.
void Map::BuildBodyOutline(const Vector2D& foot1, const Vector2D& foot2, float top, Vector2D points[4],
                           Vector2D starts[3], Vector2D ends[3], Vector2D& lowest, Vector2D& highest) {
    points[0] = foot1;
    points[1] = foot2;
    points[2] = Vector2D(foot1.x, top);
    points[3] = Vector2D(foot2.x, top);
    starts[0] = foot1, ends[0] = points[2];
    starts[1] = foot2, ends[1] = points[3];
    starts[2] = points[2], ends[2] = points[3];
    lowest = Vector2D(std::min(foot1.x, foot2.x), top);
    highest = Vector2D(std::max(foot1.x, foot2.x), std::max(foot1.y, foot2.y));
}

bool Map::TestBodyInRoomSystem(const Vector2D& foot1, const Vector2D& foot2, float top, int permiability) {
    Vector2D points[4], starts[3], ends[3], lowest, highest;
    BuildBodyOutline(foot1, foot2, top, points, starts, ends, lowest, highest);
    return TestOutlineInRoomSystem(3, starts, ends, lowest, highest, permiability);
}

bool Map::TestRectangleInCabin(const Vector2D& topLeft, float width, float height, float left, float right, float top,
                               float bottom) {
    const Diamond diamond(topLeft, width, height);
    const Vector2D points[] = {diamond.top, diamond.bottom, diamond.left, diamond.right};
    return IsOutlineInsideCabin(points, 4, left, right, top, bottom);
}

bool Map::TestBodyInCabin(const Vector2D& foot1, const Vector2D& foot2, float bodyTop, float left, float right,
                          float top, float bottom) {
    const Vector2D points[] = {foot1, foot2, Vector2D(foot1.x, bodyTop), Vector2D(foot2.x, bodyTop)};
    return IsOutlineInsideCabin(points, 4, left, right, top, bottom);
}

// Takes the first candidate that fits in search order, which need not be the closest in a straight
// line. found is written only on success.
bool Map::FindSafeRectangleLocation(const Vector2D& start, float width, float height, int permiability,
                                    Vector2D& found) {
    return SearchSafeOffsets([&](float dx, float dy) {
        const Vector2D candidate(start.x + dx, start.y + dy);
        if (!TestRectangleInRoomSystem(candidate, width, height, permiability))
            return false;
        found = candidate;
        return true;
    });
}

// The feet and the top move together, so the body keeps its shape. reportSecondFoot picks the foot
// whose new place is handed back.
bool Map::FindSafeBodyLocation(const Vector2D& foot1, const Vector2D& foot2, float top, bool reportSecondFoot,
                               int permiability, Vector2D& found) {
    return SearchSafeOffsets([&](float dx, float dy) {
        const Vector2D a(foot1.x + dx, foot1.y + dy), b(foot2.x + dx, foot2.y + dy);
        if (!TestBodyInRoomSystem(a, b, top + dy, permiability))
            return false;
        found = reportSecondFoot ? b : a;
        return true;
    });
}

// --- Distances -------------------------------------------------------------

bool Map::GetRectangleDistanceToObstacle(const Vector2D& topLeft, float width, float height, int direction, float range,
                                         int permiability, bool& hit, float& distance) {
    Vector2D motion;
    // False means a bad question, not a free path; that is hit being false, and distance is then
    // not written. The negated test also turns away values that are not numbers.
    if (!(width > 1.0f && height > 1.0f && range >= 1.0f) || permiability < 0 || permiability > 100 ||
        !DirectionMotion(direction, range, motion))
        return false;
    SweepContact contact;
    hit = SweepRectangle(topLeft, width, height, motion, permiability, contact);
    if (hit)
        distance = std::sqrt(contact.squaredDistance);
    return true;
}

bool Map::GetBodyDistanceToObstacle(const Vector2D& foot1, const Vector2D& foot2, float top, int direction, float range,
                                    int permiability, bool& hit, float& distance) {
    Vector2D motion;
    if (!(range >= 1.0f) || permiability < 0 || permiability > 100 || !DirectionMotion(direction, range, motion))
        return false;
    SweepContact contact;
    hit = SweepBody(foot1, foot2, top, motion, permiability, contact);
    if (hit)
        distance = std::sqrt(contact.squaredDistance);
    return true;
}

// Takes no permiability, unlike the room queries: the cabin is given by its four sides alone.
bool Map::GetRectangleDistanceToCabinWall(const Vector2D& topLeft, float width, float height, int direction,
                                          float range, float left, float right, float top, float bottom, bool& hit,
                                          float& distance) {
    Vector2D motion;
    if (!(width > 1.0f && height > 1.0f && range >= 1.0f) || !DirectionMotion(direction, range, motion))
        return false;
    SweepContact contact;
    hit = SweepRectangleInCabin(topLeft, width, height, motion, left, right, top, bottom, contact);
    if (hit)
        distance = std::sqrt(contact.squaredDistance);
    return true;
}

bool Map::GetBodyDistanceToCabinWall(const Vector2D& foot1, const Vector2D& foot2, float top, int direction,
                                     float range, float left, float right, float cabinTop, float bottom, bool& hit,
                                     float& distance) {
    Vector2D motion;
    if (!(range >= 1.0f) || !DirectionMotion(direction, range, motion))
        return false;
    SweepContact contact;
    hit = SweepBodyInCabin(foot1, foot2, top, motion, left, right, cabinTop, bottom, contact);
    if (hit)
        distance = std::sqrt(contact.squaredDistance);
    return true;
}

// The results use the numbering of DirectionMotion: 0 left, 1 right, 2 up, 3 down. No motion
// across the piece counts as 3 or 1.
int Map::ClassifyBoundary(const Door& piece, const Vector2D& motion) {
    if (piece.orientation == Door::horizontal)
        return motion.y * piece.direction.x - motion.x * piece.direction.y >= 0.0f ? 3 : 2;
    return motion.x >= 0.0f ? 1 : 0;
}
