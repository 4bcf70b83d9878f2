// One tick of motion through the room system and in cabins: free fall,
// bounces, slides and rest, the corner response, the sub-step budget, and a
// creature's feet walking along floors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MapTestSupport.h"

using map_test::MapTest;

namespace {
// Added to the vertical speed once a tick. Y grows downwards, so a positive value pulls towards
// the floor.
constexpr float kGravity = 0.3f;

// The results of one tick of a rectangle.
struct Tick {
    // The presets stand for a tick in which nothing happened; wall -1 is no side at all. In these
    // tests the sides read 0 left, 1 right and 3 floor.
    bool collided = false;
    int wall = -1;
    bool stopped = false;
    Vector2D at;
};
}  // namespace

class MotionTest : public MapTest {
protected:
    // The base fixture has to be set up first. The map then gets its size before the metaroom that
    // fills it, and each test adds its own rooms to that metaroom.
    void SetUp() override {
        MapTest::SetUp();
        map.SetMapDimensions(1000, 1000);
        meta = AddMetaRoom(0, 0, 1000, 1000);
    }
    // A 10 x 10 rectangle's tick with collisions at PERM 50.
    Tick Move(Vector2D& position, Vector2D& velocity, bool physics, float elasticity, float aero, float friction,
              float gravity = kGravity, int permiability = 50) {
        Tick tick;
        map.MoveRectangle(10, 10, physics, permiability, elasticity, aero, friction, gravity, position, velocity,
                          tick.collided, tick.wall, tick.stopped, tick.at);
        return tick;
    }
    int meta = -1;
};

TEST_F(MotionTest, WithoutCollisionsAThingFallsWithoutAirResistance) {
    AddBox(meta, 0, 200, 0, 100);
    Vector2D position(50, 50), velocity(2, 1);
    for (int i = 0; i < 3; ++i) {
        const float before = velocity.y;
        const Vector2D start = position;
        // A permiability of 0 turns the collision test off. Air resistance and friction are both
        // 0.5 here, yet the sideways speed must stay exactly 2, which shows that neither is
        // applied on this path.
        const Tick tick = Move(position, velocity, true, 0.5f, 0.5f, 0.5f, kGravity, 0);
        EXPECT_FALSE(tick.collided);
        EXPECT_EQ(velocity.x, 2.0f);
        EXPECT_FLOAT_EQ(velocity.y, before + kGravity);
        EXPECT_FLOAT_EQ(position.x, start.x + 2.0f);
        // The distance fallen uses the mean of the old and new speed: in the first tick the speed
        // goes from 1 to 1.3 and the box drops 1.15.
        EXPECT_FLOAT_EQ(position.y, start.y + (before + velocity.y) / 2.0f);
    }
    // Falling through the floor: nothing is tested.
    position = Vector2D(50, 95);
    // The lower edge starts at 104, already below the floor at 100, and the box must still sink
    // further.
    Move(position, velocity, true, 0.5f, 0.5f, 0.5f, kGravity, 0);
    EXPECT_GT(position.y, 95.0f);
}

TEST_F(MotionTest, ADeadBounceOnAFloorStopsAndTheNextTickComesToRestSilently) {
    AddBox(meta, 0, 200, 0, 100);
    // The lower edge starts at 95, 4.9 above its contact height of 99.9. A speed of 5 covers that
    // within one tick, so the first tick is certain to strike.
    Vector2D position(50, 86), velocity(0.8f, 5);
    Tick tick = Move(position, velocity, true, 0.0f, 1.0f, 0.5f);
    EXPECT_TRUE(tick.collided);
    EXPECT_EQ(tick.wall, 3);
    EXPECT_FLOAT_EQ(tick.at.x, 0.8f);
    // The impact speed already includes gravity, so it is above the 5 the box began with.
    EXPECT_GT(tick.at.y, 5.0f);
    // The bounce keeps 0.8 along the floor, f halves it: below 0.5, dead.
    EXPECT_EQ(velocity, Vector2D());
    // The tick that kills the speed reports a collision but not a stop. The stop is left to the
    // next tick.
    EXPECT_FALSE(tick.stopped);
    EXPECT_NEAR(position.y, 90.9f, 0.001f);

    // Gravity pulls the resting box into the floor again. That contact must show up as a stop, not
    // as another collision, and must leave speed and height untouched.
    tick = Move(position, velocity, true, 0.0f, 1.0f, 0.5f);
    EXPECT_FALSE(tick.collided);
    EXPECT_TRUE(tick.stopped);
    EXPECT_EQ(velocity, Vector2D());
    EXPECT_NEAR(position.y, 90.9f, 0.001f);
}

TEST_F(MotionTest, ASlideOnASteepSlopeKeepsGoingWhereFrictionCannotHoldIt) {
    AddRoom(meta, 0, 400, 0, 0, 100, 500);  // floor slope 1
    // The box starts some 15 pixels above the sloping floor, so about the first ten of the 30
    // ticks are free fall and the rest are sliding.
    Vector2D position(50, 130), velocity(0, 0);
    float lastSpeed = 0.0f;
    for (int i = 0; i < 30; ++i) {
        const Tick tick = Move(position, velocity, true, 0.0f, 1.0f, 0.9f);
        EXPECT_FALSE(tick.stopped) << i;
    }
    // Sliding down along the floor, faster and faster.
    EXPECT_GT(velocity.x, 1.0f);
    // On a floor of slope 1, motion along the floor has equal x and y parts. A difference would
    // mean the box is leaving the floor or being pushed into it.
    EXPECT_NEAR(velocity.x, velocity.y, 0.01f);
    for (int i = 0; i < 5; ++i) {
        Move(position, velocity, true, 0.0f, 1.0f, 0.9f);
        // Each tick is compared with the one before. The first pass only asks for a speed above 0,
        // as lastSpeed starts there.
        EXPECT_GT(velocity.x, lastSpeed);
        lastSpeed = velocity.x;
    }
}

TEST_F(MotionTest, ElasticityScalesTheReversedSpeedAcrossTheFloor) {
    AddBox(meta, 0, 200, 0, 100);
    struct Case {
        float elasticity;
        float after;
    };
    const Case cases[] = {{1.0f, -5.0f}, {0.5f, -2.5f}};
    for (const Case& c : cases) {
        Vector2D position(50, 86), velocity(0, 5);
        // Gravity is 0 and nothing moves along the floor, so the impact speed is exactly 5 and
        // elasticity alone decides the result: 5 times 0.5 comes back as -2.5.
        const Tick tick = Move(position, velocity, true, c.elasticity, 1.0f, 1.0f, 0.0f);
        EXPECT_TRUE(tick.collided);
        EXPECT_EQ(tick.at, Vector2D(0, 5));
        EXPECT_FLOAT_EQ(velocity.y, c.after) << c.elasticity;
    }
}

TEST_F(MotionTest, WithoutPhysicsAThingIsMirroredByWallsWithoutLoss) {
    AddBox(meta, 0, 200, 0, 100);
    Vector2D position(3, 50), velocity(-5, 0);
    // Elasticity 0 would kill the bounce and the 0.5 factors would slow it if physics were on.
    // With physics off, -5 must come back as exactly 5.
    const Tick tick = Move(position, velocity, false, 0.0f, 0.5f, 0.5f);
    EXPECT_TRUE(tick.collided);
    EXPECT_EQ(tick.wall, 0);
    EXPECT_EQ(tick.at, Vector2D(-5, 0));
    EXPECT_EQ(velocity, Vector2D(5, 0));
    // Contact is at x 0.1, after 2.9 of the 5 pixels. Ending beyond it shows that the rest of the
    // tick is spent moving away from the wall.
    EXPECT_GT(position.x, 0.1f);
}

TEST_F(MotionTest, TheBudgetOfTenSubStepsEndsATickThatCannotBeUsedUp) {
    AddBox(meta, 0, 20, 0, 100);
    // The box can travel only from x 0.1 to 10.9, so one crossing uses at most 10.8 pixels. Ten
    // sub-steps cover at most 108 of the 1000, and the tick has to be cut off with the speed set
    // to zero.
    Vector2D position(5, 50), velocity(1000, 0);
    const Tick tick = Move(position, velocity, false, 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(tick.collided);
    EXPECT_TRUE(tick.stopped);
    EXPECT_EQ(velocity, Vector2D());
    // Giving up in mid-tick must still leave the box at a valid place inside the room.
    EXPECT_TRUE(map.TestRectangleInRoomSystem(position, 10, 10, 50));

    Vector2D reference(10, 60), bodyVelocity(1000, 0);
    // Landed is preset to true so that the later check proves the call wrote false: hitting walls
    // until the budget runs out is no landing.
    bool collided = false, landed = true;
    int wall = -1, foot = -1;
    Vector2D at;
    map.MoveBody(Vector2D(8, 60), Vector2D(12, 60), 40, false, 50, 1.0f, 1.0f, 0.0f, reference, bodyVelocity, collided,
                 wall, landed, foot, at);
    EXPECT_TRUE(collided);
    EXPECT_FALSE(landed);
    EXPECT_EQ(bodyVelocity, Vector2D());
}

TEST_F(MotionTest, CornersReflectAboutTheirPiecesAndReportTheChosenOne) {
    // Three rooms: a tall one on the left, two stacked on the right; only
    // the floor between the stacked ones blocks.
    const int a = AddBox(meta, 0, 100, 0, 100);
    const int b = AddBox(meta, 100, 200, 0, 50);
    const int c = AddBox(meta, 100, 200, 50, 100);
    // With PERM 50 this makes the piece from (100, 50) to (200, 50) block, so exactly one blocking
    // piece ends at the corner under test.
    ASSERT_TRUE(map.SetDoorPermiability(b, c, 0));
    Door surface;
    Vector2D reflected;
    bool bounce = false;
    // One blocking piece ends at (100, 50): a bounce, mirrored about the
    // outline's edge for rectangles and about the piece for bodies.
    map.ResolveCornerContact(Vector2D(100, 50), Vector2D(1, 0.5f), true, Vector2D(1, 1), 50, reflected, surface,
                             bounce);
    EXPECT_TRUE(bounce);
    // Mirroring about the diagonal edge (1, 1) swaps the two parts: (1, 0.5) becomes (0.5, 1).
    EXPECT_EQ(reflected, Vector2D(0.5f, 1));
    EXPECT_EQ(surface.room1, b);
    EXPECT_EQ(surface.room2, c);
    map.ResolveCornerContact(Vector2D(100, 50), Vector2D(1, 0.5f), false, Vector2D(), 50, reflected, surface, bounce);
    EXPECT_TRUE(bounce);
    // For a body the part along the horizontal piece is reversed and the part across it is kept,
    // as when running head-on into the end of the piece.
    EXPECT_FLOAT_EQ(reflected.x, -1.0f);
    EXPECT_FLOAT_EQ(reflected.y, 0.5f);

    // Room a's corner (100, 100): its right side and its floor meet, one on
    // each side of the reversed motion. The reflection is about their unit
    // directions' difference; the floor is reported (a vertical piece
    // yields).
    map.ResolveCornerContact(Vector2D(100, 100), Vector2D(1, 1), true, Vector2D(1, 0), 101, reflected, surface, bounce);
    // PERM 101 makes even a piece of permiability 100 block, so the open side of the room counts
    // too. The unit directions are (-1, 0) along the floor and (0, -1) up the side; their
    // difference (-1, 1) is at right angles to the motion (1, 1), which therefore reverses
    // completely. Two pieces meeting is not reported as a bounce.
    EXPECT_FALSE(bounce);
    EXPECT_FLOAT_EQ(reflected.x, -1.0f);
    EXPECT_FLOAT_EQ(reflected.y, -1.0f);
    EXPECT_EQ(surface.orientation, Door::horizontal);
    EXPECT_EQ(surface.end, Vector2D(100, 100));
    static_cast<void>(a);
}

TEST_F(MotionTest, ABodyLandsOnTheFootThatMeetsASlopedFloor) {
    AddRoom(meta, 0, 200, 0, 0, 200, 100);  // floor y = 200 - x / 2
    // The floor is at 175 under the first foot and at 160 under the second. From y 100 the second
    // has 60 to fall and the first 75, so with a speed of 80 the second lands first.
    Vector2D position, velocity(0, 80);
    bool collided = false, landed = false;
    int wall = -1, foot = -1;
    Vector2D at;
    map.MoveBody(Vector2D(50, 100), Vector2D(80, 100), 60, true, 50, 0.5f, 1.0f, kGravity, position, velocity, collided,
                 wall, landed, foot, at);
    EXPECT_TRUE(collided);
    EXPECT_TRUE(landed);
    EXPECT_EQ(wall, 3);
    EXPECT_EQ(foot, 1);
    // Landing on a floor ends the motion outright, although 0.5 was passed where other calls pass
    // 1.
    EXPECT_EQ(velocity, Vector2D());
    // The position returned is that of the foot that landed, here the second one at x 80, not that
    // of the first foot.
    EXPECT_FLOAT_EQ(position.x, 80.0f);
    EXPECT_NEAR(position.y, 160.0f, 0.2f);
    EXPECT_GT(at.y, 80.0f);
}

TEST_F(MotionTest, RectanglesInCabinsRestOnTheCabinFloor) {
    // Cabin 0..100 x 0..50; a 10 x 10 box falling from 30.
    Vector2D position(20, 30), velocity(0, 0);
    bool collided = false, stopped = false;
    int wall = -1;
    Vector2D at;
    int collisions = 0;
    // The lower edge starts at 39 and has 10.9 to fall. After n ticks it has fallen 0.15 times n
    // squared, 9.6 after eight and 12.15 after nine, so it lands in the ninth; 20 ticks leave
    // ample room to come to rest.
    for (int i = 0; i < 20 && !stopped; ++i) {
        Map::MoveRectangleInCabin(10, 10, true, 0.0f, 1.0f, 0.5f, kGravity, 0, 100, 0, 50, position, velocity, collided,
                                  wall, stopped, at);
        collisions += collided;
        if (collided) {
            EXPECT_EQ(wall, 3);
        }
    }
    EXPECT_TRUE(stopped);
    // Only the landing counts as a collision; the tick that comes to rest must not add a second
    // one.
    EXPECT_EQ(collisions, 1);
    EXPECT_NEAR(position.y + 9.0f, 49.9f, 0.001f);
}

TEST_F(MotionTest, FeetWalkAlongFloorsStopShortOfWallsAndFindTheirSupport) {
    const int room = AddBox(meta, 0, 200, 0, 100);
    static_cast<void>(room);
    struct Case {
        const char* name;
        Vector2D f1, f2;
        float dx;
        bool wallHit;
        Vector2D position;
        bool secondFootDown, falling;
    };
    // Position is the foot that carries the body. Into the wall, the right edge may go from 170 to
    // 199.9, so the step of 40 shrinks to 29.9 and the first foot ends at 179.9. For the nearer
    // floor, the second foot carries, hence 60 + 0.5. In the last case the shift of 10 takes the
    // first foot from 195 to 205, out of the room as well, so the body falls.
    const Case cases[] = {
        // The body's right edge (170 + 40) ends 0.1 short of the wall.
        {"into the wall", {150, 99.9f}, {160, 99.9f}, 40, true, {179.9f, 99.9f}, false, false},
        // Floors 8 and 3 below the feet: the nearer holds.
        {"nearer floor", {50, 92}, {60, 97}, 0.5f, false, {60.5f, 99.9f}, true, false},
        // The second foot hangs outside the room: both shift 10 towards it.
        {"shift to support", {160, 99.9f}, {220, 99.9f}, 0.0f, false, {170, 99.9f}, false, false},
        {"nothing holds", {195, 99.9f}, {250, 99.9f}, 0.0f, false, {205, 99.9f}, false, true},
    };
    for (const Case& c : cases) {
        Vector2D position;
        bool wallHit = false, secondFootDown = false, falling = false;
        int side = -1;
        // The body's sides are given relative to the first foot, 5 to its left and 20 to its
        // right, so they move along with each case.
        map.MoveBodyAlongFloor(c.f1, c.f2, c.f1.x - 5, c.f1.x + 20, 60, 50, c.dx, position, wallHit, side,
                               secondFootDown, falling);
        EXPECT_EQ(wallHit, c.wallHit) << c.name;
        if (c.wallHit) {
            EXPECT_EQ(side, 1) << c.name;
        }
        EXPECT_NEAR(position.x, c.position.x, 0.001f) << c.name;
        EXPECT_NEAR(position.y, c.position.y, 0.001f) << c.name;
        EXPECT_EQ(secondFootDown, c.secondFootDown) << c.name;
        EXPECT_EQ(falling, c.falling) << c.name;
    }
}

// A step that keeps the rooms around its standing foot answers as a step
// without them, also after rooms came and went while the foot stood still.
TEST_F(MotionTest, AStepWithKeptRoomsSeesRoomsAddedAndRemovedSinceIt) {
    AddBox(meta, 0, 100, 0, 100);
    struct Step {
        Vector2D position;
        bool wallHit = false, secondFootDown = false, falling = false;
        // Positions are compared exactly, without a tolerance: the kept rooms may save work but
        // must not change the result in the least.
        bool operator==(const Step&) const = default;
    };
    // One fixed step from x 85 to 110 over a foot standing at 90. A null pointer picks the
    // overload that keeps nothing, which serves as the reference.
    const auto step = [&](KeptWalkingRooms* kept) {
        const Vector2D standing(90, 99.9f), before(85, 99.9f), after(110, 99.9f);
        Step made;
        float first = 0, second = 0;
        int side = -1;
        if (kept)
            map.StepBodyAlongFloor(standing, before, after, 80, 115, 70, 70, 50, true, made.position, first, second,
                                   made.wallHit, side, made.secondFootDown, made.falling, *kept);
        else
            map.StepBodyAlongFloor(standing, before, after, 80, 115, 70, 70, 50, true, made.position, first, second,
                                   made.wallHit, side, made.secondFootDown, made.falling);
        return made;
    };
    // The same object is handed to every later call, so what it holds was gathered before the
    // rooms change.
    KeptWalkingRooms kept;
    const Step walled = step(nullptr);
    EXPECT_TRUE(walled.wallHit);
    // The first pass starts with nothing kept and the second can use what the first left behind;
    // both must match the reference.
    for (int again = 0; again < 2; ++again)
        EXPECT_TRUE(step(&kept) == walled) << again;
    // A room beyond the wall: the stepping foot reaches its floor.
    const int beyond = AddBox(meta, 100, 200, 0, 100);
    const Step through = step(nullptr);
    EXPECT_FALSE(through.wallHit);
    // The two references have to differ, or the comparisons below could not tell stale rooms from
    // current ones.
    EXPECT_FALSE(through == walled);
    for (int again = 0; again < 2; ++again)
        EXPECT_TRUE(step(&kept) == through) << again;
    // Removing the room must bring back the walled answer, even though the last steps kept rooms
    // while it was there.
    ASSERT_TRUE(map.RemoveRoom(beyond));
    for (int again = 0; again < 2; ++again)
        EXPECT_TRUE(step(&kept) == walled) << again;
}

TEST_F(MotionTest, SlopeFactorsFollowTheFloorAheadAndAreClamped) {
    AddRoom(meta, 0, 200, 0, 0, 100, 200);    // down towards east, dy/dx 0.5
    AddRoom(meta, 300, 330, 0, 0, 100, 190);  // dy/dx 3
    struct Case {
        float x;
        bool facingEast;
        float first, second;
    };
    // The slope goes into the first factor when facing down the floor and into the second when
    // facing up it, and the other stays 0. At x 310 the slope of 3 is cut to 1.
    const Case cases[] = {{50, true, 0.5f, 0.0f}, {50, false, 0.0f, 0.5f}, {310, true, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        // The floor height under the standing foot: 125 at x 50 and 130 at x 310.
        const float floorY = c.x < 300 ? 100 + c.x / 2 : 100 + (c.x - 300) * 3;
        // The standing foot rests 0.1 above the floor while the stepping foot hangs 5 above that
        // height. It moves east in every case; only the facing flag differs.
        const Vector2D standing(c.x, floorY - 0.1f), before(c.x + 2, floorY - 5), after(c.x + 4, floorY - 5);
        Vector2D position;
        // The presets are values a correct answer never has here, so an output left unwritten
        // fails the test.
        float first = -1, second = -1;
        bool wallHit = false, secondFootDown = false, falling = true;
        int side = -1;
        map.StepBodyAlongFloor(standing, before, after, c.x - 2, c.x + 6, floorY - 30, floorY - 31, 50, c.facingEast,
                               position, first, second, wallHit, side, secondFootDown, falling);
        EXPECT_FALSE(falling) << c.x;
        EXPECT_FLOAT_EQ(first, c.first) << c.x << c.facingEast;
        EXPECT_FLOAT_EQ(second, c.second) << c.x << c.facingEast;
    }
}

TEST_F(MotionTest, AStepInACabinStopsAtItsSidesAndItsFloor) {
    // Position is the standing foot until the stepping foot reaches the floor, then the stepping
    // foot. A right edge at 99.95 is 0.05 beyond the limit of 99.9, so 85 becomes 84.95; on the
    // left, 0.05 is short of 0.1 and 15 becomes 15.05. A target at y 60 lies below the floor at 50
    // and is set down at 49.9.
    struct Case {
        Vector2D standing, target;
        float bodyLeft, bodyRight;
        bool wallHit;
        int side;
        bool onFloor;
        Vector2D position;
    };
    // Cabin 0..100 x 0..50.
    const Case cases[] = {
        {{50, 45}, {70, 45}, 45, 80, false, -1, false, {50, 45}},
        // The body's right edge would pass the side: the step stops 0.1 short.
        {{85, 45}, {95, 45}, 80, 99.95f, true, 1, false, {84.95f, 45}},
        {{15, 45}, {5, 45}, 0.05f, 20, true, 0, false, {15.05f, 45}},
        {{50, 45}, {70, 60}, 45, 80, false, -1, true, {70, 49.9f}},
    };
    for (const Case& c : cases) {
        Vector2D position;
        bool wallHit = false, onFloor = false;
        int side = -1;
        Map::StepBodyInCabin(c.standing, c.target, c.bodyLeft, c.bodyRight, 0, 100, 0, 50, position, wallHit, side,
                             onFloor);
        EXPECT_EQ(wallHit, c.wallHit) << c.target.x;
        // The side is checked only after a wall hit.
        if (c.wallHit) {
            EXPECT_EQ(side, c.side) << c.target.x;
        }
        EXPECT_EQ(onFloor, c.onFloor) << c.target.x;
        EXPECT_NEAR(position.x, c.position.x, 0.001f) << c.target.x;
        EXPECT_NEAR(position.y, c.position.y, 0.001f) << c.target.x;
    }
}

TEST_F(MotionTest, NonFiniteMotionStaysDefinedAndLeavesTheMap) {
    AddBox(meta, 0, 200, 0, 100);
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 3e38 is still finite, but doubling or squaring it overflows a float, so this start turns
    // infinite during the calculation rather than before it.
    const Vector2D velocities[] = {{infinity, 0}, {nan, 1}, {3e38f, 3e38f}, {0, -infinity}};
    for (const Vector2D& start : velocities) {
        for (const float gravity : {kGravity, infinity, nan}) {
            Vector2D position(50, 50), velocity = start;
            // Three ticks feed the damaged position and speed back in, so later ticks start from
            // values that may no longer be finite.
            for (int i = 0; i < 3; ++i)
                Move(position, velocity, true, 0.5f, 0.9f, 0.9f, gravity);
            int id = -1;
            // No particular result is demanded: each tick has to return, and a position that is no
            // longer finite must lie in no room.
            if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
                EXPECT_FALSE(map.GetRoomIDAt(position, id));
            }
        }
    }
}
