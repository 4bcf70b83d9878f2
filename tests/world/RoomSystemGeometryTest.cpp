// The room system's answers about places: the permiability rule, line of
// sight, the diamond and body outlines, safe places, swept searches and
// distances to obstacles, in rooms and in cabins.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MapTestSupport.h"

using map_test::MapTest;

namespace {
constexpr float kLargest = std::numeric_limits<float>::max();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
}  // namespace

class RoomSystemTest : public MapTest {
protected:
    // Two flat rooms side by side, 0..100 and 100..200, 0..100 high, joined
    // by a door of permiability 50.
    void BuildPair(int doorPermiability = 50) {
        map.SetMapDimensions(1000, 1000);
        meta = AddMetaRoom(0, 0, 1000, 1000);
        left = AddBox(meta, 0, 100, 0, 100);
        right = AddBox(meta, 100, 200, 0, 100);
        ASSERT_TRUE(map.SetDoorPermiability(left, right, doorPermiability));
    }
    int meta = -1, left = -1, right = -1;
};

TEST_F(RoomSystemTest, APieceBlocksExactlyWhenItsPermiabilityIsBelowPerm) {
    BuildPair(50);
    struct Case {
        int perm;
        bool clear;
        bool fits;
        float distance;
    };
    // The door lies 40 pixels right of the right-middle point (59); the far
    // wall 140: both measured 0.1 pixel short.
    const Case cases[] = {
        {60, false, false, 40.9f}, {51, false, false, 40.9f}, {50, true, true, 140.9f}, {40, true, true, 140.9f}};
    for (const Case& c : cases) {
        bool clear = !c.clear;
        EXPECT_TRUE(map.TestLineInRoomSystem(Vector2D(50, 50), Vector2D(150, 50), c.perm, clear)) << c.perm;
        EXPECT_EQ(clear, c.clear) << c.perm;
        EXPECT_EQ(map.TestRectangleInRoomSystem(Vector2D(95, 40), 10, 10, c.perm), c.fits) << c.perm;
        bool hit = false;
        float distance = kLargest;
        ASSERT_TRUE(map.GetRectangleDistanceToObstacle(Vector2D(50, 40), 10, 10, 1, 500, c.perm, hit, distance));
        EXPECT_TRUE(hit);
        EXPECT_NEAR(distance, c.distance, 0.01f) << c.perm;
    }
}

TEST_F(RoomSystemTest, LineOfSightStartsInsideTheMapAndARoomAndNeverPassesAWall) {
    BuildPair(100);
    bool clear = false;
    EXPECT_FALSE(map.TestLineInRoomSystem(Vector2D(-1, 50), Vector2D(50, 50), 50, clear));
    EXPECT_FALSE(map.TestLineInRoomSystem(Vector2D(500, 500), Vector2D(50, 50), 50, clear));
    EXPECT_FALSE(map.TestLineInRoomSystem(Vector2D(kNaN, 50), Vector2D(50, 50), 50, clear));
    EXPECT_TRUE(map.TestLineInRoomSystem(Vector2D(10, 10), Vector2D(90, 90), 50, clear));
    EXPECT_TRUE(clear);
    // A PERM below 1 counts as 1: the wall still blocks.
    for (int perm : {0, -5}) {
        clear = true;
        EXPECT_TRUE(map.TestLineInRoomSystem(Vector2D(50, 50), Vector2D(50, 150), perm, clear));
        EXPECT_FALSE(clear) << perm;
    }
}

TEST_F(RoomSystemTest, LinesFromOnePointFollowTheRoomsAsTheyChange) {
    BuildPair(100);
    const Vector2D from(150, 50);
    bool clear = false;
    EXPECT_TRUE(map.TestLineInRoomSystem(from, Vector2D(150, 20), 50, clear));
    EXPECT_TRUE(clear);
    EXPECT_TRUE(map.TestLineInRoomSystem(from, Vector2D(50, 50), 50, clear));
    EXPECT_TRUE(clear);
    // The start's room goes: the same point is in no room.
    ASSERT_TRUE(map.RemoveRoom(right));
    EXPECT_FALSE(map.TestLineInRoomSystem(from, Vector2D(150, 20), 50, clear));
    // A room in its place with a lower ceiling: the line up now meets it.
    right = AddBox(meta, 100, 200, 40, 100);
    clear = true;
    EXPECT_TRUE(map.TestLineInRoomSystem(from, Vector2D(150, 20), 50, clear));
    EXPECT_FALSE(clear);
    // Another point, then the first again, in a map with other rooms.
    EXPECT_TRUE(map.TestLineInRoomSystem(Vector2D(50, 50), Vector2D(50, 20), 50, clear));
    EXPECT_TRUE(clear);
    Map other;
    other.SetMapDimensions(1000, 1000);
    int otherMeta = -1, otherRoom = -1;
    ASSERT_TRUE(other.AddMetaRoom(0, 0, 1000, 1000, "bg", otherMeta));
    ASSERT_TRUE(other.AddRoom(otherMeta, 100, 200, 0, 0, 100, 100, otherRoom));
    EXPECT_TRUE(other.TestLineInRoomSystem(from, Vector2D(150, 20), 50, clear));
    EXPECT_TRUE(clear);
    clear = true;
    EXPECT_TRUE(map.TestLineInRoomSystem(from, Vector2D(150, 20), 50, clear));
    EXPECT_FALSE(clear);
}

TEST_F(RoomSystemTest, ALineThroughACornerGoesOnUnlessABlockingPieceEndsThere) {
    map.SetMapDimensions(1000, 1000);
    meta = AddMetaRoom(0, 0, 1000, 1000);
    const int a = AddBox(meta, 0, 100, 0, 100), b = AddBox(meta, 100, 200, 0, 100);
    const int c = AddBox(meta, 0, 100, 100, 200), d = AddBox(meta, 100, 200, 100, 200);
    bool clear = false;
    EXPECT_TRUE(map.TestLineInRoomSystem(Vector2D(50, 50), Vector2D(150, 150), 50, clear));
    EXPECT_TRUE(clear);
    // A blocking piece of the start room ends at the corner.
    ASSERT_TRUE(map.SetDoorPermiability(a, b, 0));
    EXPECT_TRUE(map.TestLineInRoomSystem(Vector2D(50, 50), Vector2D(150, 150), 50, clear));
    EXPECT_FALSE(clear);
    static_cast<void>(c), static_cast<void>(d);
}

TEST_F(RoomSystemTest, OutlinesTestTheirDiamondAndTheBodysSecondFoot) {
    map.SetMapDimensions(1000, 1000);
    meta = AddMetaRoom(0, 0, 1000, 1000);
    // The floor runs at 45 degrees between the diamond's edge and the
    // rectangle's corner.
    const int room = AddRoom(meta, 0, 100, 0, 0, 175, 75);
    int id = -1;
    EXPECT_FALSE(map.GetRoomIDAt(Vector2D(90, 90), id));  // the corner
    EXPECT_TRUE(map.TestRectangleInRoomSystem(Vector2D(70, 70), 21, 21, 50));
    EXPECT_FALSE(map.TestRectangleInRoomSystem(Vector2D(75, 75), 21, 21, 50));
    // Only the second foot is looked up; with nothing blocking, an outline
    // otherwise outside the rooms passes.
    EXPECT_TRUE(map.TestBodyInRoomSystem(Vector2D(500, 50), Vector2D(50, 50), 20, 0));
    EXPECT_FALSE(map.TestBodyInRoomSystem(Vector2D(50, 50), Vector2D(500, 50), 20, 0));
    EXPECT_TRUE(map.TestBodyInRoomSystem(Vector2D(40, 50), Vector2D(60, 50), 20, 50));
    EXPECT_FALSE(map.TestBodyInRoomSystem(Vector2D(40, 50), Vector2D(60, 50), -20, 50));  // through the ceiling
    static_cast<void>(room);
}

TEST_F(RoomSystemTest, SafePlacesSearchUpwardsInEveryColumnBeforeDownwards) {
    map.SetMapDimensions(2000, 2000);
    meta = AddMetaRoom(0, 0, 2000, 2000);
    AddBox(meta, 0, 1000, 200, 300);
    struct Case {
        Vector2D start;
        bool found;
        Vector2D place;
    };
    const Case cases[] = {
        {{500, 250}, true, {500, 245}},   // a valid start is never taken itself
        {{500, 100}, true, {500, 205}},   // nothing above in any column: straight down next
        {{1400, 100}, true, {990, 205}},  // columns downwards, nearest first
        {{1600, 1600}, false, {}},        // 40,200 candidates, none valid
    };
    for (const Case& c : cases) {
        Vector2D found(-1, -1);
        EXPECT_EQ(map.FindSafeRectangleLocation(c.start, 10, 10, 50, found), c.found) << c.start.x;
        if (c.found) {
            EXPECT_FLOAT_EQ(found.x, c.place.x) << c.start.x;
            EXPECT_FLOAT_EQ(found.y, c.place.y) << c.start.x;
        }
    }
    Vector2D foot;
    ASSERT_TRUE(map.FindSafeBodyLocation(Vector2D(490, 290), Vector2D(510, 290), 260, true, 50, foot));
    EXPECT_EQ(foot, Vector2D(510, 285));
}

TEST_F(RoomSystemTest, TheRectangleLeadsWithTheEdgesFacingItsMotion) {
    BuildPair(0);
    // An 11 x 11 box above the floor: moving exactly along its diagonal it
    // leads with top, right and bottom middles, so the bottom-middle point
    // strikes as the third leading point (the second edge).
    struct Case {
        Vector2D motion;
        Vector2D edge;
    };
    const Case cases[] = {{{50, 50}, {-5, 5}}, {{45, 50}, {5, 5}}, {{-45, 50}, {5, 5}}};
    for (const Case& c : cases) {
        SweepContact contact;
        ASSERT_TRUE(map.SweepRectangle(Vector2D(40, 60), 11, 11, c.motion, 50, contact)) << c.motion.x;
        EXPECT_EQ(contact.edgeDirection, c.edge) << c.motion.x;
        EXPECT_NE(contact.piece, nullptr);
        EXPECT_NEAR(contact.contactPoint.y, 99.9f, 0.001f);
        EXPECT_FALSE(contact.cornerContact);
    }
    // Well inside one room nothing is searched.
    SweepContact contact;
    EXPECT_FALSE(map.SweepRectangle(Vector2D(40, 40), 11, 11, Vector2D(5, 5), 50, contact));
}

TEST_F(RoomSystemTest, ASweptBodyReportsTheFootThatLands) {
    map.SetMapDimensions(1000, 1000);
    meta = AddMetaRoom(0, 0, 1000, 1000);
    AddRoom(meta, 0, 200, 0, 0, 200, 100);  // floor y = 200 - x / 2
    struct Case {
        Vector2D f1, f2;
        int foot;
    };
    const Case cases[] = {{{50, 100}, {80, 100}, 1}, {{80, 100}, {50, 100}, 0}};
    for (const Case& c : cases) {
        SweepContact contact;
        ASSERT_TRUE(map.SweepBody(c.f1, c.f2, 60, Vector2D(0, 100), 50, contact));
        EXPECT_TRUE(contact.footOnFloor);
        EXPECT_EQ(contact.footIndex, c.foot);
    }
    // On a flat floor both feet land at once: the second is reported.
    AddBox(meta, 300, 500, 0, 200);
    SweepContact contact;
    ASSERT_TRUE(map.SweepBody(Vector2D(350, 150), Vector2D(380, 150), 120, Vector2D(0, 100), 50, contact));
    EXPECT_TRUE(contact.footOnFloor);
    EXPECT_EQ(contact.footIndex, 1);
    EXPECT_NEAR(contact.displacement.y, 49.9f, 0.001f);
}

TEST_F(RoomSystemTest, DistanceQueriesRefuseUnusableArgumentsAndKeepThePresetWhenNothingIsNear) {
    BuildPair(0);
    bool hit = true;
    float distance = kLargest;
    ASSERT_TRUE(map.GetRectangleDistanceToObstacle(Vector2D(40, 40), 10, 10, 0, 100, 50, hit, distance));
    EXPECT_TRUE(hit);
    EXPECT_NEAR(distance, 39.9f, 0.001f);
    distance = kLargest;
    ASSERT_TRUE(map.GetRectangleDistanceToObstacle(Vector2D(40, 40), 10, 10, 0, 20, 50, hit, distance));
    EXPECT_FALSE(hit);
    EXPECT_EQ(distance, kLargest);
    struct Refused {
        float width, height, range;
        int direction, perm;
    };
    const Refused refused[] = {{1, 10, 100, 0, 50},   {10, 1, 100, 0, 50},  {10, 10, 0.5f, 0, 50},
                               {10, 10, kNaN, 0, 50}, {10, 10, 100, 4, 50}, {10, 10, 100, -1, 50},
                               {10, 10, 100, 0, 101}, {10, 10, 100, 0, -1}};
    for (const Refused& r : refused)
        EXPECT_FALSE(map.GetRectangleDistanceToObstacle(Vector2D(40, 40), r.width, r.height, r.direction, r.range,
                                                        r.perm, hit, distance))
            << r.width << " " << r.height << " " << r.range << " " << r.direction << " " << r.perm;
    ASSERT_TRUE(map.GetBodyDistanceToObstacle(Vector2D(40, 80), Vector2D(60, 80), 50, 3, 100, 50, hit, distance));
    EXPECT_TRUE(hit);
    EXPECT_NEAR(distance, 19.9f, 0.001f);
}

TEST_F(RoomSystemTest, CabinsAreStrictAndOnlyTheSidesFacingTheMotionCount) {
    // Cabin 0..100 x 0..50.
    EXPECT_TRUE(Map::TestRectangleInCabin(Vector2D(10, 10), 10, 10, 0, 100, 0, 50));
    EXPECT_FALSE(Map::TestRectangleInCabin(Vector2D(0, 10), 10, 10, 0, 100, 0, 50));
    EXPECT_TRUE(Map::TestBodyInCabin(Vector2D(10, 49), Vector2D(20, 49), 30, 0, 100, 0, 50));
    EXPECT_FALSE(Map::TestBodyInCabin(Vector2D(10, 50), Vector2D(20, 49), 30, 0, 100, 0, 50));
    SweepContact contact;
    EXPECT_FALSE(Map::SweepRectangleInCabin(Vector2D(10, 10), 10, 10, Vector2D(0, 0), 0, 100, 0, 50, contact));
    struct Case {
        Vector2D motion;
        int side;
        float distance;
    };
    // The box's middles: left 10, right 19, top 10, bottom 19.
    const Case cases[] = {
        {{-50, 0}, 0, 9.9f}, {{200, 0}, 1, 80.9f}, {{0, -50}, 2, 9.9f}, {{0, 80}, 3, 30.9f}, {{-10, 50}, 3, -1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Map::SweepRectangleInCabin(Vector2D(10, 10), 10, 10, c.motion, 0, 100, 0, 50, contact));
        EXPECT_EQ(contact.side, c.side) << c.motion.x << " " << c.motion.y;
        if (c.distance >= 0) {
            EXPECT_NEAR(std::sqrt(contact.squaredDistance), c.distance, 0.01f);
        }
    }
    bool hit = false;
    float distance = kLargest;
    ASSERT_TRUE(
        Map::GetBodyDistanceToCabinWall(Vector2D(10, 40), Vector2D(20, 40), 30, 3, 50, 0, 100, 0, 50, hit, distance));
    EXPECT_TRUE(hit);
    EXPECT_NEAR(distance, 9.9f, 0.001f);
}

TEST_F(RoomSystemTest, PointsThatAreNotFiniteLieInNoRoom) {
    BuildPair(100);
    const Vector2D points[] = {{kNaN, 50}, {50, kNaN}, {kInfinity, 50}, {-kInfinity, 50}, {50, kInfinity}};
    for (const Vector2D& point : points) {
        int id = -1;
        EXPECT_FALSE(map.GetRoomIDAt(point, id));
        EXPECT_FALSE(map.GetMetaRoomIDAt(point, id));
        EXPECT_FALSE(map.TestRectangleInRoomSystem(point, 10, 10, 50));
        Vector2D found;
        EXPECT_FALSE(map.FindSafeRectangleLocation(Vector2D(point.x, point.y), 10, 10, 50, found));
        bool hit = false;
        float distance = kLargest;
        map.GetRectangleDistanceToObstacle(point, 10, 10, 1, 100, 50, hit, distance);
    }
    EXPECT_FALSE(map.TestRectangleInRoomSystem(Vector2D(40, 40), kNaN, 10, 50));
    EXPECT_FALSE(map.TestRectangleInRoomSystem(Vector2D(40, 40), 10, kInfinity, 50));
}
