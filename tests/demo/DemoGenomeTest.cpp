// The demo creatures' genome as the engine's gene readers take it: its brain
// is whole, with lobes of the sizes the faculties address, and it learns
// from reward and punishment what to do, and to what, for a need.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "common/Catalogue.h"
#include "creature/Genome.h"
#include "creature/brain/ActionScriptMappings.h"
#include "creature/brain/Brain.h"
#include "creature/brain/SVRule.h"
#include "support/TempDir.h"
#include "tools/demo_content/DemoGenome.h"

namespace {

namespace dg = demo_content::genome;

class DemoBrain : public ::testing::Test {
protected:
    void SetUp() override {
        // Earlier tests leave their marks in the program-wide scratch block.
        std::fill(SVRule::ScratchBlock(), SVRule::ScratchBlock() + SVRule::kArraySize, 0.0f);
        theCatalogue().Clear();
        theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
        LoadActionScriptMappings();
        dg::MakeGenome({}).WriteTo(dir.path() / "demo.gen");
        Genome genome((dir.path() / "demo.gen").string(), 1, 0, 0, "");
        brain = std::make_unique<Brain>();
        brain->SetChemicalArray(chemicals.data());
        brain->ReadFromGenome(genome);
    }

    // One update with the need at full strength and, when given, a verb and
    // a noun heard; the decision and the attention that win.
    std::pair<int, int> Choose(int need, int verb = -1, int noun = -1) {
        brain->AddNeuronInput("driv", need, 1.0f);
        if (verb >= 0)
            brain->AddNeuronInput("verb", verb, 1.0f);
        if (noun >= 0)
            brain->AddNeuronInput("noun", noun, 1.0f);
        brain->UpdateComponents();
        return {brain->GetLobeWinner("decn"), brain->GetLobeWinner("attn")};
    }
    // The need's chemical moved by change after the last choice: "resp"
    // hears of it in the next update.
    void Feel(int need, float change) {
        brain->AddNeuronInput("resp", need, change);
        brain->AddNeuronInput("driv", need, 1.0f);
        brain->UpdateComponents();
    }

    TempDir dir;
    std::array<float, 256> chemicals{};
    std::unique_ptr<Brain> brain;
};

TEST_F(DemoBrain, EveryLobeAndTractIsBuiltAtTheSizesTheFacultiesAddress) {
    EXPECT_EQ(brain->GetLobeCount(), 14);
    EXPECT_EQ(brain->GetTractCount(), 7);
    // The instincts of the first life stage wait for its first dream.
    EXPECT_EQ(brain->GetInstinctCount(), 8);
    const int categories = theCatalogue().GetTagCount("Agent Categories");
    const int drives = dg::kDrives;
    const int actions = theCatalogue().GetTagCount("Action Script To Neuron Mappings");
    const struct {
        const char* lobe;
        int neurons;
    } sizes[] = {{"driv", drives},
                 {"resp", drives},
                 {"prox", drives},
                 {"attn", categories},
                 {"noun", categories},
                 {"visn", categories},
                 {"elvn", categories},
                 {"smel", categories},
                 {"decn", actions},
                 {"verb", actions},
                 {"situ", 9},
                 {"detl", 11},
                 {"comb", categories * actions}};
    for (const auto& size : sizes)
        EXPECT_EQ(brain->GetNeuronCount(size.lobe), size.neurons) << size.lobe;
    // Room to remember other creatures.
    EXPECT_GT(brain->GetNeuronCount("forf"), 1);
}

TEST_F(DemoBrain, ADecisionThatEasedANeedIsTakenAgainForIt) {
    // Told to eat food while hungry, and fed each time.
    for (int lesson = 0; lesson < 5; ++lesson) {
        const auto [decision, attention] = Choose(dg::kHunger, dg::kActEat, dg::kCategoryFood);
        ASSERT_EQ(decision, dg::kActEat);
        ASSERT_EQ(attention, dg::kCategoryFood);
        Feel(dg::kHunger, -0.5f);
    }
    // Hungry now, with nothing said: it eats, and it looks for food.
    int eats = 0, looksAtFood = 0;
    for (int trial = 0; trial < 20; ++trial) {
        const auto [decision, attention] = Choose(dg::kHunger);
        eats += decision == dg::kActEat;
        looksAtFood += attention == dg::kCategoryFood;
    }
    EXPECT_EQ(eats, 20);
    EXPECT_EQ(looksAtFood, 20);
}

TEST_F(DemoBrain, ADecisionThatWorsenedANeedIsAvoided) {
    // Told to walk left while bored, and bored more each time it does; soon
    // it will not walk left even when told to.
    int punished = 0;
    for (int lesson = 0; lesson < 10; ++lesson) {
        if (Choose(dg::kBored, dg::kActLeft).first != dg::kActLeft)
            continue;
        Feel(dg::kBored, 0.5f);
        ++punished;
    }
    ASSERT_GE(punished, 3);
    int lefts = 0;
    for (int trial = 0; trial < 20; ++trial)
        lefts += Choose(dg::kBored).first == dg::kActLeft;
    EXPECT_EQ(lefts, 0);
}

}  // namespace
