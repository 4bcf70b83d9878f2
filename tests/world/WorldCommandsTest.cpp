// The world, game and time commands and the message commands, run as
// scripts against a fresh world with its own Worlds folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "WorldTestSupport.h"
#include "agents/AgentTestSupport.h"
#include "platform/MessageBox.h"

using namespace world_test;
using machine_test::RunResult;
using machine_test::RunScript;

namespace {

// Every test runs its scripts inside the test process through Out or RunScript, so it can also set
// the clock, dispatch messages and read the world object directly between two scripts.
class WorldCommands : public WorldFixture {
protected:
    // Output of a script that must run to its end.
    static std::string Out(const std::string& source) {
        const RunResult r = RunScript(source);
        // The check does not stop the test: after a failed script the output so far still comes
        // back, and the source in the message tells which script it was.
        EXPECT_TRUE(r.finished && !r.failed) << source << ": " << r.error;
        return r.output;
    }
    // Leaves three folders, of which the world commands should count two: Startup is there to be
    // skipped, and TestWorld is removed so that it cannot add to the count.
    void MakeWorlds() {
        for (const char* name : {"A", "Startup", "B"})
            std::filesystem::create_directories(temp.Path() / "Worlds" / name);
        std::filesystem::remove_all(temp.Path() / "Worlds" / "TestWorld");
    }
    bool WorldExists(const std::string& name) { return std::filesystem::exists(temp.Path() / "Worlds" / name); }
};

TEST_F(WorldCommands, WorldListSkipsStartupAndAMissingIndexShowsTheDialogAndGivesNothing) {
    MakeWorlds();
    EXPECT_EQ(Out("outv nwld"), "2");
    EXPECT_EQ(Out("outs wrld 0 outs \" \" outs wrld 1"), "A B");
    // The lookup by name is exact: "b" does not find B, and Startup has no index although its
    // folder exists.
    EXPECT_EQ(Out("outv wnti \"B\" outs \" \" outv wnti \"b\" outs \" \" outv wnti \"Startup\""), "1 -1 -1");
    platform::ResetDialogAnswers();
    testing::internal::CaptureStderr();
    // Out also demands that the script did not fail, so a bad index is reported by the dialog
    // alone and the script runs on with an empty string.
    EXPECT_EQ(Out("outs wrld 2"), "");
    const std::string dialog = testing::internal::GetCapturedStderr();
    EXPECT_NE(dialog.find(theCatalogue().Get("archive_error", 9)), std::string::npos) << dialog;
}

TEST_F(WorldCommands, OnlyPlainWorldNamesReachTheFileSystem) {
    MakeWorlds();
    // This folder lies beside Worlds, just where "../x" leads from inside it, so a deletion that
    // followed the path would be noticed.
    std::filesystem::create_directories(temp.Path() / "x");
    for (const char* bad : {"..", ".", "", "../x", "A/..", "a\\\\b", "c:d"}) {
        const std::string name = std::string("\"") + bad + "\"";
        // Deletion comes first, while the folders still stand. "A/.." is in the list because it
        // starts with a real world but resolves to the Worlds folder itself.
        Out("delw " + name + " wrld " + name + " load " + name);
        EXPECT_TRUE(std::filesystem::exists(temp.Path() / "x")) << bad;
        EXPECT_TRUE(WorldExists("A")) << bad;
    }
    EXPECT_FALSE(WorldExists("c:d"));
    EXPECT_EQ(Out("outv nwld"), "2");
    // A missing world is left alone without a report.
    platform::ResetDialogAnswers();
    testing::internal::CaptureStderr();
    Out("delw \"Nowhere\"");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // The counterpart to the refusals: with plain names the same commands do create and delete, so
    // the checks above do not pass merely because nothing works.
    Out("wrld \"C\" delw \"A\"");
    EXPECT_TRUE(WorldExists("C"));
    EXPECT_FALSE(WorldExists("A"));
    // The first pair is spelled out because the bare braces after it give the loop no type. A
    // leading dot alone does not make a name unfit, as ".x" shows.
    for (const auto& [name, plain] : {std::pair<const char*, bool>{"World 1", true},
                                      {"..", false},
                                      {"a/b", false},
                                      {"a\\b", false},
                                      {"a:b", false},
                                      {"", false},
                                      {".x", true}})
        EXPECT_EQ(World::IsPlainWorldName(name), plain) << name;
    // The length of 3 keeps the zero byte inside the string. Built without it, the name would end
    // at "a" and count as plain.
    EXPECT_FALSE(World::IsPlainWorldName(std::string("a\0b", 3)));
}

TEST_F(WorldCommands, ClockValuesFollowTheWorldTick) {
    // A default day is 24,000 ticks, split into five times of day of 4,800. So 23,999 is still
    // time 4 and 24,000 is time 0 again; 72,000 is day 3, the first of season 1; 288,000 is day
    // 12, which starts year 1.
    const std::uint32_t ticks[] = {23999, 24000, 72000, 72000, 288000, 4800, 4799};
    const char* values[] = {"time", "time", "sean", "date", "year", "time", "time"};
    std::string got;
    for (int i = 0; i < 7; ++i) {
        world->SetWorldTick(ticks[i]);
        got += (i ? " " : "") + Out(std::string("outv ") + values[i]);
    }
    EXPECT_EQ(got, "4 0 1 0 1 1 0");
    EXPECT_EQ(Out("outv wtik"), "4799");
}

// Each case starts from the default calendar (20 minutes a day, 3 days a
// season, 4 seasons, 12 days a year), gives the three settings and reads
// TIME, SEAN, DATE and YEAR at ticks 100,000 and 4,294,967,294. A length of
// 0 or below is not given; one that would make a day, season or year too
// long for the clock (or wrap it to 0) leaves the calendar as it was.
TEST_F(WorldCommands, CalendarSettingsNeverBreakTheClock) {
    // At tick 100,000 four days of 24,000 have passed with 4,000 ticks over: time 0, and day 4 is
    // date 1 of season 1 in year 0. At the other tick 178,956 days have passed with 23,294 over:
    // time 4, and 178,956 / 12 gives year 14,913.
    const std::string defaults = "0 1 1 0|4 0 0 14913";
    // A minute is 1,200 ticks, so a 12-day year takes 14,400 ticks for each minute of the day.
    // With 298,261 minutes that is 4,294,958,400, just below 2^32; with 298,262 it is
    // 4,294,972,800, which no longer fits.
    struct Case {
        int minutes, days, seasons;
        std::string expected;
    } cases[] = {
        {0, 0, 0, defaults},
        {1, 0, 0, "1 3 2 6|2 2 1 298261"},
        {-1, 0, 0, defaults},
        {268435456, 0, 0, defaults},        // a day of 2^32 x 75 ticks
        {298261, 0, 0, "0 0 0 0|0 0 0 1"},  // the longest 12-day year that fits
        {298262, 0, 0, defaults},
        {2147483647, 0, 0, defaults},
        {0, 1, 0, "0 1 0 0|4 0 0 14913"},
        {0, -1, 0, defaults},
        {0, 67108864, 0, defaults},  // a season of 2^32 x 375 ticks
        {0, 0, 1, "0 0 1 0|4 0 0 14913"},
        {0, 0, -1, defaults},
        {0, 0, 2147483647, "0 745661500 1 0|4 173700109 0 14913"},
        {1, 65536, 65536, defaults},  // 2^32 days a year
        {1, 1, 1, "1 0 0 83|2 0 0 3579139"},
        {7, 2, 3, "4 2 1 1|3 1 1 85217"},
    };
    // The rgam stands last so that it finds all three variables already set.
    auto set = [](int minutes, int days, int seasons) {
        return "setv game \"engine_LengthOfDayInMinutes\" " + std::to_string(minutes) +
               " setv game \"engine_LengthOfSeasonInDays\" " + std::to_string(days) +
               " setv game \"engine_NumberOfSeasons\" " + std::to_string(seasons) + " rgam";
    };
    for (const Case& c : cases) {
        // Puts the default calendar back first. A setting of 0 counts as not given, so without
        // this a length from the case before would carry over into the next one.
        Out(set(20, 3, 4));
        Out(set(c.minutes, c.days, c.seasons));
        std::string got;
        // The second tick is 2^32 - 2, almost the last a 32-bit clock can hold, where a length
        // that wrapped would show.
        for (const std::uint32_t tick : {100000u, 4294967294u}) {
            world->SetWorldTick(tick);
            got += (got.empty() ? "" : "|") +
                   Out("outv time outs \" \" outv sean outs \" \" outv date outs \" \" outv year");
        }
        EXPECT_EQ(got, c.expected) << c.minutes << " " << c.days << " " << c.seasons;
    }
}

TEST_F(WorldCommands, GameVariablesIdentityAndFixedFacts) {
    EXPECT_EQ(Out("outv game \"engine_zlib_compression\" outs \" \" outv game "
                  "\"engine_multiple_birth_identical_chance\" outs \" \" outv game "
                  "\"engine_distance_before_port_line_snaps\""),
              "6 0.500000 800.000000");
    const std::string wuid = Out("outs wuid");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the identifier begins with this prefix. What follows the prefix is left unchecked.
    EXPECT_EQ(wuid.rfind(std::string(theCatalogue().Get("World Friendly Name", 0)) + "-", 0), 0u) << wuid;
    EXPECT_EQ(Out("outs wnam"), "");
    EXPECT_EQ(Out("outv vmjr outs \" \" outv vmnr outs \" \" outs buty"), "1 158 Look, it just IS, okay!");
}

TEST_F(WorldCommands, PauseAndMuteSwitches) {
    // The 2 is sent while the world is paused and reads back as 0, so it ends the pause just as 0
    // does.
    EXPECT_EQ(Out("wpau 1 outv wpau wpau 2 outv wpau wpau 1 outv wpau wpau 0 outv wpau"), "1010");
    // The first number masks the old state and the second changes it: the old state masked with 0,
    // then 1, gives 1; 1 masked with 3, then 0, stays 1. The second call therefore reads the state
    // without altering it, and state 1 mutes the effects but not the music.
    EXPECT_EQ(Out("outv mute 0 1 outs \" \" outv mute 3 0"), "1 1");
    EXPECT_TRUE(effects.IsMuted());
    EXPECT_FALSE(musicSound.IsMuted());
}

TEST_F(WorldCommands, TintTableIndexesOutsideTheTableAreRunErrorsThatMakeNothing) {
    for (const char* index : {"-1", "256", "100000000"}) {
        const RunResult r = RunScript(std::string("wtnt ") + index + " 128 128 128 0 0");
        EXPECT_TRUE(r.failed) << index;
        EXPECT_EQ(r.error, theCatalogue().Get("skiv", 21)) << index;
    }
    // The index is refused before the table grows, so even 100000000 leaves it empty. A valid
    // index of 3 then makes entries 0 to 3, hence the count of 4.
    EXPECT_EQ(world->GetTintManagerCount(), 0u);
    Out("wtnt 3 200 128 128 128 128");
    EXPECT_EQ(world->GetTintManagerCount(), 4u);
    EXPECT_EQ(world->GetTintManager(3).GetRed(), 200);
}

TEST_F(WorldCommands, RealTimeFormatting) {
    EXPECT_EQ(Out("outs rtif 0 \"\""), "");
    // One day after the epoch rather than 0, because in time zones west of Greenwich second 0
    // still falls in 1969.
    EXPECT_EQ(Out("outs rtif 86400 \"%Y\""), "1970");
    // Twice the room strftime has: nothing.
    EXPECT_EQ(Out("sets va00 \"\" reps 3000 adds va00 \"%Y\" repe outs rtif 0 va00"), "");
    const std::string now = Out("outv rtim");
    // This second lies in November 2023, so a machine whose clock is set earlier fails here.
    EXPECT_GT(std::stoll(now), 1700000000LL);
    const int day = std::stoi(Out("outv dayt"));
    const int month = std::stoi(Out("outv mont"));
    EXPECT_TRUE(day >= 1 && day <= 31 && month >= 1 && month <= 12);
}

TEST_F(WorldCommands, MessagesFromScriptsReachTheirReceivers) {
    Install(2, 2, 2, 10, "setv ov00 _p1_ seta ov01 from");
    AgentHandle agent = agent_test::RegisterKind(2, 2, 2);
    SKIVVar target;
    target.SetAgent(agent);
    // The game variable carries the agent into the scripts, which have no other way to name it.
    world->GetGameVariable("target").SetAgent(agent);
    Out("mesg wrt+ game \"target\" 10 42 0 0");
    // The script only queues the message. Nothing reaches the agent's variables until the queue is
    // dispatched.
    world->DispatchMessages();
    EXPECT_EQ(agent.GetAgent().objectVariables[0].GetInteger(), 42);
    EXPECT_TRUE(agent.GetAgent().objectVariables[1].GetAgent().IsNull());  // sent from an injected script

    const RunResult r = RunScript("mesg writ null 10");
    EXPECT_TRUE(r.invalidAgent) << r.error;
    // A message to no agent stops the script with the invalid agent error before anything is
    // queued.
    EXPECT_EQ(world->GetMessageQueue().GetImmediateCount(), 0u);

    world->SetSelectedCreature(agent);
    EXPECT_EQ(Out("doif quib eq game \"target\" outs \"yes\" endi"), "yes");
}

}  // namespace
