// The map's archived form. Saved worlds come from outside, so the reader
// checks every id, count and index and that the pieces, rooms, metarooms and
// links it read describe one consistent map before it takes any of them.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "common/OmbrelianArchive.h"
#include "world/Map.h"
#include "world/MapReadPool.h"

namespace {
constexpr const char* kReader = "Map::Read";
constexpr int32_t kMaxGridSide = Map::kMaxGridSide;
constexpr int32_t kMaxGridCells = Map::kMaxGridCells;

// The comparison is strict, so a size of exactly 1 is refused, and so are infinities and NaN.
bool IsUsableSize(float value) { return std::isfinite(value) && value > 1.0f; }

// Everything a map archive holds, read before any of it is taken.
struct ReadMap {
    // An id of -1 means none: with highestRoomId at -1 no room slot is read, and with
    // currentMetaRoom at -1 no metaroom is current.
    int32_t roomCount = 0, metaRoomCount = 0, highestRoomId = -1, highestMetaRoomId = -1, currentMetaRoom = -1;
    float width = 0.0f, height = 0.0f, cellSize = 0.0f;
    Vector2D extents;
    int32_t columns = 0, rows = 0, channel = 0;
    // Indexed by room id, with null in a slot that holds no room. These are plain pointers that
    // free nothing; the pool in Map::Read answers for the objects until the map takes them.
    std::vector<Room*> rooms;
    std::vector<int> roomIds;
    std::vector<MetaRoom*> metaRooms;
    std::vector<int> metaRoomIds;
    std::vector<Door*> doors;
    std::vector<std::vector<int>> grid;
    std::vector<CARates> rates;
    std::vector<Link*> links;
    std::vector<Door*> floorMeetingDoors;
};

// Sorts a copy, so the caller's order survives, then looks for equal neighbours: {3, 7, 3} becomes
// {3, 3, 7} and fails. An empty list counts as distinct.
template <class T>
bool AllDistinct(const std::vector<T>& values) {
    std::vector<T> sorted(values);
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

// Checks that the parts read describe one map; false at the first fault.
bool IsConsistent(const ReadMap& map) {
    // Gives null both for an id outside the table and for an empty slot, so one test of the result
    // covers both cases.
    const auto roomAt = [&map](int id) -> Room* {
        return id >= 0 && id < static_cast<int>(map.rooms.size()) ? map.rooms[static_cast<size_t>(id)] : nullptr;
    };
    const auto metaRoomAt = [&map](int id) -> MetaRoom* {
        return id >= 0 && id < static_cast<int>(map.metaRooms.size()) ? map.metaRooms[static_cast<size_t>(id)]
                                                                      : nullptr;
    };
    if (map.currentMetaRoom != -1 && !metaRoomAt(map.currentMetaRoom))
        return false;
    if (map.channel < 0 || map.channel >= Map::kChannelCount)
        return false;

    // Rooms and metarooms: each in its own slot, listed once, counted.
    int present = 0;
    // A room must carry the id of its own slot, since the checks below go from ids to rooms and
    // back. Its type is held in range because it later indexes the rate table.
    for (size_t id = 0; id < map.rooms.size(); ++id)
        if (const Room* room = map.rooms[id]) {
            ++present;
            if (room->id != static_cast<int>(id) || !metaRoomAt(room->metaRoom) || room->roomType < 0 ||
                room->roomType >= Map::kRoomTypeCount)
                return false;
        }
    // Right length, no repeats and, below, no id without a room: together these make roomIds name
    // each present room exactly once. With rooms in slots 0 and 2, {2, 2} fails here and {0, 1}
    // fails in the loop.
    if (present != map.roomCount || static_cast<int>(map.roomIds.size()) != present || !AllDistinct(map.roomIds))
        return false;
    for (int id : map.roomIds)
        if (!roomAt(id))
            return false;
    present = 0;
    // A room can be listed only by the metaroom it names, and only once there. So when the lists
    // add up to roomCount, no room has been left out of its metaroom.
    size_t roomsInMetaRooms = 0;
    for (size_t id = 0; id < map.metaRooms.size(); ++id)
        if (const MetaRoom* metaRoom = map.metaRooms[id]) {
            ++present;
            if (metaRoom->id != static_cast<int>(id) || !AllDistinct(metaRoom->rooms))
                return false;
            for (int roomId : metaRoom->rooms) {
                const Room* room = roomAt(roomId);
                if (!room || room->metaRoom != static_cast<int>(id))
                    return false;
            }
            roomsInMetaRooms += metaRoom->rooms.size();
        }
    if (present != map.metaRoomCount || static_cast<int>(map.metaRoomIds.size()) != present ||
        !AllDistinct(map.metaRoomIds) || roomsInMetaRooms != static_cast<size_t>(map.roomCount))
        return false;
    for (int id : map.metaRoomIds)
        if (!metaRoomAt(id))
            return false;

    // Pieces: each once in the door list, a wall with one room, a door with
    // two, and in the piece lists of exactly its rooms.
    if (!AllDistinct(map.doors))
        return false;
    // Built for quick membership tests. The loop below refuses a null piece, so once it has
    // passed, finding a pointer in this set also proves that it is not null.
    const std::unordered_set<const Door*> doors(map.doors.begin(), map.doors.end());
    for (const Door* piece : map.doors) {
        if (!piece || (piece->orientation != Door::vertical && piece->orientation != Door::horizontal) ||
            piece->permiability < 0 || piece->permiability > 100)
            return false;
        const Room* first = roomAt(piece->room1);
        const Room* second = roomAt(piece->room2);
        if (piece->kind == Door::door) {
            if (!first || !second || first == second)
                return false;
        } else if (piece->kind == Door::wall) {
            // Exactly one side of a wall may be a room, and the other must be -1 itself; an id
            // that merely finds no room is refused.
            if ((first != nullptr) == (second != nullptr) || (!first && piece->room1 != -1) ||
                (!second && piece->room2 != -1))
                return false;
        } else {
            return false;
        }
        // This direction goes from piece to room; the loop over rooms further down checks from
        // room to piece. Both are needed for the two sides to agree.
        for (const Room* room : {first, second})
            if (room && std::find(room->pieces.begin(), room->pieces.end(), piece) == room->pieces.end())
                return false;
    }
    if (!AllDistinct(map.links))
        return false;
    const std::unordered_set<const Link*> links(map.links.begin(), map.links.end());
    std::vector<std::pair<int, int>> linkedPairs;
    for (const Link* link : map.links) {
        // A null link is looked up as room -1, which gives a null room, so the test below returns
        // before it reads anything through the link.
        const Room* first = roomAt(link ? link->room1 : -1);
        const Room* second = roomAt(link ? link->room2 : -1);
        if (!first || !second || first == second || link->permiability < 0 || link->permiability > 100)
            return false;
        for (const Room* room : {first, second})
            if (std::find(room->links.begin(), room->links.end(), link) == room->links.end())
                return false;
        // The smaller id goes first, so a link from 3 to 7 and one from 7 to 3 become the same
        // pair and are refused as duplicates. FindLink stops at the first match and would never
        // reach the second.
        linkedPairs.emplace_back(std::min(link->room1, link->room2), std::max(link->room1, link->room2));
    }
    if (!AllDistinct(linkedPairs))
        return false;

    for (const Room* room : map.rooms) {
        if (!room)
            continue;
        if (!AllDistinct(room->pieces) || !AllDistinct(room->links))
            return false;
        // Membership is tested before the piece is read through, so a pointer that is not in the
        // door list is never followed.
        for (const Door* piece : room->pieces)
            if (!doors.count(piece) || (piece->room1 != room->id && piece->room2 != room->id))
                return false;
        // The side lists and floor doors may only point at pieces the room itself lists.
        const std::unordered_set<const Door*> own(room->pieces.begin(), room->pieces.end());
        for (const std::vector<Door*>* list :
             {&room->floorPieces, &room->ceilingPieces, &room->leftWallPieces, &room->rightWallPieces})
            for (const Door* piece : *list)
                if (!own.count(piece))
                    return false;
        // Either floor door may be null, which ends the walk in SpreadEmission; one that is set
        // must be a door and not a wall, as that walk goes through it to the next room.
        for (const Door* floorDoor : {room->leftFloorDoor, room->rightFloorDoor})
            if (floorDoor && (!own.count(floorDoor) || floorDoor->kind != Door::door))
                return false;
        for (const std::vector<int>* list : {&room->leftNeighbours, &room->rightNeighbours, &room->upperNeighbours,
                                             &room->lowerNeighbours, &room->allNeighbours})
            for (int id : *list)
                if (!roomAt(id))
                    return false;
        for (int id : {room->leftNeighbour, room->rightNeighbour})
            if (id != -1 && !roomAt(id))
                return false;
        for (const Link* link : room->links)
            if (!links.count(link) || (link->room1 != room->id && link->room2 != room->id))
                return false;
    }
    // Cells may be empty, but an id in one must lead to a room.
    for (const std::vector<int>& cell : map.grid)
        for (int id : cell)
            if (!roomAt(id))
                return false;
    for (const Door* piece : map.floorMeetingDoors)
        if (!doors.count(piece))
            return false;
    return true;
}

// Reads the fields in exactly the order Map::Write puts them out; a change to one needs the same
// change in the other. Sizes are checked before they drive a loop, while relations between the
// parts are left to IsConsistent.
void ReadParts(OmbrelianArchive& archive, ReadMap& map) {
    using namespace map_archive;
    for (int32_t* value :
         {&map.roomCount, &map.metaRoomCount, &map.highestRoomId, &map.highestMetaRoomId, &map.currentMetaRoom})
        archive.ReadInt32(*value);
    if (map.highestRoomId < -1 || map.highestRoomId >= Map::kRoomSlots || map.highestMetaRoomId < -1 ||
        map.highestMetaRoomId >= Map::kMetaRoomSlots)
        Refuse(kReader, "an id beyond the tables");
    archive.ReadInt32(map.width);
    archive.ReadInt32(map.height);
    archive.ReadInt32(map.cellSize);
    archive.ReadVector2D(map.extents);
    if (!IsUsableSize(map.width) || !IsUsableSize(map.height) || !IsUsableSize(map.cellSize))
        Refuse(kReader, "an unusable map or cell size");
    archive.ReadInt32(map.columns);
    archive.ReadInt32(map.rows);
    archive.ReadInt32(map.channel);
    // The product is taken in 64 bits so that it cannot overflow before it is compared. Once it
    // has passed, columns * rows fits in 32 bits, which the cell count test below relies on.
    if (map.columns < 1 || map.rows < 1 || map.columns > kMaxGridSide || map.rows > kMaxGridSide ||
        static_cast<int64_t>(map.columns) * map.rows > kMaxGridCells)
        Refuse(kReader, "a grid of unusable size");

    // Runs through the highest id itself, so position equals id; a highest id of -1 reads nothing.
    for (int32_t id = 0; id <= map.highestRoomId; ++id)
        map.rooms.push_back(ReadTyped<Room>(archive));
    ReadIntList(archive, map.roomIds, Map::kRoomSlots, kReader);
    for (int32_t id = 0; id <= map.highestMetaRoomId; ++id)
        map.metaRooms.push_back(ReadTyped<MetaRoom>(archive));
    ReadIntList(archive, map.metaRoomIds, Map::kMetaRoomSlots, kReader);
    ReadObjectList(archive, map.doors, kMaxListEntries, kReader);

    int32_t cellCount = 0;
    archive.ReadInt32(cellCount);
    if (cellCount != map.columns * map.rows)
        Refuse(kReader, "a grid cell count other than columns times rows");
    for (int32_t cell = 0; cell < cellCount; ++cell) {
        map.grid.emplace_back();
        ReadIntList(archive, map.grid.back(), Map::kRoomSlots, kReader);
    }
    // No count is stored for the rates, so the numbers of room types and channels are part of the
    // format: changing either shifts all that follows in the archive.
    map.rates.resize(Map::kRoomTypeCount * Map::kChannelCount);
    for (CARates& rates : map.rates)
        rates.Read(archive);
    ReadObjectList(archive, map.links, kMaxListEntries, kReader);
    ReadObjectList(archive, map.floorMeetingDoors, kMaxListEntries, kReader);
}
}  // namespace

// Writes only what Read takes back, in the same order. The plan of the CA step is left out,
// because it can be rebuilt from rooms, links and doors.
bool Map::Write(OmbrelianArchive& archive) const {
    using namespace map_archive;
    for (int value : {m_roomCount, m_metaRoomCount, m_highestRoomId, m_highestMetaRoomId, m_currentMetaRoom})
        archive.WriteInt32(static_cast<int32_t>(value));
    archive.WriteInt32(m_width);
    archive.WriteInt32(m_height);
    archive.WriteInt32(m_gridCellSize);
    archive.WriteVector2D(m_metaRoomExtents);
    archive.WriteInt32(static_cast<int32_t>(m_gridColumns));
    archive.WriteInt32(static_cast<int32_t>(m_gridRows));
    archive.WriteInt32(static_cast<int32_t>(m_currentCAChannel));
    // Empty slots are written too, since the reader knows a room's id by its position.
    for (int id = 0; id <= m_highestRoomId; ++id)
        archive.WriteObject(m_rooms[static_cast<size_t>(id)]);
    WriteIntList(archive, m_roomIds);
    for (int id = 0; id <= m_highestMetaRoomId; ++id)
        archive.WriteObject(m_metaRooms[static_cast<size_t>(id)]);
    WriteIntList(archive, m_metaRoomIds);
    WriteObjectList(archive, m_doors);
    archive.WriteInt32(static_cast<int32_t>(m_grid.size()));
    for (const std::vector<int>& cell : m_grid)
        WriteIntList(archive, cell);
    for (const CARates& rates : m_caRates)
        rates.Write(archive);
    WriteObjectList(archive, m_links);
    WriteObjectList(archive, m_floorMeetingDoors);
    return true;
}

// Everything is read and checked before DeleteAll, so a refused archive leaves the present map as
// it was. After that point nothing is refused any more.
bool Map::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    // The pool frees whatever the read made unless the map takes it; the
    // archive's errors go on to the reader of the world, which reports them.
    MapReadPool pool;
    ReadMap read;
    ReadParts(archive, read);
    if (!IsConsistent(read))
        return false;

    // Take the parts; free whatever the archive made that the map does not hold.
    DeleteAll();
    // The loops below fill only the slots that were read, so the slots above them depend on this
    // reset.
    InitialiseEmpty();
    // Collects the objects the map now points to; whatever else the pool lists is deleted further
    // down.
    std::unordered_set<const PersistantObject*> kept;
    m_roomCount = read.roomCount;
    m_metaRoomCount = read.metaRoomCount;
    m_highestRoomId = read.highestRoomId;
    m_highestMetaRoomId = read.highestMetaRoomId;
    m_currentMetaRoom = read.currentMetaRoom;
    m_width = read.width;
    m_height = read.height;
    m_gridCellSize = read.cellSize;
    m_metaRoomExtents = read.extents;
    m_gridColumns = read.columns;
    m_gridRows = read.rows;
    m_currentCAChannel = read.channel;
    for (size_t id = 0; id < read.rooms.size(); ++id) {
        m_rooms[id] = read.rooms[id];
        kept.insert(read.rooms[id]);
    }
    for (size_t id = 0; id < read.metaRooms.size(); ++id) {
        m_metaRooms[id] = read.metaRooms[id];
        kept.insert(read.metaRooms[id]);
    }
    m_roomIds = std::move(read.roomIds);
    m_metaRoomIds = std::move(read.metaRoomIds);
    m_doors = std::move(read.doors);
    // Taken from the member, because the list in read has just been moved from.
    kept.insert(m_doors.begin(), m_doors.end());
    m_grid = std::move(read.grid);
    DropCellRooms();
    std::copy(read.rates.begin(), read.rates.end(), m_caRates.begin());
    m_links = std::move(read.links);
    kept.insert(m_links.begin(), m_links.end());
    m_floorMeetingDoors = std::move(read.floorMeetingDoors);
    kept.erase(nullptr);
    for (PersistantObject* object : pool.GetObjects())
        if (!kept.count(object))
            delete object;
    // Has to follow the loop, which still walks the pool's objects. Without it the pool would free
    // the rooms, doors and links the map has just taken.
    pool.Release();
    // A plan holds plain pointers to rooms, and those of the former map are gone, so the next step
    // must build a new one.
    DropCAPlan();
    return true;
}
