// Facial expressions: the weights the expression genes give, the choice
// from the drives, the pass through "normal", blinking and the archive.
#include <gtest/gtest.h>

#include <memory>

#include "BreedingTestGenome.h"
#include "CreatureBodyTestSupport.h"
#include "common/Random.h"
#include "creature/ExpressiveFaculty.h"
#include "creature/LifeFaculty.h"
#include "support/ArchiveBytes.h"
#include "support/GenomeFixture.h"

using namespace creature_body_test;
namespace bg = breeding_genome;

namespace {

using E = ExpressiveFaculty;

// Two kinds of faculty are tested here: the creature's own, which takes its weights from the
// genome written in SetUp, and a separate one from Reading, whose genes each test chooses. Both
// look at the same creature, so the drives set on it decide the choice of either.
class Expressions : public BodyTest {
protected:
    void SetUp() override {
        // The base fixture goes first, and the body and genome are in place before a test calls
        // Made().
        BodyTest::SetUp();
        WriteBody();
        WriteGenome(bg::Genes());
    }
    // A faculty of the creature's reading only these expression genes.
    static std::unique_ptr<E> Reading(Creature& creature, const GeneWriter& genes) {
        // The creature's own faculty is left alone: a new one gets the creature's handle, through
        // which it finds the drives when it chooses. It starts without weights, so nothing carries
        // over from an earlier call.
        auto faculty = std::make_unique<E>();
        faculty->SetCreature(creature.selfHandle);
        faculty->ReadFromGenome(*LoadGenome(genes));
        return faculty;
    }
    // Genes stand in the genome in the order of the list, with ids counted from 0. The order
    // matters when two genes are for the same expression, since the later one wins.
    static GeneWriter ExpressionGenes(std::initializer_list<std::vector<std::uint8_t>> bodies) {
        GeneWriter genes;
        genes.Genus(0);
        std::uint8_t id = 0;
        for (const auto& body : bodies)
            genes.Gene(bg::Header(bg::kCreatureType, bg::kExpressionSubtype, id++), body);
        return genes;
    }
    static void Drives(Creature& creature, std::initializer_list<std::pair<int, float>> levels) {
        // Every drive goes back to 0 first, so a level from an earlier call can't linger. The
        // levels are stored as given, without clamping, which lets tests put in values far out of
        // range.
        creature.GetLoci().drives.fill(0.0f);
        for (auto [drive, level] : levels)
            creature.GetLoci().drives[static_cast<std::size_t>(drive)] = level;
    }
};

}  // namespace

TEST_F(Expressions, GenesGiveWeightsPerDriveAndAnOverallWeightSharedByTheirPairs) {
    Creature& creature = Made();
    const E& faculty = creature.GetExpressiveFaculty();
    // (3, 248) and (5, 124) count; the pairs for drives 25 and 30 do not.
    EXPECT_EQ(faculty.GetDriveWeights()[E::kHappy][3], 1.0f);
    EXPECT_EQ(faculty.GetDriveWeights()[E::kHappy][5], 0.0f);
    EXPECT_FLOAT_EQ(faculty.GetExpressionWeights()[E::kHappy], 0.5f);
    EXPECT_EQ(faculty.GetDriveWeights()[E::kSad][4], 1.0f);
    EXPECT_FLOAT_EQ(faculty.GetExpressionWeights()[E::kSad], 1.0f);
    EXPECT_EQ(faculty.GetExpressionWeights()[E::kAngry], 0.0f);

    // A later gene for the expression replaces the earlier one whole; an
    // amount past 248 folds into range; a gene of another stage is not read.
    GeneWriter genes = ExpressionGenes({bg::Expression(1, 255, {3, 248, 25, 0, 5, 124, 30, 10}),
                                        bg::Expression(1, 102, {7, 0, 40, 0, 40, 0, 40, 0}),
                                        bg::Expression(3, 51, {0, 249, 1, 124, 2, 62, 40, 0})});
    // Added by hand because bg::Header has no place here for another switch-on stage; id 9 keeps
    // clear of the ids 0 to 2 given above.
    genes.Gene({.type = bg::kCreatureType, .subtype = bg::kExpressionSubtype, .id = 9, .switchOn = 1},
               bg::Expression(4, 255, {0, 248, 40, 0, 40, 0, 40, 0}));
    auto read = Reading(creature, genes);
    // The earlier gene gave drive 3 the weight 1; the later one names only drive 7, so nothing of
    // the first remains.
    EXPECT_EQ(read->GetDriveWeights()[E::kHappy][3], 0.0f);
    // An amount a becomes a / 124 - 1: 0 gives -1, 124 gives 0 and 248 gives 1.
    EXPECT_EQ(read->GetDriveWeights()[E::kHappy][7], -1.0f);
    // 102 / 255 = 0.4, undivided, because of the four pairs only the one for drive 7 counts.
    EXPECT_FLOAT_EQ(read->GetExpressionWeights()[E::kHappy], 0.4f);
    EXPECT_EQ(read->GetDriveWeights()[E::kAngry][0], -1.0f);  // 249 folds to 0
    EXPECT_EQ(read->GetDriveWeights()[E::kAngry][1], 0.0f);
    // 62 / 124 - 1 = -0.5.
    EXPECT_FLOAT_EQ(read->GetDriveWeights()[E::kAngry][2], 62 * 0.008064516f - 1.0f);
    // 51 / 255 = 0.2, shared by the pairs for drives 0, 1 and 2. Drive 1 takes its share although
    // its weight is 0; the pair for drive 40 takes none.
    EXPECT_FLOAT_EQ(read->GetExpressionWeights()[E::kAngry], 0.2f / 3.0f);
    // The only gene for this expression is the one of the other stage, so its weight stays 0.
    EXPECT_EQ(read->GetExpressionWeights()[E::kScared], 0.0f);
}

// An expression's score is its overall weight times what its drives add up to. With 51 as the
// overall amount and drive 3 full, that is 0.2 x 1 = 0.2, enough to pass a tenth. In the tie the
// gene for expression 4 comes first in the genome, so the result shows that the number decides and
// not the gene order.
TEST_F(Expressions, TheHighestScoreAboveATenthWinsTheLowerNumberOnTies) {
    Creature& creature = Made();
    const struct {
        const char* name;
        std::vector<std::vector<std::uint8_t>> genes;
        std::vector<std::pair<int, float>> drives;
        int expected;
    } cases[] = {
        {"a negative weight favours a low drive", {bg::Expression(2, 255, {4, 0, 40, 0, 40, 0, 40, 0})}, {}, E::kSad},
        {"the same weight is beaten by a high drive",
         {bg::Expression(2, 255, {4, 0, 40, 0, 40, 0, 40, 0})},
         {{4, 1.0f}},
         E::kNormal},
        {"a tie keeps the lower number",
         {bg::Expression(4, 255, {0, 248, 40, 0, 40, 0, 40, 0}), bg::Expression(3, 255, {0, 248, 40, 0, 40, 0, 40, 0})},
         {{0, 0.5f}},
         E::kAngry},
        {"a tenth exactly is not enough",
         {bg::Expression(1, 255, {3, 248, 40, 0, 40, 0, 40, 0})},
         {{3, 0.1f}},
         E::kNormal},
        {"the overall weight scales", {bg::Expression(5, 51, {3, 248, 40, 0, 40, 0, 40, 0})}, {{3, 1.0f}}, E::kSleepy},
        {"no genes: normal", {}, {{3, 1.0f}}, E::kNormal},
        {"drives far out of range still choose",
         {bg::Expression(1, 255, {3, 248, 40, 0, 40, 0, 40, 0}), bg::Expression(2, 255, {4, 248, 40, 0, 40, 0, 40, 0})},
         {{3, 1e30f}, {4, -1e30f}},
         E::kHappy},
    };
    for (const auto& c : cases) {
        GeneWriter genes;
        genes.Genus(0);
        std::uint8_t id = 0;
        for (const auto& body : c.genes)
            genes.Gene(bg::Header(bg::kCreatureType, bg::kExpressionSubtype, id++), body);
        // One creature serves all cases, so the levels of the case before are cleared.
        Drives(creature, {});
        for (auto [drive, level] : c.drives)
            creature.GetLoci().drives[static_cast<std::size_t>(drive)] = level;
        EXPECT_EQ(Reading(creature, genes)->ChooseExpression(), c.expected) << c.name;
    }
}

TEST_F(Expressions, AChangeBetweenTwoExpressionsRestsOnNormalForOneUpdate) {
    Creature& creature = Made();
    E& faculty = creature.GetExpressiveFaculty();
    Drives(creature, {{3, 1.0f}});
    // From normal the new expression shows at once; only a change between two others takes the
    // extra update.
    faculty.Update();
    EXPECT_EQ(creature.expression, E::kHappy);
    faculty.Update();
    EXPECT_EQ(creature.expression, E::kHappy);
    Drives(creature, {{4, 1.0f}});
    faculty.Update();
    EXPECT_EQ(creature.expression, E::kNormal);
    faculty.Update();
    EXPECT_EQ(creature.expression, E::kSad);
    Drives(creature, {});
    // Going back to normal is a single step, and the next update stays there.
    faculty.Update();
    EXPECT_EQ(creature.expression, E::kNormal);
    faculty.Update();
    EXPECT_EQ(creature.expression, E::kNormal);
}

// One draw of 34 values per update while awake (or a zombie), whatever the
// drives; none at all in any other state, and the eyes stay shut.
TEST_F(Expressions, AwakeEyesBlinkOnOneDrawInThirtyFourAndOthersStayShut) {
    Creature& creature = Made();
    E& faculty = creature.GetExpressiveFaculty();
    LifeFaculty& life = creature.GetLifeFaculty();
    int closed = 0;
    constexpr int kUpdates = 3400;
    for (int update = 0; update < kUpdates; ++update) {
        // Drive 7 far out of range changes nothing.
        Drives(creature, {{7, update % 2 ? 1e9f : -1e9f}});
        life.SetState(update % 3 ? LifeFaculty::kAwake : LifeFaculty::kZombie);
        // The draw is made here first to learn its result, then the seed is put back so that
        // Update draws the same value. An extra draw in Update before the blink, or another range,
        // would break the match.
        const std::uint32_t seed = theRandomSeed();
        const bool open = RandomInt(0, 33) != 0;
        theRandomSeed() = seed;
        faculty.Update();
        EXPECT_EQ(creature.eyesOpen, open ? 1 : 0);
        closed += !open;
    }
    // About 3400 / 34 = 100 blinks are expected; anything between 50 and 200, both excluded,
    // passes.
    EXPECT_GT(closed, kUpdates / 34 / 2);
    EXPECT_LT(closed, kUpdates / 34 * 2);
    for (int state : {LifeFaculty::kAsleep, LifeFaculty::kDreaming, LifeFaculty::kUnconscious, LifeFaculty::kDead}) {
        life.SetState(LifeFaculty::kAwake);
        life.SetState(state);
        // Opened by hand, so that the 0 below can only come from Update.
        creature.eyesOpen = 1;
        const std::uint32_t seed = theRandomSeed();
        faculty.Update();
        EXPECT_EQ(creature.eyesOpen, 0) << state;
        // An unchanged seed shows that no random number was drawn.
        EXPECT_EQ(theRandomSeed(), seed) << state;
    }
}

TEST_F(Expressions, TheWeightsAreSavedAndReadBack) {
    Creature& creature = Made();
    auto faculty = Reading(creature, ExpressionGenes({bg::Expression(1, 255, {3, 248, 7, 10, 5, 124, 30, 10}),
                                                      bg::Expression(5, 17, {19, 200, 0, 1, 40, 0, 40, 0})}));
    // The faculty is saved by itself, without its creature, which is why the handle read back is
    // null.
    faculty->ClearCreature();
    const auto read = archive_bytes::LoadedObject<E>(archive_bytes::SavedObject(*faculty));
    ASSERT_NE(read, nullptr);
    // Compared exactly, not nearly: weights such as a third, from three counting pairs, must come
    // back unrounded.
    EXPECT_EQ(read->GetDriveWeights(), faculty->GetDriveWeights());
    EXPECT_EQ(read->GetExpressionWeights(), faculty->GetExpressionWeights());
    EXPECT_TRUE(read->GetCreatureHandle().IsNull());
}
