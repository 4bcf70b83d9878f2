// Creature and genome commands given the integers at the ends of the range:
// each ends in a plain answer or a run error with a message, takes no memory
// beyond what its input can use and computes nothing that overflows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CreatureBodyTestSupport.h"
#include "creature/GenomeStore.h"
#include "creature/LifeFaculty.h"
#include "creature/body/CreatureHead.h"
#include "creature/body/Skeleton.h"

using namespace creature_body_test;
using machine_test::RunResult;
using machine_test::ScriptRun;

namespace {

// va00 holds the int's lowest value, which no literal can give.
const std::string kLowest = "setv va00 -2147483647 subv va00 1 ";

constexpr int kGeneSlot = 91;

class CreatureCommandBounds : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        WriteBody();
        WriteGenome(cbf::WalkingGenome());
        holder = GeneHolder();
    }
    RunResult Run(const std::string& source, AgentHandle targ = AgentHandle()) {
        ScriptRun run(source);
        EXPECT_TRUE(run.Compiled()) << source << ": " << run.CompileError();
        if (!run.Compiled())
            return RunResult();
        run.Start(holder);
        if (!targ.IsNull())
            run.machine.SetTarg(targ);
        return run.Update(-1);
    }
    size_t GenomeFileCount() const {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(Folder(GENETICS_DIR)))
            count += entry.path().extension() == ".gen";
        return count;
    }

    AgentHandle holder;
};

TEST_F(CreatureCommandBounds, GenomeSlotsBeyondTheStoreAreRunErrorsThatMakeNothing) {
    const GenomeStore& store = holder.GetAgentPointer()->genomeStore;
    const int slotsBefore = store.GetSlotCount();
    const size_t filesBefore = GenomeFileCount();
    const std::string last = std::to_string(GenomeStore::kSlotLimit - 1);
    const std::string past = std::to_string(GenomeStore::kSlotLimit);
    for (const std::string& source : std::vector<std::string>{
             "gene load ownr 2147483647 \"g\"",
             "gene load ownr " + past + " \"g\"",
             "gene cros ownr 2147483647 ownr 1 ownr 1 0 0 0 0",
             "gene cros ownr " + past + " ownr 1 ownr 1 0 0 0 0",
             "gene move ownr 2147483647 ownr 1",
             "gene move ownr 2 ownr 2147483647",
             "gene kill ownr 2147483647",
             "gene clon ownr 2147483647 ownr 1",
             "gene clon ownr 2 ownr 2147483647",
             "new: crea 4 ownr 2147483647 1 1",
         }) {
        SCOPED_TRACE(source);
        const RunResult result = Run(source);
        EXPECT_TRUE(result.failed);
        EXPECT_EQ(result.error, SkivText(kGeneSlot));
    }
    EXPECT_EQ(store.GetSlotCount(), slotsBefore);
    EXPECT_EQ(GenomeFileCount(), filesBefore);
    EXPECT_EQ(theAgentManager().GetCreatureCount(), 0u);

    // The last slot the store holds is an ordinary one.
    const RunResult loaded = Run("gene load ownr " + last + " \"g\" outs gtos " + last);
    ASSERT_FALSE(loaded.failed) << loaded.error;
    EXPECT_FALSE(loaded.output.empty());
    EXPECT_EQ(store.GetSlotCount(), GenomeStore::kSlotLimit);
    EXPECT_EQ(Run("gene kill ownr " + last + " outs gtos " + last).output, "");
}

TEST_F(CreatureCommandBounds, ExtremeClothingHairAndAgeingCountsAnswerPlainly) {
    Creature& made = Made();
    const AgentHandle targ = creature;
    for (const std::string& source : {
             std::string("wear 1 2147483647 1"),
             kLowest + "wear 1 va00 1",
             std::string("wear 1 2147483647 0"),
             std::string("body 2147483647 1"),
             kLowest + "body va00 1",
             kLowest + "body va00 -1",
         }) {
        SCOPED_TRACE(source);
        const RunResult result = Run(source, targ);
        // Sets past the overlay file's images: nothing to wear, or the
        // gallery's own refusal as a run error.
        if (result.failed)
            EXPECT_FALSE(result.error.empty());
    }
    Run("nude", targ);

    CreatureHead* head = made.GetHead();
    ASSERT_NE(head, nullptr);
    const RunResult messy = Run(kLowest + "hair va00", targ);
    EXPECT_FALSE(messy.failed) << messy.error;
    EXPECT_EQ(head->GetHairState(), CreatureHead::kMessiestHair);
    const RunResult tidy = Run("hair 2147483647", targ);
    EXPECT_FALSE(tidy.failed) << tidy.error;
    EXPECT_EQ(head->GetHairState(), 0);

    // Ageing past the last stage changes nothing more: the count is not
    // worked through, and the stages the body could not take at once follow
    // in the next updates, up to death of old age.
    const RunResult aged = Run("ages 2147483647", targ);
    EXPECT_FALSE(aged.failed) << aged.error;
    EXPECT_TRUE(aged.finished);
    const LifeFaculty& life = made.GetLifeFaculty();
    EXPECT_EQ(life.GetStage(), 1);
    EXPECT_EQ(life.GetPendingAgeings(), LifeFaculty::kDeathStage - 1);
    // The next body is built while the body rests on a floor.
    made.atRest = true;
    for (int update = 0; update < 10000 && life.GetState() != LifeFaculty::kDead; ++update)
        made.Update();
    EXPECT_EQ(life.GetState(), LifeFaculty::kDead);
    EXPECT_EQ(life.GetStage(), LifeFaculty::kDeathStage);
}

}  // namespace
