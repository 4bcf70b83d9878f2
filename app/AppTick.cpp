// The application's tick, its settings from the game variables, the timed
// events of the "tuk_" variables and the orderly shutdown.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <tuple>

#include "agents/AgentManager.h"
#include "agents/EventScriptNumbers.h"
#include "app/App.h"
#include "common/KeyboardFocus.h"
#include "app/MainWindow.h"
#include "app/OmbrelianMain.h"
#include "app/SharedMemoryInterface.h"
#include "common/Catalogue.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/ErrorMessageHandler.h"
#include "common/FlightRecorder.h"
#include "display/Bitmap.h"
#include "display/DisplayEngine.h"
#include "display/EntityImage.h"
#include "display/MainCamera.h"
#include "display/SharedDrawList.h"
#include "display/SharedGallery.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "pray/PrayManager.h"
#include "skiv/RequestManager.h"
#include "skiv/SKIVVar.h"
#include "sound/MusicManager.h"
#include "sound/SoundManager.h"
#include "world/World.h"

namespace {

// A time is valid when its hour is 1-24, minute and second at most 59 and
// milliseconds at most 999.
bool IsValidTime(const SYSTEMTIME& t) {
    // A cleared SYSTEMTIME has hour 0 and so fails here, which is how an unset quit time is told
    // from a set one.
    return t.wHour >= 1 && t.wHour <= 24 && t.wMinute <= 59 && t.wSecond <= 59 && t.wMilliseconds <= 999;
}

// Reads as "no length given" for a game length; the date fields and the milliseconds are not
// looked at.
bool IsZeroTime(const SYSTEMTIME& t) { return t.wHour == 0 && t.wMinute == 0 && t.wSecond == 0; }

// The year is not checked, since the birthday is matched by month and day alone.
bool IsValidDate(const SYSTEMTIME& t) { return t.wDay != 0 && t.wMonth != 0; }

// A variable of another type counts as 0, so a switch read through this is off unless it holds an
// integer.
int ReadInteger(SKIVVar& variable) { return variable.GetType() == SKIVVar::typeInteger ? variable.GetInteger() : 0; }

// A variable of another type gives an empty string, which ParseDateOrTime takes as nothing to
// parse and so leaves its target as it was.
std::string ReadString(SKIVVar& variable) {
    return variable.GetType() == SKIVVar::typeString ? variable.GetString() : std::string();
}

constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 60 * kSecondsPerMinute;
constexpr std::int64_t kSecondsPerDay = 24 * kSecondsPerHour;
// What a per-day game length leaves when today's play has used it up.
constexpr std::int64_t kShortestGameLength = 2 * kSecondsPerMinute;

// Counts from midnight and drops the milliseconds: 1:30:05 gives 3600 + 1800 + 5 = 5405.
std::int64_t SecondsOfDay(const SYSTEMTIME& t) {
    return t.wHour * kSecondsPerHour + t.wMinute * kSecondsPerMinute + t.wSecond;
}

bool SameDate(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

// Compares field by field from the year down, so a later field matters only when all before it are
// equal. The day of the week is left out because it says nothing about order.
bool Earlier(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return std::tie(a.wYear, a.wMonth, a.wDay, a.wHour, a.wMinute, a.wSecond, a.wMilliseconds) <
           std::tie(b.wYear, b.wMonth, b.wDay, b.wHour, b.wMinute, b.wSecond, b.wMilliseconds);
}

// A recorded run length in seconds; a run over months or years is longer
// than any day.
std::int64_t RunLengthSeconds(const SYSTEMTIME& length) {
    if (length.wYear != 0 || length.wMonth != 0)
        return kSecondsPerDay;
    // Here wDay is a number of elapsed days, not a day of the month: 1 day and 2 hours give 86400
    // + 7200 = 93600.
    return length.wDay * kSecondsPerDay + SecondsOfDay(length);
}

const char* const kProgressTag = "progress_indicators";
// These two entries are counted from the start of the tag and are shared by all indicators; the
// offsets below are added to an indicator's own first entry.
constexpr int kProgressBackgroundEntry = 0;
constexpr int kProgressSpriteEntry = 1;
// An indicator's entries after its first, which holds the bar's pose.
constexpr int kProgressFrameX = 1;
constexpr int kProgressFrameY = 2;
constexpr int kProgressFramePose = 3;
constexpr int kProgressBarX = 4;
constexpr int kProgressBarY = 5;
// A frame position of -1 centres the frame on the display.
constexpr int kProgressCentred = -1;
constexpr int kProgressPlane = 1000;
constexpr int kNoTransition = 0;
const IntRect kProgressBackgroundArea(0, 0, 800, 600);

// Goes through atoi, so text that does not start with a number reads as 0.
int ProgressNumber(int entry) { return std::atoi(theCatalogue().Get(kProgressTag, entry)); }

// The scripts get an empty agent handle and the same default variable for both parameters, so they
// learn only that the size changed.
void RunWindowResizedScripts() {
    SKIVVar zero;
    theAgentManager().ExecuteScriptOnAllAgents(eventWindowResized, AgentHandle(), zero, zero);
}

}  // namespace

// Reading the request also clears it, so one request is reported to one caller once.
bool App::TakeFullScreenToggleRequest() {
    const bool requested = m_fullScreenToggleRequested;
    m_fullScreenToggleRequested = false;
    return requested;
}

// Runs one tick. Work put off by flags (error box, window changes, save, quit, world switch) comes
// first, then timed events and input, then the world, and the camera last, so that the frame shows
// the state this tick produced.
void App::UpdateApp() {
    const std::uint32_t now = platform::timeGetTime();
    // The subtraction is unsigned, so the interval stays right when the millisecond counter wraps:
    // from 0xFFFFFFF0 to 0x10 is 32.
    m_tickInterval = static_cast<int>(now - m_lastTickStart);
    m_lastTickStart = now;

    // The first frame of the tick refreshes every drawable's bounds.
    theSharedDrawList().SetBoundsUpdated(false);

    if (m_displayErrorPending) {
        const std::string text = theCatalogue().Get("display_engine", displayEngineSurfacesLost);
        // The camera has to be prepared before the box opens and told when it closes, so the two
        // calls must stay paired around it.
        theMainCamera().PrepareForMessageBox();
        platform::MessageBoxRequest box;
        box.caption = "Ombrelian 3";
        box.text = text;
        box.icon = platform::MessageBoxIcon::Error;
        box.buttons = {{platform::DialogAnswer::Ok, "OK", true, true}};
        ShowLoggedMessageBox(box);
        theMainCamera().EndMessageBox();
        m_displayErrorPending = false;
    }
    // The "once" flags are handled before the "twice" flags below. A "twice" request acts in this
    // tick and sets the "once" flag, which then acts in the next tick; with the blocks swapped,
    // both passes would fall into the same tick.
    if (m_windowMovedOnce) {
        OnWindowMoved();
        m_windowMovedOnce = false;
    }
    if (m_windowResizedOnce) {
        OnWindowResized();
        m_windowResizedOnce = false;
    }
    if (m_windowMovedTwice) {
        m_windowMovedTwice = false;
        m_windowMovedOnce = true;
        OnWindowMoved();
    }
    if (m_windowResizedTwice) {
        m_windowResizedTwice = false;
        m_windowResizedOnce = true;
        OnWindowResized();
    }
    // The save stands before the quit and the world switch, so a save asked for in the same tick
    // still writes the world that is loaded now. Without a world the request is simply dropped.
    if (m_saveRequested) {
        if (m_world)
            m_world->Save();
        m_saveRequested = false;
    }
    if (m_quitRequested) {
        theFlightRecorder().Log(FlightRecorder::SystemTrace, "Signalling termination...\n");
        SignalQuit();
        m_quitRequested = false;
    }
    if (!m_worldToLoad.empty()) {
        // The switch gets a copy, so the name stays whole even if the member changes while the
        // worlds are exchanged.
        const std::string name = m_worldToLoad;
        SwitchWorld(name);
        m_worldToLoad.clear();
    }
    UpdateTimedEvents();
    HandleInput();
    ++m_tickCount;
    if (m_world)
        m_world->Update();
    // With rendering off, m_refreshAtEndOfTick buys a single frame and is then cleared.
    if (m_renderingOn || m_refreshAtEndOfTick) {
        theMainCamera().Update();
        m_refreshAtEndOfTick = false;
    }
    // Measured from the start of the tick, so time spent in a message box or a world switch counts
    // too. The last ten durations are kept in a ring, whose index moves on before the write;
    // GetTickRateFactor averages them.
    const std::uint32_t duration = platform::timeGetTime() - m_lastTickStart;
    m_tickDurationIndex = (m_tickDurationIndex + 1) % 10;
    m_tickDurations[static_cast<std::size_t>(m_tickDurationIndex)] = static_cast<int>(duration);
}

void App::HandleIncomingRequest(SharedMemoryInterface& interface) {
    // A wake with no request of its own to answer leaves the block alone.
    if (interface.TakeRequest())
        RequestManager::HandleIncoming(interface);
}

// The camera is told first, so the scripts run when it has already dealt with the new size.
void App::OnWindowResized() {
    theMainCamera().OnWindowResized();
    RunWindowResizedScripts();
}

void App::OnWindowMoved() { theMainCamera().OnWindowMoved(); }

void App::ToggleFullScreen() {
    theMainCamera().ToggleFullScreen();
    RunWindowResizedScripts();
}

// Uses the current entry and then moves the index on, so repeated calls go 640x480, 800x600,
// 1024x768 and back to the first.
void App::CycleDisplayMode() {
    static const int modes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    const int* mode = modes[m_displayModeCycle];
    m_displayModeCycle = (m_displayModeCycle + 1) % 3;
    theMainCamera().ChangeDisplayMode(mode[0], mode[1]);
    OnWindowResized();
}

// The debug switches and the Shift key are read once before the loop, so all events of this tick
// are judged by the same state.
void App::HandleInput() {
    const bool shifted = AreShiftedDebugKeysEnabled();
    const bool debug = AreDebugKeysEnabled();
    const bool shiftHeld = m_input.IsKeyDown(VK_SHIFT);
    for (int i = 0; i < m_input.GetEventCount(); ++i) {
        const InputEvent event = m_input.GetEvent(i);
        // Characters go to the control with the keyboard focus whatever the debug keys are set to;
        // without a focus they are dropped.
        if (event.type == InputEvent::eventTranslatedChar) {
            if (KeyboardFocus* focus = m_input.GetKeyboardFocus())
                focus->TakeCharacter(event.value1);
            continue;
        }
        if (event.type != InputEvent::eventKeyDown)
            continue;
        if (shifted) {
            switch (event.value1) {
            case VK_INSERT: theMainCamera().ToggleMapImage(); break;
            case VK_PRIOR:
                if (m_world)
                    m_world->PreviousMetaRoom();
                break;
            case VK_NEXT:
                if (m_world)
                    m_world->NextMetaRoom();
                break;
            case VK_HOME: CycleDisplayMode(); break;
            case VK_DELETE: m_attentionHighlight = !m_attentionHighlight; break;
            // This lasts only until the settings are read again, as ReadGameVariableSettings
            // overwrites it from its game variable.
            case VK_END: m_skeletonDoubleSpeed = !m_skeletonDoubleSpeed; break;
            default: break;
            }
        } else if (debug && !shiftHeld) {
            // Numpad 0 to 5 select a single bit each and numpad 6 clears the highlight: numpad 3
            // gives 8.
            static const int highlights[7] = {1, 2, 4, 8, 16, 32, 0};
            if (event.value1 >= VK_NUMPAD0 && event.value1 <= VK_NUMPAD6)
                m_permissionHighlight = highlights[event.value1 - VK_NUMPAD0];
        }
    }
}

// Only the integer 1 turns the keys on. The variable is looked up on each call, so a script's
// change takes effect the next time input is handled.
bool App::AreDebugKeysEnabled() {
    if (!m_world)
        return false;
    return ReadInteger(m_world->GetGameVariable("engine_debug_keys")) == 1;
}

bool App::AreShiftedDebugKeysEnabled() { return AreDebugKeysEnabled() && m_input.IsKeyDown(VK_SHIFT); }

// Level 6 serves while no world is loaded. With a world, the variable decides alone, and one that
// is not an integer gives 0, zlib's level for no compression.
int App::GetZlibCompressionLevel() {
    if (!m_world)
        return 6;
    return ReadInteger(m_world->GetGameVariable("engine_zlib_compression"));
}

// Needs a loaded world and otherwise keeps the settings as they are. The order matters in the
// middle: the game length is parsed, then shortened by today's play, and only then used to work
// out the quit time.
void App::ReadGameVariableSettings() {
    if (!m_world)
        return;
    World& world = *m_world;
    // An integer 0 stands for the default plane 9998; a variable of another type leaves the
    // present plane alone.
    SKIVVar& plane = world.GetGameVariable("engine_plane_for_lines");
    if (plane.GetType() == SKIVVar::typeInteger)
        m_planeForLines = plane.GetInteger() == 0 ? 9998 : plane.GetInteger();
    m_playAllSoundsAtMaximum = ReadInteger(world.GetGameVariable("engine_playAllSoundsAtMaximumLevel")) != 0;
    m_skeletonDoubleSpeed = ReadInteger(world.GetGameVariable("engine_SkeletonUpdateDoubleSpeed")) != 0;
    m_timedEventsOn = ReadInteger(world.GetGameVariable("tuk_useparentmenu")) != 0;
    m_useMidiMusic = ReadInteger(world.GetGameVariable("engine_usemidimusicsystem")) != 0;
    // The times are cleared first because ParseDateOrTime writes only the fields it finds; an
    // emptied variable would otherwise leave its old time in force.
    m_quitTime = SYSTEMTIME();
    m_birthDate = SYSTEMTIME();
    m_gameLength = SYSTEMTIME();
    ParseDateOrTime(m_birthDate, ReadString(world.GetGameVariable("tuk_birthdate")));
    ParseDateOrTime(m_quitTime, ReadString(world.GetGameVariable("tuk_quittime")));
    ParseDateOrTime(m_gameLength, ReadString(world.GetGameVariable("tuk_gamelength")));
    if (ReadInteger(world.GetGameVariable("tuk_gamelengthIsPerDay")) == 1)
        ShortenGameLengthByTodaysPlay();
    ComputeQuitTime();
    m_creaturePickupStatus = ReadInteger(world.GetGameVariable("engine_creature_pickup_status"));
    // Unlike the integer settings above, the two distances keep their present values when their
    // variables are not floats.
    SKIVVar& warns = world.GetGameVariable("engine_distance_before_port_line_warns");
    if (warns.GetType() == SKIVVar::typeFloat)
        m_portLineWarnDistance = warns.GetFloat();
    SKIVVar& snaps = world.GetGameVariable("engine_distance_before_port_line_snaps");
    if (snaps.GetType() == SKIVVar::typeFloat)
        m_portLineSnapDistance = snaps.GetFloat();
}

// Takes the play of an earlier run today off the game length. With a length of 2:00:00 and a run
// of 1:30:00 saved at 15:00, 7200 - 5400 leaves 1800 seconds, or 0:30:00. It changes m_gameLength
// in place, so the length must be freshly parsed before each call or the same play is taken off
// twice. The caller has made sure of a world.
void App::ShortenGameLengthByTodaysPlay() {
    const std::int64_t length = SecondsOfDay(m_gameLength);
    // A zero length means no limit and has to stay zero; going on would turn it into the shortest
    // length.
    if (length == 0)
        return;
    const SYSTEMTIME& saved = m_world->GetSaveTime();
    // Only a run of an earlier start counts: this run's own play is the
    // time since the start, which the quit time already counts from.
    if (!SameDate(saved, m_clock()) || !Earlier(saved, m_startTime))
        return;
    // That run cannot have played today for longer than today had lasted.
    const std::int64_t played = std::min(RunLengthSeconds(m_world->GetRunLength()), SecondsOfDay(saved));
    if (played <= 0)
        return;
    // The floor also keeps the result from reaching zero, which ComputeQuitTime would read as no
    // limit at all. A length of 7200 with 7100 played leaves 100, raised to 120.
    const std::int64_t left = std::max(length - played, kShortestGameLength);
    m_gameLength.wHour = static_cast<std::uint16_t>(left / kSecondsPerHour);
    m_gameLength.wMinute = static_cast<std::uint16_t>(left % kSecondsPerHour / kSecondsPerMinute);
    m_gameLength.wSecond = static_cast<std::uint16_t>(left % kSecondsPerMinute);
}

void App::RefreshGameVariableSettings() {
    ReadGameVariableSettings();
    if (m_world)
        m_world->ReadEngineSettings();
}

// The bits are 1 for rendering, 2 for fastest ticks, 4 for a refresh at the end of the tick and 8
// for autokill. SetWolfFlags unpacks the same layout, so the two must change together.
int App::GetWolfFlags() const {
    return (m_renderingOn ? 1 : 0) | (m_fastestTicks ? 2 : 0) | (m_refreshAtEndOfTick ? 4 : 0) | (m_autokill ? 8 : 0);
}

// andMask picks the bits to keep and eorMask then flips bits in what is left. From 5, a mask of 14
// leaves 4, and flipping 2 gives 6. Masks of -1 and 0 change no flag and just return the present
// ones.
int App::SetWolfFlags(int andMask, int eorMask) {
    const int flags = (GetWolfFlags() & andMask) ^ eorMask;
    m_renderingOn = (flags & 1) != 0;
    m_fastestTicks = (flags & 2) != 0;
    m_refreshAtEndOfTick = (flags & 4) != 0;
    m_autokill = (flags & 8) != 0;
    UpdateWindowTitle();
    return flags & 15;
}

float App::GetTickRateFactor() const {
    int sum = 0;
    for (int duration : m_tickDurations)
        sum += duration;
    // The factor 0.1 makes the average of ten durations and 0.02 divides it by 50 milliseconds:
    // ten ticks of 25 ms give 250 * 0.1 * 0.02 = 0.5.
    return static_cast<float>(sum) * 0.1f * 0.02f;
}

// The change is flagged even when the new password equals the old one.
void App::SetPassword(const std::string& password) {
    m_worldPassword = password;
    m_passwordChanged = true;
}

bool App::TakePasswordChanged() {
    const bool changed = m_passwordChanged;
    m_passwordChanged = false;
    return changed;
}

// Reads day\month\year or hour:minute:second into out; a backslash decides for a date even if
// colons are present. Text with neither separator succeeds and writes nothing. With fewer than
// three numbers the result is false, but the fields read so far stay written: "20:30" sets hour
// and minute, and "25\12" sets day and month, which is enough for a birthday.
bool App::ParseDateOrTime(SYSTEMTIME& out, const std::string& text) {
    char separator = 0;
    if (text.find('\\') != std::string::npos)
        separator = '\\';
    else if (text.find(':') != std::string::npos)
        separator = ':';
    else
        return true;
    std::uint16_t* fields[3];
    if (separator == '\\') {
        fields[0] = &out.wDay;
        fields[1] = &out.wMonth;
        fields[2] = &out.wYear;
    } else {
        fields[0] = &out.wHour;
        fields[1] = &out.wMinute;
        fields[2] = &out.wSecond;
    }
    std::size_t position = 0;
    for (int i = 0; i < 3; ++i) {
        // Runs of separators count as one.
        while (position < text.size() && text[position] == separator)
            ++position;
        if (position >= text.size())
            return false;
        // The last number has no separator after it and runs to the end of the text.
        const std::size_t end = text.find(separator, position);
        const std::string number = text.substr(position, end == std::string::npos ? std::string::npos : end - position);
        *fields[i] = static_cast<std::uint16_t>(std::atoi(number.c_str()));
        // Left on the separator itself; the skipping loop of the next round steps over it.
        position = end == std::string::npos ? text.size() : end;
    }
    return true;
}

// Picks the earlier of the set quit time and the start plus the game length. A start of 14:50 with
// a length of 1:30 gives 80 minutes, so hour 15 + 1 and minute 20: 16:20. A quit time of 16:00
// wins over that, one of 18:00 does not. Seconds of the length are not counted.
void App::ComputeQuitTime() {
    m_effectiveQuitTime = m_quitTime;
    // Without a valid start or a game length, the set quit time stands as it is.
    if (!IsValidTime(m_startTime) || IsZeroTime(m_gameLength))
        return;
    SYSTEMTIME end = m_quitTime;
    const int minutes = m_startTime.wMinute + m_gameLength.wMinute;
    int hour = (m_startTime.wHour + m_gameLength.wHour) % 24;
    hour += minutes / 60;
    end.wHour = static_cast<std::uint16_t>(hour);
    end.wMinute = static_cast<std::uint16_t>(minutes % 60);
    m_effectiveQuitTime = end;
    if (end.wHour < m_quitTime.wHour)
        return;
    // No quit time was set, so the end worked out from the game length holds.
    if (!IsValidTime(m_quitTime))
        return;
    if (m_quitTime.wHour < end.wHour || (m_quitTime.wHour == end.wHour && m_quitTime.wMinute < end.wMinute))
        m_effectiveQuitTime = m_quitTime;
}

// The clock is read only when timed events are on; the work is done by the overload that takes the
// time.
void App::UpdateTimedEvents() {
    if (!m_timedEventsOn)
        return;
    UpdateTimedEvents(m_clock());
}

// Checks the birthday and the quit time against now. It runs on each tick, so what must happen
// once is guarded by m_countdownStage, m_countdownFinished and m_quitChemicalsApplied.
void App::UpdateTimedEvents(const SYSTEMTIME& now) {
    if (!m_timedEventsOn || !m_world)
        return;
    if (!IsValidTime(now))
        return;
    if (IsValidDate(m_birthDate) && m_birthDate.wMonth == now.wMonth && m_birthDate.wDay == now.wDay)
        m_world->ActivateBirthdayBanner();
    bool quitNow = false;
    if (IsValidTime(m_effectiveQuitTime)) {
        // Minutes are counted to the effective quit time itself, so neither
        // the countdown nor the quit comes early.
        const int quitHour = m_effectiveQuitTime.wHour;
        const int hour = now.wHour;
        if (quitHour < hour) {
            quitNow = true;
            // The hour has already passed. Handing over the present minute as the target makes the
            // remaining time 0, which takes the countdown straight to its end.
            UpdateCountdown(now.wMinute, quitNow, now, m_quitChemicalsApplied);
        } else if (quitHour == hour) {
            quitNow = now.wMinute >= m_effectiveQuitTime.wMinute;
            UpdateCountdown(m_effectiveQuitTime.wMinute, quitNow, now, m_quitChemicalsApplied);
        } else if (quitHour - hour == 1) {
            // The quit time lies in the next hour, so its minute is counted from this one: at
            // 15:50 with a quit time of 16:05, 65 - 50 leaves 15 minutes. A quit time further off
            // starts nothing yet.
            UpdateCountdown(60 + m_effectiveQuitTime.wMinute, quitNow, now, m_quitChemicalsApplied);
        }
    }
    // UpdateCountdown applies the chemicals itself when it reaches its last stage, so this is
    // reached only if the countdown had already finished while the chemicals were not marked as
    // applied.
    if (quitNow && !m_quitChemicalsApplied) {
        m_world->ApplyQuitTimeChemicals();
        m_quitChemicalsApplied = true;
        m_world->ActivateCountdownClock(true, 8);
    }
}

// Moves the clock through its stages by the minutes left: nothing above 15, stage 1 from 15 to 11,
// stage 2 from 10 to 6, stage 3 from 5 down. The stage is remembered so that each activation
// happens once although this runs on every tick. A world first seen with 3 minutes left goes from
// stage 0 directly to 3.
void App::UpdateCountdown(int targetMinute, bool& quitNow, const SYSTEMTIME& now, bool& chemicalsApplied) {
    if (m_countdownFinished)
        return;
    const int remaining = targetMinute - now.wMinute;
    if (remaining > 15)
        return;
    if (remaining >= 11) {
        if (m_countdownStage == 0) {
            m_countdownStage = 1;
            m_world->ActivateCountdownClock(true, 0);
        }
        return;
    }
    if (remaining >= 6) {
        if (m_countdownStage == 0 || m_countdownStage == 1) {
            m_countdownStage = 2;
            m_world->ActivateCountdownClock(true, 7);
        }
        return;
    }
    quitNow = true;
    if (m_countdownStage <= 2) {
        m_countdownStage = 3;
        m_world->ActivateCountdownClock(false, 8);
    }
    // chemicalsApplied is the caller's own member, so the dose is given once. Clearing quitNow
    // tells the caller that its own quit step is already done.
    if (!chemicalsApplied) {
        m_world->ApplyQuitTimeChemicals();
        chemicalsApplied = true;
        quitNow = false;
    }
    if (remaining >= 1) {
        // The pose counts up as the minutes run out: 5 minutes left shows pose 0, 1 minute left
        // pose 4, and the end pose 5.
        m_world->SetCountdownClockPose(5 - remaining);
    } else {
        m_world->SetCountdownClockPose(5);
        m_world->SendCountdownClockMessage();
        // Stops later calls at the top, so the message is sent once.
        m_countdownFinished = true;
    }
}

// May be called again: an indicator already made is kept. When it returns false,
// m_progressIndicator stays empty and the start, step and advance calls do nothing.
bool App::CreateProgressBar() {
    if (m_progressIndicator)
        return true;
    if (!theCatalogue().TagPresent(kProgressTag))
        return false;
    try {
        const FilePath sprite(theCatalogue().Get(kProgressTag, kProgressSpriteEntry), IMAGES_DIR);
        m_progressIndicator = std::make_unique<EntityImage>(sprite, 0, kProgressPlane, 0, 0, 0, 0);
        // Drawn straight onto the screen, never as part of a frame.
        m_progressIndicator->Unlink();
    } catch (const BasicException& e) {
        m_progressIndicator.reset();
        ErrorMessageHandler::ShowException(e, "App::CreateProgressBar");
        return false;
    }
    return true;
}

// index is the indicator's first catalogue entry. For index 2, entry 2 is the bar's pose, 3 and 4
// the frame's position, 5 the frame's pose, and 6 and 7 the bar's offset in the frame. A start
// while another indicator is active is ignored.
void App::StartProgressBar(int index) {
    if (!m_progressIndicator || !m_world || m_world->IsStartupWorld())
        return;
    DisplayEngine& display = theDisplayEngine();
    if (display.IsProgressBarActive())
        return;
    MainCamera& camera = theMainCamera();
    // Entries the catalogue lacks, or poses the sprite file lacks, cost the
    // indicator only: the load or save it shows goes on.
    try {
        // Flips are allowed while the background is brought up and then held off, so that a later
        // flip does not replace the frame and bar drawn straight onto the screen.
        camera.SetNoFlip(false);
        const std::string background = theCatalogue().Get(kProgressTag, kProgressBackgroundEntry);
        if (!background.empty())
            camera.ChangeMetaRoomWithTransition(background, kProgressBackgroundArea, 0, 0, kNoTransition, false, 0, 0);
        camera.SetNoFlip(true);

        m_progressIndicator->SetPose(ProgressNumber(index + kProgressFramePose));
        Bitmap* frame = m_progressIndicator->GetCurrentBitmap();
        if (!frame)
            return;
        // The primary surface lies over the window's client area, so client
        // positions are the surface's own.
        const IntRect& shown = display.GetDisplayRect();
        int x = ProgressNumber(index + kProgressFrameX), y = ProgressNumber(index + kProgressFrameY);
        // Centring uses the size of the frame's bitmap: a frame 300 wide on a display 800 wide
        // lands at x = 250.
        if (x == kProgressCentred)
            x = (shown.right - shown.left - frame->GetWidth()) / 2;
        if (y == kProgressCentred)
            y = (shown.bottom - shown.top - frame->GetHeight()) / 2;
        frame->SetPosition(IntPoint(x, y));
        display.DrawBitmapOnScreen(frame);

        // One image serves for both frame and bar, so the frame must be drawn before the pose
        // changes to the bar's.
        m_progressIndicator->SetPose(ProgressNumber(index));
        Bitmap* bar = m_progressIndicator->GetCurrentBitmap();
        if (!bar)
            return;
        // The bar's entries are relative to the frame's final position: with the frame at x = 250
        // and an entry of 10, the bar stands at 260.
        bar->SetPosition(
            IntPoint(x + ProgressNumber(index + kProgressBarX), y + ProgressNumber(index + kProgressBarY)));
        display.SetProgressBarBitmap(bar);
    } catch (const BasicException& e) {
        ErrorMessageHandler::ShowException(e, "App::StartProgressBar");
    }
}

void App::SetProgressBarSteps(int steps) {
    if (!m_progressIndicator || !m_world || m_world->IsStartupWorld())
        return;
    theDisplayEngine().StartProgressBar(steps);
}

void App::UpdateProgressBar() {
    if (!m_progressIndicator || !m_world || m_world->IsStartupWorld())
        return;
    theDisplayEngine().AdvanceProgressBar();
}

// Has no guard like the other progress calls, because StartProgressBar can give up after holding
// off flips, and they must be allowed again in that case too.
void App::EndProgressBar() {
    theMainCamera().SetNoFlip(false);
    theDisplayEngine().EndProgressBar();
}

void App::ShutDown() {
    FlightRecorder& log = theFlightRecorder();
    log.Log(FlightRecorder::SystemTrace, "App Shutting down...");
    theMainCamera().ShutDown();
    m_prayManager.reset();
    theMusicManager.reset();
    // The sound managers are replaced by absent ones rather than reset, so the steps that follow,
    // the world's teardown among them, do not meet an empty pointer.
    theMusicSoundManager = SoundManager::MakeAbsent();
    theSoundManager = SoundManager::MakeAbsent();
    m_progressIndicator.reset();
    m_world.reset();
    // Cleared after the world is gone, so the world is torn down with its name still in the
    // directory table.
    theDirectoryTable().SetWorldName("");
    // Shared files belong to the engine that holds the lock: a start-up
    // that never took it leaves them to that engine.
    if (m_instanceLock.IsHeld()) {
        // The files are cleaned up while the lock is still held; once it is released, another
        // engine could take it and start using them.
        theSharedGallery().CleanUp();
        m_instanceLock.Release();
    }
    log.Log(FlightRecorder::SystemTrace, "TheApp has shutdown...\n");
}
