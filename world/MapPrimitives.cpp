// The small geometric operations of the room system that look-ups and motion
// are built on.
#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "world/Map.h"
#include "world/MapGeometry.h"
#include "world/MapLineTests.h"

using namespace map_geometry;

// Orders each axis on its own, so a segment running up or to the left still gets its smaller x and
// y in lowest.
void GetSegmentBounds(const Vector2D& p, const Vector2D& q, Vector2D& lowest, Vector2D& highest) {
    lowest = Vector2D(std::min(p.x, q.x), std::min(p.y, q.y));
    highest = Vector2D(std::max(p.x, q.x), std::max(p.y, q.y));
}

using namespace map_lines;

namespace {
// The first piece covering x decides; none covering it answers false.
template <class Compare>
bool IsOnInnerSideOf(const std::vector<Door*>& pieces, const Vector2D& point, Compare inner) {
    for (const Door* piece : pieces) {
        // Both ends are included, so at an x shared by two neighbouring pieces the earlier one in
        // the list answers. A piece must run from left to right: with start.x greater than end.x
        // it would cover no x at all.
        if (piece->start.x <= point.x && point.x <= piece->end.x) {
            // A vertical piece has no slope to divide out, so its start stands in for the line's
            // height.
            const float lineY = piece->direction.x == 0.0f ? piece->start.y
                                                           : LineYAt(piece->start.x, piece->start.y,
                                                                     piece->direction.y / piece->direction.x, point.x);
            return inner(point.y, lineY);
        }
    }
    return false;
}
}  // namespace

bool Map::IsBelowCeiling(const Vector2D& point, const Room& room) {
    return IsOnInnerSideOf(room.ceilingPieces, point, IsBelowLine);
}

bool Map::IsAboveFloor(const Vector2D& point, const Room& room) {
    return IsOnInnerSideOf(room.floorPieces, point, IsAboveLine);
}

// Since y grows downwards, the ceiling has the smaller y and the floor the larger. The comparisons
// are strict: a point exactly kWellInsideMargin from a side is not well inside.
bool Map::IsWellInsideRoom(const Vector2D& point, const Room& room) {
    return room.boundingTopLeft.x + kWellInsideMargin < point.x &&
           point.x < room.boundingBottomRight.x - kWellInsideMargin &&
           point.y - room.CeilingYAt(point.x) > kWellInsideMargin &&
           room.FloorYAt(point.x) - point.y > kWellInsideMargin;
}

// Tries the precomputed squares first and walks the point's grid cell only when they cannot settle
// it. On success ids and rooms hold count entries, and chosen is an index into those arrays, not a
// room id. On failure count is 0 and chosen is left as it was.
bool Map::FindRoomsAtPoint(const Vector2D& point, int ids[kMaxCandidates], Room* rooms[kMaxCandidates], int& count,
                           int& chosen) const {
    count = 0;
    // A point that is not finite lies outside the map: no cell is worked out.
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return false;
    // Has to come before the cell walk below, which reads the cell arrays directly.
    if (m_cellRoomsStale)
        RebuildCellRooms();
    // The squares are only made once enough look-ups have been asked for. With lookUpsUntilMade at
    // 3, two look-ups go on to the cell and the third calls MakeAnswerSquares. Once made is set,
    // the short circuit stops the countdown.
    if (!m_answerSquares.made && --m_answerSquares.lookUpsUntilMade <= 0)
        MakeAnswerSquares();
    if (m_answerSquares.made) {
        const std::uint16_t answer = AnswerAt(point);
        if (answer == AnswerSquares::kNoRoom)
            return false;
        // Any other answer is the id of the single room there, and also its index in m_rooms, so
        // no choice between candidates is needed.
        if (answer != AnswerSquares::kAskTheCell) {
            ids[0] = answer;
            rooms[0] = m_rooms[answer];
            count = 1;
            chosen = 0;
            return true;
        }
    }
    int column = 0, row = 0;
    GetGridCell(point, column, row);
    // Cells are numbered row by row: with 10 columns, column 3 of row 2 is cell 23. Its rooms lie
    // from m_cellStarts[23] up to but not including m_cellStarts[24], so the array needs one entry
    // more than there are cells.
    const size_t cell = static_cast<size_t>(column + row * m_gridColumns);
    const size_t end = static_cast<size_t>(m_cellStarts[cell + 1]);
    // Whole groups are read, even at the end of the span. Each cell's span must therefore be a
    // multiple of kCellGroup, and entries that only fill it up must have boxes that hold no point.
    for (size_t group = static_cast<size_t>(m_cellStarts[cell]); group < end; group += kCellGroup) {
        // A group's boxes are all compared, without branches: most rooms of
        // a cell are passed over, and which ones is as good as random.
        unsigned inside = 0;
        for (int k = 0; k < kCellGroup; ++k) {
            const CellRoom& box = m_cellRooms[group + static_cast<size_t>(k)];
            inside |= static_cast<unsigned>((box.left <= point.x) & (point.x <= box.right) & (box.top <= point.y) &
                                            (point.y <= box.bottom))
                      << k;
        }
        // Takes the set bits from the lowest up, as inside & (inside - 1) clears the lowest one. A
        // mask of binary 0110 gives entry 1, then entry 2, so candidates keep the order of the
        // cell's list.
        for (; inside != 0; inside &= inside - 1) {
            const CellRoom& details = m_cellRooms[group + static_cast<size_t>(std::countr_zero(inside))];
            Room* room = m_rooms[static_cast<size_t>(details.id)];
            const PieceLine& ceiling = details.ceiling;
            const PieceLine& floor = details.floor;
            // A line copied into the cell entry answers without touching the room. Otherwise the
            // room's own pieces are searched for the one covering point.x.
            if ((details.ceilingCopied ? IsBelowLine(point.y, LineYAt(ceiling.x, ceiling.y, ceiling.slope, point.x))
                                       : IsBelowCeiling(point, *room)) &&
                (details.floorCopied ? IsAboveLine(point.y, LineYAt(floor.x, floor.y, floor.slope, point.x))
                                     : IsAboveFloor(point, *room))) {
                ids[count] = details.id;
                rooms[count] = room;
                if (++count == kMaxCandidates) {
                    // The break leaves only the loop over the bits; moving group to the end also
                    // stops the loop over the groups. Rooms beyond kMaxCandidates are not
                    // reported.
                    group = end;
                    break;
                }
            }
        }
    }
    if (count == 0)
        return false;
    chosen = 0;
    if (count == 1)
        return true;
    // Where rooms touch, the one whose centre lies at the smallest angle
    // clockwise from straight up (through the left) wins.
    float bestAngle = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Vector2D towards = Subtract(rooms[i]->centre, point);
        // A centre exactly on the point has no direction, and the division by length below would
        // be by zero, so that room wins at once.
        if (towards.x == 0.0f && towards.y == 0.0f) {
            chosen = i;
            return true;
        }
        const float length = Length(towards);
        // The clamp keeps rounding from pushing the cosine just past 1, where acos gives no
        // number. A centre straight to the left gives a quarter turn; one straight to the right
        // also starts as a quarter turn and becomes three quarters below, so the left one wins.
        float angle = std::acos(std::clamp(-towards.y / length, -1.0f, 1.0f));
        if (towards.x / length > 0.0f)
            angle = 2.0f * std::numbers::pi_v<float> - angle;
        // The strict comparison leaves an equal angle with the earlier candidate.
        if (i == 0 || angle < bestAngle) {
            bestAngle = angle;
            chosen = i;
        }
    }
    return true;
}

// Fills m_scratchRooms with the rooms of a block of cells, both ends included, each room once
// although it may lie in several cells. The list is shared and lasts only until the next call.
void Map::CollectRoomsInCells(int firstColumn, int firstRow, int lastColumn, int lastRow) {
    // At -1 the stamps are wiped and counting restarts at 1, so no stamp left from an earlier call
    // can equal the new counter.
    if (m_stampCounter == -1) {
        m_visitStamps.fill(0);
        m_stampCounter = 1;
    } else {
        ++m_stampCounter;
    }
    m_scratchRooms.clear();
    for (int column = firstColumn; column <= lastColumn; ++column)
        for (int row = firstRow; row <= lastRow; ++row)
            for (int id : GetGridCellRooms(column, row)) {
                int& stamp = m_visitStamps[static_cast<size_t>(id)];
                if (stamp != m_stampCounter) {
                    stamp = m_stampCounter;
                    m_scratchRooms.push_back(m_rooms[static_cast<size_t>(id)]);
                }
            }
}

// Reads m_scratchRooms, so CollectRoomsInCells must have run for the area first. a and b are
// opposite corners; the first room that has a well inside decides alone, and the other three
// corners must lie in that same room.
bool Map::IsBoxInsideOneRoom(const Vector2D& a, const Vector2D& b) const {
    for (const Room* room : m_scratchRooms)
        if (IsWellInsideRoom(a, *room))
            return IsWellInsideRoom(b, *room) && IsWellInsideRoom(Vector2D(a.x, b.y), *room) &&
                   IsWellInsideRoom(Vector2D(b.x, a.y), *room);
    return false;
}

// The tolerance is measured along y only, and x must lie within the ends exactly. From (0, 0)
// along (10, 5), the point (4, 2.5) is 0.5 off the line's height of 2, so it is on the segment
// with a tolerance of 0.5.
bool Map::IsPointOnSegment(const Vector2D& point, const Vector2D& start, const Vector2D& end, const Vector2D& direction,
                           float tolerance) {
    if (direction.x == 0.0f)
        return point.x == start.x && std::min(start.y, end.y) - tolerance <= point.y &&
               point.y <= std::max(start.y, end.y) + tolerance;
    if (point.x < std::min(start.x, end.x) || point.x > std::max(start.x, end.x))
        return false;
    return std::fabs(start.y + direction.y / direction.x * (point.x - start.x) - point.y) <= tolerance;
}

bool Map::IntersectSegments(const Vector2D& start1, const Vector2D& direction1, const Vector2D& start2,
                            const Vector2D& direction2, Vector2D& point) {
    return SegmentsCross(start1, direction1, start2, direction2, point);
}

// Finds where a motion must stop short of a piece. t1 is the crossing's place as a fraction of the
// motion, t2 as a fraction of the piece; stop keeps the clearance, while hit is the crossing
// itself.
bool Map::FindBoundaryCrossing(const Vector2D& from, const Vector2D& motion, const Vector2D& pieceStart,
                               const Vector2D& pieceDirection, Vector2D& stop, Vector2D& hit) {
    float t1 = 0.0f, t2 = 0.0f;
    if (!CrossingParameters(from, motion, pieceStart, pieceDirection, t1, t2))
        return false;
    if (t2 < 0.0f || t2 > 1.0f || t1 < 0.0f)
        return false;
    const float motionLength = Length(motion);
    float angle =
        std::acos(std::clamp(Dot(motion, pieceDirection) / (motionLength * Length(pieceDirection)), -1.0f, 1.0f));
    // Folds the angle to at most a quarter turn, so it does not matter which way along the piece
    // its direction runs: 120 degrees becomes 60.
    if (angle > std::numbers::pi_v<float> / 2.0f)
        angle = std::numbers::pi_v<float> - angle;
    const float sine = std::sin(angle);
    // The clearance is kept at right angles to the piece, so a slanting motion must stop earlier
    // along its path: at 30 degrees the sine is 0.5 and the distance doubles. A sine of zero is
    // kept out of the division.
    const float clearance = sine != 0.0f ? kCrossingClearance / sine : kCrossingClearance;
    const float margin = clearance / motionLength;
    // A piece slightly beyond the end of the motion still counts, because ending there would
    // already break the clearance.
    if (t1 > 1.0f + margin)
        return false;
    // Never below zero: a start already within the clearance stays where it is instead of being
    // moved backwards.
    const float fraction = std::max(0.0f, t1 > 1.0f ? 1.0f - margin : t1 - margin);
    stop = Add(from, Scale(motion, fraction));
    hit = Add(pieceStart, Scale(pieceDirection, t2));
    return true;
}

// Mind the order of the results: the part of second comes before the part of first.
void Map::ProjectOntoDirection(const Vector2D& first, const Vector2D& direction, const Vector2D& second,
                               Vector2D& secondAlong, Vector2D& firstAlong) {
    const float length = Length(direction);
    const Vector2D unit = length != 0.0f ? Scale(direction, 1.0f / length) : Vector2D();
    secondAlong = Scale(unit, Dot(unit, second));
    firstAlong = Scale(unit, Dot(unit, first));
}

// Solves each axis by v² = v0² + 2ad, with sense giving the sign that the root loses. A velocity
// of 3, an acceleration of 2 and a displacement of 4 give √25 = 5, and a time of (5 - 3) / 2 = 1.
// The displacement must be reachable, or the value under the root is negative.
void Map::SolveConstantAcceleration(const Vector2D& velocity, const Vector2D& acceleration, const Vector2D& sense,
                                    const Vector2D& displacement, Vector2D& finalVelocity, float& time) {
    const auto solveAxis = [](float v, float a, float s, float d) {
        if (a == 0.0f)
            return v;
        const float speed = std::sqrt(2.0f * a * d + v * v);
        return s >= 0.0f ? speed : -speed;
    };
    finalVelocity = Vector2D(solveAxis(velocity.x, acceleration.x, sense.x, displacement.x),
                             solveAxis(velocity.y, acceleration.y, sense.y, displacement.y));
    // One axis sets the time for both, so the two must describe the same motion. An accelerated
    // axis is preferred; displacement over velocity holds only when neither axis is accelerated.
    if (acceleration.x != 0.0f)
        time = (finalVelocity.x - velocity.x) / acceleration.x;
    else if (acceleration.y != 0.0f)
        time = (finalVelocity.y - velocity.y) / acceleration.y;
    else if (velocity.x != 0.0f)
        time = displacement.x / velocity.x;
    else if (velocity.y != 0.0f)
        time = displacement.y / velocity.y;
    else
        time = 0.0f;
}
