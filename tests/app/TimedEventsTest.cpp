// The timed events of the "tuk_" game variables under a fake clock, and the
// settings the application takes from the game variables.
#include <gtest/gtest.h>

#include "app/AppTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "world/World.h"

namespace {

// A world that records the timed events' calls.
class RecordingWorld : public World {
public:
    std::vector<std::string> calls;
    void ActivateBirthdayBanner() override { calls.push_back("banner"); }
    void ActivateCountdownClock(bool second, int pose) override {
        calls.push_back(std::string(second ? "second" : "first") + " activation pose " + std::to_string(pose));
    }
    void SetCountdownClockPose(int pose) override { calls.push_back("pose " + std::to_string(pose)); }
    void SendCountdownClockMessage() override { calls.push_back("message"); }
    void ApplyQuitTimeChemicals() override { calls.push_back("chemicals"); }
};

SYSTEMTIME Clock(int hour, int minute, int day = 1, int month = 6) {
    SYSTEMTIME t;
    t.wYear = 2024;
    t.wMonth = static_cast<std::uint16_t>(month);
    t.wDay = static_cast<std::uint16_t>(day);
    t.wHour = static_cast<std::uint16_t>(hour);
    t.wMinute = static_cast<std::uint16_t>(minute);
    return t;
}

// An application of its own (not the program's), started at a given time,
// with a recording world holding the given "tuk_" strings.
struct TimedApp {
    App app;
    RecordingWorld* world = new RecordingWorld();
    SYSTEMTIME now;

    TimedApp(SYSTEMTIME start, const std::string& quitTime, const std::string& gameLength = "",
             const std::string& birthDate = "") {
        apptest::LoadDemoCatalogue();
        world->Init();
        world->GetGameVariable("tuk_useparentmenu").SetInteger(1);
        if (!quitTime.empty())
            world->GetGameVariable("tuk_quittime").SetString(quitTime);
        if (!gameLength.empty())
            world->GetGameVariable("tuk_gamelength").SetString(gameLength);
        if (!birthDate.empty())
            world->GetGameVariable("tuk_birthdate").SetString(birthDate);
        app.AdoptWorld(std::unique_ptr<World>(world));
        now = start;
        app.SetClock([this] { return now; });
        // The start time is taken from the clock as App::Init does.
        SetStartTime(start);
        app.ReadGameVariableSettings();
    }
    void SetStartTime(SYSTEMTIME start) { const_cast<SYSTEMTIME&>(app.GetStartTime()) = start; }
    std::vector<std::string> At(int hour, int minute) {
        world->calls.clear();
        now = Clock(hour, minute);
        app.UpdateTimedEvents();
        return world->calls;
    }
};

using Calls = std::vector<std::string>;

TEST(TimedEvents, CountdownToAQuitTimeRunsMinuteByMinuteAndEndsWithTheClocksMessage) {
    TimedApp t(Clock(17, 0), "17:30:00");
    EXPECT_EQ(t.At(17, 18), (Calls{"second activation pose 0"}));
    EXPECT_EQ(t.At(17, 19), Calls{});
    EXPECT_EQ(t.At(17, 22), (Calls{"second activation pose 7"}));
    EXPECT_EQ(t.At(17, 25), (Calls{"first activation pose 8", "chemicals", "pose 0"}));
    EXPECT_EQ(t.At(17, 26), (Calls{"pose 1"}));
    EXPECT_EQ(t.At(17, 29), (Calls{"pose 4"}));
    EXPECT_EQ(t.At(17, 30), (Calls{"pose 5", "message"}));
    EXPECT_EQ(t.At(17, 31), Calls{});
}

TEST(TimedEvents, GameLengthEndingBeforeTheQuitTimeGivesTheEffectiveQuitTime) {
    TimedApp t(Clock(16, 45), "18:00:00", "1:00:00");
    EXPECT_EQ(t.app.GetEffectiveQuitTime().wHour, 17);
    EXPECT_EQ(t.app.GetEffectiveQuitTime().wMinute, 45);
    // The countdown counts to 17:45 in the hour before and in the same hour;
    // neither the countdown nor the quit comes early.
    EXPECT_EQ(t.At(16, 58), Calls{});
    EXPECT_EQ(t.At(17, 29), Calls{});
    EXPECT_EQ(t.At(17, 30), (Calls{"second activation pose 0"}));
    EXPECT_EQ(t.At(17, 40), (Calls{"first activation pose 8", "chemicals", "pose 0"}));
    EXPECT_EQ(t.At(17, 45), (Calls{"pose 5", "message"}));
}

TEST(TimedEvents, CountdownAcrossTheHourCountsToTheQuitMinute) {
    TimedApp t(Clock(9, 0), "10:10:00");
    EXPECT_EQ(t.At(9, 50), Calls{});  // twenty minutes left
    EXPECT_EQ(t.At(9, 56), (Calls{"second activation pose 0"}));
    EXPECT_EQ(t.At(10, 2), (Calls{"second activation pose 7"}));
    EXPECT_EQ(t.At(10, 7), (Calls{"first activation pose 8", "chemicals", "pose 2"}));
}

TEST(TimedEvents, PastTheQuitHourTheChemicalsComeAtOnceAndTheClockFinishes) {
    TimedApp t(Clock(20, 0), "19:15:00");
    EXPECT_EQ(t.At(20, 5), (Calls{"first activation pose 8", "chemicals", "pose 5", "message"}));
    EXPECT_EQ(t.At(20, 6), Calls{});
}

TEST(TimedEvents, NothingHappensInTheHourAfterMidnightOrWhenTheEventsAreOff) {
    TimedApp t(Clock(0, 0), "0:30:00", "", "1\\6\\1990");
    EXPECT_EQ(t.At(0, 20), Calls{});
    t.world->GetGameVariable("tuk_useparentmenu").SetInteger(0);
    t.app.ReadGameVariableSettings();
    EXPECT_EQ(t.At(12, 0), Calls{});
}

TEST(TimedEvents, BirthdayBannerOnTheBirthDate) {
    TimedApp t(Clock(9, 0), "", "", "24\\12\\1999");
    t.now = Clock(10, 0, 24, 12);
    t.world->calls.clear();
    t.app.UpdateTimedEvents();
    EXPECT_EQ(t.world->calls, (Calls{"banner"}));
    EXPECT_EQ(t.At(10, 0), Calls{});  // 1 June
}

SYSTEMTIME At(int day, int hour, int minute, int second = 0) {
    SYSTEMTIME t = Clock(hour, minute, day);
    t.wSecond = static_cast<std::uint16_t>(second);
    return t;
}

// The world's record of its last run, as a save stamps it: the save time
// and the play time since the start of the run that saved it.
void RecordLastRun(World& world, const SYSTEMTIME& started, const SYSTEMTIME& saved) {
    SYSTEMTIME& programStart = const_cast<SYSTEMTIME&>(theApp().GetStartTime());
    const SYSTEMTIME kept = programStart;
    programStart = started;
    world.SetSaveTime(saved);
    world.StampRunLength();
    programStart = kept;
}

TEST(TimedEvents, APerDayGameLengthLosesWhatTheLastRunPlayedToday) {
    struct Case {
        const char* what;
        int perDay;
        const char* length;
        SYSTEMTIME started, saved;    // the last run's
        int hours, minutes, seconds;  // the game length left
    };
    // This run starts at 16:00 on 2 June.
    const Case cases[] = {
        {"twenty minutes played", 1, "1:00:00", At(2, 10, 0), At(2, 10, 20), 0, 40, 0},
        {"down to the second", 1, "0:45:30", At(2, 10, 0), At(2, 10, 20, 40), 0, 24, 50},
        // Played over the turn of an hour and of a minute: 20 minutes and
        // 9 minutes 20 seconds, not the 1 hour and 10 minutes the changed
        // clock fields alone would say.
        {"over the hour", 1, "1:00:00", At(2, 10, 50), At(2, 11, 10), 0, 40, 0},
        {"over the minute", 1, "0:45:30", At(2, 10, 10, 50), At(2, 10, 20, 10), 0, 36, 10},
        {"from the last day of May", 1, "1:00:00", Clock(23, 50, 31, 5), At(2, 0, 20), 0, 40, 0},
        {"more than the length", 1, "1:00:00", At(2, 10, 0), At(2, 11, 30), 0, 2, 0},
        {"a run from yesterday counts from midnight", 1, "1:00:00", At(1, 23, 0), At(2, 0, 30), 0, 30, 0},
        {"saved yesterday", 1, "1:00:00", At(1, 10, 0), At(1, 10, 20), 1, 0, 0},
        {"saved by this run", 1, "1:00:00", At(2, 16, 0), At(2, 16, 20), 1, 0, 0},
        {"not per day", 0, "1:00:00", At(2, 10, 0), At(2, 10, 20), 1, 0, 0},
        {"no game length", 1, "", At(2, 10, 0), At(2, 10, 20), 0, 0, 0},
    };
    for (const Case& c : cases) {
        TimedApp t(At(2, 16, 0), "", c.length);
        t.now = At(2, 16, 30);
        RecordLastRun(*t.world, c.started, c.saved);
        t.world->GetGameVariable("tuk_gamelengthIsPerDay").SetInteger(c.perDay);
        t.app.ReadGameVariableSettings();
        const SYSTEMTIME& left = t.app.GetGameLength();
        EXPECT_EQ(left.wHour, c.hours) << c.what;
        EXPECT_EQ(left.wMinute, c.minutes) << c.what;
        EXPECT_EQ(left.wSecond, c.seconds) << c.what;
    }
    // What is left counts from this run's start.
    TimedApp t(At(2, 16, 0), "", "1:00:00");
    RecordLastRun(*t.world, At(2, 10, 0), At(2, 10, 20));
    t.world->GetGameVariable("tuk_gamelengthIsPerDay").SetInteger(1);
    t.app.ReadGameVariableSettings();
    EXPECT_EQ(t.app.GetEffectiveQuitTime().wHour, 16);
    EXPECT_EQ(t.app.GetEffectiveQuitTime().wMinute, 40);
}

TEST(ParseDateOrTime, DatesTimesAndShortTexts) {
    struct Case {
        const char* text;
        bool result;
        int a, b, c;  // day month year, or hour minute second
        bool date;
    };
    const Case cases[] = {
        {"24\\12\\1999", true, 24, 12, 1999, true},
        {"3\\\\4\\\\2001", true, 3, 4, 2001, true},  // runs of backslashes are one separator
        {"17:30:00", true, 17, 30, 0, false},
        {"7:x5:9", true, 7, 0, 9, false},
        {"17:30", false, 17, 30, 0, false},
        {"noon", true, 0, 0, 0, false},
        {"", true, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SYSTEMTIME t;
        EXPECT_EQ(App::ParseDateOrTime(t, c.text), c.result) << c.text;
        if (c.date) {
            EXPECT_EQ(t.wDay, c.a) << c.text;
            EXPECT_EQ(t.wMonth, c.b) << c.text;
            EXPECT_EQ(t.wYear, c.c) << c.text;
        } else {
            EXPECT_EQ(t.wHour, c.a) << c.text;
            EXPECT_EQ(t.wMinute, c.b) << c.text;
            EXPECT_EQ(t.wSecond, c.c) << c.text;
        }
    }
}

TEST(AppSettings, GameVariablesOfUnexpectedTypesAndWolfFlagsAndPace) {
    App app;
    auto* world = new World();
    apptest::LoadDemoCatalogue();
    world->Init();
    app.AdoptWorld(std::unique_ptr<World>(world));
    EXPECT_FLOAT_EQ(app.GetTickRateFactor(), 0.9f);  // ten initial ticks of 45 ms
    EXPECT_EQ(app.GetZlibCompressionLevel(), 6);

    world->GetGameVariable("engine_plane_for_lines").SetInteger(0);
    app.ReadGameVariableSettings();
    EXPECT_EQ(app.GetPlaneForLines(), 9998);
    world->GetGameVariable("engine_plane_for_lines").SetInteger(500);
    world->GetGameVariable("engine_distance_before_port_line_warns").SetInteger(5);
    app.ReadGameVariableSettings();
    EXPECT_EQ(app.GetPlaneForLines(), 500);
    world->GetGameVariable("engine_plane_for_lines").SetString("high");
    app.ReadGameVariableSettings();
    EXPECT_EQ(app.GetPlaneForLines(), 500);                  // another type leaves it
    EXPECT_FLOAT_EQ(app.GetPortLineWarnDistance(), 600.0f);  // an integer is not a float

    EXPECT_EQ(app.SetWolfFlags(0, 2), 2);
    EXPECT_TRUE(app.IsFastestTicks());
    EXPECT_FALSE(app.IsRenderingOn());
    EXPECT_EQ(app.SetWolfFlags(15, 9), 11);
    EXPECT_TRUE(app.IsAutoKill());
}

// The switches the engine reads through the host, each from its game
// variable, on a read and on a refresh.
TEST(AppSettings, SwitchesFollowTheirGameVariables) {
    App app;
    auto* world = new World();
    apptest::LoadDemoCatalogue();
    world->Init();
    app.AdoptWorld(std::unique_ptr<World>(world));
    struct Case {
        const char* variable;
        std::function<int()> setting;
    };
    const Case cases[] = {
        {"engine_playAllSoundsAtMaximumLevel", [&] { return app.GetPlayAllSoundsAtMaximum() ? 1 : 0; }},
        {"engine_usemidimusicsystem", [&] { return app.GetUseMidiMusic() ? 1 : 0; }},
        {"engine_creature_pickup_status", [&] { return app.GetCreaturePickupStatus(); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.setting(), 0) << c.variable;
        world->GetGameVariable(c.variable).SetInteger(1);
        app.ReadGameVariableSettings();
        EXPECT_EQ(c.setting(), 1) << c.variable;
        world->GetGameVariable(c.variable).SetInteger(0);
        app.RefreshGameVariableSettings();
        EXPECT_EQ(c.setting(), 0) << c.variable;
    }
    world->GetGameVariable("engine_creature_pickup_status").SetInteger(3);
    app.RefreshGameVariableSettings();
    EXPECT_EQ(app.GetCreaturePickupStatus(), 3);
}

TEST(AppSettings, AFullScreenToggleRequestIsTakenOnce) {
    App app;
    EXPECT_FALSE(app.TakeFullScreenToggleRequest());
    app.RequestFullScreenToggle();
    EXPECT_TRUE(app.TakeFullScreenToggleRequest());
    EXPECT_FALSE(app.TakeFullScreenToggleRequest()) << "taken once";
}

}  // namespace
