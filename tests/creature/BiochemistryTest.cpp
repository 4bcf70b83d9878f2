// The biochemistry: chemicals, half-lives, neuroemitters and the reading of
// organs from the genome.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "creature/BiochemistryTestSupport.h"
#include "fuzz/BiochemistryGenomeFuzzHarness.h"
#include "support/KeptFuzzInputs.h"

namespace {

using namespace chemgenes;

// Tissue number used in the genes below: a receptor with organ 1, this tissue and id 5 writes
// loci.drives[5].
constexpr int kDrives = CreatureLoci::kDrives;

// A half-life byte becomes the factor by which a chemical is multiplied on each update, from 0 for
// byte 0 up to 1 for byte 255.
TEST(Biochemistry, HalfLifeBytesGiveTheirMultipliers) {
    struct Case {
        int byte;
        const char* multiplier;
    };
    for (const Case& c : {Case{0, "0.000000"}, Case{1, "0.533739"}, Case{16, "0.867336"}, Case{32, "0.971197"},
                          Case{64, "0.998769"}, Case{128, "0.999998"}, Case{200, "1.000000"}})
        EXPECT_EQ(Six(Biochemistry::DecayForHalfLifeByte(c.byte)), c.multiplier) << c.byte;
    // Compared exactly and not by six digits: the tests that use HalfLives(255) to stop decay rely
    // on a factor of 1.
    EXPECT_EQ(Biochemistry::DecayForHalfLifeByte(255), 1.0f);

    // Chemical c decays by byte c; a later gene replaces every multiplier.
    GeneWriter genes;
    genes.Genus(0);
    std::vector<std::uint8_t> bytes(256, 0);
    bytes[7] = 32;
    // Had the first gene's 255 survived for chemical 8, its amount would still be 1.0 at the end.
    ChemistryWriter(genes).HalfLives(255).HalfLives(bytes);
    ChemistryCreature creature;
    creature.Express(genes);
    creature.chemistry.SetChemical(7, 1.0f);
    creature.chemistry.SetChemical(8, 1.0f);
    creature.Updates(10);
    // Byte 32 gives 0.971197, and ten updates multiply by it ten times: 0.971197 to the tenth
    // power is 0.746578. Chemical 8 has byte 0 and is gone after one.
    EXPECT_EQ(Six(creature.chemistry.GetChemical(7)), "0.746578");
    EXPECT_EQ(creature.chemistry.GetChemical(8), 0.0f);
}

TEST(Biochemistry, WithoutHalfLivesEveryChemicalEmptiesOnEachUpdate) {
    GeneWriter genes;
    genes.Genus(0);
    // Amounts are bytes divided by 255, so 128 is stored as 0.501961 and 255 as 1.
    ChemistryWriter(genes).Concentration(0, 128).Concentration(9, 255);
    ChemistryCreature creature;
    creature.Express(genes);
    // Initial concentrations are stored as they are, chemical 0 included.
    EXPECT_EQ(Six(creature.chemistry.GetChemical(0)), "0.501961");
    EXPECT_EQ(creature.chemistry.GetChemical(9), 1.0f);
    creature.Updates(1);
    for (int c = 0; c < Biochemistry::kChemicalCount; ++c)
        EXPECT_EQ(creature.chemistry.GetChemical(c), 0.0f) << c;
}

// Results are held between 0 and 1, and NaN becomes 0. Chemical 0 takes what SetChemical gives it,
// but adding and subtracting leave it as it was.
TEST(Biochemistry, ChemicalsStayWithinZeroAndOne) {
    Biochemistry chemistry;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        int chemical;
        float start;
        // A pointer to member lets one table cover the three methods, which share this signature.
        void (Biochemistry::*change)(int, float);
        float by;
        float expected;
    };
    const Case cases[] = {
        {"set above 1", 5, 0.3f, &Biochemistry::SetChemical, 1.5f, 1.0f},
        {"set below 0", 5, 0.3f, &Biochemistry::SetChemical, -0.1f, 0.0f},
        {"set NaN", 5, 0.3f, &Biochemistry::SetChemical, nan, 0.0f},
        {"set chemical 0", 0, 0.0f, &Biochemistry::SetChemical, 0.5f, 0.5f},
        {"add to chemical 0", 0, 0.25f, &Biochemistry::AddChemical, 0.5f, 0.25f},
        {"subtract from chemical 0", 0, 0.25f, &Biochemistry::SubtractChemical, 0.5f, 0.25f},
        {"add 2", 5, 0.1f, &Biochemistry::AddChemical, 2.0f, 1.0f},
        {"add -2", 5, 0.9f, &Biochemistry::AddChemical, -2.0f, 0.0f},
        {"add", 5, 0.25f, &Biochemistry::AddChemical, 0.5f, 0.75f},
        {"subtract", 5, 0.75f, &Biochemistry::SubtractChemical, 0.5f, 0.25f},
        {"subtract a negative", 5, 0.75f, &Biochemistry::SubtractChemical, -0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        // Every case sets its own start, so the shared object carries nothing from one row to the
        // next.
        chemistry.SetChemical(c.chemical, c.start);
        (chemistry.*c.change)(c.chemical, c.by);
        EXPECT_EQ(chemistry.GetChemical(c.chemical), c.expected) << c.what;
    }
}

// Answers organ 0 (the brain) with its own floats: neuron n state s at n * 4 + s.
class FakeBrain : public LocusProvider {
public:
    // Null means that there is no such locus; the neuroemitter that asks for tissue 9 then ends up
    // on the dummy float.
    float* GetLocusAddress(int type, int organ, int tissue, int id) override {
        if (organ != kBrainOrgan || tissue != 4 || id < 0 || id >= static_cast<int>(std::size(states)))
            return nullptr;
        return &states[id];
    }
    // The neuroemitters keep pointers into this array, so the brain has to outlive the creature's
    // updates.
    float states[16] = {};
};

TEST(Biochemistry, NeuroEmittersFireFromTheSecondUpdateAtFullRate) {
    GeneWriter genes;
    genes.Genus(0);
    // Inputs: neuron 1 and neuron 2 of tissue 4, and a lobe that is missing
    // (the dummy float). A second gene with the same inputs replaces the rate
    // and outputs of the first.
    NeuroEmitterGene first{.tissues = {4, 4, 9}, .neurons = {1, 2, 0}, .rate = 10, .chemicals = {30}, .amounts = {255}};
    // Its first output names chemical 0, and the amount 51 is a share of 51/255 = 0.2.
    NeuroEmitterGene second{
        .tissues = {4, 4, 9}, .neurons = {1, 2, 0}, .rate = 255, .chemicals = {0, 31, 32}, .amounts = {255, 255, 51}};
    NeuroEmitterGene other{
        .tissues = {4, 4, 4}, .neurons = {3, 3, 3}, .rate = 128, .chemicals = {40}, .amounts = {255}};
    // The unrelated gene stands between the two with equal inputs, so the match is found by inputs
    // and not by being next to each other. The merged record keeps the first gene's place, index
    // 0. Without decay the amounts simply add up.
    ChemistryWriter(genes).HalfLives(255).NeuroEmitter(first).NeuroEmitter(other).NeuroEmitter(second);

    ChemistryCreature creature;
    FakeBrain brain;
    // The brain must be in place before Express, which turns the genes' inputs into addresses.
    creature.loci.SetFaculty(Faculty::kBrain, &brain);
    creature.Express(genes);
    ASSERT_EQ(creature.chemistry.GetNeuroEmitterCount(), 2);
    const Biochemistry::NeuroEmitter& merged = creature.chemistry.GetNeuroEmitter(0);
    EXPECT_EQ(merged.rate, 1.0f);
    EXPECT_EQ(merged.outputs[0].chemical, 0);
    EXPECT_EQ(merged.outputs[1].chemical, 31);
    EXPECT_EQ(merged.inputs[0], &brain.states[4]);
    EXPECT_EQ(merged.inputs[1], &brain.states[8]);
    EXPECT_EQ(merged.inputs[2], creature.loci.GetDummyLocus());
    // Unused records keep the constant 1.0 on every input.
    EXPECT_EQ(*creature.chemistry.GetNeuroEmitter(2).inputs[0], 1.0f);

    // The three inputs are multiplied: 0.5 * 0.4 * 0.5 = 0.1. Each firing adds that to chemical 31
    // at full amount, and 0.1 * 0.2 = 0.02 to chemical 32.
    brain.states[4] = 0.5f;
    brain.states[8] = 0.4f;
    *creature.loci.GetDummyLocus() = 0.5f;
    creature.Updates(1);
    EXPECT_EQ(creature.chemistry.GetChemical(31), 0.0f) << "the accumulator reaches exactly 1.0";
    // The accumulator now passes 1.0 and the emitter fires, as it does again on the next update.
    creature.Updates(1);
    EXPECT_EQ(Six(creature.chemistry.GetChemical(31)), "0.100000");
    EXPECT_EQ(Six(creature.chemistry.GetChemical(32)), "0.020000");
    // Chemical 30 was an output of the replaced gene only.
    EXPECT_EQ(creature.chemistry.GetChemical(30), 0.0f);
    creature.Updates(1);
    EXPECT_EQ(Six(creature.chemistry.GetChemical(31)), "0.200000");
}

// The clock rates tell the organs apart: bytes 51, 102 and 153 divided by 255 are 0.2, 0.4 and
// 0.6. Organ 0 is the body organ, and the two generation 0 genes become organs 1 and 2.
TEST(Biochemistry, OrganGenesAreTakenInPassesByGeneration) {
    GeneWriter genes;
    genes.Genus(0);
    ChemistryWriter writer(genes);
    // Standing before the first organ gene, this receptor belongs to the body organ.
    writer.Receptor({.organ = 1, .tissue = kDrives, .id = 0, .chemical = 1});
    // The second argument is the generation. As this gene is never taken, the receptor after it
    // goes to no organ.
    writer.Organ({.clockRate = 51}, 2).Receptor({.organ = 1, .tissue = kDrives, .id = 2, .chemical = 1});
    writer.Organ({.clockRate = 102}, 0).Receptor({.organ = 1, .tissue = kDrives, .id = 3, .chemical = 1});
    writer.Organ({.clockRate = 153}, 0).Emitter({.organ = 1, .tissue = kDrives, .id = 4, .chemical = 1});
    // Stage 2 genes: each follows an organ gene, and goes to the organ that
    // gene's pass order names.
    writer.AtStage(2).Receptor({.organ = 1, .tissue = kDrives, .id = 5, .chemical = 1});

    ChemistryCreature creature;
    creature.Express(genes);
    Biochemistry& chemistry = creature.chemistry;
    ASSERT_EQ(chemistry.GetOrganCount(), 3) << "pass 1 takes nothing, so the generation-2 gene never counts";
    EXPECT_EQ(chemistry.GetOrgan(0)->GetReceptorCount(), 1);
    EXPECT_EQ(Six(chemistry.GetOrgan(1)->GetFloatValue(Organ::kClockRate)), "0.400000");
    EXPECT_EQ(chemistry.GetOrgan(1)->GetReceptorCount(), 1);
    EXPECT_EQ(Six(chemistry.GetOrgan(2)->GetFloatValue(Organ::kClockRate)), "0.600000");
    EXPECT_EQ(chemistry.GetOrgan(2)->GetReceptorCount(), 0);
    EXPECT_EQ(chemistry.GetOrgan(2)->GetEmitterCount(), 1);
    // An index outside the list gives null.
    EXPECT_EQ(chemistry.GetOrgan(-1), nullptr);
    EXPECT_EQ(chemistry.GetOrgan(3), nullptr);

    // Stage 2: the receptor after the last organ gene goes to organ 2; the
    // body organ reads only genes before the first organ gene.
    creature.Express(genes, 2);
    // The second reading adds to the organs already there: the count stays at 3, and only organ 2
    // gains a receptor.
    EXPECT_EQ(chemistry.GetOrganCount(), 3);
    EXPECT_EQ(chemistry.GetOrgan(0)->GetReceptorCount(), 1);
    EXPECT_EQ(chemistry.GetOrgan(1)->GetReceptorCount(), 1);
    ASSERT_EQ(chemistry.GetOrgan(2)->GetReceptorCount(), 1);
    // The output address shows that it is the stage 2 receptor, id 5, that arrived.
    EXPECT_EQ(chemistry.GetOrgan(2)->GetReceptorGroup(0).front()->output, &creature.loci.drives[5]);
}

// The body organ needs no organ gene, and without genes all its integer values are zero.
TEST(Biochemistry, EmptyGenomeGivesTheBodyOrganAlone) {
    GeneWriter genes;
    genes.Genus(0);
    ChemistryCreature creature;
    creature.Express(genes);
    ASSERT_EQ(creature.chemistry.GetOrganCount(), 1);
    const Organ& body = *creature.chemistry.GetOrgan(0);
    for (int n = 0; n < Organ::kIntegerValueCount; ++n)
        EXPECT_EQ(body.GetIntegerValue(n), 0);
    EXPECT_EQ(body.GetOwner(), &creature.chemistry);
}

// The body organ takes one of the kMaxOrgans places, so the last four of the kMaxOrgans + 3 organ
// genes find no room.
TEST(Biochemistry, AFullOrganListEndsEveryPass) {
    GeneWriter genes;
    genes.Genus(0);
    ChemistryWriter writer(genes);
    for (int i = 0; i < Biochemistry::kMaxOrgans + 3; ++i)
        writer.Organ({});
    // Follows an organ gene that got no organ. It must be dropped and not end up in one of the
    // organs that exist.
    writer.AtStage(1).Receptor({.organ = 1, .tissue = kDrives, .id = 1, .chemical = 1});
    ChemistryCreature creature;
    creature.Express(genes);
    EXPECT_EQ(creature.chemistry.GetOrganCount(), Biochemistry::kMaxOrgans);
    creature.Express(genes, 1);
    for (int i = 0; i < Biochemistry::kMaxOrgans; ++i)
        EXPECT_EQ(creature.chemistry.GetOrgan(i)->GetReceptorCount(), 0) << i;
}

// Nothing has connected this biochemistry to a creature, so both lookups end in an exception and
// not in a null address.
TEST(Biochemistry, WithoutLociTheCreatureHandleIsAsked) {
    Biochemistry chemistry;
    EXPECT_THROW(chemistry.GetCreatureLocusAddress(0, 1, 5, 0), AgentHandleException);
    EXPECT_THROW(chemistry.GetCreatureDummyLocus(), AgentHandleException);
}

}  // namespace

namespace {

// These inputs are read as genomes, by a different harness from the one for the archived form.
TEST(Biochemistry, KeptGenomeFuzzInputs) {
    ExpectKeptFuzzInputs("biochemistry_genome", {{"seed-reaction", ""}, {"seed-every-gene", ""}},
                         biochemistry_genome_fuzz::ReadInput);
}

}  // namespace
