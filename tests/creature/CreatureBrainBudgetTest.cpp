// A creature whose genes ask for a brain beyond the budget is not made: the
// script that makes it ends in a run error, with nothing left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CreatureBodyTestSupport.h"
#include "creature/brain/Brain.h"
#include "support/BrainGenes.h"

using namespace creature_body_test;
using machine_test::RunResult;
using machine_test::ScriptRun;

namespace {

// A lobe of this side has 255 * 255 = 65025 neurons, numbered 0 to 65024, which is why the tracts'
// upper bounds are the product less one.
constexpr int kCreatureSide = 255;
constexpr std::uint8_t kBrainType = 0;
constexpr std::uint8_t kLobeSubtype = 0;
constexpr std::uint8_t kTractSubtype = 2;

// Runs creation inside the test process, on genomes whose brain size is set by the number of
// lobes. A test writes the genome first and then calls Run, which loads that file into the
// script's owner. Messages the engine would show land in the base class's list, where the reason
// for a refusal can be read.
class CreatureBrainBudget : public BodyTest {
protected:
    // The base class makes the folders that the body files are written to, so it goes first.
    void SetUp() override {
        BodyTest::SetUp();
        WriteBody();
    }
    // The walking creature's genes with lobes of the largest size, each
    // joined to the next over their whole range.
    void WriteGenomeWithLobes(int lobes) {
        GeneWriter genes = cbf::WalkingGenome();
        for (int i = 0; i < lobes; ++i) {
            const std::string token = Token(i);
            genes.Gene({.type = kBrainType, .subtype = kLobeSubtype},
                       braingenes::LobeBody(
                           {.token = token, .updateTime = 0, .width = kCreatureSide, .height = kCreatureSide}));
            // The first lobe has none before it to join, so n lobes give n - 1 tracts.
            if (i > 0)
                genes.Gene({.type = kBrainType, .subtype = kTractSubtype},
                           braingenes::TractBody({.source = Token(i - 1),
                                                  .sourceUpper = kCreatureSide * kCreatureSide - 1,
                                                  .destination = token,
                                                  .destinationUpper = kCreatureSide * kCreatureSide - 1}));
        }
        WriteGenome(genes);
    }
    // Four letters, different for each i below 676: 0 gives "bgaa", 27 gives "bgbb".
    static std::string Token(int i) {
        return std::string("bg") + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26);
    }
    RunResult Run(const std::string& source) {
        ScriptRun run(source);
        EXPECT_TRUE(run.Compiled()) << run.CompileError();
        // The gene holder is the script's owner, so "ownr" in the source names the agent with the
        // genome in slot 1.
        run.Start(GeneHolder());
        return run.Update(100);
    }
};

}  // namespace

TEST_F(CreatureBrainBudget, NewCreaOfABrainBeyondTheBudgetIsARunErrorAndMakesNothing) {
    WriteGenomeWithLobes(40);
    const int creaturesBefore = Creature::GetCreatureCount();
    const RunResult result = Run("new: crea 4 ownr 1 1 1");
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.error, SkivText(7));
    // The reason, then the creature that was not made.
    ASSERT_GE(shown.size(), 2u);
    // 40 lobes of 65025 neurons make 2601000, and 39 tracts of 65025 dendrites make 2535975. A
    // change to the lobe count or side changes this text.
    EXPECT_NE(shown[shown.size() - 2].find(
                  "The genes ask for a brain of 2601000 neurons and 2535975 dendrites, 317061900 bytes"),
              std::string::npos)
        << shown[shown.size() - 2];
    EXPECT_NE(shown.back().find("could not be expressed"), std::string::npos) << shown.back();
    EXPECT_EQ(theAgentManager().GetCreatureCount(), 0u);
    EXPECT_LE(Creature::GetCreatureCount(), creaturesBefore);
    // A refused creature must leave no gallery file, so whatever is found here fails the test by
    // name.
    for (const auto& entry : std::filesystem::directory_iterator(Folder(CREATURE_DATABASE_DIR)))
        ADD_FAILURE() << entry.path();
}

TEST_F(CreatureBrainBudget, ABrainWithinTheBudgetMakesTheCreature) {
    // Two lobes make 130050 neurons joined by a single tract.
    WriteGenomeWithLobes(2);
    const RunResult result = Run("new: crea 4 ownr 1 1 1");
    EXPECT_FALSE(result.failed) << result.error;
    // An ASSERT, because the creature at index 0 is read next.
    ASSERT_EQ(theAgentManager().GetCreatureCount(), 1u);
    const Creature& made = theAgentManager().GetCreatureByIndex(0).GetCreature();
    EXPECT_EQ(made.GetBrain().GetLobeCount(), 2);
    EXPECT_EQ(made.GetBrain().GetTractCount(), 1);
}
