// Poses, the step towards the target, turning, looking at IT, gaits,
// animations and reaching, and when the update animates the body.
#include <gtest/gtest.h>

#include <cstring>

#include "CreatureBodyTestSupport.h"
#include "creature/LifeFaculty.h"
#include "creature/body/Body.h"
#include "creature/body/CreatureHead.h"
#include "display/Bitmap.h"
#include "display/Gallery.h"
#include "display/SpriteDrawable.h"
#include "world/DefaultMap.h"

using namespace creature_body_test;

namespace {

class SkeletonPoses : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        WriteBody();
        GeneWriter genes = cbf::WalkingGenome();
        cbf::Pose(genes, 20, "3XXXXXXXXXXXXXX");
        cbf::Pose(genes, 21, "?XXXXXXXXXXXXXX");
        cbf::Pose(genes, 22, "X?XXXXXXXXXXXXX");
        cbf::Pose(genes, 23, "&#X0123]2222222");  // characters outside the allowed sets
        cbf::Gait(genes, 3, {20, 13});
        cbf::Gait(genes, 5, {14});
        cbf::Gait(genes, 7, {0, 13});
        // Reach poses 0 and 8 differ from the rest.
        cbf::Pose(genes, 0, "X1X000000000000");
        cbf::Pose(genes, 8, "X2X111111111111");
        WriteGenome(genes);
    }
    // Steps the pose until the target is reached (at most n steps); the
    // current poses after each step.
    static std::vector<std::string> StepUntilReached(Skeleton& body, int n = 10) {
        std::vector<std::string> poses;
        for (int i = 0; i < n && !body.IsTargetPoseReached(); ++i) {
            body.StepPose();
            poses.push_back(body.GetCurrentPose());
        }
        return poses;
    }
};

}  // namespace

TEST_F(SkeletonPoses, PoseGenesFillTheTableWithAllowedCharacters) {
    Creature& made = Made();
    EXPECT_STREQ(made.GetPoseEntry(13), cbf::kStepPose13);
    EXPECT_STREQ(made.GetPoseEntry(23), "XXX0123X2222222");
    EXPECT_STREQ(made.GetPoseEntry(12), Skeleton::kDefaultPose);
    EXPECT_STREQ(made.GetGaitEntry(0), "013014R");
    EXPECT_STREQ(made.GetGaitEntry(7), "R");
    EXPECT_STREQ(made.GetGaitEntry(1), Skeleton::kDefaultGait);
}

TEST_F(SkeletonPoses, TargetsCompareOnlyTheirDigits) {
    Creature& made = Made();
    made.SetTargetPose("2XX1XXXXXXXXXXX");
    EXPECT_FALSE(made.IsTargetPoseReached());
    made.ApplyPose("212122212011200");
    EXPECT_TRUE(made.IsTargetPoseReached());
    made.ApplyPose("3XXXXXXXXXXXXXX");
    EXPECT_FALSE(made.IsTargetPoseReached());
    // The same target again answers whether it is reached.
    made.ApplyPose("2XXXXXXXXXXXXXX");
    EXPECT_TRUE(made.SetTargetPose("2XX1XXXXXXXXXXX"));
}

TEST_F(SkeletonPoses, EveryDigitUpToTheTargetsEndCounts) {
    Creature& made = Made();
    made.ApplyPose("212122212011200");
    // Digits on either side of the eighth character, the last one, and
    // targets that end early.
    const struct {
        const char* target;
        bool reached;
    } cases[] = {
        {"212122212011200", true},
        {"XXXXXXX1XXXXXXX", true},
        {"XXXXXXX2XXXXXXX", false},
        {"XXXXXXXX2XXXXXX", true},
        {"XXXXXXXX0XXXXXX", false},
        {"XXXXXXXXXXXXXX0", true},
        {"XXXXXXXXXXXXXX1", false},
        {"21", true},
        {"22", false},
        {"3", false},
        {"", true},
        {"X?!XXXXXXXXXXXX", true},
    };
    for (const auto& c : cases) {
        made.SetTargetPose(c.target);
        EXPECT_EQ(made.IsTargetPoseReached(), c.reached) << '"' << c.target << '"';
    }
}

TEST_F(SkeletonPoses, StepsMoveEachDigitByOneAndTurnThroughTheTable) {
    Creature& made = Made();
    // From the default pose, direction 3 turns at once with head 1.
    made.SetTargetPose("3XXXXXXXXXXXXXX");
    made.StepPose();
    EXPECT_EQ(std::string(made.GetCurrentPose()).substr(0, 2), "31");
    EXPECT_EQ(made.view, 3);
    // From view 2 with head 2: 2-4, then 1-4, then 3-1.
    made.ApplyPose("222222222222222");
    made.SetTargetPose("3XXXXXXXXXXXXXX");
    std::vector<std::string> turns;
    for (const std::string& pose : StepUntilReached(made))
        turns.push_back(pose.substr(0, 2));
    EXPECT_EQ(turns, (std::vector<std::string>{"24", "14", "31"}));
    // Limb digits step by one and count the muscles' work.
    made.ApplyPose("200000000000000");
    made.SetTargetPose("2X3X0XXXXXXXXX2");
    made.muscles = 0.0f;
    EXPECT_EQ(StepUntilReached(made),
              (std::vector<std::string>{"201000000000001", "202000000000002", "203000000000002"}));
    EXPECT_FLOAT_EQ(made.muscles, 5.0f / 256.0f);
}

TEST_F(SkeletonPoses, LookingAtItPicksTheHeadFromTheTable) {
    Creature& made = Made();
    AgentHandle it(new Agent);
    made.MoveFootTo(200.0f, 200.0f);
    made.attention = it;
    made.ApplyPose("222222222222222");
    const int top = made.GetBody()->GetY();
    struct Case {
        float dx, dy;
        char head;
    };
    for (const Case& c : {Case{20, 40, '0'}, Case{20, -40, '3'}, Case{-70, 0, '2'}, Case{10, 0, '5'}, Case{200, 0, '1'},
                          Case{100, 8, '2'}}) {
        made.attentionPosition = Vector2D(200.0f + c.dx, static_cast<float>(top) + c.dy);
        made.ApplyPose("222222222222222");
        made.SetTargetPose(made.GetPoseEntry(22));
        made.StepPose();
        const char head = made.GetCurrentPose()[1];
        // A step goes one digit towards the looked-for head, a turned head
        // at once.
        const char expected = c.head >= '4' ? c.head : c.head > '2' ? '3' : c.head < '2' ? '1' : 'X';
        if (expected == 'X')
            EXPECT_EQ(head, '2') << c.dx << " " << c.dy;
        else
            EXPECT_EQ(head, expected) << c.dx << " " << c.dy;
    }
    // Without IT the head looks ahead ('1').
    made.attention = AgentHandle();
    made.ApplyPose("222222222222222");
    made.StepPose();
    EXPECT_EQ(made.GetCurrentPose()[1], '1');
    it.GetAgent().Kill();
}

TEST_F(SkeletonPoses, TurningTowardsItFollowsItsSide) {
    Creature& made = Made();
    made.MoveFootTo(200.0f, 200.0f);
    made.ApplyPose("112212212011200");
    made.attentionPosition = Vector2D(150.0f, 200.0f);
    made.SetTargetPose(made.GetPoseEntry(21));
    made.StepPose();
    EXPECT_EQ(made.view, 3);
    // Acting without IT, the direction stays.
    made.noAttention = true;
    made.attentionPosition = Vector2D(250.0f, 200.0f);
    made.StepPose();
    EXPECT_EQ(made.view, 3);
    // Turning round from view 3 goes through the viewer: 3-4, 1-4, 2-1.
    made.noAttention = false;
    std::vector<std::string> turns;
    for (int i = 0; i < 3; ++i) {
        made.StepPose();
        turns.push_back(std::string(made.GetCurrentPose()).substr(0, 2));
    }
    EXPECT_EQ(turns, (std::vector<std::string>{"34", "14", "21"}));
}

TEST_F(SkeletonPoses, PosesAndAnimationsFromScripts) {
    Creature& made = Made();
    EXPECT_FALSE(made.SetPose(256, 0));
    EXPECT_FALSE(made.SetPose(-1, 0));
    EXPECT_TRUE(made.SetPose(13, 0));
    EXPECT_STREQ(made.GetTargetPose(), cbf::kStepPose13);

    const std::uint8_t loop[] = {13, 14, 255};
    EXPECT_TRUE(made.SetAnimation(loop, 3, 0));
    EXPECT_STREQ(made.GetGaitText(), "013014R");
    const std::uint8_t misplaced[] = {13, 255, 14};
    EXPECT_FALSE(made.SetAnimation(misplaced, 3, 0));
    EXPECT_STREQ(made.GetGaitText(), "013014R");
    // 30 poses and the repeat fill the field; one more pose does not fit.
    std::vector<std::uint8_t> longest(30, 13);
    longest.push_back(255);
    EXPECT_TRUE(made.SetAnimation(longest.data(), 31, 0));
    EXPECT_EQ(std::strlen(made.GetGaitText()), 91u);
    longest.insert(longest.begin(), 14);
    EXPECT_FALSE(made.SetAnimation(longest.data(), 32, 0));
    EXPECT_EQ(std::strlen(made.GetGaitText()), 91u);
    EXPECT_TRUE(made.SetAnimation(nullptr, 0, 0));
    EXPECT_STREQ(made.GetGaitText(), Skeleton::kDefaultGait);
    // While holding hands pose and animation requests are taken and ignored.
    made.holdingHands = true;
    EXPECT_TRUE(made.SetPose(300, 0));
    EXPECT_STREQ(made.GetGaitText(), Skeleton::kDefaultGait);
}

TEST_F(SkeletonPoses, AnimationsLoopOrEnd) {
    Creature& made = Made();
    // The test animates the body; a zombie's motor faculty leaves it alone.
    made.GetLifeFaculty().SetZombie(true);
    made.atRest = true;
    made.updateEveryTick = true;
    const std::uint8_t once[] = {13, 14};
    made.SetAnimation(once, 2, 0);
    EXPECT_FALSE(made.IsAnimationOver(0));
    for (int i = 0; i < 20 && !made.IsAnimationOver(0); ++i)
        made.Update();
    EXPECT_TRUE(made.IsAnimationOver(0));
    EXPECT_EQ(std::string(made.GetCurrentPose()).substr(3, 6), "110113");

    const std::uint8_t loop[] = {13, 14, 255};
    made.SetAnimation(loop, 3, 0);
    for (int i = 0; i < 40; ++i)
        made.Update();
    EXPECT_FALSE(made.IsAnimationOver(0));
    // A gait that names no pose before its repeat is over at once.
    made.SetGait(7);
    EXPECT_TRUE(made.IsAnimationOver(0));
    made.Update();
}

TEST_F(SkeletonPoses, WalkStartsTheStrongestGait) {
    Creature& made = Made();
    made.Walk();
    EXPECT_STREQ(made.GetGaitText(), "013014R");
    made.gaitValues[3] = 0.7f;
    made.gaitValues[5] = 0.7f;
    made.Walk();
    EXPECT_STREQ(made.GetGaitText(), "020013R");
    made.gaitValues[5] = 0.8f;
    made.Walk();
    EXPECT_STREQ(made.GetGaitText(), "014R");
    // The same gait again keeps its place; after POSE it starts over.
    // Stepped as a resting body's update steps it, without the faculties,
    // whose random draws could stop the gait first.
    made.SetGait(3);
    for (int i = 0; i < 10 && made.GetGaitCursor() == 0; ++i) {
        made.StepPose();
        if (!made.IsGaitOver() && made.IsTargetPoseReached())
            made.AdvanceGait();
    }
    const int cursor = made.GetGaitCursor();
    EXPECT_GT(cursor, 0);
    made.SetGait(3);
    EXPECT_EQ(made.GetGaitCursor(), cursor);
    made.SetPose(1, 0);
    EXPECT_STREQ(made.GetGaitText(), "");
    made.SetGait(3);
    EXPECT_EQ(made.GetGaitCursor(), 0);
}

TEST_F(SkeletonPoses, TheBodyAnimatesOnEvenTicksOnlyUnlessAskedForEvery) {
    Creature& made = Made();
    made.atRest = true;
    made.SetTargetPose("2XXXXXXXXXXXXXX");
    std::vector<char> views;
    for (int i = 0; i < 4; ++i) {
        made.Update();
        views.push_back(made.GetCurrentPose()[0]);
    }
    // Tick 1 waits, tick 2 turns (1 to 2 at once from view 1).
    EXPECT_EQ(views, (std::vector<char>{'1', '2', '2', '2'}));
    made.ApplyPose("1XXXXXXXXXXXXXX");
    made.updateEveryTick = true;
    made.Update();
    EXPECT_EQ(made.GetCurrentPose()[0], '2');
    // Not at rest (falling, carried): only the head follows the face.
    made.atRest = false;
    made.SetTargetPose("3XXXXXXXXXXXXXX");
    // An update of the body alone, eyes open: on the faculties' tick the
    // face would follow the drives and the eyes might blink.
    while ((made.updateCount + 1) % Creature::kPhaseCount == made.GetUpdatePhase())
        made.Update();
    made.expression = 3;
    made.eyesOpen = 1;
    made.Update();
    EXPECT_EQ(made.GetCurrentPose()[0], '2');
    EXPECT_EQ(made.GetBodyPartPose(0) / 16 * 16 + 9, 96 + 9);
}

TEST_F(SkeletonPoses, ReachingChoosesAPoseByWhereItIs) {
    Creature& made = Made();
    made.MoveFootTo(500.0f, 300.0f);
    AgentHandle it(new Agent);
    made.attention = it;
    const float horizontal = 0.8f * made.width;
    made.attentionPosition = made.downFootPosition;
    EXPECT_TRUE(made.IsItInReach());
    EXPECT_TRUE(made.HasApproachedIt());
    EXPECT_EQ(made.ReachOutToIt(0), 0);
    EXPECT_STREQ(made.GetTargetPose(), "X1X000000000000");
    made.attentionPosition = Vector2D(500.0f + horizontal, 300.0f);
    EXPECT_EQ(made.ReachOutToIt(0), 0);
    EXPECT_STREQ(made.GetTargetPose(), "X2X111111111111");
    EXPECT_FALSE(made.HasApproachedIt());
    EXPECT_EQ(made.ReachOutToIt(1), 0);
    EXPECT_STREQ(made.GetTargetPose(), "X4X111111111111");
    made.attentionPosition = Vector2D(500.0f + horizontal + 1.0f, 300.0f);
    EXPECT_FALSE(made.IsItInReach());
    EXPECT_EQ(made.ReachOutToIt(0), -1);
    made.noAttention = true;
    made.attentionPosition = made.downFootPosition;
    EXPECT_EQ(made.ReachOutToIt(0), -1);
    EXPECT_TRUE(made.HasApproachedIt());
    it.GetAgent().Kill();
}

TEST_F(SkeletonPoses, WalkingGaitsCarryTheBodyAlongTheFloor) {
    BuildDefaultMap(TheWorld().GetMap(), "walk");
    WriteGenome(cbf::WalkingGenome(1), "walker");
    Creature& made = Made(1, 1, "walker");
    // The test walks the body; a zombie's motor faculty leaves it alone.
    made.GetLifeFaculty().SetZombie(true);
    made.SetAttributes(192);
    // In the right lower room, whose floor lies at 500.
    made.MoveFootTo(300.0f, 495.0f);
    made.WakePhysics();
    for (int tick = 0; tick < 40 && !made.atRest; ++tick)
        made.Update();
    ASSERT_TRUE(made.atRest);
    EXPECT_NEAR(made.downFootPosition.y, 500.0f, 1.0f);

    struct Way {
        int view;
        bool rightwards;
    };
    for (const Way way : {Way{2, true}, Way{3, false}}) {
        made.view = static_cast<std::uint8_t>(way.view);
        made.ApplyPose(way.view == 2 ? "2XXXXXXXXXXXXXX" : "3XXXXXXXXXXXXXX");
        made.Walk();
        const float footBefore = made.downFootPosition.x, leftBefore = made.position.x;
        for (int tick = 0; tick < 40; ++tick) {
            made.Update();
            // Every part draws the image it names, at that image's size, as
            // poses come back to frames shown before.
            for (int p = 0; p < Skeleton::kPartCount; ++p) {
                BodyPart& part = *made.GetPart(p);
                const Bitmap* bitmap = part.GetGallery()->GetBitmap(part.GetCurrentIndex());
                ASSERT_NE(bitmap, nullptr);
                EXPECT_EQ(part.GetDrawable()->AsSpriteDrawable()->GetBitmap(), bitmap)
                    << "part " << p << " tick " << tick;
                EXPECT_EQ(part.GetWidth(), bitmap->GetWidth()) << "part " << p << " tick " << tick;
                EXPECT_EQ(part.GetHeight(), bitmap->GetHeight()) << "part " << p << " tick " << tick;
            }
        }
        if (way.rightwards) {
            EXPECT_GT(made.downFootPosition.x, footBefore + 4.0f);
            EXPECT_GT(made.position.x, leftBefore + 4.0f);
        } else {
            EXPECT_LT(made.downFootPosition.x, footBefore - 4.0f);
            EXPECT_LT(made.position.x, leftBefore - 4.0f);
        }
        EXPECT_TRUE(made.atRest);
        EXPECT_NEAR(made.downFootPosition.y, 500.0f, 1.0f);
    }
}
