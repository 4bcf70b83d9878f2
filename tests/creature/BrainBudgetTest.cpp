// The brain's budget: genes that ask for more neurons or dendrites than a
// creature may have are refused before anything is built, and what the
// genes are counted at is what the brain builds.
#include <sys/resource.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BrainTestSupport.h"
#include "creature/brain/BrainBudget.h"
#include "creature/brain/Lobe.h"
#include "creature/brain/Tract.h"
#include "tools/demo_content/DemoGenome.h"

namespace {

using namespace braingenes;

constexpr int kSide = 255;
constexpr int kWhole = kSide * kSide - 1;  // the last neuron of the largest lobe
constexpr int kMaxCount = 0xFFFF;

// The peak of the process's resident memory, in megabytes.
long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// What a built brain holds, counted as the budget counts it.
brain_budget::Size Held(const Brain& brain) {
    brain_budget::Size size;
    for (int i = 0; i < brain.GetLobeCount(); ++i)
        size.neurons += brain.GetLobe(i)->GetNeuronCount();
    for (int i = 0; i < brain.GetTractCount(); ++i) {
        size.rangeNeurons += brain.GetTract(i)->GetRangeNeuronCount();
        size.dendrites += brain.GetTract(i)->GetDendriteCount();
    }
    return size;
}

class BrainBudget : public BrainTest {
protected:
    // Genes of the largest lobe, named by number.
    void BigLobe(int number, std::uint8_t switchOn = 0) {
        Lobe({.token = Token(number), .updateTime = 0, .width = kSide, .height = kSide}, switchOn);
    }
    static std::string Token(int number) {
        return std::string("l") + static_cast<char>('a' + number / 26 % 26) + static_cast<char>('a' + number % 26) +
               "x";
    }
    // Fixed tracts between two lobes of 255 neurons, each joining every
    // neuron of one to every neuron of the other: 65,025 dendrites.
    void FullTracts(int count) {
        Lobe({.token = "rowa", .updateTime = 0, .width = kSide});
        Lobe({.token = "rowb", .updateTime = 0, .width = kSide});
        for (int i = 0; i < count; ++i)
            Tract({.source = "rowa",
                   .sourceUpper = kSide - 1,
                   .destination = "rowb",
                   .destinationUpper = kSide - 1,
                   .destinationCount = kSide});
    }
    // The brain counted, then built; the refusal's text, empty when built.
    std::string Refusal(std::unique_ptr<Brain>& brain) {
        brain = std::make_unique<Brain>();
        brain->SetChemicalArray(m_chemicals.data());
        try {
            Express(*brain, 0);
        } catch (const Genome::GenomeException& error) {
            return error.what();
        }
        return "";
    }
    std::unique_ptr<Brain> m_brain;
};

// 255 lobes of 255 x 255 neurons and 255 tracts over their whole ranges:
// 72 KB of genes asking for about 2 GB. Counted, not built.
TEST_F(BrainBudget, TheLargestBrainTheGenesCanAskForIsRefusedUnbuilt) {
    m_genes.Genus(0);
    for (int i = 0; i < Brain::kMaxLobes; ++i)
        BigLobe(i);
    for (int i = 0; i < Brain::kMaxTracts; ++i)
        Tract({.source = Token(i),
               .sourceUpper = kWhole,
               .destination = Token((i + 1) % Brain::kMaxLobes),
               .destinationUpper = kWhole});
    const long before = PeakMegabytes();
    const std::string refusal = Refusal(m_brain);
    EXPECT_NE(refusal.find("The genes ask for a brain of 16581375 neurons and 16581375 dendrites, 2056090500 bytes, "
                           "beyond the 268435456 bytes a creature's brain may hold."),
              std::string::npos)
        << refusal;
    EXPECT_EQ(m_brain->GetLobeCount(), 0);
    EXPECT_EQ(m_brain->GetTractCount(), 0);
    EXPECT_EQ(m_brain->GetInstinctCount(), 0);
    // One lobe of the largest size alone would take a few megabytes.
    EXPECT_LT(PeakMegabytes() - before, 64);
}

// What each part of a brain costs: 40 bytes a lobe's neuron (its states
// and input), 68 a dendrite (with its share of the lanes), 8 a neuron a
// tract's range lists. Brains a creature may want are built; the budget
// lies between a hundred and three and a hundred and four of the largest
// lobes.
TEST_F(BrainBudget, TheBudgetCountsTheBytesTheBrainWouldHold) {
    struct Case {
        const char* what;
        std::function<void()> genes;
        std::int64_t bytes;
        bool built;  // else only counted: refused, or too big to build here
        bool refused;
    };
    constexpr std::int64_t kLobe = 65025 * 40;
    constexpr std::int64_t kWholeTract = 65025 * 68 + 2 * 65025 * 8;
    const Case cases[] = {
        // Three of the largest lobes, a fixed tract joining two of them
        // neuron to neuron and a migrating tract with one dendrite from
        // each neuron of the third.
        {"three lobes, a whole fixed tract and a whole migrating tract",
         [this] {
             for (int i = 0; i < 3; ++i)
                 BigLobe(i);
             Tract({.source = Token(0), .sourceUpper = kWhole, .destination = Token(1), .destinationUpper = kWhole});
             Tract({.source = Token(2),
                    .sourceUpper = kWhole,
                    .destination = Token(1),
                    .destinationUpper = kWhole,
                    .destinationCount = 0,
                    .migrates = true});
         },
         3 * kLobe + 2 * kWholeTract, true, false},
        {"four lobes and four whole tracts",
         [this] {
             for (int i = 0; i < 4; ++i)
                 BigLobe(i);
             for (int i = 0; i < 4; ++i)
                 Tract({.source = Token(i),
                        .sourceUpper = kWhole,
                        .destination = Token((i + 1) % 4),
                        .destinationUpper = kWhole});
         },
         4 * kLobe + 4 * kWholeTract, true, false},
        {"a hundred and three of the largest lobes",
         [this] {
             for (int i = 0; i < 103; ++i)
                 BigLobe(i);
         },
         103 * kLobe, false, false},
        {"a hundred and four of the largest lobes",
         [this] {
             for (int i = 0; i < 104; ++i)
                 BigLobe(i);
         },
         104 * kLobe, false, true},
        // 255 x 255 dendrites between two small lobes, sixty-one times.
        {"sixty-one full tracts between small lobes", [this] { FullTracts(61); },
         2 * 255 * 40 + 61 * (65025 * 68 + 2 * 255 * 8), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_genes = GeneWriter();
        m_genes.Genus(0);
        c.genes();
        m_genes.WriteTo(m_dir.path() / "test.gen");
        Genome genome((m_dir.path() / "test.gen").string(), 1, 0, 0, "");
        Brain counting;
        const brain_budget::Size counted = counting.MeasureGenes(genome);
        EXPECT_EQ(counted.Bytes(), c.bytes);
        EXPECT_EQ(counted.WithinBudget(), !c.refused);
        if (c.refused) {
            const std::string refusal = Refusal(m_brain);
            EXPECT_NE(refusal.find(std::to_string(c.bytes) + " bytes, beyond the 268435456 bytes"), std::string::npos)
                << refusal;
            EXPECT_EQ(m_brain->GetLobeCount(), 0);
        } else if (c.built) {
            EXPECT_EQ(Refusal(m_brain), "");
            EXPECT_EQ(Held(*m_brain).Bytes(), c.bytes);
        }
    }
}

// The count mirrors the building: genes skipped by the brain are skipped,
// the reading stops at the same limits, and wiring makes what was counted.
TEST_F(BrainBudget, TheCountIsWhatTheBrainBuilds) {
    m_genes.Genus(0);
    Lobe({.token = "srce", .width = 7, .height = 3});
    Lobe({.token = "dest", .width = 5});
    Lobe({.token = "none", .width = 0});
    Lobe({.token = "srce", .width = 9});  // tracts take the last of a token
    const std::vector<TractGene> tracts = {
        {.source = "srce", .sourceUpper = 8, .destination = "dest", .destinationUpper = 4},
        {.source = "srce",
         .sourceUpper = 8,
         .sourceCount = 2,
         .destination = "dest",
         .destinationUpper = 4,
         .destinationCount = 3},
        {.source = "srce",
         .sourceLower = 2,
         .sourceUpper = 900,
         .destination = "dest",
         .destinationUpper = 2,
         .destinationCount = 5},
        {.source = "srce",
         .sourceUpper = 8,
         .sourceCount = 4,
         .destination = "dest",
         .destinationUpper = 4,
         .destinationCount = 0,
         .migrates = true},
        {.source = "srce",
         .sourceUpper = 8,
         .sourceCount = 0,
         .destination = "dest",
         .destinationUpper = 4,
         .destinationCount = 40,
         .migrates = true},
        // Refused by the brain: no such lobe, an empty range, no counts,
        // migrating with both counts, fixed with one count 0.
        {.source = "gone", .destination = "dest"},
        {.source = "srce", .sourceLower = 9, .sourceUpper = 20, .destination = "dest"},
        {.source = "srce", .sourceCount = 0, .destination = "dest", .destinationCount = 0},
        {.source = "srce", .destination = "dest", .migrates = true},
        {.source = "srce", .sourceCount = 0, .destination = "dest"},
    };
    for (const TractGene& tract : tracts)
        Tract(tract);
    // Past the tract limit: only the first 255 that can be built are read.
    for (int i = 0; i < Brain::kMaxTracts; ++i)
        Tract({.source = "dest", .sourceUpper = 4, .destination = "srce", .destinationUpper = 8});
    // Genes of a later stage are counted when that stage is expressed.
    Lobe({.token = "late", .width = 11}, 1);
    Tract({.source = "late", .sourceUpper = 10, .destination = "dest", .destinationUpper = 4}, 1);

    m_genes.WriteTo(m_dir.path() / "test.gen");
    auto brain = std::make_unique<Brain>();
    brain->SetChemicalArray(m_chemicals.data());
    for (std::uint8_t stage : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(stage));
        Genome genome((m_dir.path() / "test.gen").string(), 1, stage, 0, "");
        const brain_budget::Size counted = brain->MeasureGenes(genome);
        brain->ReadFromGenome(genome);
        EXPECT_EQ(counted.neurons, Held(*brain).neurons);
        EXPECT_EQ(counted.dendrites, Held(*brain).dendrites);
        EXPECT_EQ(counted.rangeNeurons, Held(*brain).rangeNeurons);
    }
    EXPECT_EQ(brain->GetLobeCount(), 4);
    EXPECT_EQ(brain->GetTractCount(), Brain::kMaxTracts);
}

// The demo creatures' brain is far within the budget, and counted as built.
TEST_F(BrainBudget, TheDemoGenomeBuildsWithinTheBudget) {
    demo_content::genome::MakeGenome({}).WriteTo(m_dir.path() / "demo.gen");
    Genome genome((m_dir.path() / "demo.gen").string(), 1, 0, 0, "");
    Brain brain;
    brain.SetChemicalArray(m_chemicals.data());
    const brain_budget::Size counted = brain.MeasureGenes(genome);
    brain.ReadFromGenome(genome);
    EXPECT_GT(brain.GetLobeCount(), 0);
    EXPECT_EQ(counted.neurons, Held(brain).neurons);
    EXPECT_EQ(counted.dendrites, Held(brain).dendrites);
    EXPECT_EQ(counted.rangeNeurons, Held(brain).rangeNeurons);
    EXPECT_LT(counted.Bytes() * 16, brain_budget::kMaxBytes);
}

// A stage whose genes would take the brain past the budget adds nothing:
// the brain of the earlier stages stays as it was.
TEST_F(BrainBudget, ALaterStageBeyondTheBudgetLeavesTheBrainAsItWas) {
    m_genes.Genus(0);
    BigLobe(0);
    Lobe({.token = "smal", .width = 3});
    for (int i = 1; i < 110; ++i)
        BigLobe(i, 1);
    auto brain = Build();
    ASSERT_EQ(brain->GetLobeCount(), 2);
    EXPECT_THROW(Express(*brain, 1), Genome::GenomeException);
    EXPECT_EQ(brain->GetLobeCount(), 2);
    EXPECT_EQ(brain->GetNeuronCount("smal"), 3);
}

}  // namespace
