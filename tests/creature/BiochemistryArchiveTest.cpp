// The biochemistry's and the organ's archived forms: a round trip, and the
// refusals of counts and lists that do not fit the arrays they fill.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "common/Catalogue.h"
#include "common/OmbrelianArchive.h"
#include "creature/BiochemistryTestSupport.h"
#include "fuzz/BiochemistryArchiveFuzzHarness.h"
#include "support/ArchiveBytes.h"
#include "support/KeptFuzzInputs.h"

namespace {

using namespace chemgenes;

// The archive's own refusals take their texts from the demo catalogue.
class BiochemistryArchive : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing first keeps texts loaded by an earlier test of the same process out of the
        // comparison.
        theCatalogue().Clear();
        theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
    }
};

using archive_bytes::SavedObject;
// The caller owns the result, which is separate from the object that was saved, so the two can be
// updated side by side.
std::unique_ptr<Biochemistry> Load(const std::string& bytes) {
    return archive_bytes::LoadedObject<Biochemistry>(bytes);
}

TEST_F(BiochemistryArchive, RoundTripKeepsEveryValueAndLocus) {
    ChemistryCreature creature;
    BuildBusy(creature);
    const std::string saved = SavedObject(creature.chemistry);
    std::unique_ptr<Biochemistry> copy = Load(saved);
    ASSERT_EQ(copy->GetOrganCount(), 3);
    // Saving the copy again compares every stored field at once; the checks below look at where
    // its pointers lead.
    EXPECT_EQ(SavedObject(*copy), saved);
    const Organ& organ = *copy->GetOrgan(1);
    // Pointers have to lead into the copy: the owner is the new biochemistry, and the receptor
    // writes the rate of the reaction in its own organ, not that of the original.
    EXPECT_EQ(organ.GetOwner(), copy.get());
    EXPECT_EQ(organ.GetReceptorGroup(0).front()->output, &organ.GetReaction(0).rate);
    EXPECT_TRUE(organ.GetReceptorGroup(1).front()->isClockRateReceptor);
    // Both go on alike; emitter accumulators are not stored, so the copy's
    // emitter with divisor 3 starts its count again.
    for (int i = 0; i < 6; ++i) {
        creature.chemistry.Update();
        copy->Update();
    }
    for (int c : {20, 21, 22, 24, 35, 36})
        EXPECT_EQ(copy->GetChemical(c), creature.chemistry.GetChemical(c)) << c;
    for (int f = 0; f < Organ::kFloatValueCount; ++f)
        EXPECT_EQ(copy->GetOrgan(1)->GetFloatValue(f), creature.chemistry.GetOrgan(1)->GetFloatValue(f)) << f;
}

// Writes the organ's form with the counts and groups given.
class ForgedOrgan : public Organ {
public:
    // The order of these writes is the format: locus targets, seven numbers, a flag, the counts of
    // receptors, groups and reactions, the reactions, the groups, the emitter count and the owner.
    // A field moved here would be read as its neighbour, and the cases below would be refused for
    // the wrong reason.
    bool Write(OmbrelianArchive& archive) const override {
        for (const float& target : loci)
            archive.WriteFloatRefTarget(target);
        for (int i = 0; i < 7; ++i)
            archive.WriteInt32(1.0f);
        archive.WriteInt32(true);
        // Written as given and not derived from the groups, so the form can claim 129 receptors
        // with none behind them.
        archive.WriteInt32(receptorCount);
        archive.WriteInt32(static_cast<std::int32_t>(groups.size()));
        archive.WriteInt32(reactionCount);
        // The bound of 200 is the size of reactionRates. The 128 reactions of the refused case are
        // below it and are all written out.
        for (int i = 0; i < std::max(reactionCount, 0) && i < 200; ++i) {
            archive.WriteInt32(1.0f);
            // The same number goes into each reaction, so a single reaction is enough to carry
            // 256, one past the last chemical.
            archive.WriteInt32(chemical);
            archive.WriteInt32(1.0f);
            archive.WriteInt32(0);
            archive.WriteFloatRefTarget(reactionRates[i]);
            for (int j = 0; j < 2; ++j) {
                archive.WriteInt32(1.0f);
                archive.WriteInt32(0);
            }
        }
        // Unlike the receptor count, the size before each group is its true one. A receptor listed
        // twice is written twice.
        for (const std::vector<const Receptor*>& group : groups) {
            archive.WriteInt32(static_cast<std::int32_t>(group.size()));
            for (const Receptor* receptor : group)
                archive.WriteObject(receptor);
        }
        // No emitters follow, whatever the count says, so a count of 129 has to be refused before
        // the first emitter is read.
        archive.WriteInt32(emitterCount);
        archive.WriteObject(owner);
        return true;
    }
    std::int32_t receptorCount = 0, reactionCount = 0, emitterCount = 0, chemical = 0;
    // Plain pointers: the receptors must stay alive until the organ has been saved.
    std::vector<std::vector<const Receptor*>> groups;
    const PersistantObject* owner = nullptr;
    // Written first: the receptors below may write them.
    float loci[4] = {};
    float reactionRates[200] = {};
};

// Writes the biochemistry's form with the organs and the two numbers given. All kMaxNeuroEmitters
// records are written whatever neuroEmitterCount claims, so a wrong count is the only fault in its
// case.
class ForgedBiochemistry : public Biochemistry {
public:
    bool Write(OmbrelianArchive& archive) const override {
        Faculty::Write(archive);
        for (int c = 0; c < 2 * kChemicalCount; ++c)
            archive.WriteInt32(0.0f);
        for (int n = 0; n < kMaxNeuroEmitters; ++n) {
            archive.WriteInt32(0.0f);
            archive.WriteInt32(0.0f);
            // Null inputs are no ground for refusal: the accepted case below counts 128 such
            // records.
            for (int i = 0; i < kNeuroEmitterInputs; ++i)
                archive.WriteFloatRef(nullptr);
            for (int i = 0; i < kNeuroEmitterOutputs; ++i) {
                // Goes into every output of every record, so a bad chemical is met in the first
                // one read.
                archive.WriteInt32(outputChemical);
                archive.WriteInt32(0.0f);
            }
        }
        archive.WriteInt32(neuroEmitterCount);
        // The organ count is always the true length of the list, so 129 organs really are 129
        // entries.
        archive.WriteInt32(static_cast<std::int32_t>(organs.size()));
        for (const PersistantObject* organ : organs)
            archive.WriteObject(organ);
        return true;
    }
    std::int32_t neuroEmitterCount = 0, outputChemical = 0;
    std::vector<const PersistantObject*> organs;
};

// Puts one byte before the saved object, as input for the harness, and returns the refusal it
// reports, which is empty when the form is accepted. The size is passed along because the bytes
// may contain zeros.
std::string ReadThroughHarness(const PersistantObject& object) {
    const std::string input = "\x01" + SavedObject(object);
    return biochemistry_archive_fuzz::ReadInput(reinterpret_cast<const unsigned char*>(input.data()), input.size());
}

// Each row goes just past one limit and leaves the rest in order: 128 receptors, 127 reactions,
// 128 emitters, chemicals 0 to 255. The expected text is only the start of the message.
TEST_F(BiochemistryArchive, CountsBeyondTheArraysAreRefused) {
    Receptor wired[3];
    struct Case {
        const char* what;
        std::int32_t receptors, reactions, emitters, chemical;
        std::vector<std::vector<const Receptor*>> groups;
        std::string refusal;
    };
    // Groups are also checked against the receptor count as a sum: with a count of 2, three groups
    // of one receptor each fit singly but make 3. An empty group gets the same refusal as one too
    // large, and a negative count the same as one too high.
    const std::vector<Case> cases = {
        {"129 receptors", 129, 0, 0, 0, {}, "Organ::Read: more than 128 receptors"},
        {"negative receptors", -1, 0, 0, 0, {}, "Organ::Read: more than 128 receptors"},
        {"128 reactions", 0, 128, 0, 0, {}, "Organ::Read: more than 127 reactions"},
        {"129 emitters", 0, 0, 129, 0, {}, "Organ::Read: more than 128 emitters"},
        {"a reaction's chemical", 0, 1, 0, 256, {}, "Organ::Read: a chemical outside 0-255"},
        {"a group beyond the count", 1, 0, 0, 0, {{&wired[0], &wired[1]}}, "Organ::Read: a receptor group larger"},
        {"groups beyond the count",
         2,
         0,
         0,
         0,
         {{&wired[0]}, {&wired[1]}, {&wired[2]}},
         "Organ::Read: a receptor group larger"},
        {"an empty group", 2, 0, 0, 0, {{}}, "Organ::Read: a receptor group larger"},
        {"one receptor twice", 2, 0, 0, 0, {{&wired[0], &wired[0]}}, "Organ::Read: a receptor is missing or held"},
        {"a null receptor", 1, 0, 0, 0, {{nullptr}}, "Organ::Read: a receptor is missing or held"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgedBiochemistry chemistry;
        ForgedOrgan organ;
        // A receptor without an output would be refused for that instead. The organ is new in each
        // round, so the shared receptors must be pointed at its loci again.
        for (Receptor& r : wired)
            r.output = &organ.loci[1];
        organ.receptorCount = c.receptors;
        organ.reactionCount = c.reactions;
        organ.emitterCount = c.emitters;
        organ.chemical = c.chemical;
        organ.groups = c.groups;
        // Naming the biochemistry that lists it keeps the organ from being refused as another's.
        organ.owner = &chemistry;
        chemistry.organs = {&organ};
        const std::string refusal = ReadThroughHarness(chemistry);
        EXPECT_EQ(refusal.substr(0, c.refusal.size()), c.refusal) << refusal;
    }

    // 256 groups, each within the count, are too many; so is a receptor
    // that writes no locus.
    ForgedOrgan many;
    many.receptorCount = 128;
    // The groups are empty, which is refused as well, so the expected text shows that the number
    // of groups is checked before any group is read.
    many.groups.assign(256, {});
    EXPECT_EQ(ReadThroughHarness(many).substr(0, 38), "Organ::Read: more than 255 receptor gr");
    ForgedOrgan unwired;
    Receptor loose;
    // Its output is left unset. The organ is saved on its own here, without a biochemistry around
    // it.
    unwired.receptorCount = 1;
    unwired.groups = {{&loose}};
    EXPECT_EQ(ReadThroughHarness(unwired), "Organ::Read: a receptor writes no locus");
}

// A biochemistry accepts an organ only if the organ names it as owner and is listed once. The last
// row keeps to all the rules, with 128 neuroemitters and chemical 255 as the highest values
// allowed.
TEST_F(BiochemistryArchive, OrgansMustBeDistinctAndItsOwn) {
    struct Case {
        const char* what;
        std::int32_t neuroEmitters, outputChemical;
        int organs;  // 0 none, 1 its own, 2 its own twice, 3 another's, 4 null, 129 of its own
        std::string refusal;
    };
    const Case cases[] = {
        {"129 neuroemitters", 129, 0, 0, "Biochemistry::Read: more than 128 neuroemitters"},
        {"an output chemical", 0, 300, 0, "Biochemistry::Read: a neuroemitter emits no chemical"},
        {"an organ twice", 0, 0, 2, "Biochemistry::Read: an organ is listed twice"},
        {"another's organ", 0, 0, 3, "Biochemistry::Read: an organ is missing or another"},
        {"a null organ", 0, 0, 4, "Biochemistry::Read: an organ is missing or another"},
        {"129 organs", 0, 0, 129, "Biochemistry::Read: more than 128 organs"},
        {"its own organ", 128, 255, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgedBiochemistry chemistry, other;
        ForgedOrgan own, foreign;
        own.owner = &chemistry;
        // The organ is listed by chemistry but names other as its owner, and that mismatch is what
        // gets refused.
        foreign.owner = &other;
        chemistry.neuroEmitterCount = c.neuroEmitters;
        chemistry.outputChemical = c.outputChemical;
        // The 129 entries are all the same organ. The refusal expected is the one for the number,
        // so the count must be checked before duplicates are looked for.
        switch (c.organs) {
        case 1: chemistry.organs = {&own}; break;
        case 2: chemistry.organs = {&own, &own}; break;
        case 3: chemistry.organs = {&foreign}; break;
        case 4: chemistry.organs = {nullptr}; break;
        case 129: chemistry.organs.assign(129, &own); break;
        default: break;
        }
        const std::string refusal = ReadThroughHarness(chemistry);
        EXPECT_EQ(refusal.substr(0, c.refusal.size()), c.refusal) << refusal;
        // An empty prefix matches any message, so the accepted case needs the whole text compared.
        if (c.refusal.empty())
            EXPECT_EQ(refusal, "");
    }
}

// The kept inputs go through the same reader as the forged forms above.
TEST_F(BiochemistryArchive, KeptFuzzInputs) {
    ExpectKeptFuzzInputs("biochemistry_archive", {{"seed-busy-biochemistry", ""}},
                         biochemistry_archive_fuzz::ReadInput);
}

}  // namespace
