// A creature's looks as its genome gives them, and the readings kept of
// genomes read before: a genome that differs in any byte or setting that
// decides which genes are expressed is read afresh.
#include "creature/body/AppearanceGenes.h"

#include <gtest/gtest.h>

#include <string>

#include "creature/GenomeTestSupport.h"
#include "display/TintManager.h"
#include "tools/content_writers/BodyGenes.h"

namespace {

using bodygenes::Appearance;
using bodygenes::BodyGene;
using bodygenes::Pigment;
using bodygenes::PigmentBleed;

struct Settings {
    int sex = 1;
    std::uint8_t stage = 0;
    int variant = 0;
};

struct Looks {
    int red;
    std::string mum;
    int headVariant;
    int regions;
};

// A genome whose every part the reading depends on is set by the arguments.
GeneWriter Writer(int red, const std::string& mum, int headVariant) {
    GeneWriter g;
    g.Genus(2, mum, "dad");
    Appearance(g, 0, headVariant, 1);
    Appearance(g, 5, 4, 3, 1);  // hair, from stage 1
    GeneHeader male = BodyGene(2);
    male.flags = GeneFlagMale;
    g.Gene(male, {1, 7, 2});  // body, males only
    GeneHeader variant = BodyGene(2);
    variant.variant = 3;
    g.Gene(variant, {2, 9, 0});  // legs, variant 3 only
    Pigment(g, 0, red);
    Pigment(g, 0, 100);
    Pigment(g, 2, 50);
    PigmentBleed(g, 200, 60);
    return g;
}

std::unique_ptr<Genome> Load(const GeneWriter& g, const Settings& s) {
    return LoadGenome(g, s.sex, s.stage, s.variant);
}

// Everything a reading holds, as text.
std::string Describe(const AppearanceGenes& g) {
    std::string text = (g.hasGenus ? "genus " + std::to_string(g.genus) : std::string("no genus")) + " of " +
                       g.parentMonikers[0] + "/" + g.parentMonikers[1] + ";";
    for (const AppearanceGenes::Region& r : g.regions)
        text += " " + std::to_string(r.region) + ":" + std::to_string(r.variant) + "," + std::to_string(r.genus);
    for (int value : {g.red, g.green, g.blue, g.rotation, g.swap})
        text += " " + std::to_string(value);
    return text;
}

class AppearanceGenesTest : public ::testing::Test {
protected:
    void SetUp() override { genometest::LoadDemoCatalogue(); }
};

TEST_F(AppearanceGenesTest, ReadsTheGenesExpressedAtTheStage) {
    auto genome = Load(Writer(200, "mum", 5), {});
    const AppearanceGenes genes = ReadAppearanceGenes(*genome);
    EXPECT_TRUE(genes.hasGenus);
    EXPECT_EQ(genes.genus, 2);
    EXPECT_EQ(genes.parentMonikers[0], "mum");
    EXPECT_EQ(genes.parentMonikers[1], "dad");
    // The head and the male's body; neither the stage 1 nor the variant 3
    // gene.
    ASSERT_EQ(genes.regions.size(), 2u);
    EXPECT_EQ(genes.regions[0].variant, 5);
    EXPECT_EQ(genes.regions[1].region, 1);
    EXPECT_EQ(genes.red, 150);
    EXPECT_EQ(genes.green, TintManager::kNeutral);
    EXPECT_EQ(genes.blue, 50);
    EXPECT_EQ(genes.rotation, (128 + 200) / 2);
    EXPECT_EQ(genes.swap, (128 + 60) / 2);

    GeneWriter none;
    Pigment(none, 1, 10);
    const AppearanceGenes bare = ReadAppearanceGenes(*Load(none, {}));
    EXPECT_FALSE(bare.hasGenus);
    EXPECT_TRUE(bare.regions.empty());
    EXPECT_EQ(bare.green, 10);
}

// Each case differs from the first genome in one thing only (bytes of the
// same length, or one setting); its kept reading must be its own.
TEST_F(AppearanceGenesTest, KeptReadingsBelongToTheirGenomeAlone) {
    struct Case {
        const char* what;
        GeneWriter genes;
        Settings settings;
    };
    const GeneWriter first = Writer(200, "mum", 5);
    const Case cases[] = {
        {"a pigment amount", Writer(90, "mum", 5), {}},    {"a parent's moniker", Writer(200, "mom", 5), {}},
        {"a region's variant", Writer(200, "mum", 6), {}}, {"the sex", first, {.sex = 2}},
        {"the life stage", first, {.stage = 1}},           {"the variant", first, {.variant = 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.genes.File().size(), first.File().size());
        auto genome = Load(first, {});
        const std::string firstReading = Describe(ReadAppearanceGenes(*genome));
        EXPECT_EQ(Describe(*KeptAppearanceGenes(*genome)), firstReading);

        auto other = Load(c.genes, c.settings);
        const std::string fresh = Describe(ReadAppearanceGenes(*other));
        ASSERT_NE(fresh, firstReading);
        EXPECT_EQ(Describe(*KeptAppearanceGenes(*other)), fresh);
        // Asked again, each genome still finds its own.
        EXPECT_EQ(Describe(*KeptAppearanceGenes(*Load(first, {}))), firstReading);
        EXPECT_EQ(Describe(*KeptAppearanceGenes(*Load(c.genes, c.settings))), fresh);
    }
}

}  // namespace
