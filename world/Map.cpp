// The map's life cycle, metarooms, ids, size, grid and point look-ups.
#include "world/Map.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>

#include "common/ClassRegistry.h"
#include "world/MapGeometry.h"
#include "world/MapReadPool.h"

namespace {
// The constant exists for its side effect: its initialiser registers the class before it is used
// by name.
const int mapRegistration = ClassRegistry::Register("Map", MakeTrackedMapObject<Map>);

constexpr float kEmptyMapSize = 100.0f;

// Rounded halves to even; values beyond int (only a damaged archive holds
// them) are held at its ends, and NaN gives 0.
int RoundToInt(float value) {
    const double rounded = std::nearbyint(static_cast<double>(value));
    // NaN is the one value unequal to itself. Without this return it would pass through clamp
    // unchanged and reach the cast to int, which is undefined for it.
    if (!(rounded == rounded))
        return 0;
    // Clamped in double, which holds INT_MAX exactly; in float it would become 2147483648, one
    // beyond int, and the cast would be undefined.
    return static_cast<int>(std::clamp(rounded, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Grid cells across an extent: at least one, so that every point finds one.
int CellsAcross(float extent, float cellSize) {
    // For an extent of 250 and cells of 100 this is (99 + 250) / 100 = 3.49, and 3.49 - 0.5 rounds
    // to 3 cells. A NaN quotient fails the comparison with 1, rounds to 0 and is lifted to 1 by
    // max.
    const float quotient = (cellSize - 1.0f + extent) / cellSize;
    return quotient < 1.0f ? 1 : std::max(1, RoundToInt(quotient - 0.5f));
}

// The grid of a map of that size is one the map may hold: sizes from
// scripts could otherwise ask for more cells than there is memory.
bool FitsGrid(float width, float height, float cellSize) {
    // Held as long long so that the product of two counts, each possibly near INT_MAX, cannot
    // overflow before it is compared.
    const long long columns = CellsAcross(width, cellSize), rows = CellsAcross(height, cellSize);
    return columns <= Map::kMaxGridSide && rows <= Map::kMaxGridSide && columns * rows <= Map::kMaxGridCells;
}

// The lowest free slot at or above base (below the highest id in use), else
// the slot after the highest; -1 when the table is full.
template <class T, size_t N>
int TakeNewId(const std::array<T*, N>& slots, int base, int& highest) {
    // With base 10 and highest 3, highest becomes 9, the loop finds nothing to do and the new id
    // is 10; the slots from 4 to 9 stay empty.
    if (highest < base - 1)
        highest = base - 1;
    // Gaps are reused first: with base 0 and slots 0, 1 and 3 filled, highest is 3 and the result
    // is 2, leaving highest as it was.
    for (int id = base; id < highest; ++id)
        if (!slots[static_cast<size_t>(id)])
            return id;
    if (highest + 1 >= static_cast<int>(N))
        return -1;
    return ++highest;
}

// Searches downward from the given slot, that slot included; gives -1 at once when from is already
// negative.
template <class T, size_t N>
int HighestOccupied(const std::array<T*, N>& slots, int from) {
    for (int id = from; id >= 0; --id)
        if (slots[static_cast<size_t>(id)])
            return id;
    return -1;
}
}  // namespace

Map::Map() { InitialiseEmpty(); }

Map::~Map() { DeleteAll(); }

// Both halves are needed, in this order: DeleteAll frees the objects but leaves the id lists,
// counts and highest ids, which InitialiseEmpty then sets back.
void Map::Reset() {
    DeleteAll();
    InitialiseEmpty();
}

// The map owns its rooms, metarooms, doors, pending doors and links, and they are freed here. The
// two slot tables keep their size, so their entries are set to null one by one, while the vectors
// are simply cleared.
void Map::DeleteAll() {
    DropCAPlan();
    for (Door* door : m_doors)
        delete door;
    for (Door* door : m_pendingDoors)
        delete door;
    for (Room*& room : m_rooms) {
        delete room;
        room = nullptr;
    }
    for (MetaRoom*& metaRoom : m_metaRooms) {
        delete metaRoom;
        metaRoom = nullptr;
    }
    for (Link* link : m_links)
        delete link;
    m_doors.clear();
    m_pendingDoors.clear();
    m_links.clear();
    m_grid.clear();
    DropCellRooms();
}

// Overwrites the pointers without deleting what they point to, so on a map that holds anything
// DeleteAll must have run before.
void Map::InitialiseEmpty() {
    m_roomIds.clear();
    m_metaRoomIds.clear();
    m_doors.clear();
    m_pendingDoors.clear();
    m_floorMeetingDoors.clear();
    m_links.clear();
    m_scratchRooms.clear();
    DropCAPlan();
    m_roomCount = 0;
    m_metaRoomCount = 0;
    m_highestRoomId = -1;
    m_highestMetaRoomId = -1;
    m_currentMetaRoom = -1;
    m_rooms.fill(nullptr);
    m_metaRooms.fill(nullptr);
    // Width, height and cell size are equal, which makes a grid of a single cell.
    m_width = kEmptyMapSize;
    m_height = kEmptyMapSize;
    m_gridCellSize = kEmptyMapSize;
    // Below any valid size, so that with no metarooms the extents never stop SetMapDimensions.
    m_metaRoomExtents = Vector2D(-1.0f, -1.0f);
    m_metaRoomIndexBase = 0;
    m_roomIndexBase = 0;
    m_currentCAChannel = 0;
    m_visitStamps.fill(0);
    m_stampCounter = 0;
    // Comes last because it reads the size, the cell size and the highest room id set above.
    RebuildGrid();
}

// Metarooms.

bool Map::GetMetaRoom(int id, MetaRoom*& metaRoom) const {
    // The range is tested before the slot is read, so ids straight from a caller may be passed. On
    // failure metaRoom is left untouched.
    if (id < 0 || id >= kMetaRoomSlots || !m_metaRooms[static_cast<size_t>(id)])
        return false;
    metaRoom = m_metaRooms[static_cast<size_t>(id)];
    return true;
}

bool Map::AddMetaRoom(int x, int y, int width, int height, const std::string& background, int& id) {
    // TakeNewId works on a copy, so a full table leaves the member unchanged.
    int highest = m_highestMetaRoomId;
    const int newId = TakeNewId(m_metaRooms, m_metaRoomIndexBase, highest);
    if (newId < 0)
        return false;
    m_highestMetaRoomId = highest;
    auto* metaRoom = new MetaRoom;
    metaRoom->id = newId;
    metaRoom->left = static_cast<float>(x);
    metaRoom->top = static_cast<float>(y);
    // In double: scripts may pass sizes whose int sum would overflow.
    metaRoom->right = static_cast<float>(static_cast<double>(x) + width - 1);
    // Far edges are the last unit inside the metaroom: a top of 100 and a height of 50 give a
    // bottom of 149.
    metaRoom->bottom = static_cast<float>(static_cast<double>(y) + height - 1);
    metaRoom->width = static_cast<float>(width);
    metaRoom->height = static_cast<float>(height);
    metaRoom->cameraX = metaRoom->left;
    metaRoom->cameraY = metaRoom->top;
    metaRoom->backgrounds.insert(background);
    metaRoom->currentBackground = background;
    m_metaRooms[static_cast<size_t>(newId)] = metaRoom;
    m_metaRoomIds.push_back(newId);
    // Look-up answers kept with the old stamp no longer match the map, so a new metaroom cannot be
    // hidden by an answer worked out before it.
    m_roomsStamp = NewRoomsStamp();
    ++m_metaRoomCount;
    m_metaRoomExtents.x = std::max(m_metaRoomExtents.x, metaRoom->right);
    m_metaRoomExtents.y = std::max(m_metaRoomExtents.y, metaRoom->bottom);
    id = newId;
    return true;
}

// A metaroom that still has rooms is refused; they must be removed first, or they would be left
// belonging to a deleted metaroom.
bool Map::RemoveMetaRoom(int id) {
    MetaRoom* metaRoom = nullptr;
    if (!GetMetaRoom(id, metaRoom) || !metaRoom->rooms.empty())
        return false;
    m_metaRooms[static_cast<size_t>(id)] = nullptr;
    --m_metaRoomCount;
    m_roomsStamp = NewRoomsStamp();
    // Erased before the extents are worked out below, since that loop follows every listed id into
    // its slot and this slot is now null. The erase relies on each filled slot having its id in
    // the list.
    m_metaRoomIds.erase(std::find(m_metaRoomIds.begin(), m_metaRoomIds.end(), id));
    // Only the loss of the highest id moves the mark, and it may fall past several gaps: with 0, 1
    // and 5 in use, removing 5 gives 1.
    if (id == m_highestMetaRoomId)
        m_highestMetaRoomId = HighestOccupied(m_metaRooms, id - 1);
    // A maximum cannot be taken back for one member, so it is worked out afresh from the metarooms
    // that remain.
    m_metaRoomExtents = Vector2D(-1.0f, -1.0f);
    for (int other : m_metaRoomIds) {
        const MetaRoom& remaining = *m_metaRooms[static_cast<size_t>(other)];
        m_metaRoomExtents.x = std::max(m_metaRoomExtents.x, remaining.right);
        m_metaRoomExtents.y = std::max(m_metaRoomExtents.y, remaining.bottom);
    }
    delete metaRoom;
    if (m_currentMetaRoom == id)
        m_currentMetaRoom = -1;
    return true;
}

// The current metaroom can only be one that exists; -1, for none, is refused here and is set by
// InitialiseEmpty or by removing the current one.
bool Map::SetCurrentMetaRoom(int id) {
    MetaRoom* metaRoom = nullptr;
    if (!GetMetaRoom(id, metaRoom))
        return false;
    m_currentMetaRoom = id;
    return true;
}

bool Map::GetMetaRoomLocation(int id, int& x, int& y, int& width, int& height) const {
    MetaRoom* metaRoom = nullptr;
    if (!GetMetaRoom(id, metaRoom))
        return false;
    x = RoundToInt(metaRoom->left);
    y = RoundToInt(metaRoom->top);
    width = RoundToInt(metaRoom->width);
    height = RoundToInt(metaRoom->height);
    return true;
}

bool Map::GetMetaRoomCameraLocation(int id, int& x, int& y) const {
    MetaRoom* metaRoom = nullptr;
    if (!GetMetaRoom(id, metaRoom))
        return false;
    x = RoundToInt(metaRoom->cameraX);
    y = RoundToInt(metaRoom->cameraY);
    return true;
}

bool Map::SetMetaRoomCameraLocation(int id, const int position[2]) {
    MetaRoom* metaRoom = nullptr;
    if (!GetMetaRoom(id, metaRoom))
        return false;
    metaRoom->cameraX = static_cast<float>(position[0]);
    metaRoom->cameraY = static_cast<float>(position[1]);
    return true;
}

bool Map::GetBackgroundNames(int id, std::set<std::string>& names) const {
    MetaRoom* metaRoom = nullptr;
    if (!GetMetaRoom(id, metaRoom))
        return false;
    names = metaRoom->backgrounds;
    return true;
}

bool Map::AddBackground(int id, const std::string& name) {
    MetaRoom* metaRoom = nullptr;
    if (!GetMetaRoom(id, metaRoom))
        return false;
    metaRoom->backgrounds.insert(name);
    return true;
}

// Only a background already in the metaroom's set can become current; AddBackground must have put
// it there, unless it came with the metaroom.
bool Map::SetCurrentBackground(int id, const std::string& name) {
    MetaRoom* metaRoom = nullptr;
    if (!GetMetaRoom(id, metaRoom) || !metaRoom->backgrounds.count(name))
        return false;
    metaRoom->currentBackground = name;
    return true;
}

bool Map::GetCurrentBackground(int id, std::string& name) const {
    MetaRoom* metaRoom = nullptr;
    if (!GetMetaRoom(id, metaRoom))
        return false;
    name = metaRoom->currentBackground;
    return true;
}

bool Map::GetMetaRoomMusic(int id, std::string& music) const {
    MetaRoom* metaRoom = nullptr;
    if (!GetMetaRoom(id, metaRoom))
        return false;
    music = metaRoom->music;
    return true;
}

bool Map::SetMetaRoomMusic(int id, const std::string& music) {
    MetaRoom* metaRoom = nullptr;
    if (!GetMetaRoom(id, metaRoom))
        return false;
    metaRoom->music = music;
    return true;
}

// Rooms: the simple queries (building and removing rooms is MapRooms.cpp).

bool Map::GetRoom(int id, Room*& room) const {
    if (id < 0 || id >= kRoomSlots || !m_rooms[static_cast<size_t>(id)])
        return false;
    room = m_rooms[static_cast<size_t>(id)];
    return true;
}

// The x values are taken from the ceiling's ends alone, while the y values come from both ceiling
// and floor. Nothing is written when the room does not exist.
bool Map::GetRoomLocation(int id, int& xLeft, int& xRight, int& yLeftCeiling, int& yRightCeiling, int& yLeftFloor,
                          int& yRightFloor) const {
    Room* room = nullptr;
    if (!GetRoom(id, room))
        return false;
    xLeft = RoundToInt(room->ceilingStart.x);
    xRight = RoundToInt(room->ceilingEnd.x);
    yLeftCeiling = RoundToInt(room->ceilingStart.y);
    yRightCeiling = RoundToInt(room->ceilingEnd.y);
    yLeftFloor = RoundToInt(room->floorStart.y);
    yRightFloor = RoundToInt(room->floorEnd.y);
    return true;
}

bool Map::GetRoomCentre(int id, Vector2D& centre) const {
    Room* room = nullptr;
    if (!GetRoom(id, room))
        return false;
    centre = room->centre;
    return true;
}

bool Map::GetRoomMusic(int id, std::string& music) const {
    Room* room = nullptr;
    if (!GetRoom(id, room))
        return false;
    music = room->music;
    return true;
}

bool Map::SetRoomMusic(int id, const std::string& music) {
    Room* room = nullptr;
    if (!GetRoom(id, room))
        return false;
    room->music = music;
    return true;
}

bool Map::GetRoomNeighbours(int id, int direction, std::vector<int>& ids) const {
    Room* room = nullptr;
    if (!GetRoom(id, room))
        return false;
    // Directions 0 to 3 have the same meaning as in GetRoomInDirection; 4 gives the list of all
    // neighbours.
    const std::vector<int>* lists[] = {&room->leftNeighbours, &room->rightNeighbours, &room->upperNeighbours,
                                       &room->lowerNeighbours, &room->allNeighbours};
    if (direction < 0 || direction >= static_cast<int>(std::size(lists)))
        return false;
    ids = *lists[direction];
    return true;
}

// Ids and size.

int Map::GetMetaRoomIDs(std::vector<int>& ids) const {
    ids = m_metaRoomIds;
    return m_metaRoomCount;
}

int Map::GetRoomIDs(std::vector<int>& ids) const {
    ids = m_roomIds;
    return m_roomCount;
}

bool Map::GetRoomIDsInMetaRoom(int id, std::vector<int>& ids, int& count) const {
    MetaRoom* metaRoom = nullptr;
    if (!GetMetaRoom(id, metaRoom))
        return false;
    ids = metaRoom->rooms;
    count = static_cast<int>(metaRoom->rooms.size());
    return true;
}

// Takes effect for ids handed out later: existing ones keep their ids, and TakeNewId does not look
// for gaps below the base.
bool Map::SetIndexBases(int metaRoomBase, int roomBase) {
    if (metaRoomBase < 0 || metaRoomBase >= kMetaRoomSlots || roomBase < 0 || roomBase >= kRoomSlots)
        return false;
    m_metaRoomIndexBase = metaRoomBase;
    m_roomIndexBase = roomBase;
    return true;
}

// The size must be strictly greater than the furthest metaroom edges: a right edge of 149 needs a
// width of at least 150. The grid is checked before anything is changed, so a refusal leaves the
// map as it was.
bool Map::SetMapDimensions(int width, int height) {
    if (width <= 1 || height <= 1 || static_cast<float>(width) <= m_metaRoomExtents.x ||
        static_cast<float>(height) <= m_metaRoomExtents.y ||
        !FitsGrid(static_cast<float>(width), static_cast<float>(height), m_gridCellSize))
        return false;
    m_width = static_cast<float>(width);
    m_height = static_cast<float>(height);
    RebuildGrid();
    return true;
}

void Map::GetMapDimensions(int& width, int& height) const {
    width = RoundToInt(m_width);
    height = RoundToInt(m_height);
}

// Smaller cells mean more of them, so the same grid limit applies as for a new map size.
bool Map::SetGridCellSize(int size) {
    if (size <= 1 || !FitsGrid(m_width, m_height, static_cast<float>(size)))
        return false;
    m_gridCellSize = static_cast<float>(size);
    RebuildGrid();
    return true;
}

// The grid.

void Map::RebuildGrid() {
    m_gridColumns = CellsAcross(m_width, m_gridCellSize);
    m_gridRows = CellsAcross(m_height, m_gridCellSize);
    // Every cell's list is replaced by an empty one, without which rooms entered earlier would be
    // listed twice.
    m_grid.assign(static_cast<size_t>(m_gridColumns) * static_cast<size_t>(m_gridRows), std::vector<int>());
    DropCellRooms();
    // Relies on m_highestRoomId being no lower than any filled slot; a room above it would be
    // missing from the grid.
    for (int id = 0; id <= m_highestRoomId; ++id)
        if (m_rooms[static_cast<size_t>(id)])
            AddRoomToGrid(*m_rooms[static_cast<size_t>(id)]);
}

Map::CellRoom Map::MakeCellRoom(const Room& room) {
    // A ceiling or floor y worked out at some x of its piece may stray from
    // the ends' values by a few units in the last place; the widening covers
    // that many times over, and the inside slack with it.
    const auto widening = [](float y) { return 1.0f + std::fabs(y) * 1.0e-4f; };
    // The bounds start from the room's box and are stretched to take in the ends of all its
    // ceiling and floor pieces, which may reach beyond it. At y 2000 the widening then adds 1 +
    // 0.2 units.
    float top = room.boundingTopLeft.y;
    float bottom = room.boundingBottomRight.y;
    for (const Door* piece : room.ceilingPieces)
        top = std::min({top, piece->start.y, piece->end.y});
    for (const Door* piece : room.floorPieces)
        bottom = std::max({bottom, piece->start.y, piece->end.y});
    CellRoom entry{};
    entry.left = room.boundingTopLeft.x;
    entry.right = room.boundingBottomRight.x;
    entry.top = top - widening(top);
    entry.bottom = bottom + widening(bottom);
    entry.id = room.id;
    // A vertical piece (no slope) is left to the pieces' own test.
    const auto copy = [&entry](const std::vector<Door*>& pieces, PieceLine& line) {
        // One line can stand in for the pieces only when a single piece spans the room's whole
        // width. Otherwise the copied flag stays false and the line stays zeroed. The test reads
        // entry.left and entry.right, so they must be set before copy is called.
        if (pieces.size() != 1 || !(pieces[0]->start.x <= entry.left && entry.right <= pieces[0]->end.x) ||
            pieces[0]->direction.x == 0.0f)
            return false;
        const Door& piece = *pieces[0];
        // Start point and slope, from which y at any x is start.y + (x - start.x) * slope. A piece
        // from (0, 100) with direction (200, 50) has slope 0.25 and gives 125 at x 100.
        line = {piece.start.x, piece.start.y, piece.direction.y / piece.direction.x};
        return true;
    };
    entry.ceilingCopied = copy(room.ceilingPieces, entry.ceiling);
    entry.floorCopied = copy(room.floorPieces, entry.floor);
    return entry;
}

// Flattens the grid into one array: the entries of cell i run from m_cellStarts[i] up to
// m_cellStarts[i + 1], which is why the starts begin with a 0 and number one more than the cells.
void Map::RebuildCellRooms() const {
    constexpr float kFar = std::numeric_limits<float>::infinity();
    m_cellStarts.assign(1, 0);
    m_cellRooms.clear();
    for (const std::vector<int>& cell : m_grid) {
        for (int id : cell)
            m_cellRooms.push_back(MakeCellRoom(*m_rooms[static_cast<size_t>(id)]));
        // Each cell is filled up to a whole number of groups; were a group 4, five rooms would
        // take eight entries. The fillers' bounds are inside out, left at plus and right at minus
        // infinity, so that no point lies within them.
        while (m_cellRooms.size() % kCellGroup != 0) {
            CellRoom nowhere{};
            nowhere.left = nowhere.top = kFar;
            nowhere.right = nowhere.bottom = -kFar;
            nowhere.id = -1;
            m_cellRooms.push_back(nowhere);
        }
        m_cellStarts.push_back(static_cast<int>(m_cellRooms.size()));
    }
    m_cellRoomsStale = false;
    PlanAnswerSquares();
}

int Map::GridIndexOf(float coordinate, float size, int count) const {
    if (!(coordinate >= m_gridCellSize))  // below the first cell's size, or NaN
        return 0;
    // The last unit of the map belongs to the last cell, whatever the division would give.
    if (coordinate >= size - 1.0f)
        return count - 1;
    // The quotient is at least 0.5 here. Below 2^23 adding and taking away
    // 2^23 rounds it to a whole number, halves to even, as RoundToInt does but
    // without a library call; from 2^23 up it is whole already.
    constexpr float kWholeFrom = 8388608.0f;
    // With cells of 100, a coordinate of 149 gives 0.99 and cell 1, and 250 gives 2.0 and cell 2.
    // Exact borders go to the even cell: 200 gives 1.5 and 300 gives 2.5, both cell 2.
    const float quotient = coordinate / m_gridCellSize - 0.5f;
    // The brackets matter: the sum must really be rounded to float before the subtraction, so this
    // must not be built with options that let the compiler reorder float arithmetic.
    const float rounded = quotient < kWholeFrom ? (quotient + kWholeFrom) - kWholeFrom : quotient;
    // Compared before the cast, so that a quotient too large for int is held at the last cell and
    // never converted.
    if (static_cast<double>(rounded) >= static_cast<double>(count - 1))
        return count - 1;
    return static_cast<int>(rounded);
}

void Map::GetGridCell(const Vector2D& point, int& column, int& row) const {
    column = GridIndexOf(point.x, m_width, m_gridColumns);
    row = GridIndexOf(point.y, m_height, m_gridRows);
}

// The room is listed in every cell its bounding box touches. Since GridIndexOf never falls as the
// coordinate rises, the cell of any point in the box is among them, so a look-up needs only the
// one cell.
void Map::AddRoomToGrid(const Room& room) {
    int firstColumn, firstRow, lastColumn, lastRow;
    GetGridCell(room.boundingTopLeft, firstColumn, firstRow);
    GetGridCell(room.boundingBottomRight, lastColumn, lastRow);
    for (int column = firstColumn; column <= lastColumn; ++column)
        for (int row = firstRow; row <= lastRow; ++row)
            m_grid[static_cast<size_t>(column + row * m_gridColumns)].push_back(room.id);
    DropCellRooms();
}

// The cells are found from the room's present bounds, so these must still be the ones it was added
// with, and the map's size and cell size too; entries in other cells would stay behind.
void Map::RemoveRoomFromGrid(const Room& room) {
    int firstColumn, firstRow, lastColumn, lastRow;
    GetGridCell(room.boundingTopLeft, firstColumn, firstRow);
    GetGridCell(room.boundingBottomRight, lastColumn, lastRow);
    for (int column = firstColumn; column <= lastColumn; ++column)
        for (int row = firstRow; row <= lastRow; ++row) {
            std::vector<int>& cell = m_grid[static_cast<size_t>(column + row * m_gridColumns)];
            const auto found = std::find(cell.begin(), cell.end(), room.id);
            if (found != cell.end())
                cell.erase(found);
        }
}

// Look-ups.

bool Map::GetMetaRoomIDAt(const Vector2D& point, int& id) const {
    // Outside the map the result is false and id is untouched; inside it the result is true, with
    // id -1 where no metaroom lies.
    if (!(point.x >= 0.0f && point.x < m_width && point.y >= 0.0f && point.y < m_height))  // NaN too
        return false;
    id = -1;
    // Where metarooms overlap, the first in the id list wins.
    for (int candidate : m_metaRoomIds)
        if (m_metaRooms[static_cast<size_t>(candidate)]->Contains(point.x, point.y)) {
            id = candidate;
            break;
        }
    return true;
}

namespace {
// The coordinates are kept as bits so that a later comparison is exact: 0.0 and -0.0 count as
// different points, and a NaN matches itself, which it would not as a float.
void Keep(PlaceAnswer& kept, const Vector2D& point, std::uint64_t rooms, bool found, int id) {
    kept.xBits = std::bit_cast<std::uint32_t>(point.x);
    kept.yBits = std::bit_cast<std::uint32_t>(point.y);
    kept.rooms = rooms;
    kept.found = found;
    kept.id = id;
}
}  // namespace

std::uint64_t Map::NewRoomsStamp() {
    // Shared by every map, so that no two states of any maps share a stamp.
    static std::atomic<std::uint64_t> last{0};
    // Counts from 1, so that 0 stays free to mean nothing kept, as in KeptWalkingRooms. The atomic
    // increment gives callers on different threads different stamps.
    return ++last;
}

// Both results are kept because an id of -1 alone is ambiguous: it stands for a point outside the
// map as well as for one inside it but in no metaroom.
void Map::KeepMetaRoomIDAt(const Vector2D& point, PlaceAnswer& kept) const {
    int found = -1;
    const bool inside = GetMetaRoomIDAt(point, found);
    Keep(kept, point, m_roomsStamp, inside, found);
}

void Map::KeepRoomIDAt(const Vector2D& point, PlaceAnswer& kept) const {
    int found = -1;
    const bool inside = GetRoomIDAt(point, found);
    Keep(kept, point, m_roomsStamp, inside, found);
}

// Unlike GetMetaRoomIDAt, this also gives false for a point on the map that lies in no room, and
// then leaves id unchanged.
bool Map::GetRoomIDAt(const Vector2D& point, int& id) const {
    if (!(point.x >= 0.0f && point.x < m_width && point.y >= 0.0f && point.y < m_height))  // NaN too
        return false;
    int ids[kMaxCandidates];
    Room* rooms[kMaxCandidates];
    int count = 0, chosen = 0;
    if (!FindRoomsAtPoint(point, ids, rooms, count, chosen))
        return false;
    id = ids[chosen];
    return true;
}

// Gives false only when the point itself is in no room. When no neighbour on that side lines up
// with the point, or the direction is not 0 to 3, the result is true with id -1.
bool Map::GetRoomInDirection(const Vector2D& point, int direction, int& id) const {
    int roomId = -1;
    Room* room = nullptr;
    if (!GetRoomIDAt(point, roomId) || !GetRoom(roomId, room))
        return false;
    id = -1;
    float best = 0.0f;
    const auto consider = [&](int candidate, bool qualifies, float key) {
        // The smallest key wins, and the strict comparison keeps the earlier neighbour on a tie.
        // An id of -1 marks that nothing has been chosen yet, so the starting value of best is
        // never compared.
        if (qualifies && (id == -1 || key < best)) {
            id = candidate;
            best = key;
        }
    };
    const std::vector<int>* lists[] = {&room->leftNeighbours, &room->rightNeighbours, &room->upperNeighbours,
                                       &room->lowerNeighbours};
    if (direction < 0 || direction > 3)
        return true;
    for (int neighbourId : *lists[direction]) {
        Room* neighbour = nullptr;
        if (!GetRoom(neighbourId, neighbour))
            continue;
        switch (direction) {
        case 0:
            // A left neighbour meets this room at its own right end, so the point's y is tested
            // against that end's ceiling and floor. If two span 0 to 100 and 100 to 200, both hold
            // y 100 and the upper one, with key 0, is chosen.
            consider(neighbourId, neighbour->ceilingEnd.y <= point.y && point.y <= neighbour->floorEnd.y,
                     neighbour->ceilingEnd.y);
            break;
        case 1:
            // The mirror case: a right neighbour is measured at its left end.
            consider(neighbourId, neighbour->ceilingStart.y <= point.y && point.y <= neighbour->floorStart.y,
                     neighbour->ceilingStart.y);
            break;
        default:
            // Above and below, the neighbour must span the point's x, and the one that starts
            // furthest left is taken.
            consider(neighbourId, neighbour->ceilingStart.x <= point.x && point.x <= neighbour->ceilingEnd.x,
                     neighbour->ceilingStart.x);
            break;
        }
    }
    return true;
}
