// The creature agent: its construction and error text, its archive form with
// the loci that the biochemistry points at, clicks, drives and the monikers
// it refuses to read.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "CreatureBodyTestSupport.h"
#include "creature/LifeFaculty.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/biochemistry/Organ.h"
#include "creature/body/BodyPart.h"
#include "support/ArchiveBytes.h"
#include "support/ChemistryGenes.h"

using namespace creature_body_test;

namespace {

class CreatureAgent : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        WriteBody();
        GeneWriter genes = cbf::WalkingGenome();
        // The body organ's emitters read the dead float and drive 3.
        chemgenes::ChemistryWriter(genes)
            .HalfLives(0)
            .Emitter({.organ = 1, .tissue = 3, .id = 0, .chemical = 5})
            .Emitter({.organ = 1, .tissue = 5, .id = 3, .chemical = 6});
        WriteGenome(genes);
    }
    // The creature read back from the bytes, held by a handle (null when the
    // archive holds no creature).
    static AgentHandle Loaded(const std::string& bytes) {
        Creature* loaded = nullptr;
        archive_bytes::ReadBack(bytes, [&](OmbrelianArchive& archive) {
            PersistantObject* object = nullptr;
            archive.ReadObject(object);
            loaded = dynamic_cast<Creature*>(object);
            return true;
        });
        return AgentHandle(loaded);
    }
    static const Organ& FirstOrgan(const Creature& creature) {
        const Organ* organ = creature.GetBiochemistry().GetOrgan(0);
        EXPECT_NE(organ, nullptr);
        return *organ;
    }
};

}  // namespace

TEST_F(CreatureAgent, AMadeCreatureIsWiredToItsFaculties) {
    Creature& creature = Made(2, 3);
    EXPECT_EQ(creature.typeWord, 0x61);
    EXPECT_EQ(creature.classifier.Species(), 2u);
    EXPECT_EQ(creature.classifier.Genus(), 1u);
    EXPECT_EQ(creature.GetVariant(), 3);
    EXPECT_EQ(creature.GetLifeStage(), 0);
    EXPECT_EQ(creature.GetLifeFaculty().GetState(), LifeFaculty::kAwake);
    for (int index = 0; index < Faculty::kCount; ++index) {
        ASSERT_NE(creature.GetFaculty(index), nullptr) << index;
        EXPECT_EQ(creature.GetFaculty(index)->GetCreatureHandle(), creature.selfHandle) << index;
    }
    const Organ& organ = FirstOrgan(creature);
    ASSERT_EQ(organ.GetEmitterCount(), 2);
    EXPECT_EQ(organ.GetEmitter(0).input, creature.GetLocusAddress(1, 1, 3, 0));
    EXPECT_EQ(organ.GetEmitter(1).input, creature.GetLocusAddress(1, 1, 5, 3));
    // The body's loci are the skeleton's own floats.
    EXPECT_EQ(creature.GetLocusAddress(1, 1, 4, 22), &creature.gaitValues[0]);
    EXPECT_EQ(creature.GetLocusAddress(0, 1, 4, 8), &creature.gaitValues[0]);
    EXPECT_EQ(creature.GetLocusAddress(1, 1, 0, 0), &creature.muscles);
    const CreatureHistory& history = TheWorld().GetHistoryStore().GetCreatureHistory(creature.GetMoniker());
    EXPECT_EQ(history.gender, 2);
    EXPECT_EQ(history.variant, 3);
}

TEST_F(CreatureAgent, AGenomeWhoseBodyCannotBeBuiltMakesNoCreature) {
    // No head sprite of any kind: the first body step fails.
    for (const auto& entry : std::filesystem::directory_iterator(Folder(IMAGES_DIR)))
        if (entry.path().filename().string()[0] == 'A')
            std::filesystem::remove(entry.path());
    const int before = Creature::GetCreatureCount();
    AgentHandle made = Unbuilt();
    EXPECT_TRUE(made.IsNull());
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().find("could not be expressed"), std::string::npos) << shown.back();
    EXPECT_LE(Creature::GetCreatureCount(), before);
}

TEST_F(CreatureAgent, ASavedCreatureKeepsItsLifeDrivesAndLoci) {
    Creature& made = Made(2, 4);
    LifeFaculty& life = made.GetLifeFaculty();
    made.atRest = true;
    life.SignalBirth();
    life.Age();
    life.Age();  // pending: the child's body is still being made
    ASSERT_EQ(life.GetPendingAgeings(), 1);
    life.SetAsleep(true);
    for (int i = 0; i < 8; ++i)
        made.Update();
    *made.GetLocusAddress(0, 1, 5, 3) = 0.75f;
    *made.GetLocusAddress(0, 1, 1, 31) = 0.25f;
    *made.GetLocusAddress(0, 1, 0, 4) = 0.5f;
    *made.GetLoci().GetDummyLocus() = 0.125f;
    const int age = life.GetAgeInTicks();
    ASSERT_GT(age, 0);

    const int stage = life.GetStage();
    const std::string saved = archive_bytes::SavedObject(made);
    // The copy builds its body gallery under the same moniker: the original
    // goes first, as it does when a world is loaded in place of another.
    // Killed through the manager, so that no dead creature stays registered
    // for the tests that follow.
    theAgentManager().KillAgent(creature);
    AgentHandle copy = Loaded(saved);
    ASSERT_TRUE(copy.IsCreature());
    Creature& read = copy.GetCreature();
    const LifeFaculty& readLife = read.GetLifeFaculty();
    EXPECT_EQ(readLife.GetState(), LifeFaculty::kAsleep);
    EXPECT_EQ(readLife.GetStage(), stage);
    EXPECT_EQ(readLife.GetNextStage(), stage + 1);
    EXPECT_EQ(readLife.GetPendingAgeings(), 0);
    EXPECT_EQ(readLife.GetAgeInTicks(), age);
    EXPECT_TRUE(readLife.IsBorn());
    EXPECT_EQ(readLife.GetSex(), 2);
    EXPECT_EQ(readLife.GetVariant(), 4);
    EXPECT_EQ(read.GetDriveLevel(3), 0.75f);
    EXPECT_EQ(*read.GetLocusAddress(1, 1, 1, 31), 0.25f);
    EXPECT_EQ(*read.GetLocusAddress(0, 1, 0, 4), 0.5f);
    EXPECT_EQ(*read.GetLoci().GetDummyLocus(), 0.125f);
    EXPECT_EQ(*read.GetLocusAddress(1, 1, 4, 1), 1.0f);
    // The organs point at the read creature's own floats, the dead one too.
    const Organ& organ = FirstOrgan(read);
    ASSERT_EQ(organ.GetEmitterCount(), 2);
    EXPECT_EQ(organ.GetEmitter(0).input, read.GetLocusAddress(1, 1, 3, 0));
    EXPECT_EQ(organ.GetEmitter(1).input, read.GetLocusAddress(1, 1, 5, 3));
    EXPECT_EQ(read.GetFaculty(Faculty::kLife)->GetCreatureHandle(), copy);
    // The body was rebuilt from the read genome.
    EXPECT_TRUE(read.IsBodyBuilt());
    theAgentManager().KillAgent(copy);
}

TEST_F(CreatureAgent, AMonikerThatLeadsOutOfTheFoldersIsNotRead) {
    Creature& made = Made();
    const std::string moniker = made.GetMoniker();
    // All bytes are saved first and the original killed before any read, so
    // no read-back copy shares the original's body gallery.
    std::vector<std::pair<std::string, std::string>> refused;  // moniker, bytes
    for (const std::string bad : {"../x", "a/b", "c\\d", ".."}) {
        made.genomeStore.SetMoniker(0, bad);
        refused.emplace_back(bad, archive_bytes::SavedObject(made));
        // In another slot, the genome store refuses it.
        made.genomeStore.SetMoniker(0, moniker);
        made.genomeStore.SetMoniker(3, bad);
        refused.emplace_back(bad, archive_bytes::SavedObject(made));
        made.genomeStore.SetMoniker(3, "");
    }
    const std::string good = archive_bytes::SavedObject(made);
    theAgentManager().KillAgent(creature);
    for (const auto& [bad, bytes] : refused)
        EXPECT_THROW(Loaded(bytes), OmbrelianArchive::Exception) << bad;
    AgentHandle plain = Loaded(good);
    ASSERT_TRUE(plain.IsCreature());
    theAgentManager().KillAgent(plain);
}

TEST_F(CreatureAgent, ClicksOnTheHeadTheBodyAndElsewhere) {
    Creature& creature = Made();
    creature.MoveFootTo(500.0f, 300.0f);
    const BodyPart* head = creature.GetPart(0);
    const BodyPart* body = creature.GetPart(1);
    ASSERT_TRUE(head && body);
    const int headX = head->GetPosition().x + head->GetWidth() / 2;
    EXPECT_EQ(creature.ClickAction(headX, head->GetPosition().y), 0);
    const int bodyX = body->GetPosition().x + body->GetWidth() / 2;
    const int bodyY = body->GetPosition().y + body->GetHeight() / 2;
    if (bodyY >= head->GetPosition().y + head->GetHeight() / 2) {
        EXPECT_EQ(creature.ClickAction(bodyX, bodyY), 2);
    }
    EXPECT_EQ(creature.ClickAction(5000, 5000), INT_MAX);
    creature.SetClickAction(14);
    EXPECT_EQ(creature.ClickAction(5000, 5000), 14);
}

TEST_F(CreatureAgent, TheHighestDriveTakesTheLowestIndexOnTies) {
    Creature& creature = Made();
    EXPECT_EQ(creature.GetHighestDrive(), 0);
    *creature.GetLocusAddress(1, 1, 5, 7) = 0.9f;
    EXPECT_EQ(creature.GetHighestDrive(), 7);
    *creature.GetLocusAddress(1, 1, 5, 3) = 0.9f;
    EXPECT_EQ(creature.GetHighestDrive(), 3);
}
