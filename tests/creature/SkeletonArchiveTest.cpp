// The body's archive form: a creature written and read back keeps its
// parts, poses, gaits, flags and places; damaged forms are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CreatureBodyTestSupport.h"
#include "creature/Genome.h"
#include "creature/body/Body.h"
#include "creature/body/CreatureHead.h"
#include "creature/body/Limb.h"
#include "fuzz/SkeletonArchiveFuzzHarness.h"
#include "support/ArchiveBytes.h"
#include "support/KeptFuzzInputs.h"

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
    // Whether a creature came back from the bytes; it comes back whole or
    // not at all, and is killed again at once.
    bool ReadsWhole(const std::string& bytes) {
        try {
            AgentHandle read = Loaded(bytes);
            const bool whole = read.IsValid();
            if (whole)
                read.GetAgentPointer()->Kill();
            return whole;
        } catch (const OmbrelianArchive::Exception&) {
            return false;
        }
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
    // What the copy must match, taken before the original goes: a copy read
    // beside a living original would build its body gallery under the same
    // moniker, as no world load does.
    const std::string currentPose = made.GetCurrentPose();
    const std::string targetPose = made.GetTargetPose();
    const Vector2D upFoot = made.upFootPosition;
    const int view = made.view;
    std::vector<Vector2D> extremities;
    for (int e = 0; e < Skeleton::kExtremityCount; ++e)
        extremities.push_back(made.extremities[e]);
    std::vector<int> frames, firstImages;
    for (int part = 0; part < 17; ++part) {
        frames.push_back(made.GetPart(part)->GetFrame());
        firstImages.push_back(made.GetFirstImage(part));
    }
    Body::Table joints;
    std::memcpy(&joints, made.GetBody()->GetJoints(), sizeof(Body::Table));
    made.Kill();

    AgentHandle copy = Loaded(bytes);
    ASSERT_TRUE(copy.IsCreature());
    Creature& read = copy.GetCreature();
    EXPECT_EQ(read.GetCurrentPose(), currentPose);
    EXPECT_EQ(read.GetTargetPose(), targetPose);
    EXPECT_STREQ(read.GetGaitText(), "013014R");
    EXPECT_STREQ(read.GetPoseEntry(14), cbf::kStepPose14);
    EXPECT_EQ(read.downFoot, 1);
    EXPECT_EQ(read.downFootPosition, Vector2D(500.0f, 300.0f));
    EXPECT_EQ(read.upFootPosition, upFoot);
    EXPECT_EQ(read.expression, 4);
    EXPECT_TRUE(read.holdGait);
    EXPECT_FALSE(read.noAttention);
    EXPECT_FALSE(read.updateEveryTick);
    EXPECT_EQ(read.gaitValues[2], 0.25f);
    EXPECT_EQ(read.view, view);
    for (int e = 0; e < Skeleton::kExtremityCount; ++e)
        EXPECT_EQ(read.extremities[e], extremities[e]);
    ASSERT_TRUE(read.GetBody());
    for (int part = 0; part < 17; ++part) {
        ASSERT_TRUE(read.GetPart(part)) << part;
        EXPECT_EQ(read.GetPart(part)->GetPartNumber(), part);
        EXPECT_EQ(read.GetPart(part)->GetFrame(), frames[part]) << part;
        EXPECT_EQ(read.GetFirstImage(part), firstImages[part]);
    }
    EXPECT_EQ(read.GetClothing(3, 1), 2);
    EXPECT_TRUE(read.GetPart(3)->IsOwnImageHidden());
    EXPECT_EQ(read.GetClothing(1, -1), 4);
    EXPECT_EQ(read.GetHead()->GetHairState(), 1);
    EXPECT_EQ(std::memcmp(read.GetBody()->GetJoints(), &joints, sizeof(Body::Table)), 0);
    read.Kill();
}

TEST_F(SkeletonArchive, AChainOfTheWrongLengthIsRefused) {
    Creature& made = Made();
    auto written = [&] { return archive_bytes::SavedObject(made); };
    const std::string whole = written();
    // The second arm without its forearm.
    Limb* upper = made.GetChain(Skeleton::kSecondArm);
    Limb* forearm = upper->GetNext();
    upper->SetNext(nullptr);
    const std::string cut = written();
    upper->SetNext(forearm);
    // Read only once the original is gone, so no copy shares its gallery.
    made.Kill();
    EXPECT_TRUE(ReadsWhole(whole));
    EXPECT_FALSE(ReadsWhole(cut));
}

// Each limb is written once, by the limb or head before it: a reference back
// to a limb read earlier is refused, so that no limb has two holders and no
// chain leads back into itself. A read given up part way frees every limb it
// took in (the leak checker of the sanitizer build sees any that stays).
TEST_F(SkeletonArchive, ALimbReferredToTwiceIsRefusedAndAReadGivenUpFreesItsLimbs) {
    struct Relink {
        const char* what;
        int chain;   // its first limb takes as next
        int nextOf;  // the limb after this chain's first
        bool loop;   // or the chain's own first limb
    };
    const Relink relinks[] = {
        {"an arm ending in the other arm's forearm", Skeleton::kSecondArm, Skeleton::kFirstArm, false},
        {"a forearm leading back to its upper arm", Skeleton::kFirstArm, Skeleton::kFirstArm, true},
    };
    for (const Relink& relink : relinks) {
        SCOPED_TRACE(relink.what);
        Creature& made = Made();
        Limb* first = made.GetChain(relink.chain);
        Limb* kept = first->GetNext();
        Limb* other = made.GetChain(relink.nextOf)->GetNext();
        std::string bytes;
        if (relink.loop) {
            kept->SetNext(first);
            bytes = archive_bytes::SavedObject(made);
            kept->SetNext(nullptr);
        } else {
            first->SetNext(other);
            bytes = archive_bytes::SavedObject(made);
            first->SetNext(kept);
        }
        made.Kill();
        EXPECT_FALSE(ReadsWhole(bytes));
    }

    AgentHandle handle(new Skeleton);
    Skeleton& body = static_cast<Skeleton&>(handle.GetAgent());
    body.genomeStore.SetMoniker(0, "cut");
    Genome genome((Folder(GENETICS_DIR) / "g.gen").string(), 1, 0, 1, "cut");
    for (int step = 0; step < 200 && !body.IsBodyBuilt(); ++step)
        ASSERT_TRUE(body.ExpressGenes(genome, 0));
    const std::string plain =
        archive_bytes::PlainBody(archive_bytes::Saved([&](OmbrelianArchive& archive) { body.Write(archive); }));
    body.Kill();
    // Cut where each object's end marker begins: its data was read whole,
    // and it took in the objects after it, before the read is given up.
    const std::string endMarker = std::string("\x04\0\0\0", 4) + "OBEN";
    int cuts = 0;
    for (std::size_t at = plain.find(endMarker); at != std::string::npos; at = plain.find(endMarker, at + 1), ++cuts) {
        const std::string input = std::string(1, '\0') + plain.substr(0, at);
        EXPECT_NE(skeleton_archive_fuzz::ReadInput(reinterpret_cast<const unsigned char*>(input.data()), input.size()),
                  "")
            << at;
    }
    EXPECT_GT(cuts, Skeleton::kPartCount);
}

// The fuzz target's reading: a built body's own data (a whole archive
// stream, form byte 1) is read in full, a cut one refused, and every kept
// input is read or refused without harm. OMB_WRITE_FUZZ_SEED=1 writes the
// seed from the body built here.
TEST_F(SkeletonArchive, TheFuzzHarnessReadsABodyAndRefusesACutOne) {
    // A body alone, as the harness reads it.
    AgentHandle handle(new Skeleton);
    Skeleton& made = static_cast<Skeleton&>(handle.GetAgent());
    made.genomeStore.SetMoniker(0, "seed");
    Genome genome((Folder(GENETICS_DIR) / "g.gen").string(), 1, 0, 1, "seed");
    for (int step = 0; step < 200 && !made.IsBodyBuilt(); ++step)
        ASSERT_TRUE(made.ExpressGenes(genome, 0));
    made.MoveFootTo(500.0f, 300.0f);
    made.SetClothing(3, 2, 0);
    made.SetGait(0);
    const std::string input = "\x01" + archive_bytes::Saved([&](OmbrelianArchive& archive) { made.Write(archive); });
    made.Kill();
    auto read = [](const std::string& bytes) {
        return skeleton_archive_fuzz::ReadInput(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    };
    EXPECT_EQ(read(input), "");
    EXPECT_NE(read(input.substr(0, input.size() - 40)), "");
    if (std::getenv("OMB_WRITE_FUZZ_SEED"))
        std::ofstream(OMB_FIXTURES_DIR "/fuzz/skeleton_archive/seed-walking-body", std::ios::binary) << input;
    ExpectKeptFuzzInputs("skeleton_archive",
                         {{"seed-walking-body", ""},
                          {"limb_cut_after_its_chain", "OBQ"},
                          {"read_as_killed", "OBQ"},
                          {"body-part-with-two-owners", "OBQ0017"},
                          {"limb-claimed-by-a-limb-that-refused-it", "OBQ"}},
                         skeleton_archive_fuzz::ReadInput);
}

// What the pose, gait and part code index by is checked as it is read: the
// saved body with one field changed in its plain body is refused.
TEST_F(SkeletonArchive, FieldsThatWouldIndexPastTheirTablesAreRefused) {
    AgentHandle handle(new Skeleton);
    Skeleton& made = static_cast<Skeleton&>(handle.GetAgent());
    made.genomeStore.SetMoniker(0, "fields");
    Genome genome((Folder(GENETICS_DIR) / "g.gen").string(), 1, 0, 1, "fields");
    for (int step = 0; step < 200 && !made.IsBodyBuilt(); ++step)
        ASSERT_TRUE(made.ExpressGenes(genome, 0));
    made.MoveFootTo(500.0f, 300.0f);
    made.SetGait(0);
    ASSERT_STREQ(made.GetGaitText(), "013014R");
    std::string bodyFile;
    made.GetPart(1)->GetFileName(bodyFile);
    const int bodyFrame = made.GetPart(1)->GetFrame();
    const std::string plain =
        archive_bytes::PlainBody(archive_bytes::Saved([&](OmbrelianArchive& archive) { made.Write(archive); }));
    made.Kill();
    auto read = [](const std::string& body) {
        const std::string input = std::string(1, '\0') + body;
        return skeleton_archive_fuzz::ReadInput(reinterpret_cast<const unsigned char*>(input.data()), input.size());
    };
    ASSERT_EQ(read(plain), "");
    auto Int = [](std::int32_t value) {
        std::string bytes(4, '\0');
        std::memcpy(bytes.data(), &value, 4);
        return bytes;
    };
    // The current and target poses, then the gait text and its cursor.
    const size_t gait = plain.find(std::string("013014R\0", 8));
    ASSERT_NE(gait, std::string::npos);
    const size_t cursor = gait + Skeleton::kGaitSize;
    const size_t currentPose = gait - 2 * Skeleton::kPoseSize;
    // The body part's file name is followed by its part number.
    const std::string named = Int(static_cast<std::int32_t>(bodyFile.size())) + bodyFile + Int(1);
    const size_t bodyPart = plain.find(named);
    ASSERT_NE(bodyPart, std::string::npos);
    // The body is the first part written: its overlay, the first object of
    // its class, follows its pose, frame, file part, genus, sex, variant,
    // age and hidden flag, then the overlay's id and class index.
    const size_t overlayClass = plain.find(Int(15) + "BodyPartOverlay");
    ASSERT_NE(overlayClass, std::string::npos);
    const size_t frame = overlayClass - 9 * 4;
    ASSERT_EQ(plain.substr(frame, 8), Int(bodyFrame) + Int(1));
    struct Case {
        const char* what;
        size_t at, length;
        std::string bytes;
    };
    const Case cases[] = {
        {"a gait cursor past its text", cursor, 4, Int(8)},
        {"a gait text without its zero", gait, Skeleton::kGaitSize, std::string(Skeleton::kGaitSize, '1')},
        {"a pose without its zero", currentPose, Skeleton::kPoseSize, std::string(Skeleton::kPoseSize, '1')},
        {"a pose with a character no pose holds", currentPose, 1, "Z"},
        {"a part numbered past the body", bodyPart + named.size() - 4, 4, Int(17)},
        {"a frame past the attachment tables", frame, 4, Int(BodyPart::kFrameCount)},
        {"a frame below them", frame, 4, Int(-1)},
        {"the body numbered as another part", bodyPart + named.size() - 4, 4, Int(2)},
    };
    for (const Case& c : cases) {
        std::string body = plain;
        body.replace(c.at, c.length, c.bytes);
        EXPECT_NE(read(body), "") << c.what;
    }
}
