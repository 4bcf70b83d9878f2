// Building and removing rooms: the doors and walls made where rooms touch,
// neighbours, ids, sizes and the point look-ups.
#include <gtest/gtest.h>

#include "MapTestSupport.h"

namespace {
using map_test::MapTest;

// A door as a test expects it. In the rows below, the left or upper room comes first, and start is
// the left end of a sloped piece or the upper end of an upright one. Both ends are compared
// exactly, so a door stored the other way round would fail.
struct ExpectedDoor {
    int room1, room2;
    Vector2D start, end;
    int permiability;
};

// Four rooms have sixteen sides. Each of the four doors takes up one side in two rooms, which
// leaves 16 - 8 = 8 walls and 4 + 8 = 12 pieces in the door list. A wall left behind under a door
// would change these counts.
TEST_F(MapTest, DefaultMapHasItsFourDoorsAndWallsElsewhere) {
    BuildDefault();
    const ExpectedDoor doors[] = {
        {0, 1, {200, 0}, {200, 300}, 100},
        {0, 2, {0, 100}, {200, 300}, 100},
        {1, 3, {200, 300}, {400, 200}, 0},
        {2, 3, {200, 300}, {200, 500}, 100},
    };
    for (const ExpectedDoor& expected : doors) {
        const auto found = PiecesBetween(expected.room1, expected.room2);
        ASSERT_EQ(found.size(), 1u) << expected.room1 << "-" << expected.room2;
        EXPECT_EQ(found[0]->kind, Door::door);
        EXPECT_EQ(found[0]->start, expected.start);
        EXPECT_EQ(found[0]->end, expected.end);
        EXPECT_EQ(found[0]->permiability, expected.permiability);
        int permiability = -1;
        // The rooms are passed in reverse here, so the look-up must not depend on their order.
        EXPECT_TRUE(map.GetDoorPermiability(expected.room2, expected.room1, permiability));
        EXPECT_EQ(permiability, expected.permiability);
    }
    int walls = 0;
    for (const Door* piece : map.GetDoorList())
        walls += piece->kind == Door::wall;
    EXPECT_EQ(walls, 8);
    EXPECT_EQ(map.GetDoorList().size(), 12u);
    int permiability = 0;
    // Rooms 0 and 3 touch only at the point (200, 300), so no door joins them and the query must
    // answer false.
    EXPECT_FALSE(map.GetDoorPermiability(0, 3, permiability));

    // Rooms 0 and 1 are side neighbours whose floors meet at (200, 300).
    EXPECT_EQ(RoomOf(0).rightNeighbour, 1);
    EXPECT_EQ(RoomOf(1).leftNeighbour, 0);
    ASSERT_NE(RoomOf(0).rightFloorDoor, nullptr);
    // Pointers are compared, not values: both rooms must hold the same door object, so that a
    // change to it is seen from either side.
    EXPECT_EQ(RoomOf(0).rightFloorDoor, RoomOf(1).leftFloorDoor);
    EXPECT_EQ(RoomOf(2).rightNeighbour, 3);
    EXPECT_EQ(RoomOf(0).floorPieces.size(), 1u);
    EXPECT_EQ(RoomOf(2).ceilingPieces.size(), 1u);
    EXPECT_EQ(map.GetCurrentMetaRoom(), 0);
    EXPECT_EQ(map.GetGridColumns(), 40);
    EXPECT_EQ(map.GetGridRows(), 40);
}

// After the metaroom, AddBox takes left, right, top and bottom. The right side of the tall room
// therefore runs from 0 to 300 at x = 100, and the middle room touches it from 100 to 200. It must
// be cut at both heights: wall 0-100, door 100-200, wall 200-300.
TEST_F(MapTest, SidesSplitAndJoinWallsWhereTheyMeet) {
    const int meta = AddMetaRoom();
    // A short side in the middle of a long wall: wall, door, wall.
    const int tall = AddBox(meta, 0, 100, 0, 300);
    const int middle = AddBox(meta, 100, 200, 100, 200);
    std::vector<const Door*> rightWall;
    for (const Door* piece : RoomOf(tall).rightWallPieces)
        rightWall.push_back(piece);
    ASSERT_EQ(rightWall.size(), 3u);
    EXPECT_EQ(rightWall[0]->kind, Door::wall);
    EXPECT_EQ(rightWall[0]->end, Vector2D(100, 100));
    const auto shared = PiecesBetween(tall, middle);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0]->start, Vector2D(100, 100));
    EXPECT_EQ(shared[0]->end, Vector2D(100, 200));
    // The door covers the whole left side of the middle room, so no wall may remain there.
    ASSERT_EQ(RoomOf(middle).leftWallPieces.size(), 1u);
    EXPECT_EQ(RoomOf(middle).leftWallPieces[0], shared[0]);

    // A long side spanning a short wall: the wall becomes one door and the
    // new room gets walls above and below it.
    Map& m = map;
    // Reset drops the first layout, so the ids taken before it no longer count and a new metaroom
    // is needed before rooms can be added.
    m.Reset();
    const int meta2 = AddMetaRoom();
    const int shortRoom = AddBox(meta2, 0, 100, 100, 200);
    const int longRoom = AddBox(meta2, 100, 200, 0, 300);
    ASSERT_EQ(PiecesBetween(shortRoom, longRoom).size(), 1u);
    ASSERT_EQ(RoomOf(longRoom).leftWallPieces.size(), 3u);
    int kinds[3];
    for (int i = 0; i < 3; ++i)
        kinds[i] = RoomOf(longRoom).leftWallPieces[static_cast<size_t>(i)]->kind;
    // Adding the kinds up checks for two walls and one door without relying on the order in which
    // the pieces are listed.
    EXPECT_EQ(kinds[0] + kinds[1] + kinds[2], Door::wall * 2 + Door::door);
    EXPECT_EQ(RoomOf(shortRoom).rightWallPieces.size(), 1u);

    // Rooms meeting at a corner only make no door.
    m.Reset();
    const int meta3 = AddMetaRoom();
    AddBox(meta3, 0, 100, 0, 100);
    // The two boxes share only the point (100, 100), where a door would have no length.
    AddBox(meta3, 100, 200, 100, 200);
    for (const Door* piece : map.GetDoorList())
        EXPECT_EQ(piece->kind, Door::wall);
}

TEST_F(MapTest, TwoRoomsBesideAThirdAndTheirRemoval) {
    const int meta = AddMetaRoom();
    const int third = AddBox(meta, 0, 100, 0, 400);
    const int upper = AddBox(meta, 100, 200, 0, 200);
    const int lower = AddBox(meta, 100, 200, 200, 400);
    EXPECT_EQ(RoomOf(third).rightNeighbours, (std::vector<int>{upper, lower}));
    // The side neighbour is the room of the lower door.
    EXPECT_EQ(RoomOf(third).rightNeighbour, lower);
    EXPECT_EQ(PiecesBetween(upper, lower).size(), 1u);
    EXPECT_EQ(RoomOf(third).lowestPermiability, 0);

    // Removal must also edit the rooms that stay. Their neighbour lists hold ids, so an entry left
    // behind would name a freed slot, which a later room may take over.
    ASSERT_TRUE(map.RemoveRoom(upper));
    EXPECT_EQ(RoomOf(third).rightNeighbours, (std::vector<int>{lower}));
    EXPECT_EQ(RoomOf(lower).upperNeighbours, std::vector<int>());
    ASSERT_TRUE(map.RemoveRoom(lower));
    // The two former doors are one wall again, merged end to end.
    ASSERT_EQ(RoomOf(third).rightWallPieces.size(), 1u);
    const Door& wall = *RoomOf(third).rightWallPieces[0];
    EXPECT_EQ(wall.kind, Door::wall);
    EXPECT_EQ(wall.start, Vector2D(100, 0));
    EXPECT_EQ(wall.end, Vector2D(100, 400));
    EXPECT_FLOAT_EQ(wall.length, 400.0f);
    EXPECT_EQ(RoomOf(third).rightNeighbour, -1);
    // A room alone has one piece for each of its four sides. A fifth would be an unmerged half of
    // the right wall or a piece left over from a removed room.
    EXPECT_EQ(map.GetDoorList().size(), 4u);
    EXPECT_EQ(RoomOf(third).allNeighbours, std::vector<int>());
}

// A new room takes the first free id at or above the base, so a gap left by a removal is filled
// before the ids grow.
TEST_F(MapTest, FreedIdsAreReusedAboveTheBase) {
    const int meta = AddMetaRoom();
    for (int x = 0; x < 300; x += 100)
        AddBox(meta, x, x + 100, 0, 100);
    ASSERT_TRUE(map.RemoveRoom(1));
    int permiability = 0;
    EXPECT_FALSE(map.GetDoorPermiability(0, 1, permiability));
    EXPECT_EQ(AddBox(meta, 100, 200, 0, 100), 1);
    std::vector<int> ids;
    EXPECT_EQ(map.GetRoomIDs(ids), 3);
    // The ids come back in the order the rooms were added, not sorted: the reused 1 stands last.
    EXPECT_EQ(ids, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(PiecesBetween(0, 1).size(), 1u);
    EXPECT_EQ(PiecesBetween(1, 2).size(), 1u);

    ASSERT_TRUE(map.RemoveRoom(1));
    // The first base is for metarooms, the second for rooms. With a room base of 2, id 2 is taken
    // and the next room gets 3, although 1 is free as well.
    ASSERT_TRUE(map.SetIndexBases(0, 2));
    EXPECT_EQ(AddBox(meta, 100, 200, 0, 100), 3);
    EXPECT_FALSE(map.SetIndexBases(200, 0));
    EXPECT_FALSE(map.SetIndexBases(0, 2000));
    EXPECT_FALSE(map.SetIndexBases(-1, 0));
}

// Metaroom ids end at 199 and room ids at 1999. Setting the bases to these last slots leaves one
// id of each kind, so the full table is reached without filling it.
TEST_F(MapTest, FullTablesRefuseNewIdsInsteadOfOverrunning) {
    ASSERT_TRUE(map.SetIndexBases(199, 1999));
    int id = -1;
    ASSERT_TRUE(map.AddMetaRoom(0, 0, 10, 10, "bg", id));
    EXPECT_EQ(id, 199);
    EXPECT_FALSE(map.AddMetaRoom(0, 0, 10, 10, "bg", id));
    EXPECT_EQ(map.GetMetaRoomCount(), 1);
    ASSERT_TRUE(map.AddRoom(199, 0, 5, 0, 0, 5, 5, id));
    EXPECT_EQ(id, 1999);
    // This box would fit beside the first one, from 5 to 9. It is refused because no id is left at
    // or above the base; the free slots below it are not used.
    EXPECT_FALSE(map.AddRoom(199, 5, 9, 0, 0, 5, 5, id));
    EXPECT_EQ(map.GetRoomCount(), 1);
    EXPECT_FALSE(map.RemoveMetaRoom(199));  // it still has a room
    EXPECT_FALSE(map.AddRoom(5, 0, 5, 0, 0, 5, 5, id));
}

TEST_F(MapTest, MetaRoomsTheirEdgesAndTheMapSize) {
    ASSERT_TRUE(map.SetMapDimensions(2000, 2000));
    const int meta = AddMetaRoom(0, 0, 1000, 1000, "b");
    int id = 7;
    // The metaroom's right edge is exclusive: 999 is inside and 1000 is not. A point on the map
    // but in no metaroom still answers true, with id -1, while a point off the map answers false.
    EXPECT_TRUE(map.GetMetaRoomIDAt(Vector2D(999, 5), id));
    EXPECT_EQ(id, meta);
    EXPECT_TRUE(map.GetMetaRoomIDAt(Vector2D(1000, 5), id));
    EXPECT_EQ(id, -1);
    EXPECT_FALSE(map.GetMetaRoomIDAt(Vector2D(2000, 5), id));
    EXPECT_FALSE(map.GetMetaRoomIDAt(Vector2D(-1, 5), id));
    // The map may shrink to the metaroom's far edge but not past it: 999 would cut it off, 1000
    // just fits.
    EXPECT_FALSE(map.SetMapDimensions(999, 2000));
    EXPECT_TRUE(map.SetMapDimensions(1000, 1000));
    EXPECT_FALSE(map.SetMapDimensions(1, 1000));
    EXPECT_FALSE(map.SetGridCellSize(1));

    EXPECT_TRUE(map.AddBackground(meta, "a"));
    std::set<std::string> names;
    ASSERT_TRUE(map.GetBackgroundNames(meta, names));
    EXPECT_EQ(names, (std::set<std::string>{"a", "b"}));
    // Only a background already belonging to the metaroom can become the current one. "b" came
    // with its creation and "a" was added above, but "c" is unknown.
    EXPECT_FALSE(map.SetCurrentBackground(meta, "c"));
    EXPECT_TRUE(map.SetCurrentBackground(meta, "a"));
    std::string current;
    EXPECT_TRUE(map.GetCurrentBackground(meta, current));
    EXPECT_EQ(current, "a");
    int x, y, w, h;
    ASSERT_TRUE(map.GetMetaRoomLocation(meta, x, y, w, h));
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({0, 0, 1000, 1000}));

    ASSERT_TRUE(map.SetCurrentMetaRoom(meta));
    // Removing the current metaroom must also clear the current id, or it would go on naming a
    // freed one.
    ASSERT_TRUE(map.RemoveMetaRoom(meta));
    EXPECT_EQ(map.GetCurrentMetaRoom(), -1);
    EXPECT_TRUE(map.SetMapDimensions(2, 2));  // no metaroom holds the map open any more
}

// A point on a shared edge lies in two rooms, so the look-up needs a tie rule. The floor of room 0
// runs from (0, 100) to (200, 300), which puts it at y = 200 for x = 100, exactly the third case.
TEST_F(MapTest, PointLookupsAndTheirTieRules) {
    BuildDefault();
    struct Case {
        Vector2D point;
        bool found;
        int room;
    } cases[] = {
        {{100, 50}, true, 0},    {{300, 450}, true, 3},
        {{100, 200}, true, 0},  // on the sloped floor of 0 over 2: the upper centre wins
        {{200, 100}, true, 0},  // on the wall between 0 and 1: the centre to the left wins
        {{100, 350}, true, 2},  // room 2 alone
        {{600, 100}, false, -1}, {{8000, 10}, false, -1},
    };
    for (const Case& c : cases) {
        int id = -1;
        EXPECT_EQ(map.GetRoomIDAt(c.point, id), c.found) << c.point.x << "," << c.point.y;
        if (c.found)
            EXPECT_EQ(id, c.room) << c.point.x << "," << c.point.y;
    }

    // As the rows show, 0 is left, 1 right, 2 up and 3 down.
    struct DirectionCase {
        Vector2D point;
        int direction;
        int room;
    } directions[] = {
        {{100, 50}, 1, 1},  {{300, 50}, 0, 0},  {{100, 50}, 3, 2},
        {{100, 400}, 2, 0}, {{100, 50}, 0, -1}, {{100, 50}, 7, -1},
    };
    for (const DirectionCase& c : directions) {
        // The call answers true even when no room lies that way or the direction is 7; only the id
        // of -1 tells. Starting from 99 proves that the id is written.
        int id = 99;
        EXPECT_TRUE(map.GetRoomInDirection(c.point, c.direction, id));
        EXPECT_EQ(id, c.room) << c.direction;
    }
    std::vector<int> neighbours;
    // Here, by contrast, a direction out of range is refused. Direction 4 gathers the neighbours
    // of the four sides into one list.
    EXPECT_FALSE(map.GetRoomNeighbours(0, 5, neighbours));
    EXPECT_FALSE(map.GetRoomNeighbours(0, -1, neighbours));
    EXPECT_TRUE(map.GetRoomNeighbours(0, 4, neighbours));
    EXPECT_EQ(neighbours, (std::vector<int>{1, 2}));
}

// The expected columns follow from rounding x / 200 - 0.5 and keeping the result within 0 to 39.
// For 200 that is 0.5, which goes to the even 0; for 400 it is 1.5, which goes to 2; for 9000 it
// is 44.5, held at 39.
TEST_F(MapTest, GridCellsRoundHalvesToEven) {
    BuildDefault();
    struct Case {
        float x;
        int column;
    } cases[] = {{-5, 0}, {199, 0}, {200, 0}, {300, 1}, {400, 2}, {500, 2}, {7998, 39}, {7999, 39}, {9000, 39}};
    for (const Case& c : cases) {
        int column = -1, row = -1;
        map.GetGridCell(Vector2D(c.x, c.x), column, row);
        EXPECT_EQ(column, c.column) << c.x;
        EXPECT_EQ(row, c.column) << c.x;
    }
    // A room whose box reaches a grid line is found on it.
    const int room = AddBox(0, 1000, 1400, 1000, 1400);
    int id = -1;
    // 1400 / 200 - 0.5 is 6.5, which rounds to cell 6, so the room must be entered there. A room's
    // right and bottom edges count as inside, unlike the right edge of a metaroom.
    EXPECT_TRUE(map.GetRoomIDAt(Vector2D(1400, 1400), id));
    EXPECT_EQ(id, room);
    map.Reset();
    EXPECT_EQ(map.GetGridColumns(), 1);
}

TEST_F(MapTest, ClosingADoorKeepsItADoorWithNoTransfer) {
    BuildDefault();
    ASSERT_TRUE(map.SetDoorPermiability(0, 1, 0));
    // This reference is read again after the door is reopened, so changing the permiability must
    // alter the door in place and not replace it.
    const Door& door = *PiecesBetween(0, 1)[0];
    EXPECT_EQ(door.kind, Door::door);
    EXPECT_EQ(door.transferToRoom1, 0.0f);
    EXPECT_EQ(door.transferToRoom2, 0.0f);
    EXPECT_FALSE(map.SetDoorPermiability(0, 1, 101));
    EXPECT_FALSE(map.SetDoorPermiability(0, 3, 50));
    // Fully open, the door's transfer is its share of the room's outline: 300 / 882.84, about
    // 0.34.
    ASSERT_TRUE(map.SetDoorPermiability(0, 1, 100));
    // Length 300 over room 0's perimeter 200 + 200 x root 2 + 100 + 300.
    EXPECT_NEAR(door.transferToRoom1, 300.0f / (200.0f + 282.8427f + 400.0f), 1e-5);
}
}  // namespace

#include "world/MapImage.h"

namespace {
using map_test::MapTest;

// One line as the overlay hands it to its callback. The comparison covers ends and colour
// together, so a line in the right place with the wrong colour is not a match.
struct DrawnLine {
    int x1, y1, x2, y2, red, green, blue;
    bool operator==(const DrawnLine&) const = default;
};

// The doors now show three states: 0-1 fully open, 2-3 at 40 and 1-3 closed.
TEST_F(MapTest, OverlayColoursPiecesByKindAndOpennessInsideTheView) {
    BuildDefault();
    ASSERT_TRUE(map.SetDoorPermiability(2, 3, 40));
    std::vector<DrawnLine> lines;
    // Stands in for real drawing by keeping each line. Coordinates arrive relative to the view's
    // corner: the door at x = 200 is drawn at 200 - 100 = 100.
    const auto record = [&lines](int x1, int y1, int x2, int y2, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        lines.push_back({x1, y1, x2, y2, r, g, b});
    };
    // A view from (100, 0) to (300, 400): room 0's left wall lies outside it.
    MapImage::DrawPieces(map, IntRect(100, 0, 300, 400), record);
    const auto drawn = [&lines](const DrawnLine& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(drawn({100, 0, 100, 300, 0, 255, 0}));      // open door 0-1, green
    EXPECT_TRUE(drawn({100, 300, 100, 399, 255, 255, 0}));  // 2-3 at 40, yellow, cut at the view's edge
    // The view is 300 - 100 = 200 wide, so its last column is 199. Pieces that reach past either
    // side must be cut to fit.
    for (const DrawnLine& line : lines) {
        EXPECT_GE(std::min(line.x1, line.x2), 0);
        EXPECT_LE(std::max(line.x1, line.x2), 199);
    }
    // The closed door 1-3 slopes out through the view's right edge, so its cut end is not spelled
    // out; these checks look for the colour alone.
    bool closedRed = false, wallCyan = false;
    for (const DrawnLine& line : lines) {
        closedRed |= line.red == 255 && line.green == 0 && line.blue == 0;  // 1-3 closed
        wallCyan |= line.red == 0 && line.green == 255 && line.blue == 255;
    }
    EXPECT_TRUE(closedRed);
    EXPECT_TRUE(wallCyan);
    // The callback only appends, so the earlier lines must go before an empty view can be checked.
    // The rooms end near (400, 500), far from this one.
    lines.clear();
    MapImage::DrawPieces(map, IntRect(5000, 5000, 5800, 5600), record);
    EXPECT_TRUE(lines.empty());
}
}  // namespace
