// The pinned exported creature, made once by the engine, brought in through
// PRAY IMPO as a file from another world is, and checked field by field
// against the values it was made with: a change made alike to a faculty's
// Write and Read still fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "PinnedFiles.h"
#include "creature/CreatureBodyTestSupport.h"
#include "creature/GenomeStore.h"
#include "creature/LifeFaculty.h"
#include "creature/biochemistry/Biochemistry.h"
#include "pray/PrayManager.h"
#include "world/HistoryStore.h"

namespace fs = std::filesystem;

namespace {

// The creature's moniker, drawn when the file was made.
constexpr const char* kMoniker = "001-moss-7whth-phl78-lxyam-slxm7";
// These values are written out instead of being taken from the engine, so that a change in the
// engine cannot move the expected values along with the actual ones.
constexpr int kFamily = 4;
constexpr int kGenus = 1;
constexpr int kFemale = 2;
constexpr int kVariant = 3;
constexpr int kChildStage = 1;
constexpr int kAgeInTicks = 100;
// CHEM 35 0.75, and DRIV 2 0.5 through drive 2's chemical.
constexpr int kSetChemical = 35;
constexpr int kDriveTwoChemical = 150;
constexpr int kChemicalCount = 256;

class PinnedCreature : public creature_body_test::BodyTest {
protected:
    // The order matters: the body files and the export folder have to be there before the script
    // runs, and the extension list is set before the rescan that goes by it. The pinned file is
    // copied into the test's own folder, so the import works on the copy. A failed ASSERT here
    // keeps the test body from running on a creature that did not arrive.
    void SetUp() override {
        BodyTest::SetUp();
        WriteBody();
        const fs::path exported = Folder(EXPORTED_RUDEDEVAV_DIR);
        fs::create_directories(exported);
        theDirectoryTable().SetDirectory(EXPORTED_RUDEDEVAV_DIR, exported.string() + "/");
        fs::copy_file(pinned::Creature(), exported / pinned::Creature().filename());
        auto manager = std::make_unique<PrayManager>("en");
        manager->AddDir(exported.string() + "/");
        manager->GetExtensions() = {"creature"};
        manager->RescanFolders();
        // The host takes over the manager before the import, since the script reaches PRAY through
        // the host.
        host.prayManager = std::move(manager);
        // 0: the histories came in with it; the file stays where it is.
        ASSERT_EQ(Out(std::string("outv pray impo \"") + kMoniker + "\" 1 1"), "0");
        imported = theAgentManager().FindAgentByMoniker(kMoniker);
        ASSERT_TRUE(imported.IsCreature());
    }

    // A script that fails is recorded with its source and error, yet the output is still returned,
    // so the caller's comparison fails as well and shows what came out.
    static std::string Out(const std::string& source) {
        const machine_test::RunResult r = machine_test::RunScript(source);
        EXPECT_TRUE(r.finished && !r.failed) << source << ": " << r.error;
        return r.output;
    }
    Creature& Imported() { return imported.GetCreature(); }
    // The history is looked up by moniker in the world's store, apart from the creature itself, so
    // it tests that the import filled the store too.
    static CreatureHistory& History() { return TheWorld().GetHistoryStore().GetCreatureHistory(kMoniker); }

    AgentHandle imported;
};

TEST_F(PinnedCreature, TheGenomeAndClassifierAreAsMade) {
    EXPECT_EQ(Imported().GetMoniker(), kMoniker);
    EXPECT_EQ(Imported().classifier.Family(), static_cast<unsigned>(kFamily));
    EXPECT_EQ(Imported().classifier.Genus(), static_cast<unsigned>(kGenus));
    // The species number of the classifier carries the creature's sex, so it is compared with the
    // value for female.
    EXPECT_EQ(Imported().classifier.Species(), static_cast<unsigned>(kFemale));
    // The genome chunk became the moniker's genome file: the genome the
    // creature was made from, whose parents were blanked when it was loaded
    // as an engineered genome.
    std::string expected = creature_body_test::cbf::WalkingGenome().File();
    // The first letter of each name becomes a zero byte and the two letters after it stay, so the
    // expected file still holds them. The comparison below is byte for byte.
    for (const char* parent : {"mum", "dad"})
        expected[expected.find(parent)] = '\0';
    std::ifstream in(GetGenomeFilePath(kMoniker), std::ios::binary);
    // The extra parentheses keep the line from being read as the declaration of a function.
    const std::string genome((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(genome, expected);
}

TEST_F(PinnedCreature, ItsLifeIsAsMade) {
    const LifeFaculty& life = Imported().GetLifeFaculty();
    EXPECT_EQ(life.GetSex(), kFemale);
    EXPECT_EQ(life.GetVariant(), kVariant);
    EXPECT_EQ(life.GetStage(), kChildStage);
    EXPECT_EQ(life.GetAgeInTicks(), kAgeInTicks);
    EXPECT_EQ(life.GetState(), LifeFaculty::kAwake);
    EXPECT_TRUE(life.IsBorn());
}

TEST_F(PinnedCreature, ItsChemicalsAreAsMadeAndNoOthers) {
    const Biochemistry& chemistry = Imported().GetBiochemistry();
    // All 256 are looked at, so a value stored under the wrong number fails twice: at its own
    // place and where it landed. 0.75 and 0.5 are exact in binary, which allows a comparison
    // without a tolerance.
    for (int chemical = 0; chemical < kChemicalCount; ++chemical) {
        const float expected = chemical == kSetChemical ? 0.75f : chemical == kDriveTwoChemical ? 0.5f : 0.0f;
        EXPECT_EQ(chemistry.GetChemical(chemical), expected) << chemical;
    }
    // The genome has no organ genes: only the body's own organ.
    EXPECT_EQ(chemistry.GetOrganCount(), 1);
}

TEST_F(PinnedCreature, ItsBodyKeepsItsPosesAndGait) {
    const Creature& body = Imported();
    EXPECT_STREQ(body.GetPoseEntry(13), "XXX113110XXXXXX");
    EXPECT_STREQ(body.GetPoseEntry(14), "XXX110113XXXXXX");
    EXPECT_STREQ(body.GetGaitEntry(0), "013014R");
    // Current and target pose are equal, so the creature was at rest in its pose when it was
    // exported.
    EXPECT_STREQ(body.GetCurrentPose(), "112212212011200");
    EXPECT_STREQ(body.GetTargetPose(), "112212212011200");
    // Both parents are empty, in keeping with the names blanked in the genome.
    EXPECT_EQ(body.GetParentMoniker(0), "");
    EXPECT_EQ(body.GetParentMoniker(1), "");
    for (int part = 0; part < creature_body_test::cbf::kPartCount; ++part) {
        EXPECT_EQ(body.GetPartGenus(part), 0) << part;
        EXPECT_EQ(body.GetPartVariant(part), 0) << part;
        EXPECT_NE(body.GetPart(part), nullptr) << part;
    }
}

TEST_F(PinnedCreature, ItsHistoryKeepsItsNameFactsAndEvents) {
    const CreatureHistory& history = History();
    EXPECT_EQ(history.name, "Pinny");
    EXPECT_EQ(history.gender, kFemale);
    // The history holds genus 0 while the classifier, and the Genus tag read further down, hold 1;
    // the two must not be compared with the same constant.
    EXPECT_EQ(history.genus, 0);
    EXPECT_EQ(history.variant, kVariant);
    EXPECT_EQ(history.pointMutationCount, 0);
    EXPECT_EQ(history.crossoverCount, 0);
    // The order of the list is part of the test. The engineered event comes before birth and has
    // -1 for age and stage, and the event of type 100 was given the text first, which must come
    // back in moniker1.
    const struct {
        int type;
        int ageInTicks;
        int lifeStage;
        const char* moniker1;
        const char* moniker2;
    } events[] = {
        {kLifeEventEngineered, -1, -1, "", "g.gen"},
        {kLifeEventBorn, 0, 0, "", ""},
        {kLifeEventAged, 0, kChildStage, "", ""},
        {100, kAgeInTicks, kChildStage, "first", ""},
        {kLifeEventExported, kAgeInTicks, kChildStage, "", ""},
        // Added here, by the import.
        {kLifeEventImported, kAgeInTicks, kChildStage, "", ""},
    };
    // The count is asserted before the loop so that a missing event stops the test here instead of
    // being read past the end of the list.
    ASSERT_EQ(history.GetEventCount(), static_cast<int>(std::size(events)));
    for (std::size_t i = 0; i < std::size(events); ++i) {
        const LifeEvent& event = history.events[i];
        EXPECT_EQ(event.type, events[i].type) << i;
        EXPECT_EQ(event.ageInTicks, events[i].ageInTicks) << i;
        EXPECT_EQ(event.lifeStage, events[i].lifeStage) << i;
        EXPECT_EQ(event.moniker1, events[i].moniker1) << i;
        EXPECT_EQ(event.moniker2, events[i].moniker2) << i;
    }
}

TEST_F(PinnedCreature, ItsTagsTellWhatMenusShow) {
    const std::string tags = std::string("pray agti \"") + kMoniker + "\" ";
    // The six numbers are age 100, stage 1, gender 2, variant 3, genus 1 and not pregnant, 0. They
    // are read from the file's tags and not from the living creature. The -1 in each question is
    // the answer for a tag that is absent, so a lost tag shows up in the output.
    EXPECT_EQ(Out("outv " + tags + "\"Creature Age In Ticks\" -1 outs \" \" outv " + tags +
                  "\"Creature Life Stage\" -1 outs \" \" outv " + tags + "\"Gender\" -1 outs \" \" outv " + tags +
                  "\"Variant\" -1 outs \" \" outv " + tags + "\"Genus\" -1 outs \" \" outv " + tags +
                  "\"Pregnancy Status\" -1"),
              "100 1 2 3 1 0");
    EXPECT_EQ(Out(std::string("outs pray agts \"") + kMoniker + "\" \"Creature Name\" \"(none)\""), "Pinny");
}

}  // namespace
