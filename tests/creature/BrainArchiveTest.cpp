#include <cstring>
#include <sstream>
#include <vector>

#include "BrainTestSupport.h"
#include "agentvalues/AgentHandle.h"
#include "common/OmbrelianArchive.h"
#include "creature/brain/Instinct.h"
#include "creature/brain/Lobe.h"
#include "creature/brain/Tract.h"
#include "fuzz/BrainArchiveFuzzHarness.h"
#include "support/ArchiveBytes.h"
#include "support/KeptFuzzInputs.h"

namespace {

using namespace braingenes;

using archive_bytes::SavedObject;
std::unique_ptr<Brain> LoadBrain(const std::string& bytes) { return archive_bytes::LoadedObject<Brain>(bytes); }

// Joins the sizes and each lobe's and tract's dump, in index order, into one string, so that two
// brains can be compared with a single equality.
std::string AllDumps(const Brain& brain) {
    std::ostringstream out(std::ios::binary);
    brain.DumpSizes(out);
    for (int i = 0; i < brain.GetLobeCount(); ++i)
        brain.DumpLobe(i, out);
    for (int i = 0; i < brain.GetTractCount(); ++i)
        brain.DumpTract(i, out);
    return out.str();
}

class BrainArchive : public BrainTest {
protected:
    // Genes are added to the fixture's writer without clearing it here, so a second call in one
    // test writes them after the first call's.
    std::unique_ptr<Brain> BuildBusyBrain() {
        m_genes.Genus(0);
        Lobe({.token = "srce", .width = 3, .tissue = 1, .update = {{2, 3, 0}, {42, 0, 0}}});
        Lobe({.token = "dest", .updateTime = 3, .width = 2, .update = {{42, 0, 0}}});
        // A migrating tract with one dendrite for each source neuron and no count on the
        // destination side. Source neurons 0 to 2 therefore give three dendrites, the number the
        // record test below relies on for its offsets.
        Tract({.updateTime = 2,
               .source = "srce",
               .sourceUpper = 2,
               .sourceCount = 1,
               .destination = "dest",
               .destinationUpper = 1,
               .destinationCount = 0,
               .migrates = true,
               .init = {{3, 11, 100}, {2, 2, 3}, {57, 11, 20}, {58, 11, 124}, {59, 15, 9}},
               .update = {{34, 3, 0}}});
        Instinct({.lobes = {2, 0, 0}, .neurons = {1, 0, 0}, .actionScript = 4, .drive = 3, .rewardByte = 200});
        auto brain = Build();
        // Chemical 9 is the one the round trip test expects the tract's first reinforcement to
        // name.
        m_chemicals[9] = 0.75f;
        // Each update is preceded by input to one neuron only: 0.25 to neuron 0, 0.5 to neuron 1,
        // then 0.75 to neuron 2.
        for (int i = 0; i < 3; ++i) {
            brain->AddNeuronInput("srce", i, 0.25f * static_cast<float>(i + 1));
            brain->Update();
        }
        return brain;
    }
};

TEST_F(BrainArchive, RoundTripKeepsEverythingTheDumpsShow) {
    auto brain = BuildBusyBrain();
    const std::string bytes = SavedObject(*brain);
    auto read = LoadBrain(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(AllDumps(*read), AllDumps(*brain));
    EXPECT_EQ(read->GetInstinctCount(), 1);
    // The loaded instinct must point at the loaded brain, not at the one that was saved.
    EXPECT_EQ(read->GetInstinct(0)->GetBrain(), read.get());
    EXPECT_EQ(read->GetTract(0)->GetWeakListSize(), brain->GetTract(0)->GetWeakListSize());
    EXPECT_TRUE(read->GetTract(0)->GetPlasticity().reinforcement[0].active);
    EXPECT_EQ(read->GetTract(0)->GetPlasticity().reinforcement[0].chemical, 9);
    // Saving the loaded brain again must give the same bytes, which also covers fields the dumps
    // leave out.
    EXPECT_EQ(SavedObject(*read), bytes);
    // Both go on alike once they have their chemicals again.
    read->SetChemicalArray(m_chemicals.data());
    for (Brain* b : {brain.get(), read.get()}) {
        b->AddNeuronInput("srce", 2, 0.5f);
        b->Update();
    }
    EXPECT_EQ(AllDumps(*read), AllDumps(*brain));
}

// Writes the lists of a brain as the test chooses, under the name "Brain".
class ForgedBrain : public PersistantObject {
public:
    const char* GetClassName() const override { return "Brain"; }
    // The order has to match what the brain's reader takes: the handle, the three counted lists, a
    // flag, the counted instincts, then two numbers. Nothing is checked here, so lists that
    // disagree are written as they stand.
    bool Write(OmbrelianArchive& archive) const override {
        AgentHandle none;
        WriteAgentHandle(archive, none);
        for (const auto* list : {&lobes, &tracts, &components}) {
            archive.WriteInt32(static_cast<int32_t>(list->size()));
            for (const PersistantObject* object : *list)
                archive.WriteObject(object);
        }
        archive.WriteInt32(false);
        archive.WriteInt32(static_cast<int32_t>(instincts.size()));
        for (const PersistantObject* object : instincts)
            archive.WriteObject(object);
        archive.WriteInt32(static_cast<int32_t>(0));
        archive.WriteInt32(static_cast<int32_t>(0));
        return true;
    }
    // Borrowed pointers: the brains that own these objects must outlive the saving.
    std::vector<const PersistantObject*> lobes, tracts, components, instincts;
};

TEST_F(BrainArchive, ListsThatDoNotMakeOneBrainAreRefused) {
    auto brain = BuildBusyBrain();
    auto other = BuildBusyBrain();
    const ::Lobe* lobe0 = brain->GetLobe(0);
    const ::Lobe* lobe1 = brain->GetLobe(1);
    const ::Tract* tract = brain->GetTract(0);
    struct Case {
        const char* what;
        ForgedBrain forged;
        std::string refusal;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, std::vector<const PersistantObject*> lobes,
                   std::vector<const PersistantObject*> tracts, std::vector<const PersistantObject*> components,
                   std::vector<const PersistantObject*> instincts, const std::string& refusal) {
        Case c{what, {}, refusal};
        c.forged.lobes = lobes;
        c.forged.tracts = tracts;
        c.forged.components = components;
        c.forged.instincts = instincts;
        cases.push_back(c);
    };
    // Each case is built to reach one particular check. The tract case, for instance, lists lobe0
    // and the tract among the components too, so those lists agree and only the tract's missing
    // destination, lobe1, is left to refuse.
    add("a lobe twice", {lobe0, lobe0}, {}, {lobe0, lobe0}, {}, "Brain::Read: a component or instinct");
    add("a component missing", {lobe0, lobe1}, {}, {lobe0}, {}, "Brain::Read: the components");
    add("a component not listed", {lobe0}, {}, {lobe0, lobe1}, {}, "Brain::Read: the components");
    add("a tract over a lobe not listed", {lobe0}, {tract}, {lobe0, tract}, {}, "Brain::Read: a tract joins");
    add("another brain's instinct", {}, {}, {}, {other->GetInstinct(0)}, "Brain::Read: an instinct belongs");
    add("a null lobe", {nullptr}, {}, {nullptr}, {}, "Brain::Read: a component or instinct");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read as the fuzz harness reads, which frees what a refusal leaves.
        const std::string input = "\x01" + SavedObject(c.forged);
        const std::string refusal =
            brain_archive_fuzz::ReadInput(reinterpret_cast<const unsigned char*>(input.data()), input.size());
        // Only the start of the message is compared. An input that was read gives an empty string,
        // which fails here as well.
        EXPECT_EQ(refusal.substr(0, c.refusal.size()), c.refusal) << refusal;
    }
}

// One field of a saved brain's lobe or tract changed in the plain body: the
// record no longer agrees with itself and is refused for that reason.
TEST_F(BrainArchive, LobeAndTractRecordsThatDisagreeWithThemselvesAreRefused) {
    auto brain = BuildBusyBrain();
    const std::string plain = archive_bytes::PlainBody(SavedObject(*brain));
    auto read = [](const std::string& body) {
        const std::string input = std::string(1, '\0') + body;
        return brain_archive_fuzz::ReadInput(reinterpret_cast<const unsigned char*>(input.data()), input.size());
    };
    // The untouched body must read without refusal, or the refusals below could not be put down to
    // the patches.
    ASSERT_EQ(read(plain), "");
    auto Int = [](std::int32_t value) {
        std::string bytes(4, '\0');
        std::memcpy(bytes.data(), &value, 4);
        return bytes;
    };
    // The source lobe's name follows its x, y, width, height and colour.
    const size_t lobeName = plain.find(std::string("srce\0", 5));
    ASSERT_NE(lobeName, std::string::npos);
    // Five ints back from the name: width, height and three for the colour.
    const size_t width = lobeName - 5 * 4;
    // The tract's name, two ends of five ints, the dendrite count, then three
    // dendrites of 8 weights, id, source and destination, then the weak list.
    const std::string tractName = Int(10) + "srce->dest";
    const size_t tractStart = plain.find(tractName);
    ASSERT_NE(tractStart, std::string::npos);
    const size_t dendriteCount = tractStart + tractName.size() + 2 * 5 * 4;
    // Confirms the computed offset by the known count of three before anything is patched.
    ASSERT_EQ(plain.substr(dendriteCount, 4), Int(3));
    const size_t firstSource = dendriteCount + 4 + 8 * 4 + 4;
    // A dendrite takes 44 bytes: 8 weights, id, source and destination, 4 bytes each. The weak
    // list thus starts 4 + 132 bytes after the start of the dendrite count.
    const size_t weakList = dendriteCount + 4 + 3 * 44;
    std::int32_t weakCount = 0;
    std::memcpy(&weakCount, plain.data() + weakList, 4);
    ASSERT_LT(weakCount, 8);
    struct Case {
        const char* what;
        size_t at, length;
        std::string bytes, refusal;
    };
    // The values lie just outside what fits: width 2 makes 2 neurons where 3 are recorded, source
    // 3 follows the last neuron 2, and 65026 is 255 x 255 + 1. The last case replaces the whole
    // weak list, count and entries, with a single entry naming dendrite 3 of a tract that has 0 to
    // 2.
    const Case cases[] = {
        {"a width that does not make the neuron count", width, 4, Int(2),
         "Lobe::Read: the neuron count is not width x height"},
        {"a dendrite from a neuron past the range", firstSource, 4, Int(3),
         "Tract::Read: a dendrite joins a neuron outside"},
        {"more dendrites than any tract holds", dendriteCount, 4, Int(65026), "Tract::Read: a tract holds at most"},
        {"a weak list past its limit", weakList, 4, Int(256), "Tract::Read: the weak list is longer"},
        {"a weak list naming a dendrite the tract lacks", weakList, 4 + 4 * static_cast<size_t>(weakCount),
         Int(1) + Int(3), "Tract::Read: the weak list names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case patches a fresh copy, so only one disagreement is present at a time.
        std::string body = plain;
        body.replace(c.at, c.length, c.bytes);
        const std::string refusal = read(body);
        EXPECT_EQ(refusal.substr(0, c.refusal.size()), c.refusal) << refusal;
    }
}

// Runs the kept inputs through the same reading function as the refusal tests above.
TEST_F(BrainArchive, KeptFuzzInputs) {
    ExpectKeptFuzzInputs("brain_archive", {{"seed-busy-brain", ""}}, brain_archive_fuzz::ReadInput);
}

}  // namespace
