/*
 * Sets up a new world, applies the engine settings and keeps the state that scripts reach: game
 * variables, tint tables, muting, the selected creature and the clock and banner agents. Settings
 * travel as game variables: Init gives defaults to some, and ReadEngineSettings later copies their
 * values into members and the sound managers. The clock and banner methods do nothing until
 * ReadEngineSettings has found valid agents for them.
 */
#include "world/World.h"
#include "world/CalendarLengths.h"
#include "world/DefaultMap.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/EventScriptNumbers.h"
#include "agents/MessageNumbers.h"
#include "agents/PointerAgent.h"
#include "common/AppHost.h"
#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "common/Registry.h"
#include "common/UniqueIdentifier.h"
#include "display/MainCamera.h"
#include "display/SharedDrawList.h"
#include "skiv/SkvInstaller.h"
#include "sound/SoundManager.h"

namespace {

// The eleven game variables of a new world; the last two are set after the
// unique identifier.
struct GameVariableDefault {
    // value holds the default for both kinds; Init converts it to an integer when isFloat is
    // false.
    const char* name;
    bool isFloat;
    float value;
};
constexpr GameVariableDefault kEngineDefaults[] = {
    {"engine_debug_keys", false, 1},
    {"engine_full_screen_toggle", false, 1},
    {"engine_dumb_rudedevav", false, 0},
    {"engine_zlib_compression", false, 6},
    {"engine_multiple_birth_first_chance", true, 0.0f},
    {"engine_multiple_birth_subsequent_chance", true, 0.0f},
    {"engine_multiple_birth_maximum", false, 1},
    {"engine_multiple_birth_identical_chance", true, 0.5f},
    {"engine_synchronous_learning", false, 0},
};
constexpr GameVariableDefault kPortLineDefaults[] = {
    {"engine_distance_before_port_line_warns", true, 600.0f},
    {"engine_distance_before_port_line_snaps", true, 800.0f},
};

// The message of the edition helpers: from no one, integer 0 parameters, at
// once.
void SendPlainMessage(World& world, const AgentHandle& to, int message) {
    SKIVVar zero;
    world.WriteMessage(AgentHandle(), to, message, zero, zero, 0);
}

}  // namespace

World::World() = default;

// The agents go first, while the world's members still exist. The pointer's handle is kept outside
// the world, so it is cleared here to stop it from referring to an agent of a world that is gone.
World::~World() {
    theAgentManager().KillAllAgents();
    thePointer() = AgentHandle();
    WriteBasementJournal();
}

// Brings the members back to those of a new world, then builds the default map and creates the
// pointer. Game variables are not emptied: the listed defaults are overwritten and other variables
// keep their values.
void World::Init() {
    m_loading = false;
    m_musicHoldCount = 0;
    m_loadStarted = false;
    m_metaRoomCursor = 0;
    m_name = SharedText();
    m_reservedInt = 5;
    m_birthdayBannerAgent = AgentHandle();
    m_countdownClockAgent = AgentHandle();
    m_selectedCreature = AgentHandle();
    m_birthdayBannerActivated = false;

    m_minutesPerDay = 20;
    m_daysPerSeason = 3;
    m_seasonsPerYear = 4;
    // Agrees with the two lines above: 3 days in each of 4 seasons make 12.
    m_daysPerYear = 12;
    m_worldTick = 0;
    m_paused = false;
    m_loadedFromMainFile = false;

    int format = 0;
    m_pixelFormat = theMainCamera().GetPixelFormat(format) ? format : 0;
    m_saveTime = SYSTEMTIME();
    m_runLength = SYSTEMTIME();

    // Generic because the two tables have different lengths and so different types.
    // GetGameVariable adds a name that does not exist yet.
    auto setDefaults = [this](const auto& defaults) {
        for (const GameVariableDefault& d : defaults) {
            SKIVVar& variable = GetGameVariable(d.name);
            if (d.isFloat)
                variable.SetFloat(d.value);
            else
                variable.SetInteger(static_cast<int>(d.value));
        }
    };
    setDefaults(kEngineDefaults);

    m_uniqueId = std::string(theCatalogue().Get("World Friendly Name", 0)) + "-" + GenerateUniqueIdentifier("", "");

    m_backgroundName = "GreatOutdoors";
    theRegistry().GetString(theRegistry().GetGameKeyPath(), "Default Background", m_backgroundName, HKEY_CURRENT_USER);
    setDefaults(kPortLineDefaults);
    // The map is emptied before the default one is built into it, and the background name must be
    // settled by then because the builder receives it.
    m_map.Reset();
    BuildDefaultMap(m_map, m_backgroundName);
    thePointer() = theAgentManager().CreatePointer();
}

// Answers 0 for a variable that is missing or not an integer, so callers cannot tell these from a
// stored 0. Asking for a missing one also creates it.
int World::ReadIntegerSetting(const std::string& name) {
    SKIVVar& variable = GetGameVariable(name);
    variable.ClearIfStale();
    return variable.GetType() == SKIVVar::typeInteger ? variable.GetInteger() : 0;
}

void World::ReadEngineSettings() {
    // Has to come first, since everything below reads the game variables.
    theAppHost().ReadGameVariableSettings();

    // A length of 0 or below counts as not given. A calendar whose day,
    // season or year would not fit the 32-bit world clock is refused whole:
    // the world keeps the calendar it had.
    std::int64_t minutes = m_minutesPerDay, days = m_daysPerSeason, seasons = m_seasonsPerYear,
                 daysPerYear = m_daysPerYear;
    bool complete = true;
    if (const int given = ReadIntegerSetting("engine_LengthOfDayInMinutes"); given > 0)
        minutes = given;
    else
        complete = false;
    if (const int given = ReadIntegerSetting("engine_LengthOfSeasonInDays"); given > 0)
        days = given;
    else
        complete = false;
    if (const int given = ReadIntegerSetting("engine_NumberOfSeasons"); given > 0) {
        seasons = given;
        // The year is worked out anew only if all three lengths were given: 5 days and 4 seasons
        // make 20. The product of two 32-bit values fits the 64-bit type, so it can be checked
        // before it is narrowed.
        if (complete)
            daysPerYear = days * seasons;
    }
    if (CalendarFits(seasons, days, minutes, daysPerYear)) {
        m_seasonsPerYear = static_cast<int>(seasons);
        m_daysPerSeason = static_cast<int>(days);
        m_minutesPerDay = static_cast<int>(minutes);
        m_daysPerYear = static_cast<int>(daysPerYear);
    }

    const int volume = ReadIntegerSetting("engine_volume");
    const int mute = ReadIntegerSetting("engine_mute");
    theSoundManager->SetVolumeOnMidiPlayer(volume);
    theSoundManager->SetVolume(volume);
    // Any other number leaves the player's mute state alone; a missing setting reads as 0 and
    // unmutes it.
    if (mute == 0 || mute == 1)
        theSoundManager->MuteMidiPlayer(mute == 1);
    const int mayCarry = ReadIntegerSetting("engine_pointerCanCarryObjectsBetweenMetaRooms");
    if (thePointer().IsPointerAgent())
        thePointer().GetPointerAgent().SetMayCarryBetweenMetaRooms(mayCarry != 0);

    SKIVVar& password = GetGameVariable("engine_password");
    if (!password.IsStale() && password.GetType() == SKIVVar::typeString)
        m_password = password.GetString();
    // Comes after the game variable, so a password changed through the application host wins over
    // it.
    if (theAppHost().TakePasswordChanged())
        m_password = theAppHost().GetPassword();

    SKIVVar& clock = GetGameVariable("tuk_CountdownClockAgent");
    if (!clock.IsStale() && clock.GetType() == SKIVVar::typeAgent) {
        m_countdownClockAgent = clock.GetAgent();
        // A variable of the agent type may still hold a handle to no agent, so the handle is
        // tested before the agent is used.
        if (m_countdownClockAgent.IsValid())
            m_countdownClockAgent.GetAgent().Hide();
    }
    SKIVVar& banner = GetGameVariable("tuk_BirthdayBannerAgent");
    if (!banner.IsStale() && banner.GetType() == SKIVVar::typeAgent)
        m_birthdayBannerAgent = banner.GetAgent();
}

// Never fails: an unknown name is added with a fresh value, so even a read can lengthen the list
// that GetNextGameVariableName walks. The position found by the search serves as the hint for the
// insertion, which saves a second search.
SKIVVar& World::GetGameVariable(std::string_view name) {
    auto it = m_gameVariables.lower_bound(name);
    if (it == m_gameVariables.end() || it->first != name)
        it = m_gameVariables.emplace_hint(it, std::piecewise_construct, std::forward_as_tuple(name),
                                          std::forward_as_tuple());
    return it->second;
}

// Walks the variables in key order: an empty name gives the first, and the last or an unknown name
// gives an empty string. A caller that deletes while walking must fetch the next name before
// deleting the current one.
std::string World::GetNextGameVariableName(const std::string& name) const {
    if (name.empty())
        return m_gameVariables.empty() ? std::string() : m_gameVariables.begin()->first;
    auto it = m_gameVariables.find(name);
    if (it == m_gameVariables.end() || ++it == m_gameVariables.end())
        return std::string();
    return it->first;
}

void World::DeleteGameVariable(const std::string& name) { m_gameVariables.erase(name); }

// The script is queued on each call, even when the same creature is selected again.
void World::SetSelectedCreature(const AgentHandle& creature) {
    m_selectedCreature = creature;
    SKIVVar selection;
    selection.SetAgent(creature);
    SKIVVar zero;
    theAgentManager().QueueScript(eventSelectedCreatureChanged, AgentHandle(), selection, zero);
}

TintManager& World::GetTintManager(unsigned index) {
    // A negative index arrives as a very large unsigned number and is refused here too; the cast
    // in the message shows it as negative again.
    if (index >= kTintManagerLimit)
        throw TintIndexError("World::GetTintManager: tint table " + std::to_string(static_cast<int>(index)) +
                             " is outside 0 to 255");
    // Tables are made on demand: asking for index 5 when there are 2 makes 6.
    if (index >= m_tintManagers.size())
        m_tintManagers.resize(index + 1);
    return m_tintManagers[index];
}

// Only the low eight bits of each value count, so 256 becomes 0 and -1 becomes 255.
void World::SetTintManager(unsigned index, int red, int green, int blue, int rotation, int swap) {
    GetTintManager(index).BuildTintTable(red & 0xFF, green & 0xFF, blue & 0xFF, rotation & 0xFF, swap & 0xFF);
}

// Bit 1 stands for sound and bit 2 for music. The first mask picks the bits to keep and the second
// flips bits afterwards: 3 and 0 change nothing, 0 and 3 mute both, 3 and 1 toggle the sound
// alone.
int World::SetMute(int andMask, int eorMask) {
    // An absent manager reads as not muted and ignores both requests.
    const int current = (theSoundManager->IsMuted() ? 1 : 0) | (theMusicSoundManager->IsMuted() ? 2 : 0);
    const int flags = (current & andMask) ^ eorMask;
    auto apply = [](SoundManager& manager, bool muted) {
        if (muted)
            manager.Mute();
        else
            manager.Unmute();
    };
    apply(*theSoundManager, flags & 1);
    apply(*theMusicSoundManager, flags & 2);
    return flags;
}

void World::ApplyQuitTimeChemicals() {
    // Creatures carry the chemicals; there is no creature agent yet, so the
    // creature list holds nobody to give them to.
}

// Sends the message once until Init clears the flag. Without a valid agent the flag stays unset,
// so a later call can still succeed.
void World::ActivateBirthdayBanner() {
    if (!m_birthdayBannerAgent.IsValid() || m_birthdayBannerActivated)
        return;
    SendPlainMessage(*this, m_birthdayBannerAgent, messageActivate1);
    m_birthdayBannerActivated = true;
}

void World::SetCountdownClockPose(int pose) {
    if (!m_countdownClockAgent.IsValid())
        return;
    Agent& clock = m_countdownClockAgent.GetAgent();
    // An unchanged pose is not set again, so this may be called repeatedly with the same value.
    if (clock.GetPose(0) != pose)
        clock.SetPose(pose, 1);
}

void World::SendCountdownClockMessage() {
    if (m_countdownClockAgent.IsValid())
        SendPlainMessage(*this, m_countdownClockAgent, messageCountdownClock);
}

// Unlike SetCountdownClockPose, this sets the pose even if it is unchanged, and does so before the
// message is sent.
void World::ActivateCountdownClock(bool second, int pose) {
    if (!m_countdownClockAgent.IsValid())
        return;
    m_countdownClockAgent.GetAgent().SetPose(pose, 0);
    SendPlainMessage(*this, m_countdownClockAgent, second ? messageActivate2 : messageActivate1);
}
