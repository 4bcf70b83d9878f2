// Building and removing rooms: the doors and walls made where a new room
// touches others, the neighbour bookkeeping and the transfer coefficients.
#include <algorithm>
#include <climits>

#include "world/Map.h"
#include "world/MapGeometry.h"

namespace {
// The values index kOppositeSide and the list table in NeighbourList, and RemoveRoom loops from
// leftSide to floorSide, so they must stay consecutive from 0 and in this order.
enum Side { leftSide = 0, rightSide = 1, ceilingSide = 2, floorSide = 3 };

// Indexed by Side: the side a neighbour turns towards the new room. A new room's ceiling (2) meets
// the floor (3) of the room above it.
constexpr int kOppositeSide[] = {rightSide, leftSide, floorSide, ceilingSide};
// A fresh door is fully open: UpdateRoomTransferCoefficients turns 100 into an open factor of 1.
constexpr int kDoorPermiability = 100;

// Compares pointers only and deletes nothing, so it must run while the caller still has the piece
// to name.
void EraseAll(std::vector<Door*>& list, const Door* piece) {
    list.erase(std::remove(list.begin(), list.end(), piece), list.end());
}

// Stops at the first match, which is enough for a list that holds a piece once; a piece that is
// absent leaves the list as it was.
void EraseFirst(std::vector<Door*>& list, const Door* piece) {
    const auto found = std::find(list.begin(), list.end(), piece);
    if (found != list.end())
        list.erase(found);
}

std::vector<int>& NeighbourList(Room& room, int side) {
    // The order has to match Side, since the side is used directly as the index.
    std::vector<int>* lists[] = {&room.leftNeighbours, &room.rightNeighbours, &room.upperNeighbours,
                                 &room.lowerNeighbours};
    return *lists[side];
}

// A stretch of a new side that it shares with an existing wall.
struct Stretch {
    Vector2D start;
    Vector2D end;
};
}  // namespace

bool Map::AddRoom(int metaRoomId, int xLeft, int xRight, int yLeftCeiling, int yRightCeiling, int yLeftFloor,
                  int yRightFloor, int& id) {
    // The sides are built before the room is entered in its meta room, so BuildRoomSide compares
    // them with the older rooms only. Entering it, measuring its perimeter and computing
    // coefficients then follow in that order, because each step reads what the previous one
    // stored.
    MetaRoom* metaRoom = nullptr;
    if (!GetMetaRoom(metaRoomId, metaRoom))
        return false;
    int highest = m_highestRoomId;
    int newId = -1;
    // With a base of 100 and a highest id of 5, highest becomes 99, the search below finds nothing
    // to look at and the new room gets 100.
    if (highest < m_roomIndexBase - 1)
        highest = m_roomIndexBase - 1;
    // The lowest free id is reused. With base 0 and rooms 0, 1 and 3 the new room becomes 2 and
    // highest stays 3; with rooms 0, 1 and 2 it becomes 3. The highest id itself is not tried,
    // being either taken or one below the base.
    for (int candidate = m_roomIndexBase; candidate < highest && newId < 0; ++candidate)
        if (!m_rooms[static_cast<size_t>(candidate)])
            newId = candidate;
    if (newId < 0) {
        // Every id from the base up is taken: the table is never overrun.
        if (highest + 1 >= kRoomSlots)
            return false;
        newId = ++highest;
    }
    m_highestRoomId = highest;

    auto* room = new Room(newId, metaRoomId);
    const Vector2D topLeft(static_cast<float>(xLeft), static_cast<float>(yLeftCeiling));
    const Vector2D topRight(static_cast<float>(xRight), static_cast<float>(yRightCeiling));
    const Vector2D bottomLeft(static_cast<float>(xLeft), static_cast<float>(yLeftFloor));
    const Vector2D bottomRight(static_cast<float>(xRight), static_cast<float>(yRightFloor));
    // Each side is given from its smaller coordinate to its larger one, top to bottom or left to
    // right. BuildRoomSide relies on this when it orders stretches and looks for gaps.
    BuildRoomSide(leftSide, topLeft, bottomLeft, *room);
    BuildRoomSide(rightSide, topRight, bottomRight, *room);
    BuildRoomSide(ceilingSide, topLeft, topRight, *room);
    BuildRoomSide(floorSide, bottomLeft, bottomRight, *room);

    room->ceilingStart = topLeft;
    room->ceilingEnd = topRight;
    room->ceilingDirection = map_geometry::Subtract(topRight, topLeft);
    room->floorStart = bottomLeft;
    room->floorEnd = bottomRight;
    room->floorDirection = map_geometry::Subtract(bottomRight, bottomLeft);
    // For x from 0 to 100, ceiling heights 10 and 20 and floor heights 110 and 120, the centre is
    // (50, 65).
    room->centre =
        Vector2D((topLeft.x + topRight.x) / 2.0f, (topLeft.y + topRight.y + bottomLeft.y + bottomRight.y) / 4.0f);
    // Ceiling and floor may slope, and y grows downwards, so the box takes the smaller ceiling y
    // and the larger floor y: (0, 10) to (100, 120) for the same room.
    room->boundingTopLeft = Vector2D(topLeft.x, std::min(topLeft.y, topRight.y));
    room->boundingBottomRight = Vector2D(topRight.x, std::max(bottomLeft.y, bottomRight.y));

    // Pieces made while the sides were built wait in m_pendingDoors and join the map's list
    // together. Walls that were reused as doors are listed already and are not added again.
    m_doors.insert(m_doors.end(), m_pendingDoors.begin(), m_pendingDoors.end());
    m_pendingDoors.clear();

    // From here on the room can be looked up by id, which the coefficient and neighbour updates
    // below depend on.
    m_rooms[static_cast<size_t>(newId)] = room;
    ++m_roomCount;
    m_roomIds.push_back(newId);
    metaRoom->rooms.push_back(newId);
    AddRoomToGrid(*room);

    // Must be set before the coefficients, which divide by it. The two upright sides are plain y
    // differences; the sloping ones need their full length.
    room->perimeter = map_geometry::Length(room->ceilingDirection) + map_geometry::Length(room->floorDirection) +
                      (bottomLeft.y - topLeft.y) + (bottomRight.y - topRight.y);
    UpdateRoomTransferCoefficients(*room);
    UpdateSideNeighbours(*room);
    CollectFloorPieces(*room);
    CollectCeilingPieces(*room);
    CollectLeftWallPieces(*room);
    CollectRightWallPieces(*room);
    // Building the sides turned walls of the neighbours into doors and may have split them, so
    // their piece lists and coefficients are out of date as well.
    RefreshNeighbours(*room);
    DropCellRooms();  // the new room's pieces and its neighbours' are final only now
    id = newId;
    return true;
}

void Map::RefreshNeighbours(const Room& changed) {
    // Copies: the lists of a room being removed serve after it left the map.
    const std::vector<int> upper = changed.upperNeighbours, lower = changed.lowerNeighbours,
                           left = changed.leftNeighbours, right = changed.rightNeighbours;
    Room* neighbour = nullptr;
    // The room above touches the changed one with its floor, so only its floor list is rebuilt.
    // Its side neighbours depend on vertical doors alone and are unaffected. An id can occur once
    // per shared stretch; a repeat just computes the same result again.
    for (int id : upper)
        if (GetRoom(id, neighbour)) {
            CollectFloorPieces(*neighbour);
            UpdateRoomTransferCoefficients(*neighbour);
        }
    for (int id : lower)
        if (GetRoom(id, neighbour)) {
            CollectCeilingPieces(*neighbour);
            UpdateRoomTransferCoefficients(*neighbour);
        }
    // A room to the left meets the changed one with its right wall. Its nearest side neighbour and
    // floor doors may have changed too, which is why UpdateSideNeighbours runs here but not for
    // the rooms above and below.
    for (int id : left)
        if (GetRoom(id, neighbour)) {
            UpdateSideNeighbours(*neighbour);
            CollectRightWallPieces(*neighbour);
            UpdateRoomTransferCoefficients(*neighbour);
        }
    for (int id : right)
        if (GetRoom(id, neighbour)) {
            UpdateSideNeighbours(*neighbour);
            CollectLeftWallPieces(*neighbour);
            UpdateRoomTransferCoefficients(*neighbour);
        }
}

void Map::BuildRoomSide(int side, const Vector2D& a, const Vector2D& b, Room& newRoom) {
    // Each wall of the other rooms in the meta room is cut where the new side runs along it: the
    // common part becomes a door, the rest stays wall of the other room. What remains of the new
    // side is then closed with walls. A wall from 0 to 100 met by a side from 20 to 60 ends up as
    // wall 0 to 20, door 20 to 60 and wall 60 to 100.
    const bool verticalSide = side == leftSide || side == rightSide;
    const int orientation = verticalSide ? Door::vertical : Door::horizontal;
    // Along a side, points are ordered by y on a vertical side, by x on a
    // horizontal one.
    const auto along = [verticalSide](const Vector2D& p) { return verticalSide ? p.y : p.x; };
    // room1 of a piece is the room to its left or above it, room2 the one to its right or below. A
    // new room lies to the right of its left side and below its ceiling, so there it is room2. The
    // Collect methods sort pieces by the same rule.
    const bool newRoomIsSecond = side == leftSide || side == ceilingSide;
    const Vector2D direction = map_geometry::Subtract(b, a);

    std::vector<Stretch> stretches;
    MetaRoom* metaRoom = m_metaRooms[static_cast<size_t>(newRoom.metaRoom)];
    for (int otherId : metaRoom->rooms) {
        // Indexes the table without a check: the meta room's list must name existing rooms only,
        // which RemoveRoom upholds by erasing the id.
        Room& other = *m_rooms[static_cast<size_t>(otherId)];
        // A copy, because splitting a wall appends to other.pieces and would invalidate the
        // iteration. It also keeps the freshly cut parts from being compared with the same side
        // again.
        const std::vector<Door*> before = other.pieces;
        for (Door* wall : before) {
            // A door already has a room on both sides and cannot take a third.
            if (wall->kind != Door::wall)
                continue;
            Piece pieces[3];
            int sharedIndex = -1;
            const int count = OverlapBoundaries(*wall, a, b, direction, pieces, sharedIndex);
            if (count == 0)
                continue;
            // Every result with a non-zero count contains exactly one shared piece, so sharedIndex
            // is valid here.
            const Piece& shared = pieces[sharedIndex];
            // Walls are met in no particular order, but the gap search at the end needs the
            // stretches sorted along the side.
            const auto position = std::upper_bound(
                stretches.begin(), stretches.end(), along(shared.start),
                [&along](float start, const Stretch& stretch) { return start < along(stretch.start); });
            stretches.insert(position, Stretch{shared.start, shared.end});

            for (int k = 0; k < count; ++k) {
                const Piece& piece = pieces[k];
                // The first part reuses the existing wall object, which keeps its place in the
                // other room's pieces and needs no new entry there. Only the second and third
                // parts are allocated.
                Door* made = k == 0 ? wall : new Door;
                if (piece.shared)
                    made->Set(orientation, kDoorPermiability, Door::door, newRoomIsSecond ? otherId : newRoom.id,
                              newRoomIsSecond ? newRoom.id : otherId, piece.start, piece.end);
                else
                    made->Set(orientation, 0, Door::wall, newRoomIsSecond ? otherId : -1,
                              newRoomIsSecond ? -1 : otherId, piece.start, piece.end);
                // The new room receives the shared part alone; leftover wall belongs just to the
                // other room.
                if (k == 0) {
                    if (piece.shared)
                        newRoom.pieces.push_back(made);
                } else {
                    if (piece.shared)
                        newRoom.pieces.push_back(made);
                    other.pieces.push_back(made);
                    m_pendingDoors.push_back(made);
                }
                // One entry is added per shared stretch, so a neighbour touched along two
                // stretches is listed twice. RemoveRoom takes side entries off one per piece to
                // match.
                if (piece.shared) {
                    newRoom.allNeighbours.push_back(otherId);
                    NeighbourList(newRoom, side).push_back(otherId);
                    other.allNeighbours.push_back(newRoom.id);
                    NeighbourList(other, kOppositeSide[side]).push_back(newRoom.id);
                }
            }
        }
    }

    // An outer wall has the new room on one side and -1 on the other, with permiability 0.
    const auto addWall = [&](const Vector2D& from, const Vector2D& to) {
        auto* wall = new Door;
        wall->Set(orientation, 0, Door::wall, newRoomIsSecond ? -1 : newRoom.id, newRoomIsSecond ? newRoom.id : -1,
                  from, to);
        newRoom.pieces.push_back(wall);
        m_pendingDoors.push_back(wall);
    };
    if (stretches.empty()) {
        addWall(a, b);
        return;
    }
    // For a side from 0 to 100 with stretches 20 to 40 and 40 to 70, walls are made for 0 to 20
    // and 70 to 100. Nothing goes between the stretches, as the first ends where the second
    // starts.
    if (along(stretches.front().start) > along(a))
        addWall(a, stretches.front().start);
    for (size_t i = 1; i < stretches.size(); ++i)
        if (along(stretches[i - 1].end) != along(stretches[i].start))
            addWall(stretches[i - 1].end, stretches[i].start);
    if (along(stretches.back().end) < along(b))
        addWall(stretches.back().end, b);
}

int Map::OverlapBoundaries(const Door& wall, const Vector2D& ns, const Vector2D& ne, const Vector2D& direction,
                           Piece pieces[3], int& sharedIndex) {
    // Both segments must run the same way, as AddRoom passes them. The wall's parts are written in
    // order from its start, at most three, and together cover just the wall; any excess of the new
    // side is left to BuildRoomSide.
    const Vector2D& ws = wall.start;
    const Vector2D& we = wall.end;
    // Interior points are matched within a tolerance, so sides that are slightly off each other
    // still join.
    const auto onWall = [&](const Vector2D& p) {
        return IsPointOnSegment(p, ws, we, wall.direction, kDoorBuildingTolerance);
    };
    const auto onSide = [&](const Vector2D& p) {
        return IsPointOnSegment(p, ns, ne, direction, kDoorBuildingTolerance);
    };
    int count = 0;
    const auto add = [&](const Vector2D& from, const Vector2D& to, bool shared) {
        if (shared)
            sharedIndex = count;
        pieces[count++] = Piece{from, to, shared};
    };

    // Segments placed end to end touch in a single point and share no length, so no door arises.
    if (ws == ne || we == ns)
        return 0;
    // Both start together, so the shorter one decides. A side from 0 to 40 on a wall from 0 to 100
    // gives door 0 to 40 and wall 40 to 100; a side from 0 to 150 makes the whole wall a door.
    if (ws == ns) {
        if (we == ne) {
            add(ws, we, true);
        } else if (onWall(ne)) {
            add(ns, ne, true);
            add(ne, we, false);
        } else if (onSide(we)) {
            add(ws, we, true);
        }
    } else if (onWall(ns)) {
        // The wall begins before the side, so its first part stays wall. With the wall from 0 to
        // 100 and the side from 50 to 150, the result is wall 0 to 50 and door 50 to 100.
        if (we == ne) {
            add(ws, ns, false);
            add(ns, ne, true);
        } else if (onWall(ne)) {
            add(ws, ns, false);
            add(ns, ne, true);
            add(ne, we, false);
        } else if (onSide(we)) {
            add(ws, ns, false);
            add(ns, we, true);
        }
    } else if (onSide(ws)) {
        // The wall begins within the side, so it is shared from its start, up to whichever of the
        // two ends first.
        if (we == ne) {
            add(ws, we, true);
        } else if (onWall(ne)) {
            add(ws, ne, true);
            add(ne, we, false);
        } else if (onSide(we)) {
            add(ws, we, true);
        }
    }
    return count;
}

bool Map::RemoveRoom(int id) {
    Room* removed = nullptr;
    if (!GetRoom(id, removed))
        return false;
    DropCAPlan();
    // No link may name a freed room: each closes as a permiability of 0 does.
    while (!removed->links.empty()) {
        Link* link = removed->links.front();
        SetLinkPermiability(link->room1, link->room2, 0);
        // If the link is still at the front after being closed, it is removed directly, so that
        // the loop moves on.
        if (!removed->links.empty() && removed->links.front() == link)
            RemoveLink(link);
    }
    // By index: merging may delete pieces of other rooms, never of this one.
    for (size_t i = 0; i < removed->pieces.size(); ++i) {
        Door* piece = removed->pieces[i];
        // Done for walls and doors alike, since a piece either disappears here or stops being a
        // door.
        EraseAll(m_floorMeetingDoors, piece);
        // A wall belongs to this room alone and goes with it. A door is kept and becomes wall of
        // the room behind it.
        if (piece->kind == Door::wall) {
            EraseFirst(m_doors, piece);
            delete piece;
            removed->pieces[i] = nullptr;
            continue;
        }
        // Read before this room's id is replaced by -1, since the lookup compares against that id.
        const int otherId = GetOtherRoom(*piece, id);
        piece->kind = Door::wall;
        piece->permiability = 0;
        if (piece->room1 == id)
            piece->room1 = -1;
        else
            piece->room2 = -1;
        Room* other = nullptr;
        if (!GetRoom(otherId, other))
            continue;
        // Clears every occurrence at the first shared piece; for later pieces of the same
        // neighbour it finds nothing.
        other->allNeighbours.erase(std::remove(other->allNeighbours.begin(), other->allNeighbours.end(), id),
                                   other->allNeighbours.end());
        // Only one side entry is taken per piece, hence the break: the lists received one entry
        // for each shared stretch.
        for (int side = leftSide; side <= floorSide; ++side) {
            std::vector<int>& list = NeighbourList(*other, side);
            const auto found = std::find(list.begin(), list.end(), id);
            if (found != list.end()) {
                list.erase(found);
                break;
            }
        }
        MergeWallPieces(*other, *piece);
    }

    // The room has to be out of the table before RefreshNeighbours, so that the neighbours no
    // longer find it. The object itself is freed last, because the grid removal and the refresh
    // still read it.
    m_rooms[static_cast<size_t>(id)] = nullptr;
    --m_roomCount;
    // Relies on the id being present, which AddRoom ensures by listing each room it creates.
    m_roomIds.erase(std::find(m_roomIds.begin(), m_roomIds.end(), id));
    MetaRoom* metaRoom = nullptr;
    if (GetMetaRoom(removed->metaRoom, metaRoom)) {
        const auto found = std::find(metaRoom->rooms.begin(), metaRoom->rooms.end(), id);
        if (found != metaRoom->rooms.end())
            metaRoom->rooms.erase(found);
    }
    // Only losing the highest room calls for a search. With rooms 0, 1 and 4, removing 4 leaves 1
    // as highest; with no room left it is -1, which AddRoom raises to one below the base.
    if (id == m_highestRoomId) {
        m_highestRoomId = -1;
        for (int lower = id - 1; lower >= 0; --lower)
            if (m_rooms[static_cast<size_t>(lower)]) {
                m_highestRoomId = lower;
                break;
            }
    }
    RemoveRoomFromGrid(*removed);
    RefreshNeighbours(*removed);
    DropCellRooms();
    delete removed;
    return true;
}

void Map::MergeWallPieces(Room& other, Door& piece) {
    bool merged = false;
    // Walls that touch either end of the piece are absorbed into it. A piece from 20 to 60 with
    // walls 0 to 20 and 60 to 100 grows to 0 to 100. The index stays put after an erase, as the
    // next entry has moved into that slot.
    for (size_t i = 0; i < other.pieces.size();) {
        Door* candidate = other.pieces[i];
        if (candidate == &piece || candidate->kind != Door::wall || candidate->orientation != piece.orientation) {
            ++i;
            continue;
        }
        if (candidate->end == piece.start) {
            piece.start = candidate->start;
        } else if (candidate->start == piece.end) {
            piece.end = candidate->end;
        } else {
            ++i;
            continue;
        }
        merged = true;
        // A former door can still be recorded here until UpdateSideNeighbours runs again, so the
        // pointer is cleared before the piece is freed.
        if (other.leftFloorDoor == candidate)
            other.leftFloorDoor = nullptr;
        if (other.rightFloorDoor == candidate)
            other.rightFloorDoor = nullptr;
        other.pieces.erase(other.pieces.begin() + static_cast<std::ptrdiff_t>(i));
        EraseFirst(m_doors, candidate);
        EraseAll(m_floorMeetingDoors, candidate);
        delete candidate;
    }
    // Without a merge the piece keeps its ends and its place in the lists, so there is nothing to
    // rebuild.
    if (!merged)
        return;
    // start and end were changed directly above, so the values derived from them have to follow.
    piece.DeriveGeometry();
    // The merged pieces may have stood in any of the side lists.
    CollectFloorPieces(other);
    CollectCeilingPieces(other);
    CollectLeftWallPieces(other);
    CollectRightWallPieces(other);
}

// Gives -1 for an outer wall, which has a room on one side only.
int Map::GetOtherRoom(const Door& piece, int room) { return piece.room1 == room ? piece.room2 : piece.room1; }

Door* Map::FindDoor(int room1, int room2) const {
    Room* first = nullptr;
    if (!GetRoom(room1, first))
        return nullptr;
    // The ids match in either order. Where two rooms share several doors, the first in room1's
    // list is returned.
    for (Door* piece : first->pieces)
        if (piece->kind == Door::door &&
            ((piece->room1 == room1 && piece->room2 == room2) || (piece->room1 == room2 && piece->room2 == room1)))
            return piece;
    return nullptr;
}

bool Map::SetDoorPermiability(int room1, int room2, int permiability) {
    Door* door = FindDoor(room1, room2);
    if (!door || permiability < 0 || permiability > 100)
        return false;
    // The piece stays a door even at 0, so FindDoor still finds it and it can be opened again.
    door->permiability = permiability;
    // The door counts in both rooms' transferSum and lowestPermiability, so both are recomputed.
    Room* room = nullptr;
    if (GetRoom(room1, room))
        UpdateRoomTransferCoefficients(*room);
    if (GetRoom(room2, room))
        UpdateRoomTransferCoefficients(*room);
    return true;
}

bool Map::GetDoorPermiability(int room1, int room2, int& permiability) const {
    const Door* door = FindDoor(room1, room2);
    if (!door)
        return false;
    permiability = door->permiability;
    return true;
}

void Map::UpdateRoomTransferCoefficients(Room& room) {
    DropCAPlan();
    const auto perimeterOf = [this](int id) {
        Room* other = nullptr;
        return GetRoom(id, other) ? other->perimeter : 0.0f;
    };
    // A room without extent has no perimeter and passes nothing.
    const auto share = [](float amount, float perimeter) { return perimeter != 0.0f ? amount / perimeter : 0.0f; };
    // Everything is summed anew from the pieces and links. A door also gets its coefficient
    // towards the other room, but that room's own sum is not touched, so callers update both
    // rooms.
    room.transferSum = 0.0f;
    // A room without pieces keeps INT_MAX, and the sweeps then skip it as having nothing that
    // blocks.
    int lowest = INT_MAX;
    for (Door* piece : room.pieces) {
        const float open = piece->permiability * 0.01f;
        // The opening counts twice. At permiability 50 a door of length 40 gives 0.5 * 0.5 * 40 =
        // 10, and a room with perimeter 200 gets a coefficient of 0.05.
        const float amount = open * (open * piece->length);
        if (piece->room1 != -1)
            piece->transferToRoom1 = share(amount, perimeterOf(piece->room1));
        if (piece->room2 != -1)
            piece->transferToRoom2 = share(amount, perimeterOf(piece->room2));
        room.transferSum += piece->room1 == room.id ? piece->transferToRoom1 : piece->transferToRoom2;
        lowest = std::min(lowest, piece->permiability);
    }
    // m_links covers the whole map, so links of other rooms are passed over. Links add to the sum
    // but not to the lowest permiability, which describes the pieces only.
    for (Link* link : m_links) {
        if (link->room1 != room.id && link->room2 != room.id)
            continue;
        const float open = link->permiability * 0.01f;
        const float amount = open * (open * link->length);
        link->transferToRoom1 = share(amount, perimeterOf(link->room1));
        link->transferToRoom2 = share(amount, perimeterOf(link->room2));
        room.transferSum += link->room1 == room.id ? link->transferToRoom1 : link->transferToRoom2;
    }
    room.lowestPermiability = lowest;
}

void Map::UpdateSideNeighbours(Room& room) {
    // Cleared first, so that a door or neighbour that no longer exists does not linger.
    room.leftFloorDoor = nullptr;
    room.rightFloorDoor = nullptr;
    room.leftNeighbour = -1;
    room.rightNeighbour = -1;
    float lowestLeft = 0.0f, lowestRight = 0.0f;
    for (Door* piece : room.pieces) {
        if (piece->kind != Door::door || piece->orientation != Door::vertical)
            continue;
        Room* other = nullptr;
        if (piece->room1 == room.id) {
            // The neighbour behind the lowest door wins, meaning the greatest start y: of doors
            // starting at 10 and 60, the second. The test for -1 lets the first door count
            // whatever its y.
            if (room.rightNeighbour == -1 || piece->start.y > lowestRight) {
                room.rightNeighbour = piece->room2;
                lowestRight = piece->start.y;
            }
            // The floors must meet in one point for this door to be kept. It can be a different
            // door from the one that decided rightNeighbour.
            if (GetRoom(piece->room2, other) && other->floorStart == room.floorEnd)
                room.rightFloorDoor = piece;
        } else if (piece->room2 == room.id) {
            if (room.leftNeighbour == -1 || piece->start.y > lowestLeft) {
                room.leftNeighbour = piece->room1;
                lowestLeft = piece->start.y;
            }
            if (GetRoom(piece->room1, other) && other->floorEnd == room.floorStart)
                room.leftFloorDoor = piece;
        }
    }
}

namespace {
template <class Keep>
void CollectPieces(const Room& room, std::vector<Door*>& list, Keep keep) {
    // Rebuilds the list in the order of room.pieces. The list only borrows the pointers, so it
    // must be rebuilt after pieces are freed.
    list.clear();
    for (Door* piece : room.pieces)
        if (keep(*piece))
            list.push_back(piece);
}
}  // namespace

void Map::CollectFloorPieces(Room& room) {
    // Walls and doors both qualify: a horizontal piece with this room as room1 lies beneath it.
    CollectPieces(room, room.floorPieces,
                  [&](const Door& p) { return p.orientation == Door::horizontal && p.room1 == room.id; });
}

void Map::CollectCeilingPieces(Room& room) {
    CollectPieces(room, room.ceilingPieces,
                  [&](const Door& p) { return p.orientation == Door::horizontal && p.room2 == room.id; });
}

void Map::CollectLeftWallPieces(Room& room) {
    // Here the room is room2, so the piece stands to its left.
    CollectPieces(room, room.leftWallPieces,
                  [&](const Door& p) { return p.orientation == Door::vertical && p.room2 == room.id; });
}

void Map::CollectRightWallPieces(Room& room) {
    CollectPieces(room, room.rightWallPieces,
                  [&](const Door& p) { return p.orientation == Door::vertical && p.room1 == room.id; });
}
