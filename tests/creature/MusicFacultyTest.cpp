// What the music hears of a creature: mood and threat from the drives,
// whether its species counts, dreaming babies, and the agent manager's
// averages over the creatures on screen.
#include <gtest/gtest.h>

#include <limits>

#include "BreedingTestGenome.h"
#include "CreatureBodyTestSupport.h"
#include "creature/LifeFaculty.h"
#include "creature/MusicFaculty.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/brain/Brain.h"
#include "display/MainCamera.h"
#include "support/ArchiveBytes.h"

using namespace creature_body_test;
namespace bg = breeding_genome;

namespace {

// Runs MusicFaculty and the agent manager's averages on creatures made from files. SetUp writes
// the body and genome first, because the tests make their creatures from them. A test then sets
// drives, genus or life state directly and reads the answer back: at once from the faculty, or
// after some updates from the brain's lobe.
class Music : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        WriteBody();
        WriteGenome(bg::Genes());
    }
    // Zeroes the whole drive array before setting the listed levels, so each call gives the
    // complete state and nothing carries over from the last one.
    static void Drives(Creature& creature, std::initializer_list<std::pair<int, float>> levels) {
        creature.GetLoci().drives.fill(0.0f);
        for (auto [drive, level] : levels)
            creature.GetLoci().drives[static_cast<std::size_t>(drive)] = level;
    }
};

}  // namespace

TEST_F(Music, MoodWeighsFourteenDrivesAndThreatIsDriveTen) {
    Creature& creature = Made();
    const MusicFaculty& music = creature.GetMusicFaculty();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The moods follow 1 - (sum + 1020) / 4845, where a drive adds level x 256 x weight: 4 for
    // drive 0, 2 for drive 10, 1 for the other bad drives, -4 for drive 13. All eleven bad drives
    // full give (4 + 2 + 9) x 256 + 1020 = 4860, a mood just below 0, so there is no clamp to
    // 0..1.
    const struct {
        const char* name;
        std::vector<std::pair<int, float>> drives;
        float mood;
    } cases[] = {
        {"all drives at 0", {}, 1.0f - 1020.0f / 4845.0f},
        {"drive 0 full", {{0, 1.0f}}, 1.0f - 2044.0f / 4845.0f},
        {"every bad drive full",
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {8, 1}, {9, 1}, {10, 1}, {12, 1}},
         1.0f - 4860.0f / 4845.0f},
        {"the good drive full", {{13, 1.0f}}, 1.0f - (-1024.0f + 1020.0f) / 4845.0f},
        {"drives 7, 11 and 14-19 take no part", {{7, 1}, {11, 1}, {14, 1}, {19, 1}}, 1.0f - 1020.0f / 4845.0f},
        // The total is truncated at each step: 0.3 x 256 = 76.8 counts 76.
        {"a fraction truncates", {{1, 0.3f}}, 1.0f - (76.0f + 1020.0f) / 4845.0f},
        // Out of range totals saturate; NaN counts 0.
        {"a huge drive saturates", {{0, 1e30f}}, 1.0f - (2147483647.0f + 1020.0f) / 4845.0f},
        {"a NaN drive counts nothing", {{0, nan}}, 1.0f - 1020.0f / 4845.0f},
    };
    for (const auto& c : cases) {
        Drives(creature, {});
        for (auto [drive, level] : c.drives)
            creature.GetLoci().drives[static_cast<std::size_t>(drive)] = level;
        EXPECT_FLOAT_EQ(music.GetMood(), c.mood) << c.name;
    }
    Drives(creature, {{10, 0.75f}, {9, 0.5f}});
    EXPECT_EQ(music.GetThreat(), 0.75f);
    EXPECT_NEAR(1.0f - (1020.0f / 4845.0f), 0.789474f, 1e-6f);

    // Death comes last because the creature stays dead for the rest of the test. Drive 13 full
    // would give a living creature 1 + 4 / 4845, so the 0 comes from death alone.
    creature.GetLifeFaculty().Die(true);
    Drives(creature, {{13, 1.0f}});
    EXPECT_EQ(music.GetMood(), 0.0f);
}

// The senses hand the brain's "situ" lobe the mood (neuron 6) and the
// threat (neuron 7) at each update; its rule keeps them in state 0.
TEST_F(Music, TheSituationLobeSensesMoodAndThreat) {
    WriteGenome(bg::Genes({.lobes = true}), "lobes");
    Creature& creature = Made(1, 1, "lobes");
    const Brain& brain = creature.GetBrain();
    // Updates at least once, then on until the update count reaches this creature's phase, so that
    // drives set just before the call have reached the lobe when it returns.
    const auto update = [&] {
        do
            creature.Update();
        while (creature.updateCount % Creature::kPhaseCount != creature.GetUpdatePhase());
    };
    update();
    EXPECT_NEAR(brain.GetNeuronState("situ", 6, 0), 1.0f - 1020.0f / 4845.0f, 1e-6f);
    EXPECT_EQ(brain.GetNeuronState("situ", 7, 0), 0.0f);
    Drives(creature, {{0, 1.0f}});
    update();
    EXPECT_NEAR(brain.GetNeuronState("situ", 6, 0), 1.0f - 2044.0f / 4845.0f, 1e-6f);
    // Threat counts twice against the mood: 0.375 x 2 x 256 = 192.
    Drives(creature, {{0, 1.0f}, {10, 0.375f}});
    update();
    EXPECT_NEAR(brain.GetNeuronState("situ", 6, 0), 1.0f - (2044.0f + 192.0f) / 4845.0f, 1e-6f);
    EXPECT_EQ(brain.GetNeuronState("situ", 7, 0), 0.375f);
}

TEST_F(Music, TheSelectedSpeciesFollowsTheGameVariableAndTheGenus) {
    Creature& creature = Made();
    const MusicFaculty& music = creature.GetMusicFaculty();
    const auto genus = [&](int g) {
        creature.classifier =
            Classifier(creature.classifier.Family(), static_cast<std::uint32_t>(g), creature.classifier.Species(), 0);
    };
    World& world = TheWorld();
    // Missing: made as the integer 0.
    ASSERT_FALSE(world.GetGameVariables().count("Wulbrask"));
    // The variable holds the genus less one: 0 selects genus 1, and 1 selects genus 2. The first
    // query also creates the variable, so its absence has to be checked before this.
    genus(1);
    EXPECT_TRUE(music.IsSpeciesSelected());
    ASSERT_TRUE(world.GetGameVariables().count("Wulbrask"));
    EXPECT_EQ(world.GetGameVariable("Wulbrask").GetType(), SKIVVar::typeInteger);
    genus(2);
    EXPECT_FALSE(music.IsSpeciesSelected());
    world.GetGameVariable("Wulbrask").SetInteger(1);
    EXPECT_TRUE(music.IsSpeciesSelected());
    // A variable that is not an integer counts as 0, whatever it holds: the string and the float 1
    // both refuse genus 2, and the float accepts genus 1.
    world.GetGameVariable("Wulbrask").SetString("1");
    EXPECT_FALSE(music.IsSpeciesSelected());
    world.GetGameVariable("Wulbrask").SetFloat(1.0f);
    EXPECT_FALSE(music.IsSpeciesSelected());
    genus(1);
    EXPECT_TRUE(music.IsSpeciesSelected());
}

TEST_F(Music, ADreamingBabyIsOnlyADreamerAtStageZero) {
    Creature& creature = Made();
    const MusicFaculty& music = creature.GetMusicFaculty();
    LifeFaculty& life = creature.GetLifeFaculty();
    EXPECT_FALSE(music.IsDreamingBaby());
    life.SetDreaming(true);
    EXPECT_TRUE(music.IsDreamingBaby());
    life.SetAsleep(false);
    creature.atRest = true;
    life.Age();
    ASSERT_EQ(life.GetStage(), 1);
    // Dreaming is switched on again after the change of stage, so stage 1 is what makes the answer
    // false.
    life.SetDreaming(true);
    EXPECT_FALSE(music.IsDreamingBaby());
}

TEST_F(Music, TheStatisticsAverageTheCreaturesOnScreenThatCount) {
    // The outputs start at values the empty case does not give, so one left unwritten would show.
    // With nobody to count, the averages are 0, not a division by zero.
    unsigned count = 7, lowest = 0;
    float mood = 1.0f, threat = 1.0f;
    theAgentManager().GetCreatureMusicStatistics(count, lowest, mood, threat);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(lowest, 255u);
    EXPECT_EQ(mood, 0.0f);
    EXPECT_EQ(threat, 0.0f);

    // Without a window the camera's view is the one point at its position:
    // a creature on screen is one whose body covers that point.
    IntRect view;
    theMainCamera().GetViewArea(view);
    const auto place = [&](bool onScreen, float health,
                           std::initializer_list<std::pair<int, float>> drives) -> Creature& {
        Creature& made = Made();
        // With the foot at the origin, the body's centre is its offset from the foot. If that is
        // (0, -40), the foot goes to (left, top + 40) to put the centre on the view's point.
        made.MoveFootTo(0.0f, 0.0f);
        const float dx = made.position.x + made.width / 2.0f, dy = made.position.y + made.height / 2.0f;
        const float away = onScreen ? 0.0f : 5000.0f;
        made.MoveFootTo(static_cast<float>(view.left) - dx - away, static_cast<float>(view.top) - dy);
        made.GetBiochemistry().SetChemical(4, health);
        Drives(made, drives);
        return made;
    };
    Creature& first = place(true, 0.5f, {{10, 0.2f}});
    Creature& second = place(true, 0.2f, {{0, 1.0f}, {10, 0.6f}});
    // The three that must not count have health 0.01 and threat 1.0, so letting one in would spoil
    // both figures: the threat would be (0.2 + 0.6 + 1.0) / 3 = 0.6, not 0.4.
    Creature& dreamer = place(true, 0.01f, {{10, 1.0f}});
    dreamer.GetLifeFaculty().SetDreaming(true);
    Creature& offScreen = place(false, 0.01f, {{10, 1.0f}});
    Creature& otherGenus = place(true, 0.01f, {{10, 1.0f}});
    otherGenus.classifier = Classifier(otherGenus.classifier.Family(), 2, otherGenus.classifier.Species(), 0);
    ASSERT_TRUE(first.IsVisible(0));
    ASSERT_TRUE(second.IsVisible(0));
    ASSERT_TRUE(dreamer.IsVisible(0));
    ASSERT_FALSE(offScreen.IsVisible(0));

    theAgentManager().GetCreatureMusicStatistics(count, lowest, mood, threat);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(lowest, 51u);
    EXPECT_FLOAT_EQ(mood, (first.GetMusicFaculty().GetMood() + second.GetMusicFaculty().GetMood()) / 2.0f);
    EXPECT_FLOAT_EQ(threat, 0.4f);
}

TEST_F(Music, TheFacultyIsSavedAsItsCreatureReferenceAlone) {
    MusicFaculty faculty;
    const auto read = archive_bytes::LoadedObject<MusicFaculty>(archive_bytes::SavedObject(faculty));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->GetCreatureHandle().IsNull());
    EXPECT_STREQ(read->GetClassName(), "MusicFaculty");
}
