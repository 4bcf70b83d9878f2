// PRAY EXPO run in this process on a creature whose own genome slot is
// empty: no script can make such a creature, so the test makes it here.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "creature/CreatureBodyTestSupport.h"
#include "creature/GenomeStore.h"
#include "pray/PrayManager.h"
#include "skiv/MachineTestSupport.h"

using namespace creature_body_test;

namespace {

class ExportInPlace : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        WriteBody();
        WriteGenome(cbf::WalkingGenome());
        std::filesystem::create_directories(temp.Path() / "Exported Rudedevav");
        theDirectoryTable().SetDirectory(EXPORTED_RUDEDEVAV_DIR, temp.Dir("Exported Rudedevav"));
        auto manager = std::make_unique<PrayManager>("en");
        manager->AddDir(temp.Dir("Exported Rudedevav"));
        manager->GetExtensions() = {"creature"};
        host.prayManager = std::move(manager);
    }
};

}  // namespace

TEST_F(ExportInPlace, ACreatureWithoutAGenomeOfItsOwnIsRefusedAndStays) {
    Creature& made = Made();
    const std::string moniker = made.GetMoniker();
    // Its genome moves to the offspring's slot, leaving its own empty.
    made.genomeStore = GenomeStore();
    made.genomeStore.SetMoniker(1, moniker);
    const int events = TheWorld().GetHistoryStore().GetCreatureHistory(moniker).GetEventCount();

    machine_test::ScriptRun run("outv pray expo \"\"");
    run.Start(creature);
    const machine_test::RunResult result = run.Update(-1);
    EXPECT_TRUE(result.failed);
    EXPECT_NE(result.error.find("no genome of its own"), std::string::npos) << result.error;
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path() / "Exported Rudedevav"));
    EXPECT_EQ(TheWorld().GetHistoryStore().GetCreatureHistory(moniker).GetEventCount(), events);
    EXPECT_TRUE(creature.IsValid());
    EXPECT_FALSE(made.toBeKilled);
}
