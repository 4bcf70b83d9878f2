/*
 * Checks how a type, organ, tissue and id become the address of a float. CreatureLoci asks its
 * faculties first, then its own arrays and single floats, and hands out a dummy float when nothing
 * matches. Callers therefore always get something to write to, and the tests compare addresses to
 * see who answered.
 */
#include <gtest/gtest.h>

#include "creature/CreatureLoci.h"

namespace {

// Answers one address only, as a faculty answers its own loci.
class OneLocus : public LocusProvider {
public:
    OneLocus(int type, int organ, int tissue, int id) : m_type(type), m_organ(organ), m_tissue(tissue), m_id(id) {}
    // Returning nullptr for a foreign address lets the lookup pass on to the next one asked.
    float* GetLocusAddress(int type, int organ, int tissue, int id) override {
        return type == m_type && organ == m_organ && tissue == m_tissue && id == m_id ? &value : nullptr;
    }
    float value = 0.0f;

private:
    int m_type, m_organ, m_tissue, m_id;
};

TEST(CreatureLoci, OwnFloatsByTypeTissueAndId) {
    CreatureLoci loci;
    struct Case {
        int type, organ, tissue, id;
        float* expected;
    };
    // Type 0 finds the sixteen gaits at ids 8 to 23, other types at 22 to 37, so gaits[15] is id
    // 23 or 37. Ids 24 and 38 fall just outside.
    const Case cases[] = {
        {0, 1, 1, 0, &loci.floatingLoci[0]},
        {1, 1, 1, 31, &loci.floatingLoci[31]},
        {0, 1, 5, 19, &loci.drives[19]},
        {2, 1, 5, 3, &loci.drives[3]},
        {0, 1, 4, 8, &loci.gaits[0]},
        {0, 1, 4, 23, &loci.gaits[15]},
        {1, 1, 4, 22, &loci.gaits[0]},
        {1, 1, 4, 37, &loci.gaits[15]},
        {1, 1, 4, 0, &loci.constant},
        {1, 1, 4, 5, &loci.crowdedness},
        {1, 1, 4, 9, &loci.airQuality},
        {1, 1, 4, 10, &loci.upslope},
        {-7, 1, 4, 11, &loci.downslope},
        {1, 1, 0, 0, &loci.muscles},
        // Everything else is the dummy.
        {0, 1, 4, 24, loci.GetDummyLocus()},
        {0, 1, 4, 7, loci.GetDummyLocus()},
        {0, 1, 0, 0, loci.GetDummyLocus()},
        {0, 1, 1, 32, loci.GetDummyLocus()},
        {0, 1, 5, -1, loci.GetDummyLocus()},
        {1, 1, 4, 38, loci.GetDummyLocus()},
        {2, 1, 4, 1, loci.GetDummyLocus()},
        {1, 1, 2, 0, loci.GetDummyLocus()},
        {1, 1, 6, 0, loci.GetDummyLocus()},
        {0, 0, 0, 0, loci.GetDummyLocus()},
        {0, 2, 0, 0, loci.GetDummyLocus()},
        {0, 4, 1, 0, loci.GetDummyLocus()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loci.GetLocusAddress(c.type, c.organ, c.tissue, c.id), c.expected)
            << c.type << " " << c.organ << " " << c.tissue << " " << c.id;
    EXPECT_EQ(loci.constant, 1.0f);
}

TEST(CreatureLoci, FacultiesAnswerFirstInTheirOrder) {
    CreatureLoci loci;
    OneLocus life(0, 1, 3, 0);
    OneLocus sensory(0, 1, 3, 0);
    loci.SetFaculty(Faculty::kLife, &life);
    EXPECT_EQ(loci.GetLocusAddress(0, 1, 3, 0), &life.value);
    // Sensory is set after life yet wins the shared address, so the order of asking belongs to the
    // faculties, not to the calls.
    loci.SetFaculty(Faculty::kSensory, &sensory);
    EXPECT_EQ(loci.GetLocusAddress(0, 1, 3, 0), &sensory.value);
    // A faculty may even take an address the creature would answer.
    OneLocus motor(1, 1, 5, 2);
    loci.SetFaculty(Faculty::kMotor, &motor);
    EXPECT_EQ(loci.GetLocusAddress(1, 1, 5, 2), &motor.value);
    // With type 0 the motor faculty does not match, and the creature's own drive answers.
    EXPECT_EQ(loci.GetLocusAddress(0, 1, 5, 2), &loci.drives[2]);
}

TEST(CreatureLoci, InvalidLociShareOneDummyPerCreature) {
    CreatureLoci one;
    CreatureLoci other;
    *one.GetLocusAddress(0, 7, 0, 0) = 0.75f;
    // A different invalid address reads back the 0.75 just written, while the other creature's
    // dummy stays at 0.
    EXPECT_EQ(*one.GetLocusAddress(1, 1, 4, 99), 0.75f);
    EXPECT_EQ(*other.GetLocusAddress(0, 7, 0, 0), 0.0f);
}

}  // namespace
