#include "world/World.h"
#include "agents/AgentManager.h"
#include "app/App.h"
#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "display/SharedDrawList.h"
#include "skiv/SkvInstaller.h"

#include <algorithm>
#include <vector>

World::World() = default;

World::~World() = default;

void World::Init() {
    m_loadStarted = false;
    m_name.clear();
    m_birthdayBannerActivated = false;
    m_minutesPerDay = 20;
    m_daysPerSeason = 3;
    m_seasonsPerYear = 4;
    m_daysPerYear = 12;
    m_worldTick = 0;
    m_paused = false;
    struct IntegerDefault {
        const char* name;
        int value;
    };
    for (const IntegerDefault& d : {IntegerDefault{"engine_debug_keys", 1}, IntegerDefault{"engine_full_screen_toggle", 1},
                                    IntegerDefault{"engine_dumb_rudedevav", 0}, IntegerDefault{"engine_zlib_compression", 6}}) {
        GetGameVariable(d.name).SetInteger(d.value);
    }
    GetGameVariable("engine_multiple_birth_first_chance").SetFloat(0.0f);
    GetGameVariable("engine_multiple_birth_subsequent_chance").SetFloat(0.0f);
    GetGameVariable("engine_multiple_birth_maximum").SetInteger(1);
    GetGameVariable("engine_multiple_birth_identical_chance").SetFloat(0.5f);
    GetGameVariable("engine_synchronous_learning").SetInteger(0);
    GetGameVariable("engine_distance_before_port_line_warns").SetFloat(600.0f);
    GetGameVariable("engine_distance_before_port_line_snaps").SetFloat(800.0f);
}

bool World::Load(const std::string& name, bool fromBackup) {
    if (m_loadStarted) return false;
    m_loadStarted = true;
    m_name = name;
    theDirectoryTable().SetWorldName(name);
    // The drawables of the world loaded get their bounds at the next frame.
    theSharedDrawList().SetBoundsUpdated(false);
    // The world's folder comes first (an existing one is fine): the bootstrap
    // scripts may write into the world's copies of the game directories.
    if (*theApp().GetDirectory(WORLDS_DIR))
        theApp().CreateWorldDirectory(name);
    // No archive is read yet, so every world is new and runs the bootstrap
    // scripts: Startup its switcher folder, any other world the rest.
    if (IsStartupWorld()) {
        SkvInstaller installer;
    } else if (const std::string bootstrap = theApp().GetDirectory(BOOTSTRAP_DIR); !bootstrap.empty()) {
        std::vector<std::string> folders;
        GetSubdirectoriesExcept(bootstrap, {"000 Switcher"}, folders);
        std::sort(folders.begin(), folders.end());
        SkvInstaller installer(folders);
    }
    theApp().InitLocalisation();
    theApp().SignalWindowResized();
    ReadEngineSettings();
    return true;
}

void World::Save() {}

void World::Update() {
    theAgentManager().UpdateAllAgents();
    if (m_paused) return;
    // The step that would reach the largest value starts again at 0.
    m_worldTick = m_worldTick == 0xFFFFFFFEu ? 0 : m_worldTick + 1;
}

void World::ReadEngineSettings() {
    if (theApp().TakePasswordChanged()) m_password = theApp().GetPassword();
    theApp().ReadGameVariableSettings();
}

SKIVVar& World::GetGameVariable(const std::string& name) { return m_gameVariables[name]; }

std::string World::GetNextGameVariableName(const std::string& name) const {
    if (name.empty())
        return m_gameVariables.empty() ? std::string() : m_gameVariables.begin()->first;
    auto it = m_gameVariables.find(name);
    if (it == m_gameVariables.end() || ++it == m_gameVariables.end())
        return std::string();
    return it->first;
}

void World::DeleteGameVariable(const std::string& name) { m_gameVariables.erase(name); }

void World::NextMetaRoom() {}
void World::PreviousMetaRoom() {}

void World::ActivateBirthdayBanner() {
    if (m_birthdayBannerActivated) return;
    m_birthdayBannerActivated = true;
}

void World::ActivateCountdownClock(bool, int pose) { m_countdownPose = pose; }

void World::SetCountdownClockPose(int pose) {
    if (pose != m_countdownPose) m_countdownPose = pose;
}

void World::SendCountdownClockMessage() {}
void World::ApplyQuitTimeChemicals() {}

void World::MarkFileForAttic(const FilePath& file) {
    for (const FilePath& known : m_filesForAttic)
        if (FilePathsEqual(known, file))
            return;
    m_filesForAttic.push_back(file);
}

bool World::MarkFileForBasement(const FilePath& file) {
    for (const FilePath& known : m_filesForAttic)
        if (FilePathsEqual(known, file))
            return false;
    for (const FilePath& known : m_filesForBasement)
        if (FilePathsEqual(known, file))
            return true;
    m_filesForBasement.push_back(file);
    return true;
}
