// The world object's own state: the calendar, the defaults of a new world,
// the calendar settings of the game variables, tint tables and the mute
// switches.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WorldTestSupport.h"
#include "agents/AgentTestSupport.h"

using namespace world_test;

namespace {

using WorldState = WorldFixture;

// A time of day lasts 4,800 ticks and a day has five of them, so a day is 24,000 ticks, a season
// 72,000 and a year 288,000. For the last case, 4294967294 / 288000 is 14913 with 23,294 ticks
// over: still day 0 of season 0, and 23294 / 4800 gives time of day 4.
TEST_F(WorldState, CalendarOfTheDefaultDayTwentyMinutesThreeDaysASeasonFourSeasons) {
    struct Case {
        std::uint32_t tick;
        int timeOfDay, season, day, year;
    } cases[] = {
        {0, 0, 0, 0, 0},      {4799, 0, 0, 0, 0},  // still dawn
        {4800, 1, 0, 0, 0},                        // the first tick of morning
        {23999, 4, 0, 0, 0},                       // night
        {24000, 0, 0, 1, 0},                       // the next day's dawn
        {72000, 0, 1, 0, 0},                       // summer's first day
        {287999, 4, 3, 2, 0}, {288000, 0, 0, 0, 1}, {4294967294u, 4, 0, 0, 14913},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(world->GetTimeOfDay(false, c.tick), c.timeOfDay) << c.tick;
        EXPECT_EQ(world->GetSeason(false, c.tick), c.season) << c.tick;
        EXPECT_EQ(world->GetDayInSeason(false, c.tick), c.day) << c.tick;
        EXPECT_EQ(world->GetYear(false, c.tick), c.year) << c.tick;
        world->SetWorldTick(c.tick);
        // With true the world's own tick counts and the second argument is ignored: 12345 would
        // give time of day 2, which no case expects.
        EXPECT_EQ(world->GetTimeOfDay(true, 12345), c.timeOfDay) << c.tick;
        EXPECT_EQ(world->GetSeason(true, 12345), c.season) << c.tick;
    }
}

TEST_F(WorldState, CalendarSettingsApplyWhenGivenAndTheYearOnlyWhenAllThreeAre) {
    world->GetGameVariable("engine_LengthOfDayInMinutes").SetInteger(10);
    world->GetGameVariable("engine_NumberOfSeasons").SetInteger(2);
    world->ReadEngineSettings();
    // A day of 12,000 ticks; the year keeps its 12 days.
    EXPECT_EQ(world->GetDayInSeason(false, 12000), 1);
    EXPECT_EQ(world->GetYear(false, 12 * 12000), 1);
    // Day 6 is in season 1, as when the 12 days are split into two halves. Seasons of three days
    // would already have wrapped there: 6 / 3 = 2, and 2 mod 2 is 0.
    EXPECT_EQ(world->GetSeason(false, 6 * 12000), 1);

    world->GetGameVariable("engine_LengthOfSeasonInDays").SetInteger(5);
    world->ReadEngineSettings();
    // With all three settings given, the year is 2 seasons of 5 days of 12,000 ticks, so it turns
    // at tick 120,000.
    EXPECT_EQ(world->GetYear(false, 10 * 12000 - 1), 0);
    EXPECT_EQ(world->GetYear(false, 10 * 12000), 1);
    // Every setting the world reads exists afterwards.
    for (const char* name : {"engine_volume", "engine_mute", "engine_password", "tuk_CountdownClockAgent",
                             "tuk_BirthdayBannerAgent", "engine_pointerCanCarryObjectsBetweenMetaRooms"})
        EXPECT_TRUE(world->GetGameVariables().count(name)) << name;
}

TEST_F(WorldState, NewWorldDefaultsAndUniqueIdentifier) {
    EXPECT_EQ(world->GetNextGameVariableName(""), "engine_debug_keys");
    EXPECT_EQ(world->GetGameVariables().size(), 11u);
    EXPECT_EQ(world->GetGameVariable("engine_zlib_compression").GetInteger(), 6);
    EXPECT_FLOAT_EQ(world->GetGameVariable("engine_multiple_birth_identical_chance").GetFloat(), 0.5f);
    EXPECT_FLOAT_EQ(world->GetGameVariable("engine_distance_before_port_line_snaps").GetFloat(), 800.0f);
    EXPECT_EQ(world->GetNextGameVariableName("no such name"), "");
    EXPECT_EQ(world->GetNextGameVariableName("engine_zlib_compression"), "");

    const std::string id = world->GetUniqueIdentifier();
    // The identifier is the catalogue's friendly name, a dash and 23 more characters. Both worlds
    // here share the prefix, so only those 23 can tell them apart.
    const std::string prefix = std::string(theCatalogue().Get("World Friendly Name", 0)) + "-";
    EXPECT_EQ(id.compare(0, prefix.size(), prefix), 0) << id;
    EXPECT_EQ(id.size(), prefix.size() + 23) << id;
    World other;
    other.Init();
    EXPECT_NE(other.GetUniqueIdentifier(), id);
}

TEST_F(WorldState, InitWithoutTheFriendlyNameRaisesTheCatalogueError) {
    Catalogue saved = theCatalogue();
    theCatalogue().Clear();
    std::istringstream text("TAG \"World Friendly Name\"\n");
    theCatalogue().ReadStream(text, "empty.catalogue");
    World other;
    try {
        other.Init();
        // ADD_FAILURE records the failure and goes on; FAIL would return at once and leave the
        // global catalogue without its texts for later tests.
        ADD_FAILURE() << "no error";
    } catch (const Catalogue::Err& e) {
        EXPECT_NE(std::string(e.what()).find("CLE0012"), std::string::npos) << e.what();
    }
    theCatalogue() = saved;
}

TEST_F(WorldState, TintTablesGrowOnDemandWithinTheirLimit) {
    // Asking for index 5 creates the tables 0 to 5, hence the count of 6.
    const TintManager& fifth = world->GetTintManager(5);
    EXPECT_EQ(world->GetTintManagerCount(), 6u);
    EXPECT_EQ(fifth.GetTable()[0x1234], 0x1234);  // identity
    world->SetTintManager(2, 128 + 256, 0, 128, 128, 128);
    EXPECT_EQ(world->GetTintManager(2).GetRed(), 128);  // low byte only
    EXPECT_EQ(world->GetTintManager(2).GetGreen(), 0);
    EXPECT_NO_THROW(world->GetTintManager(255));
    // 256 is the first index past the limit, and 0xFFFFFFFF would wrap to 0 if a count were formed
    // as index + 1 before the check. Refused calls add no tables, so the count stays at the 256
    // that index 255 brought.
    for (unsigned bad : {256u, 0xFFFFFFFFu, 100000000u}) {
        EXPECT_THROW(world->GetTintManager(bad), World::TintIndexError);
        EXPECT_THROW(world->SetTintManager(bad, 1, 2, 3, 4, 5), World::TintIndexError);
    }
    EXPECT_EQ(world->GetTintManagerCount(), 256u);
}

// Bit 0 stands for the effects and bit 1 for the music; the new state is (current & andMask) ^
// eorMask. In the last case the music alone gives 2, 2 & 3 is 2, and 2 ^ 1 is 3, so both end up
// muted.
TEST_F(WorldState, MuteFlagsAreAndedThenExclusiveOredAndAppliedToBothManagers) {
    struct Case {
        bool effectsMuted, musicMuted;
        int andMask, eorMask, result;
    } cases[] = {
        {false, false, 0, 1, 1},  // mutes the effects only
        {true, false, 3, 0, 1},   // reads without change
        {true, true, 0, 0, 0},    // unmutes both
        {false, false, 0, 3, 3},  // mutes both
        {true, false, -1, 1, 0},  // toggles the effects
        {false, true, 3, 1, 3},
    };
    for (const Case& c : cases) {
        c.effectsMuted ? effects.Mute() : effects.Unmute();
        c.musicMuted ? musicSound.Mute() : musicSound.Unmute();
        EXPECT_EQ(world->SetMute(c.andMask, c.eorMask), c.result) << c.andMask << ' ' << c.eorMask;
        EXPECT_EQ(effects.IsMuted(), (c.result & 1) != 0);
        EXPECT_EQ(musicSound.IsMuted(), (c.result & 2) != 0);
    }
    // A missing manager counts as not muted and is left alone.
    std::unique_ptr<SoundManager> heldMusic = std::exchange(theMusicSoundManager, SoundManager::MakeAbsent());
    effects.Mute();
    EXPECT_EQ(world->SetMute(3, 0), 1);
    // The result carries the music bit even with no manager to apply it to: 1 ^ 2 is 3.
    EXPECT_EQ(world->SetMute(3, 2), 3);
    std::unique_ptr<SoundManager> held = std::exchange(theSoundManager, SoundManager::MakeAbsent());
    EXPECT_EQ(world->SetMute(3, 0), 0);
    EXPECT_EQ(world->SetMute(0, 3), 3);
    EXPECT_TRUE(effects.IsMuted());
    // Without this the locals would destroy both managers at the end of the test, while the
    // fixture's references still name them.
    theSoundManager = std::move(held);
    theMusicSoundManager = std::move(heldMusic);
}

TEST_F(WorldState, SelectingACreatureQueuesScript120EveryTime) {
    // Installed for 0 0 0, the script also serves the agent of 2 2 2. It counts its runs in ov00
    // and keeps the selected creature in ov01; selecting the same creature again still counts.
    Install(0, 0, 0, 120, "addv ov00 1 seta ov01 _p1_");
    AgentHandle agent = agent_test::RegisterKind(2, 2, 2);
    world->SetSelectedCreature(agent);
    world->SetSelectedCreature(agent);
    theAgentManager().UpdateAllAgents();
    EXPECT_EQ(agent.GetAgent().objectVariables[0].GetInteger(), 2);
    EXPECT_EQ(agent.GetAgent().objectVariables[1].GetAgent(), agent);
    EXPECT_EQ(world->GetSelectedCreature(), agent);
}

TEST_F(WorldState, DestroyingTheWorldKillsEveryAgent) {
    AgentHandle agent = agent_test::RegisterKind(2, 2, 2);
    host.world.reset();
    // The host owned the world, so the fixture's raw pointer would dangle after the reset.
    world = nullptr;
    EXPECT_FALSE(agent.IsValid());
}

}  // namespace
