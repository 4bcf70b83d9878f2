// Fertility with its two thresholds, the reproductive loci, mating and
// conception: who conceives, what a child's genome is, litters and
// identical twins, and the mutation settings a conception hands on.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "BreedingTestGenome.h"
#include "CreatureBodyTestSupport.h"
#include "common/Random.h"
#include "creature/GenomeStore.h"
#include "creature/ReproductiveFaculty.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/biochemistry/Organ.h"
#include "creature/biochemistry/Receptor.h"
#include "support/ArchiveBytes.h"
#include "world/HistoryStore.h"

using namespace creature_body_test;
namespace bg = breeding_genome;

namespace {

// Loci of the reproductive tissue (organ 1, tissue 2).
constexpr int kOvulate = 0, kReceptive = 1, kChance = 2, kDegree = 3;
// Emitter ids, read through a different locus type than the receptor ids above, so the same number
// names a different float: id 1 is the receptive input as a receptor and the pregnant level as an
// emitter.
constexpr int kFertileLevel = 0, kPregnantLevel = 1;

// Binary mode keeps the genome bytes untranslated. A file that can't be opened gives an empty
// string and no error, so a test that compares two files should first know that one of them has
// content.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Reproduction : public BodyTest {
protected:
    // The base set-up comes first. The body and two genomes are then written: the default one,
    // whose genes cross without change between like parents, and "m", whose genes can mutate.
    void SetUp() override {
        BodyTest::SetUp();
        WriteBody();
        WriteGenome(bg::Genes());
        WriteGenome(bg::Genes(true), "m");
    }

    // Returns a reference to the live float, so a test can set a receptor by assignment, without
    // any chemistry. Emitter below returns a copy, since the tests just read those.
    static float& Receptor(Creature& c, int id) { return *c.GetLocusAddress(0, 1, 2, id); }
    static float Emitter(Creature& c, int id) { return *c.GetLocusAddress(1, 1, 2, id); }
    // Setting the locus is not enough: the fertile state changes in Update, so that has to follow
    // the write. The ASSERT leaves this helper alone when it fails, and the calling test goes on.
    static void MakeFertile(Creature& c) {
        Receptor(c, kOvulate) = 1.0f;
        c.GetReproductiveFaculty().Update();
        ASSERT_TRUE(c.GetReproductiveFaculty().IsFertile());
    }
    // A fertile male attending to a fertile, fully receptive female.
    struct Couple {
        Creature* male;
        Creature* female;
    };
    // Sex 1 is the male and 2 the female. Receptive at 1.0 lets the conception draw succeed, and
    // his attention must name her handle with noAttention off. This meets the conditions for
    // conceiving, so a test can break one of them at a time.
    Couple MakeCouple(const std::string& genome = "g") {
        Creature& male = Made(1, 1, genome);
        Creature& female = Made(2, 1, genome);
        MakeFertile(male);
        MakeFertile(female);
        Receptor(female, kReceptive) = 1.0f;
        male.attention = female.selfHandle;
        male.noAttention = false;
        return {&male, &female};
    }
    static HistoryStore& Histories() { return TheWorld().GetHistoryStore(); }
    static void Setting(const std::string& name, float value) { TheWorld().GetGameVariable(name).SetFloat(value); }
    // Runs the creature's updates until its faculties have run once.
    static void RunFaculties(Creature& creature) {
        // Updates at least once and stops right after the update whose count matches the
        // creature's phase. A second call therefore goes through a whole cycle of kPhaseCount
        // updates and does not return at once.
        do
            creature.Update();
        while (creature.updateCount % Creature::kPhaseCount != creature.GetUpdatePhase());
    }
};

}  // namespace

// The steps run in order on one faculty, because the result depends on the state before. 0.4 reads
// fertile since 0.63 had turned it on, while 0.627 reads infertile after 0.3 had turned it off.
// The values place the upper level between 0.627 and 0.628 and the lower one between 0.3 and
// 0.314.
TEST_F(Reproduction, FertilityTurnsOnAboveTheUpperLevelAndOffBelowTheLower) {
    Creature& creature = Made();
    ReproductiveFaculty& faculty = creature.GetReproductiveFaculty();
    const struct {
        float ovulate;
        float fertile;
    } steps[] = {{0.6f, 0.0f}, {0.63f, 1.0f},  {0.4f, 1.0f},  {0.314f, 1.0f},
                 {0.3f, 0.0f}, {0.627f, 0.0f}, {0.628f, 1.0f}};
    for (const auto& step : steps) {
        Receptor(creature, kOvulate) = step.ovulate;
        faculty.Update();
        EXPECT_EQ(Emitter(creature, kFertileLevel), step.fertile) << "ovulate " << step.ovulate;
    }
}

TEST_F(Reproduction, TheLociAnswerTheirOwnTypesAndIds) {
    Creature& creature = Made();
    // An address that matches no locus resolves to this one shared float, so comparing pointers
    // with it tells a real locus from a missing one.
    float* dummy = creature.GetLoci().GetDummyLocus();
    // Receptors 0-3; emitters 0-5, whose 2-5 are the receptors' floats;
    // any type but 0 is an emitter.
    for (int id = 0; id < 4; ++id) {
        EXPECT_NE(creature.GetLocusAddress(0, 1, 2, id), dummy) << id;
        EXPECT_EQ(creature.GetLocusAddress(1, 1, 2, id + 2), creature.GetLocusAddress(0, 1, 2, id)) << id;
        EXPECT_EQ(creature.GetLocusAddress(-3, 1, 2, id + 2), creature.GetLocusAddress(0, 1, 2, id)) << id;
    }
    EXPECT_EQ(creature.GetLocusAddress(0, 1, 2, 4), dummy);
    EXPECT_EQ(creature.GetLocusAddress(1, 1, 2, 6), dummy);
    EXPECT_EQ(creature.GetLocusAddress(1, 1, 2, -1), dummy);
    // Organ 0 has no separate floats for these ids of tissue 2: both resolve to one address.
    EXPECT_EQ(creature.GetLocusAddress(1, 0, 2, 0), creature.GetLocusAddress(1, 0, 2, 1));
    // Built values: mutation settings 0.5, the rest 0.
    EXPECT_EQ(Emitter(creature, 4), 0.5f);
    EXPECT_EQ(Emitter(creature, 5), 0.5f);
    EXPECT_EQ(Emitter(creature, kReceptive + 2), 0.0f);
}

// Goes through the whole chain: chemical, receptor, ovulate locus, fertile level. The order of the
// levels matters here too, since 0.4 stays fertile just because 0.63 came before it.
TEST_F(Reproduction, AReceptorWiredToOvulateMakesTheCreatureFertile) {
    Creature& creature = Made();
    Biochemistry& chemistry = creature.GetBiochemistry();
    // The body organ's clock runs its receptors on every other update.
    for (const auto& [level, fertile] : {std::pair{0.6f, 0.0f}, {0.63f, 1.0f}, {0.4f, 1.0f}, {0.3f, 0.0f}}) {
        chemistry.SetChemical(bg::kOvulateChemical, level);
        // Two runs are needed, as the organ's receptors may sit out the first. With one run the
        // ovulate locus could still hold the level of the step before.
        RunFaculties(creature);
        RunFaculties(creature);
        EXPECT_FLOAT_EQ(Emitter(creature, kOvulate + 2), level);
        EXPECT_EQ(Emitter(creature, kFertileLevel), fertile) << level;
    }
}

// Both parents are made from the same genome without mutable genes, so whichever parent a stretch
// of genes is taken from, the child's bytes are known in advance.
TEST_F(Reproduction, AMatingMakesOneChildOfBothParentsInHerFirstSlot) {
    auto [male, female] = MakeCouple();
    const std::string mum = female->GetMoniker(), dad = male->GetMoniker();
    // Mate is called on the male; the female is found through his attention and the child goes
    // into her genome store. Slot 0 holds a creature's own genome, so slot 1 is the first for a
    // child.
    male->GetReproductiveFaculty().Mate();

    const std::string child = female->genomeStore.GetMoniker(1);
    ASSERT_EQ(child.substr(0, 4), "002-") << child;
    EXPECT_EQ(female->genomeStore.GetMoniker(2), "");
    // Mating costs him his fertility at once, without an Update, while she stays fertile and
    // becomes pregnant.
    EXPECT_FALSE(male->GetReproductiveFaculty().IsFertile());
    EXPECT_TRUE(female->GetReproductiveFaculty().IsFertile());
    EXPECT_TRUE(female->GetReproductiveFaculty().IsPregnant());

    // Her genome with her moniker and his in the genus gene.
    std::string expected = FileBytes(GetGenomeFilePath(mum));
    // The replacements below need both moniker fields to lie inside the file. A missing or short
    // file stops the test here and not with an out-of-range exception from replace.
    ASSERT_GT(expected.size(), bg::kDadMonikerAt + bg::kMonikerSize);
    // Both fields are zeroed over their full width before the new monikers go in, so that a
    // shorter moniker leaves no tail of the old one. The lengths replaced are equal, which keeps
    // the later offsets valid.
    expected.replace(bg::kMumMonikerAt, bg::kMonikerSize, std::string(bg::kMonikerSize, '\0'));
    expected.replace(bg::kDadMonikerAt, bg::kMonikerSize, std::string(bg::kMonikerSize, '\0'));
    expected.replace(bg::kMumMonikerAt, mum.size(), mum);
    expected.replace(bg::kDadMonikerAt, dad.size(), dad);
    EXPECT_EQ(FileBytes(GetGenomeFilePath(child)), expected);

    const struct {
        std::string moniker;
        int type;
        std::string first, second;
    } events[] = {{child, GenomeStore::kConceived, mum, dad},
                  {mum, GenomeStore::kBecamePregnant, child, dad},
                  {dad, GenomeStore::kImpregnated, child, mum}};
    // One conception writes three histories. The child's event names mother then father; each
    // parent's event names the child first and the partner second.
    for (const auto& e : events) {
        const LifeEvent& last = Histories().GetCreatureHistory(e.moniker).events.back();
        EXPECT_EQ(last.type, e.type) << e.moniker;
        EXPECT_EQ(last.moniker1, e.first) << e.moniker;
        EXPECT_EQ(last.moniker2, e.second) << e.moniker;
    }

    // Her pregnant level follows at her next update, and stays while the
    // slot is full.
    EXPECT_EQ(Emitter(*female, kPregnantLevel), 0.0f);
    RunFaculties(*female);
    EXPECT_EQ(Emitter(*female, kPregnantLevel), 1.0f);
    female->genomeStore.ClearSlot(1);
    RunFaculties(*female);
    EXPECT_EQ(Emitter(*female, kPregnantLevel), 0.0f);
}

// No case here adds a child. They differ in whether he loses his fertility: a missing or
// unsuitable partner costs him nothing, but a suitable female who is unreceptive, pregnant or
// infertile does.
TEST_F(Reproduction, WhoConceivesAndWhoKeepsHisSperm) {
    enum Change {
        kNoIt,
        kItIsMale,
        kItOfAnotherGenus,
        kItNotACreature,
        kNotReceptive,
        kPregnant,
        kHeInfertile,
        kSheInfertile
    };
    // The field spent says whether the attempt uses up his sperm. For kHeInfertile it is false
    // because there was none to lose.
    const struct {
        Change change;
        bool spent;
    } cases[] = {{kNoIt, false},        {kItIsMale, false}, {kItOfAnotherGenus, false}, {kItNotACreature, false},
                 {kNotReceptive, true}, {kPregnant, true},  {kHeInfertile, false},      {kSheInfertile, true}};
    for (const auto& c : cases) {
        auto [male, female] = MakeCouple();
        AgentHandle plain(new Agent);
        theAgentManager().RegisterAgent(plain);
        // The plain agent copies the female's classifier, so a check of family, genus and species
        // alone would accept it; it has to be refused for not being a creature.
        plain.GetAgent().classifier = female->classifier;
        switch (c.change) {
        case kNoIt: male->attention = AgentHandle(); break;
        case kItIsMale: male->attention = Made(1).selfHandle; break;
        case kItOfAnotherGenus:
            female->classifier = Classifier(female->classifier.Family(), female->classifier.Genus() + 1, 2, 0);
            break;
        case kItNotACreature: male->attention = plain; break;
        case kNotReceptive: Receptor(*female, kReceptive) = 0.0f; break;
        // A moniker in slot 1 is all that makes her pregnant; no conception has to run. The mating
        // must leave "earlier" there and not overwrite it.
        case kPregnant: female->genomeStore.SetMoniker(1, "earlier"); break;
        case kHeInfertile:
            Receptor(*male, kOvulate) = 0.0f;
            // The fertile state is held until an update sees the low ovulate level, so without
            // this call he would still be fertile when he mates.
            male->GetReproductiveFaculty().Update();
            break;
        case kSheInfertile:
            Receptor(*female, kOvulate) = 0.0f;
            female->GetReproductiveFaculty().Update();
            break;
        }
        // Read after the case's change, so the pregnant case compares "earlier" with itself and
        // the others compare an empty slot.
        const std::string before = female->genomeStore.GetMoniker(1);
        const bool wasFertile = male->GetReproductiveFaculty().IsFertile();
        male->GetReproductiveFaculty().Mate();
        EXPECT_EQ(female->genomeStore.GetMoniker(1), before) << c.change;
        // An infertile male stays infertile whatever the table says, hence the test of wasFertile:
        // for kHeInfertile the expected value is false && true, which is false.
        EXPECT_EQ(male->GetReproductiveFaculty().IsFertile(), wasFertile && !c.spent) << c.change;
        plain.GetAgent().Kill();
    }
}

TEST_F(Reproduction, ALitterFillsItsSlotsAndIdenticalTwinsShareTheFirstChildsGenes) {
    // The first chance decides on a second child and the subsequent chance on those after it, up
    // to the maximum. With 4, 1, 0, 1 the second child is certain and the third impossible, giving
    // 2. With a first chance of 0 the subsequent chance of 1 is not reached, giving 1.
    const struct {
        float maximum, first, subsequent, identical;
        int children;
        bool allIdentical;
    } cases[] = {
        {4, 1.0f, 1.0f, 1.0f, 4, true}, {4, 1.0f, 1.0f, 0.0f, 4, false}, {4, 1.0f, 0.0f, 1.0f, 2, true},
        {1, 1.0f, 1.0f, 1.0f, 1, true}, {3, 0.0f, 1.0f, 1.0f, 1, true},
    };
    for (const auto& c : cases) {
        TheWorld().GetGameVariable("engine_multiple_birth_maximum").SetInteger(static_cast<int>(c.maximum));
        Setting("engine_multiple_birth_first_chance", c.first);
        Setting("engine_multiple_birth_subsequent_chance", c.subsequent);
        Setting("engine_multiple_birth_identical_chance", c.identical);
        // Mutable genes and the most mutation: crossed children differ.
        auto [male, female] = MakeCouple("m");
        for (Creature* parent : {male, female}) {
            Receptor(*parent, kChance) = 255.0f;
            Receptor(*parent, kDegree) = 255.0f;
        }
        male->GetReproductiveFaculty().Mate();
        const std::string first = female->genomeStore.GetMoniker(1);
        ASSERT_FALSE(first.empty());
        const std::string genes = FileBytes(GetGenomeFilePath(first));
        int children = 0;
        bool identical = true;
        // Looks one slot past the largest maximum in the table, so a litter that grew to five
        // would be counted and fail.
        for (int slot = 1; slot <= 5; ++slot) {
            const std::string child = female->genomeStore.GetMoniker(slot);
            if (child.empty())
                continue;
            ++children;
            EXPECT_EQ(child.substr(0, 4), "002-");
            // Whole files are compared, the genus gene included. Slot 1 is compared with itself,
            // which is why a single child counts as all identical in the table.
            identical = identical && FileBytes(GetGenomeFilePath(child)) == genes;
            // Identical twins share their genes but not their identity: each has its own moniker
            // and genome file.
            if (slot > 1)
                EXPECT_NE(child, first);
        }
        EXPECT_EQ(children, c.children) << c.maximum << " " << c.first << " " << c.subsequent << " " << c.identical;
        EXPECT_EQ(identical, c.allIdentical)
            << c.maximum << " " << c.first << " " << c.subsequent << " " << c.identical;
    }
}

// Each parent's chance and degree loci reach the crossover truncated,
// saturated (NaN as 0) and cut to their low 8 bits: a crossover made from
// the same random state with the expected settings has the same genes.
// The crossover uses the settings of whichever parent it draws first, so
// both parents hold the same values.
TEST_F(Reproduction, TheMutationLociPassAsTruncatedIntegersOfEightBits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Worked examples: 256 has a low byte of 0, and 300 is 256 + 44. -2.5 truncates to -2, whose
    // low byte is 254. 1e20 saturates to the largest 32-bit integer, low byte 255, and -1e20 to
    // the smallest, low byte 0.
    const struct {
        float chance, degree;
        std::uint8_t expectedChance, expectedDegree;
    } cases[] = {
        {1.0f, 0.5f, 1, 0},
        {0.5f, 0.9f, 0, 0},
        {255.9f, 128.0f, 255, 128},
        {256.0f, 3.0f, 0, 3},
        {-1.0f, 3.0f, 255, 3},
        {1e20f, nan, 255, 0},
        {-1e20f, 300.0f, 0, 44},
        {nan, 1.0f, 0, 1},
        {257.5f, 1.0f, 1, 1},
        // Every byte mutates: the degree shapes every mask.
        {255.0f, 511.0f, 255, 255},
        {255.0f, -2.5f, 255, 254},
    };
    auto [male, female] = MakeCouple("m");
    for (const auto& c : cases) {
        for (Creature* parent : {male, female}) {
            Receptor(*parent, kChance) = c.chance;
            Receptor(*parent, kDegree) = c.degree;
        }
        // The couple serves all cases, so the last child has to go, or she would count as pregnant
        // and refuse the next. Slot 9 is emptied for the replay, and he needs his fertility back
        // after each mating.
        female->genomeStore.ClearSlot(1);
        female->genomeStore.ClearSlot(9);
        MakeFertile(*male);
        // A copy of the random state just before Mate. Restoring it later lets the direct
        // crossover see the same numbers as the one inside Mate.
        const std::uint32_t seed = theRandomSeed();
        male->GetReproductiveFaculty().Mate();
        const std::string child = female->genomeStore.GetMoniker(1);
        ASSERT_FALSE(child.empty());
        // Receptive, first-child and identical draws come first.
        theRandomSeed() = seed;
        // Mate draws these three numbers before it crosses the genomes. If the draws before the
        // crossover change in number, this count must change with them, or the replay starts from
        // another state and the genes differ.
        for (int draw = 0; draw < 3; ++draw)
            RandomFloat();
        GenomeStore& store = female->genomeStore;
        // Slot 0 of both stores gives the parents' own genomes, in the order mother, father. The
        // result goes to slot 9, away from the child in slot 1 that it is compared with.
        ASSERT_TRUE(store.Crossover(9, store, 0, male->genomeStore, 0, c.expectedChance, c.expectedDegree,
                                    c.expectedChance, c.expectedDegree, true));
        const std::string made = FileBytes(GetGenomeFilePath(child));
        const std::string replayed = FileBytes(GetGenomeFilePath(store.GetMoniker(9)));
        // Past the genus gene the two genomes are the same bytes.
        const std::size_t genesFrom = bg::kDadMonikerAt + bg::kMonikerSize;
        // EXPECT_TRUE on the comparison keeps the raw genome bytes out of the failure message; the
        // chance and degree name the failing case.
        EXPECT_TRUE(made.substr(genesFrom) == replayed.substr(genesFrom)) << c.chance << " " << c.degree;
    }
}

TEST_F(Reproduction, TheFacultyIsSavedWithItsLociStillWired) {
    Creature& made = Made(2, 1);
    Receptor(made, kOvulate) = 0.5f;
    Receptor(made, kReceptive) = 0.25f;
    Receptor(made, kChance) = 0.75f;
    Receptor(made, kDegree) = 0.125f;
    MakeFertile(made);
    // 0.5 lies between the two levels, so it can neither switch fertility on nor off. The loaded
    // creature can be fertile just because that state itself was saved, and not because it was
    // worked out again from ovulate.
    Receptor(made, kOvulate) = 0.5f;
    made.genomeStore.SetMoniker(1, "unborn");
    // Carries the filled slot into the pregnant level and holds the fertile one, so that both
    // emitters are 1 when the creature is saved.
    made.GetReproductiveFaculty().Update();
    const std::string saved = archive_bytes::SavedObject(made);
    made.genomeStore.ClearSlot(1);
    made.Kill();

    Creature* loaded = nullptr;
    // The creature is read as a PersistantObject and cast afterwards, since the archive decides
    // which class it builds. An object of another class would leave loaded null.
    archive_bytes::ReadBack(saved, [&](OmbrelianArchive& archive) {
        PersistantObject* object = nullptr;
        archive.ReadObject(object);
        loaded = dynamic_cast<Creature*>(object);
        return true;
    });
    AgentHandle copy(loaded);
    ASSERT_TRUE(copy.IsCreature());
    Creature& read = copy.GetCreature();
    const ReproductiveFaculty& faculty = read.GetReproductiveFaculty();
    EXPECT_TRUE(faculty.IsFertile());
    EXPECT_EQ(Emitter(read, kFertileLevel), 1.0f);
    EXPECT_EQ(Emitter(read, kPregnantLevel), 1.0f);
    EXPECT_EQ(Emitter(read, kOvulate + 2), 0.5f);
    EXPECT_EQ(Emitter(read, kReceptive + 2), 0.25f);
    EXPECT_EQ(Emitter(read, kChance + 2), 0.75f);
    EXPECT_EQ(Emitter(read, kDegree + 2), 0.125f);
    // The receptor writes the read faculty's own ovulate float.
    const Organ* organ = read.GetBiochemistry().GetOrgan(0);
    ASSERT_NE(organ, nullptr);
    ASSERT_EQ(organ->GetReceptorCount(), 1);
    // Equal values would not show a bad wiring, so the addresses are compared. The receptor's
    // output pointer has to be set again on loading; otherwise the chemistry would write somewhere
    // other than the float this faculty reads.
    EXPECT_EQ(organ->GetReceptorGroup(0).front()->output, read.GetLocusAddress(0, 1, 2, kOvulate));
    read.Kill();
}
