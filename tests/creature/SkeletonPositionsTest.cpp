// Where a body stands: the parts placed from the planted foot, the agent's
// box, the feet and mouth, and the plants of MoveTo and MoveFootTo.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>
#include <iterator>

#include "CreatureBodyTestSupport.h"
#include "creature/LifeFaculty.h"
#include "agents/Vehicle.h"
#include "creature/body/Body.h"
#include "creature/body/CreatureHead.h"
#include "creature/body/Limb.h"
#include "support/CompoundSprites.h"
#include "world/DefaultMap.h"

using namespace creature_body_test;

namespace {

class SkeletonPositions : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        WriteBody();
        WriteGenome(cbf::WalkingGenome());
    }
    // Every part hangs from its parent's point at the frames the two show
    // now, read from their own tables: the chains from the body's joints,
    // parts 14-16 from the head's points; the planted chain ends on the
    // planted foot (a whole place), and the other extremities are the other
    // chains' ends.
    static void ExpectHung(Creature& made, const std::string& what) {
        const Body& body = *made.GetBody();
        const int d = made.downFoot == 0 ? Skeleton::kFirstLeg : Skeleton::kSecondLeg;
        for (int chain = 0; chain < Skeleton::kChainCount; ++chain) {
            IntPoint at(body.GetX() + body.JointX(chain), body.GetY() + body.JointY(chain));
            const int first = Skeleton::kChainFirstPart[chain];
            for (int part = first; part < first + Skeleton::kChainLength[chain]; ++part) {
                const Limb& limb = *static_cast<Limb*>(made.GetPart(part));
                EXPECT_EQ(limb.GetPosition(), IntPoint(at.x - limb.X0(), at.y - limb.Y0()))
                    << what << ", part " << part;
                at = IntPoint(limb.GetX() + limb.X1(), limb.GetY() + limb.Y1());
            }
            const Vector2D end(static_cast<float>(at.x), static_cast<float>(at.y));
            if (chain == d)
                EXPECT_EQ(end, made.downFootPosition) << what << ", planted chain " << chain;
            if (chain != Skeleton::kHeadChain)
                EXPECT_EQ(made.extremities[chain], end) << what << ", chain " << chain;
        }
        const CreatureHead& head = *made.GetHead();
        for (int k = 0; k < CreatureHead::kAttachedCount; ++k) {
            const Limb& limb = *head.GetAttached(k);
            EXPECT_EQ(limb.GetPosition(),
                      IntPoint(head.GetX() + head.AttachX(k) - limb.X0(), head.GetY() + head.AttachY(k) - limb.Y0()))
                << what << ", part " << CreatureHead::kFirstAttachedPart + k;
        }
    }
    static void ExpectAt(BodyPart* part, int x, int y, const char* what) {
        ASSERT_TRUE(part);
        EXPECT_EQ(part->GetX(), x) << what;
        EXPECT_EQ(part->GetY(), y) << what;
    }
};

}  // namespace

// The fixture's numbers: a leg reaches (0, 21), the second hip lies 3 lower
// than the first, so a body put anywhere stands on its second foot.
TEST_F(SkeletonPositions, MoveFootToPlantsTheLowerFootAndPlacesEveryPart) {
    Creature& made = Made();
    made.MoveFootTo(500.0f, 300.0f);
    EXPECT_EQ(made.downFoot, 1);
    EXPECT_EQ(made.downFootPosition, Vector2D(500.0f, 300.0f));
    // The body hangs from the second hip (20, 21) above the foot's reach.
    ExpectAt(made.GetBody(), 480, 258, "body");
    // The first foot: the body's first hip (10, 18) plus a leg's reach.
    EXPECT_EQ(made.upFootPosition, Vector2D(490.0f, 297.0f));
    Vector2D point;
    ASSERT_TRUE(made.GetExtremityPosition(Skeleton::kFirstFoot, point));
    EXPECT_EQ(point, Vector2D(490.0f, 297.0f));
    made.GetExtremityPosition(Skeleton::kFirstHand, point);
    EXPECT_EQ(point, Vector2D(488.0f, 278.0f));
    made.GetExtremityPosition(Skeleton::kSecondHand, point);
    EXPECT_EQ(point, Vector2D(502.0f, 278.0f));
    made.GetExtremityPosition(Skeleton::kTailTip, point);
    EXPECT_EQ(point, Vector2D(520.0f, 273.0f));
    // The head hangs by its neck (10, 22) from the body's neck (15, 2).
    ExpectAt(made.GetHead(), 485, 238, "head");
    made.GetExtremityPosition(Skeleton::kHeadPoint, point);
    EXPECT_EQ(point, Vector2D(495.0f, 242.0f));
    EXPECT_EQ(made.GetMouthPosition(), Vector2D(495.0f, 254.0f));
    // Chains: thigh, shin and foot of the second leg from the second hip.
    ExpectAt(made.GetPart(5), 497, 279, "second thigh");
    ExpectAt(made.GetPart(6), 497, 287, "second shin");
    ExpectAt(made.GetPart(7), 488, 295, "second foot");
    // Parts 14-16 hang at (1, 1) from the head's points.
    ExpectAt(made.GetPart(14), 486, 243, "part 14");
    ExpectAt(made.GetPart(16), 494, 237, "hair");
    // The box: extremities, widened to the head's inner sixths.
    EXPECT_EQ(made.position, Vector2D(488.0f, 242.0f));
    EXPECT_EQ(made.width, 32.0f);
    EXPECT_EQ(made.height, 58.0f);
    EXPECT_FALSE(made.atRest);

    EXPECT_FALSE(made.GetExtremityPosition(6, point));
    EXPECT_EQ(point, Vector2D(495.0f, 242.0f));
}

// Tables whose points differ from frame to frame, and tables changed after
// the body was built: each placing reads the points at the frames shown.
TEST_F(SkeletonPositions, PartsHangFromThePointsOfTheFramesTheyShow) {
    const auto byFrame = [](auto row) {
        std::string text;
        for (int frame = 0; frame < 16; ++frame)
            text += cbf::Rows(row(frame), 1);
        return text;
    };
    cbf::WriteFile(Folder(BODY_DATA_DIR) / (cbf::Token(1) + ".ATT"), byFrame([](int f) {
                       return std::vector<int>{15,        2 + f % 2, 10, 18 + f % 3, 20, 21 - f % 2,
                                               8 + f % 2, 6,         22, 6 + f % 3,  28, 15};
                   }));
    cbf::WriteFile(Folder(BODY_DATA_DIR) / (cbf::Token(0) + ".ATT"), byFrame([](int f) {
                       return std::vector<int>{10, 22, 10, 12, 2 + f % 3, 6, 18, 6 - f % 2, 10, f % 4};
                   }));
    for (int part : {2, 5, 14, 16})
        cbf::WriteFile(Folder(BODY_DATA_DIR) / (cbf::Token(part) + ".ATT"), byFrame([part](int f) {
                           return std::vector<int>{3 + (f + part) % 2, f % 3, 3, 8 + f % 4};
                       }));
    Creature& made = Made();
    made.MoveFootTo(500.0f, 300.0f);
    ExpectHung(made, "built");

    const auto setPoints = [&made](int part, int shift) {
        std::uint8_t table[16][4];
        for (int f = 0; f < 16; ++f)
            for (int i = 0; i < 4; ++i)
                table[f][i] = static_cast<std::uint8_t>(1 + (f * 3 + i + shift) % 9);
        static_cast<Limb*>(made.GetPart(part))->SetPoints(&table[0][0]);
    };
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"turned left, all digits 0", [&] { made.ApplyPose("300000000000000"); }},
        {"digits changed", [&] { made.ApplyPose("322330213021302"); }},
        {"facing the viewer", [&] { made.ApplyPose("111223301122330"); }},
        {"head turned away", [&] { made.ApplyPose("2X5XXXXXXXXXXXX"); }},
        {"a planted leg's table",
         [&] {
             setPoints(made.downFoot == 0 ? 3 : 6, 1);
             made.MoveBy(0.0f, 0.0f);
         }},
        {"an arm's and hair's tables",
         [&] {
             setPoints(9, 2);
             setPoints(16, 5);
             made.MoveBy(0.0f, 0.0f);
         }},
        {"the body's joints",
         [&] {
             std::uint8_t rows[16 * 12];
             for (int i = 0; i < 16 * 12; ++i)
                 rows[i] = static_cast<std::uint8_t>(5 + i % 13);
             made.GetBody()->SetJointsFromFileRows(rows);
             made.MoveBy(0.0f, 0.0f);
         }},
        {"a pose after the tables changed", [&] { made.ApplyPose("201230123012301"); }},
    };
    for (const auto& c : cases) {
        c.change();
        ExpectHung(made, c.what);
    }
}

TEST_F(SkeletonPositions, MoveToPutsTheBoxsCornerAtThePoint) {
    Creature& made = Made();
    made.MoveTo(100.0f, 50.0f);
    EXPECT_EQ(made.position, Vector2D(100.0f, 50.0f));
    EXPECT_EQ(made.downFoot, 1);
    EXPECT_EQ(made.downFootPosition, Vector2D(112.0f, 108.0f));
    made.MoveBy(-4.0f, 2.0f);
    EXPECT_EQ(made.position, Vector2D(96.0f, 52.0f));
    EXPECT_EQ(made.downFootPosition, Vector2D(108.0f, 110.0f));
}

TEST_F(SkeletonPositions, TheFootPlantedIsTheLowerOne) {
    // Hips level: the first leg stays down.
    cbf::WriteFile(Folder(BODY_DATA_DIR) / "B00a.ATT", cbf::Rows({15, 2, 10, 18, 20, 18, 8, 6, 22, 6, 28, 15}));
    Creature& level = Made();
    level.MoveFootTo(10.0f, 10.0f);
    EXPECT_EQ(level.downFoot, 0);
    EXPECT_EQ(level.upFootPosition, Vector2D(20.0f, 10.0f));
}

TEST_F(SkeletonPositions, HitTestCoversTheBoxEdgesIncluded) {
    Creature& made = Made();
    made.MoveTo(100.0f, 50.0f);
    EXPECT_TRUE(made.HitTest(Vector2D(100.0f, 50.0f)));
    EXPECT_TRUE(made.HitTest(Vector2D(132.0f, 108.0f)));
    EXPECT_FALSE(made.HitTest(Vector2D(132.5f, 80.0f)));
    EXPECT_FALSE(made.HitTest(Vector2D(99.0f, 80.0f)));
    // Pick-up point: the second hand; handle: the head point across.
    EXPECT_EQ(made.GetPickupPoint(0, true), Vector2D(14.0f, 36.0f));
    EXPECT_EQ(made.GetPickupHandle(0), Vector2D(7.0f, 0.0f));
}

// A body riding in a vehicle's cabin (100-300 x 100-200 in the world): its
// tests, distances, fall and steps all meet the cabin's sides and floor.
TEST_F(SkeletonPositions, InACabinTheBodyFallsToItsFloorAndWalksBetweenItsSides) {
    compound_sprites::WriteAll(Folder(IMAGES_DIR));
    AgentHandle vehicle = theAgentManager().CreateVehicle(2, 7, 1, FilePath("cart.s16", IMAGES_DIR), 1, 0, 3000);
    ASSERT_TRUE(vehicle.IsVehicle());
    Vehicle& cart = vehicle.GetVehicle();
    cart.MoveTo(100.0f, 100.0f);
    FloatRect cabin;
    cabin.right = 200.0f;
    cabin.bottom = 100.0f;
    cart.SetCabin(cabin);

    // Level hips: each step lands the stepping foot on the cabin's floor.
    WriteGenome(cbf::WalkingGenome(1), "walker");
    Creature& made = Made(1, 1, "walker");
    // The test walks the body; a zombie's motor faculty leaves it alone.
    made.GetLifeFaculty().SetZombie(true);
    made.SetAttributes(192);
    made.updateEveryTick = true;
    made.MoveTo(150.0f, 120.0f);
    ASSERT_TRUE(cart.CanStartCarrying(creature));
    cart.StartCarrying(creature);
    made.WakePhysics();
    ASSERT_EQ(made.movementStatus, movementInVehicle);
    EXPECT_EQ(made.position, Vector2D(150.0f, 120.0f));
    const float feetY = made.position.y + made.height;
    const float feetX[2] = {made.extremities[Skeleton::kFirstFoot].x, made.extremities[Skeleton::kSecondFoot].x};
    EXPECT_EQ(made.downFootPosition.y, feetY);

    EXPECT_TRUE(made.TestMoveBy(0.0f, 0.0f, true));
    EXPECT_TRUE(made.TestMoveBy(-40.0f, 20.0f, true));
    EXPECT_FALSE(made.TestMoveBy(0.0f, 30.0f, true)) << "feet through the floor";
    EXPECT_FALSE(made.TestMoveBy(150.0f, 0.0f, true)) << "feet through the right side";
    // The feet above the floor; a contact stops 0.1 short.
    made.range = 100.0f;
    EXPECT_NEAR(made.GetDistanceToObstacle(3), 200.0f - feetY - 0.1f, 0.01f);

    for (int tick = 0; tick < 60 && !made.atRest; ++tick)
        made.Update();
    ASSERT_TRUE(made.atRest);
    EXPECT_NEAR(made.downFootPosition.y, 199.9f, 0.01f);
    // The landing foot is planted where it met the floor.
    EXPECT_EQ(made.downFootPosition.x, feetX[made.downFoot]);

    // Walking right until the cabin's right side holds the feet back.
    made.ApplyPose("2XXXXXXXXXXXXXX");
    made.Walk();
    made.lastWallHit = -1;
    float rightmost = 0.0f;
    for (int tick = 0; tick < 400; ++tick) {
        made.Update();
        for (int foot : {Skeleton::kFirstFoot, Skeleton::kSecondFoot})
            rightmost = std::max(rightmost, made.extremities[foot].x);
        EXPECT_LE(made.downFootPosition.y, 200.0f);
    }
    EXPECT_EQ(made.lastWallHit, 1);
    EXPECT_LE(rightmost, 300.0f);
    EXPECT_GT(rightmost, 280.0f);
    EXPECT_EQ(made.movementStatus, movementInVehicle);
}

// A body falling on its higher foot lands on the foot that meets the floor
// first, where it met it.
TEST_F(SkeletonPositions, AFallLandsOnTheFootThatMeetsTheFloor) {
    BuildDefaultMap(TheWorld().GetMap(), "fall");
    Creature& made = Made();
    made.SetAttributes(192);
    // In the right lower room, whose floor lies at 500.
    made.MoveFootTo(300.0f, 480.0f);
    made.WakePhysics();
    // The first foot, 3 higher, is made the planted one.
    made.downFoot = 0;
    made.downFootPosition = made.extremities[Skeleton::kFirstFoot];
    made.UpdatePositions();
    const float secondX = made.extremities[Skeleton::kSecondFoot].x;
    for (int tick = 0; tick < 60 && !made.atRest; ++tick)
        made.Update();
    ASSERT_TRUE(made.atRest);
    EXPECT_EQ(made.downFoot, 1);
    EXPECT_NEAR(made.downFootPosition.x, secondX, 0.01f);
    EXPECT_NEAR(made.extremities[Skeleton::kSecondFoot].y, made.downFootPosition.y, 0.01f);
    EXPECT_NEAR(made.downFootPosition.y, 500.0f, 1.0f);
}

// A walk's floor steps move the placed parts instead of placing them again:
// after every tick, a whole placing from the planted foot changes nothing,
// across slopes, a door and the planted foot changing at every stride.
TEST_F(SkeletonPositions, WalkingStepsLeaveThePartsWhereAWholePlacingPutsThem) {
    BuildDefaultMap(TheWorld().GetMap(), "walk");
    WriteGenome(cbf::WalkingGenome(1), "walker");
    Creature& made = Made(1, 1, "walker");
    made.GetLifeFaculty().SetZombie(true);
    made.SetAttributes(192);
    // On the upper right room's floor, which rises one in two from the door
    // at 200 to the room's right wall.
    made.MoveFootTo(300.0f, 245.0f);
    made.WakePhysics();
    for (int tick = 0; tick < 40 && !made.atRest; ++tick)
        made.Update();
    ASSERT_TRUE(made.atRest);

    struct Placed {
        std::array<IntPoint, Skeleton::kPartCount> parts;
        std::array<Vector2D, Skeleton::kExtremityCount> extremities;
        Vector2D upFoot, position;
        std::array<float, 6> box;
        bool operator==(const Placed&) const = default;
    };
    const auto placed = [&made] {
        Placed now;
        for (int p = 0; p < Skeleton::kPartCount; ++p)
            now.parts[p] = made.GetPart(p)->GetPosition();
        std::copy(std::begin(made.extremities), std::end(made.extremities), now.extremities.begin());
        now.upFoot = made.upFootPosition;
        now.position = made.position;
        now.box = {made.boxLeft, made.boxTop, made.boxRight, made.boxBottom, made.width, made.height};
        return now;
    };
    int footChanges = 0;
    for (const char* turn : {"2XXXXXXXXXXXXXX", "3XXXXXXXXXXXXXX"}) {
        made.ApplyPose(turn);
        made.Walk();
        for (int tick = 0; tick < 60; ++tick) {
            const std::uint8_t foot = made.downFoot;
            made.Update();
            footChanges += made.downFoot != foot;
            const Placed stepped = placed();
            made.UpdatePositions();
            const Placed whole = placed();
            for (int p = 0; p < Skeleton::kPartCount; ++p)
                EXPECT_EQ(stepped.parts[p], whole.parts[p]) << "part " << p << " tick " << tick << " " << turn;
            EXPECT_TRUE(stepped == whole) << "tick " << tick << " " << turn;
        }
    }
    EXPECT_GT(footChanges, 4);
}
