// The body's archive form: a creature written and read back keeps its
// parts, poses, gaits, flags and places; damaged forms are refused.
#include <gtest/gtest.h>

#include <cstring>

#include "CreatureBodyTestSupport.h"
#include "creature/body/Body.h"
#include "creature/body/CreatureHead.h"
#include "creature/body/Limb.h"
#include "support/ArchiveBytes.h"

using namespace creature_body_test;

namespace {

class SkeletonArchive : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        WriteBody();
        WriteGenome(cbf::WalkingGenome());
    }
    // The creature read back from the bytes, held by a handle.
    AgentHandle Loaded(const std::string& bytes) {
        Creature* loaded = nullptr;
        archive_bytes::ReadBack(bytes, [&](OmbrelianArchive& archive) {
            PersistantObject* object = nullptr;
            archive.ReadObject(object);
            loaded = dynamic_cast<Creature*>(object);
            return true;
        });
        return AgentHandle(loaded);
    }
};

}  // namespace

TEST_F(SkeletonArchive, ACreatureReadBackKeepsItsBody) {
    Creature& made = Made();
    made.MoveFootTo(500.0f, 300.0f);
    made.SetClothing(3, 2, 0);
    made.SetClothing(1, 4, 3);
    made.TidyHair(-1);
    made.expression = 4;
    made.holdGait = true;
    made.noAttention = false;
    made.gaitValues[2] = 0.25f;
    made.SetPose(13, 0);
    made.SetGait(0);
    const std::string bytes = archive_bytes::SavedObject(made);

    AgentHandle copy = Loaded(bytes);
    ASSERT_TRUE(copy.IsCreature());
    Creature& read = copy.GetCreature();
    EXPECT_STREQ(read.GetCurrentPose(), made.GetCurrentPose());
    EXPECT_STREQ(read.GetTargetPose(), made.GetTargetPose());
    EXPECT_STREQ(read.GetGaitText(), "013014R");
    EXPECT_STREQ(read.GetPoseEntry(14), cbf::kStepPose14);
    EXPECT_EQ(read.downFoot, 1);
    EXPECT_EQ(read.downFootPosition, Vector2D(500.0f, 300.0f));
    EXPECT_EQ(read.upFootPosition, made.upFootPosition);
    EXPECT_EQ(read.expression, 4);
    EXPECT_TRUE(read.holdGait);
    EXPECT_FALSE(read.noAttention);
    EXPECT_FALSE(read.updateEveryTick);
    EXPECT_EQ(read.gaitValues[2], 0.25f);
    EXPECT_EQ(read.view, made.view);
    for (int e = 0; e < Skeleton::kExtremityCount; ++e) EXPECT_EQ(read.extremities[e], made.extremities[e]);
    ASSERT_TRUE(read.GetBody());
    for (int part = 0; part < 17; ++part) {
        ASSERT_TRUE(read.GetPart(part)) << part;
        EXPECT_EQ(read.GetPart(part)->GetPartNumber(), part);
        EXPECT_EQ(read.GetPart(part)->GetFrame(), made.GetPart(part)->GetFrame()) << part;
        EXPECT_EQ(read.GetFirstImage(part), made.GetFirstImage(part));
    }
    EXPECT_EQ(read.GetClothing(3, 1), 2);
    EXPECT_TRUE(read.GetPart(3)->IsOwnImageHidden());
    EXPECT_EQ(read.GetClothing(1, -1), 4);
    EXPECT_EQ(read.GetHead()->GetHairState(), 1);
    EXPECT_EQ(std::memcmp(read.GetBody()->GetJoints(), made.GetBody()->GetJoints(), sizeof(Body::Table)), 0);
    read.Kill();
}

TEST_F(SkeletonArchive, AChainOfTheWrongLengthIsRefused) {
    Creature& made = Made();
    // A creature comes back whole or not at all.
    auto readInto = [this](const std::string& bytes) {
        try {
            AgentHandle read = Loaded(bytes);
            const bool whole = read.IsValid();
            if (whole) read.GetAgentPointer()->Kill();
            return whole;
        } catch (const OmbrelianArchive::Exception&) {
            return false;
        }
    };
    auto written = [&] { return archive_bytes::SavedObject(made); };
    EXPECT_TRUE(readInto(written()));
    // The second arm without its forearm.
    Limb* upper = made.GetChain(Skeleton::kSecondArm);
    Limb* forearm = upper->GetNext();
    upper->SetNext(nullptr);
    const std::string cut = written();
    upper->SetNext(forearm);
    EXPECT_FALSE(readInto(cut));
}
