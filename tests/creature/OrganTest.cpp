// Organs: their clock, energy, injury and repair, and the receptors,
// emitters and reactions that they run.
#include <gtest/gtest.h>

#include "creature/BiochemistryTestSupport.h"

namespace {

using namespace chemgenes;

// Each test writes genes, expresses them in a ChemistryCreature, moves the clocks with Updates and
// reads the chemicals, loci and organ values that result. Genes written before an Organ gene
// belong to the body organ, index 0; those after it belong to the new organ, index 1. Updates and
// ticks differ: an organ does its main work on a tick, and its clock rate decides which updates
// are ticks, so the number of updates in a test follows from the clock rate it chose.
constexpr int kOrganDrives = CreatureLoci::kDrives;
constexpr int kCirculatory = CreatureLoci::kCirculatory;
constexpr int kFullClock = 255;  // clock rate 1.0: a tick on every update
constexpr int kEnergy = Biochemistry::kEnergyChemical;
constexpr int kInjury = Biochemistry::kInjuryChemical;

// A body organ that ticks on every second update (the default clock) and
// chemicals that never decay.
GeneWriter Steady() {
    GeneWriter genes;
    genes.Genus(0);
    // The energy has to be there from the start, because an organ that ticks without it is injured
    // and runs no reactions.
    ChemistryWriter(genes).HalfLives(255).Concentration(kEnergy, 255);
    return genes;
}

TEST(Organ, ReceptorsWriteTheirCombinedOutputOnTicks) {
    struct Case {
        const char* what;
        int flags;
        const char* output;
    };
    const Case cases[] = {
        {"plain", 0, "0.302745"},
        {"inverted", Receptor::kInverted, "0.000000"},
        {"digital", Receptor::kDigital, "0.603922"},
    };
    // Gene bytes are fractions of 255: threshold 0.2, nominal 0.101961, gain 0.501961. Plain gives
    // 0.101961 + (0.6 - 0.2) x 0.501961 = 0.302745. Inverted subtracts the same 0.200784 and stops
    // at 0. Digital adds the whole gain once the threshold is passed, 0.603922.
    for (const Case& c : cases) {
        GeneWriter genes = Steady();
        ChemistryWriter(genes).Receptor({.organ = 1,
                                         .tissue = kOrganDrives,
                                         .id = 3,
                                         .chemical = 10,
                                         .threshold = 51,
                                         .nominal = 26,
                                         .gain = 128,
                                         .flags = c.flags});
        ChemistryCreature creature;
        creature.Express(genes);
        creature.chemistry.SetChemical(10, 0.6f);
        creature.Updates(1);
        EXPECT_EQ(creature.loci.drives[3], 0.0f) << c.what << ": no tick yet";
        creature.Updates(1);
        EXPECT_EQ(Six(creature.loci.drives[3]), c.output) << c.what;
        // Below the threshold only the nominal output is left.
        creature.chemistry.SetChemical(10, 0.1f);
        // Two updates are needed to reach the body organ's next tick; until then the locus keeps
        // its old value.
        creature.Updates(2);
        EXPECT_EQ(Six(creature.loci.drives[3]), "0.101961") << c.what;
    }
}

TEST(Organ, ReceptorsOfOneLocusShareAGroup) {
    GeneWriter genes = Steady();
    ChemistryWriter(genes)
        .Receptor({.organ = 1, .tissue = kOrganDrives, .id = 1, .chemical = 10, .nominal = 51, .gain = 255})
        .Receptor({.organ = 1, .tissue = kOrganDrives, .id = 2, .chemical = 10, .gain = 255})
        .Receptor(
            {.organ = 1, .tissue = kOrganDrives, .id = 1, .chemical = 11, .gain = 255, .flags = Receptor::kInverted})
        .Receptor({.organ = 1, .tissue = kOrganDrives, .id = 1, .chemical = 12, .nominal = 153, .gain = 255})
        // Chemical 0: inert, but its group still writes 0.
        .Receptor({.organ = 1, .tissue = kOrganDrives, .id = 6, .chemical = 0, .nominal = 200})
        // The die locus writes 1 whenever the sums are positive.
        .Receptor({.organ = 1, .tissue = 3, .id = 0, .chemical = 10, .threshold = 204, .nominal = 1});
    ChemistryCreature creature;
    creature.Express(genes);
    const Organ& body = *creature.chemistry.GetOrgan(0);
    // Six receptors make four groups because three of them write drive 1. Grouping goes by locus,
    // not by chemical: drives 1 and 2 both listen to chemical 10.
    EXPECT_EQ(body.GetReceptorCount(), 6);
    EXPECT_EQ(body.GetReceptorGroupCount(), 4);
    // Starts above 0 so that the write of 0 by the inert receptor's group can be seen.
    creature.loci.drives[6] = 0.7f;
    creature.chemistry.SetChemical(10, 0.5f);
    creature.chemistry.SetChemical(11, 0.3f);
    creature.chemistry.SetChemical(12, 0.1f);
    creature.Updates(2);
    // Nominal (0.2 + 0.6) / 3, excitatory (0.5 + 0.1) / 2, inhibitory 0.3.
    EXPECT_EQ(Six(creature.loci.drives[1]), "0.266667");
    EXPECT_EQ(Six(creature.loci.drives[2]), "0.500000");
    EXPECT_EQ(creature.loci.drives[6], 0.0f);
    // Chemical 10 at 0.5 is below this receptor's threshold of 0.8, so the nominal 1 / 255 alone
    // makes the sum positive, and that is enough for a full 1.
    float* die = creature.Locus(0, 1, 3, 0);
    EXPECT_EQ(*die, 1.0f);
}

TEST(Organ, ClockRateReceptorsRunBetweenTicks) {
    GeneWriter genes = Steady();
    // The organ's clock follows chemical 10; another receptor waits for ticks.
    ChemistryWriter(genes)
        .Organ({.clockRate = 0, .clockStart = 0})
        .Receptor({.organ = 2, .id = 0, .chemical = 10, .gain = 255})
        .Receptor({.organ = 1, .tissue = kOrganDrives, .id = 0, .chemical = 10, .gain = 255});
    ChemistryCreature creature;
    creature.Express(genes);
    Organ& organ = *creature.chemistry.GetOrgan(1);
    // At clock rate 0 the new organ never ticks by itself. Of these three updates the body organ
    // ticks on the second, which accounts for the spent energy.
    creature.Updates(3);
    EXPECT_EQ(organ.GetFloatValue(Organ::kClockRate), 0.0f);
    EXPECT_EQ(Six(creature.chemistry.GetChemical(Biochemistry::kSpentEnergyChemical)), "0.007800")
        << "the body organ's one tick alone";
    creature.chemistry.SetChemical(10, 1.0f);
    // This update raises the clock rate but is not yet a tick, so drive 0 stays at 0. The next
    // update advances the clock by the new rate of 1.0 and ticks.
    creature.Updates(1);
    EXPECT_EQ(organ.GetFloatValue(Organ::kClockRate), 1.0f) << "clock-rate receptor between ticks";
    EXPECT_EQ(creature.loci.drives[0], 0.0f);
    creature.Updates(1);
    EXPECT_EQ(creature.loci.drives[0], 1.0f) << "the tick runs every receptor";
}

TEST(Organ, EmittersSampleAtTheirRate) {
    struct Case {
        int divisor;
        const char* after[4];
    };
    const Case cases[] = {
        {1, {"0.000000", "0.250000", "0.500000", "0.750000"}},
        {2, {"0.000000", "0.000000", "0.250000", "0.250000"}},
    };
    // A sample adds (0.45 - 0.2) x 1.0 = 0.25. The first tick adds nothing; divisor 1 then adds on
    // each of the next three, while divisor 2 adds on the third of the four.
    for (const Case& c : cases) {
        GeneWriter genes = Steady();
        ChemistryWriter(genes)
            .Organ({.clockRate = kFullClock})
            .Emitter({.organ = 1,
                      .tissue = kCirculatory,
                      .id = 4,
                      .chemical = 20,
                      .threshold = 51,
                      .divisor = c.divisor,
                      .gain = 255});
        ChemistryCreature creature;
        creature.Express(genes);
        creature.loci.floatingLoci[4] = 0.45f;
        for (int tick = 0; tick < 4; ++tick) {
            creature.Updates(1);
            EXPECT_EQ(Six(creature.chemistry.GetChemical(20)), c.after[tick]) << c.divisor << " tick " << tick;
        }
    }
}

TEST(Organ, EmitterFlagsInvertClearAndDigitise) {
    GeneWriter genes = Steady();
    ChemistryWriter(genes)
        .Organ({.clockRate = kFullClock})
        .Emitter({.organ = 1, .tissue = kCirculatory, .id = 1, .chemical = 21, .gain = 128, .flags = 1})
        .Emitter({.organ = 1, .tissue = kCirculatory, .id = 2, .chemical = 22, .gain = 128, .flags = 2})
        .Emitter({.organ = 1, .tissue = kCirculatory, .id = 3, .chemical = 23, .gain = 255, .flags = 4})
        // The same locus and chemical again: updates the first emitter.
        .Emitter({.organ = 1, .tissue = kCirculatory, .id = 1, .chemical = 21, .gain = 255, .flags = 1});
    ChemistryCreature creature;
    creature.Express(genes);
    // Four genes leave three emitters, as the last one overwrites the gain of the first: chemical
    // 21 ends at 0.4 x 1.0 and not at 0.4 x 0.501961.
    EXPECT_EQ(creature.chemistry.GetOrgan(1)->GetEmitterCount(), 3);
    creature.loci.floatingLoci[1] = 0.4f;
    creature.loci.floatingLoci[2] = 0.4f;
    creature.loci.floatingLoci[3] = 0.25f;
    // The second update is the one that emits, since an emitter's first tick adds nothing.
    creature.Updates(2);
    EXPECT_EQ(Six(creature.chemistry.GetChemical(21)), "0.400000");
    EXPECT_EQ(creature.loci.floatingLoci[1], 0.0f) << "cleared after emitting";
    EXPECT_EQ(Six(creature.chemistry.GetChemical(22)), "0.501961") << "gain whatever the excess";
    EXPECT_EQ(Six(creature.chemistry.GetChemical(23)), "0.750000") << "1 - locus";
}

TEST(Organ, ReactionsConvertAFractionOfTheLimitingReactant) {
    struct Case {
        int rate;
        const char* a;
        const char* b;
        const char* product;
    };
    // Amounts 2 and 1 of 0.4 and 0.3: s = 0.2; a rate byte of 0 converts
    // half of it (n = 0.1), slower rates less, 255 nothing.
    const Case cases[] = {
        {0, "0.200000", "0.200000", "0.300000"},
        {128, "0.399999", "0.300000", "0.000001"},
        {255, "0.400000", "0.300000", "0.000000"},
    };
    // At rate byte 0, n = 0.1 takes 2 x 0.1 from chemical 20 and 1 x 0.1 from chemical 21, and
    // makes 3 x 0.1 of chemical 22. Chemical 20 is the limit because 0.4 / 2 is less than 0.3 / 1.
    for (const Case& c : cases) {
        GeneWriter genes = Steady();
        ChemistryWriter(genes)
            .Organ({.clockRate = kFullClock})
            .Reaction({.amount1 = 2,
                       .reactant1 = 20,
                       .amount2 = 1,
                       .reactant2 = 21,
                       .productAmount1 = 3,
                       .product1 = 22,
                       .rate = c.rate});
        ChemistryCreature creature;
        creature.Express(genes);
        creature.chemistry.SetChemical(20, 0.4f);
        creature.chemistry.SetChemical(21, 0.3f);
        creature.Updates(1);
        EXPECT_EQ(Six(creature.chemistry.GetChemical(20)), c.a) << c.rate;
        EXPECT_EQ(Six(creature.chemistry.GetChemical(21)), c.b) << c.rate;
        EXPECT_EQ(Six(creature.chemistry.GetChemical(22)), c.product) << c.rate;
    }
}

TEST(Organ, AReceptorAfterAReactionDrivesItsRate) {
    GeneWriter genes = Steady();
    ChemistryWriter(genes)
        .Organ({.clockRate = kFullClock})
        .Receptor({.organ = 3, .id = 0, .chemical = 10, .gain = 255})  // before any reaction: the dummy
        .Reaction({.reactant1 = 20, .product1 = 22, .rate = 255})
        .Receptor({.organ = 3, .id = 0, .chemical = 10, .gain = 255});
    ChemistryCreature creature;
    creature.Express(genes);
    Organ& organ = *creature.chemistry.GetOrgan(1);
    // The two receptor genes are identical, yet they form two groups: a reaction-rate receptor
    // binds to the reaction read before it, and the first one had none.
    ASSERT_EQ(organ.GetReceptorGroupCount(), 2);
    EXPECT_EQ(organ.GetReceptorGroup(0).front()->output, creature.loci.GetDummyLocus());
    EXPECT_EQ(organ.GetReceptorGroup(1).front()->output, &organ.GetReaction(0).rate);
    // First tick: rate 0 (byte 255) converts nothing, then the receptor sets
    // it to 1.0, so the second tick converts half.
    creature.chemistry.SetChemical(10, 1.0f);
    creature.chemistry.SetChemical(20, 0.8f);
    creature.Updates(1);
    EXPECT_EQ(Six(creature.chemistry.GetChemical(20)), "0.800000");
    // The rate locus runs opposite to the gene byte: 1.0 is the fastest and converts half, 0.8 to
    // 0.4, while byte 255 means 0.
    creature.Updates(1);
    EXPECT_EQ(Six(creature.chemistry.GetChemical(20)), "0.400000");
}

TEST(Organ, OwnLociAndReactionIndices) {
    GeneWriter genes = Steady();
    ChemistryWriter(genes).Organ({}).Reaction({});
    ChemistryCreature creature;
    creature.Express(genes);
    Organ& organ = *creature.chemistry.GetOrgan(1);
    float* dummy = creature.loci.GetDummyLocus();
    struct Case {
        int type, organ, tissue, id;
        float* expected;
    };
    // Organ 2 means the organ's own loci and ignores the tissue, here 9. Organ 3 means reactions:
    // the tissue is the reaction's index and the id, here 7, is ignored. With one reaction,
    // indices -1 and 1 are out of range and give the dummy locus, as do an unknown id and an
    // unknown organ, so these callers get a writable address and not null.
    const Case cases[] = {
        {0, 2, 9, 2, organ.GetLocusAddress(0, 2, 0, 2)},
        {1, 2, 0, 2, organ.GetLocusAddress(5, 2, 0, 2)},
        {0, 2, 0, 3, dummy},
        {0, 3, 0, 7, const_cast<float*>(&organ.GetReaction(0).rate)},
        {0, 3, -1, 0, dummy},
        {0, 3, 1, 0, dummy},
        {0, 1, kOrganDrives, 4, &creature.loci.drives[4]},
        {0, 7, 0, 0, dummy},
    };
    for (const Case& c : cases)
        EXPECT_EQ(organ.GetLocusAddress(c.type, c.organ, c.tissue, c.id), c.expected)
            << c.type << ":" << c.organ << ":" << c.tissue << ":" << c.id;
    // Type 0 id 2 is the injury, other types' id 2 the life-force proportion.
    *organ.GetLocusAddress(0, 2, 0, 2) = 0.25f;
    EXPECT_EQ(organ.GetFloatValue(Organ::kInjury), 0.25f);
    EXPECT_EQ(organ.GetLocusAddress(1, 2, 0, 2), organ.GetLocusAddress(2, 2, 0, 2));
    EXPECT_NE(organ.GetLocusAddress(1, 2, 0, 2), organ.GetLocusAddress(0, 2, 0, 2));
}

TEST(Organ, WithoutEnergyEachTickInjures) {
    // Steady is not used here because it supplies energy; this genome keeps the half-lives and
    // leaves the energy out.
    GeneWriter genes;
    genes.Genus(0);
    ChemistryWriter(genes)
        .HalfLives(255)
        .Organ({.clockRate = kFullClock, .noEnergyDamage = 128})
        .Reaction({.reactant1 = 20});
    ChemistryCreature creature;
    creature.Express(genes);
    Organ& organ = *creature.chemistry.GetOrgan(1);
    const float damage = organ.GetFloatValue(Organ::kNoEnergyDamage);
    EXPECT_EQ(Six(damage), "1968.473755");
    creature.chemistry.SetChemical(20, 0.5f);
    creature.Updates(2);
    EXPECT_FALSE(organ.IsEnergyAvailable());
    // Two ticks of this organ and one of the body organ, also without energy.
    const float bodyDamage = 500000.0f / 128.0f;
    // Damage enters the injury chemical as a share of the organ's life force, 1000000 here and
    // 500000 for the body organ: about 0.003937 + 0.007813 = 0.011749.
    EXPECT_EQ(Six(creature.chemistry.GetChemical(kInjury)), Six(2 * damage / 1000000.0f + bodyDamage / 500000.0f));
    EXPECT_EQ(creature.chemistry.GetChemical(20), 0.5f) << "no reactions without energy";
    // An upper bound, since ticks also wear the life force a little; the 1.0 allows for rounding.
    EXPECT_LT(organ.GetFloatValue(Organ::kShortTermLifeForce), 1000000.0f - 2 * damage + 1.0f);
}

TEST(Organ, InjuryLocusCostsATenthAtTheNextTick) {
    GeneWriter genes = Steady();
    ChemistryWriter(genes).Organ({.clockRate = 128});
    ChemistryCreature creature;
    creature.Express(genes);
    Organ& organ = *creature.chemistry.GetOrgan(1);
    *organ.GetLocusAddress(0, 2, 0, 2) = 1.0f;
    creature.Updates(1);
    EXPECT_EQ(organ.GetFloatValue(Organ::kShortTermLifeForce), 1000000.0f) << "not a tick yet";
    // The second update is the tick. A full injury locus costs a tenth of 1000000, leaving 900000,
    // and the tick's own wear takes about 9 more, hence the proportion 0.899991. The locus is used
    // up and returns to 0.
    creature.Updates(1);
    EXPECT_EQ(organ.GetFloatValue(Organ::kInjury), 0.0f);
    EXPECT_NEAR(organ.GetFloatValue(Organ::kShortTermLifeForce), 900000.0f * (1 - 9.99999975e-06f), 0.5f);
    EXPECT_EQ(Six(creature.chemistry.GetChemical(kInjury)), "0.100000");
    EXPECT_EQ(Six(organ.GetFloatValue(Organ::kLifeForceProportion)), "0.899991");
}

TEST(Organ, RepairClosesTheGapWhileEnergyLasts) {
    GeneWriter genes = Steady();
    ChemistryWriter(genes).Organ({.clockRate = kFullClock, .repairDamageRate = 0});
    ChemistryCreature creature;
    creature.Express(genes);
    Organ& organ = *creature.chemistry.GetOrgan(1);
    *organ.GetLocusAddress(0, 2, 0, 1) = 0.5f;  // repair-rate factor
    // Injure lowers the short-term life force to 800000 at once and leaves the long-term one at
    // 1000000. Repair works on that gap of 200000: a factor of 0.5 gives back 100000.
    organ.Injure(200000.0f);
    EXPECT_EQ(Six(creature.chemistry.GetChemical(kInjury)), "0.200000");
    creature.Updates(1);
    // Half the gap is repaired and taken back from the injury chemical.
    EXPECT_NEAR(organ.GetFloatValue(Organ::kShortTermLifeForce), 900000.0f * (1 - 9.99999975e-06f), 0.5f);
    EXPECT_EQ(Six(creature.chemistry.GetChemical(kInjury)), "0.100000");
    // With a repair-damage rate of 0 the long-term life force loses nothing to the injury, just
    // the tick's wear.
    EXPECT_NEAR(organ.GetFloatValue(Organ::kLongTermLifeForce), 1000000.0f * (1 - 9.99999975e-06f), 0.5f);
}

TEST(Organ, ADeadOrganDoesNothing) {
    GeneWriter genes = Steady();
    ChemistryWriter(genes)
        .Organ({.clockRate = kFullClock, .repairDamageRate = 255})
        .Receptor({.organ = 2, .id = 0, .chemical = 10, .gain = 255});
    ChemistryCreature creature;
    creature.Express(genes);
    Organ& organ = *creature.chemistry.GetOrgan(1);
    // A full repair-damage rate makes the whole gap permanent at the next tick.
    organ.Injure(1000000.0f);
    // Update is called on the organ itself so that the body organ does not tick and spend energy,
    // which would upset the comparison below. This tick still returns true; the organ is dead from
    // the next call on.
    EXPECT_TRUE(organ.Update());
    EXPECT_LE(organ.GetFloatValue(Organ::kLongTermLifeForce), 0.5f);
    const float energy = creature.chemistry.GetChemical(kEnergy);
    // A living organ's receptor would now set the clock rate to 0.3. The rate is 0 beforehand
    // because the last tick ran that receptor with no chemical 10.
    creature.chemistry.SetChemical(10, 0.3f);
    EXPECT_FALSE(organ.Update());
    EXPECT_EQ(creature.chemistry.GetChemical(kEnergy), energy);
    EXPECT_EQ(organ.GetFloatValue(Organ::kClockRate), 0.0f) << "not even the clock-rate receptors";
}

TEST(Organ, EnergyCostCountsEveryPart) {
    GeneWriter genes = Steady();
    ChemistryWriter(genes).Organ({}).Receptor({.chemical = 1}).Emitter({.chemical = 1}).Reaction({}).Reaction({});
    ChemistryCreature creature;
    creature.Express(genes);
    EXPECT_EQ(Six(creature.chemistry.GetOrgan(0)->GetFloatValue(Organ::kEnergyCost)), "0.007800");
    // Four parts, one receptor, one emitter and two reactions, add about 0.000392 each to the
    // 0.0078 of an organ without parts.
    EXPECT_EQ(Six(creature.chemistry.GetOrgan(1)->GetFloatValue(Organ::kEnergyCost)), "0.009369");
    // The count is one past the last valid index, and such an index gives -1.
    EXPECT_EQ(creature.chemistry.GetOrgan(1)->GetFloatValue(Organ::kFloatValueCount), -1.0f);
    EXPECT_EQ(creature.chemistry.GetOrgan(1)->GetIntegerValue(Organ::kIntegerValueCount), -1);
}

}  // namespace
