#pragma once
// Stand-in: lacks the map, the pointer, the message queue, creature
// histories, calendar queries, saving and loading archives, the record of
// bootstrap folders run, music choice and the tuk_ agents (their messages
// do nothing yet), and the moving of attic and basement files at loading.
// It keeps a name, the game variables, the world tick, the creature
// histories and the lists of files marked for the attic and the basement,
// and its update runs the agents' pass before the world tick advances.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/FilePath.h"
#include "skiv/SKIVVar.h"
#include "skiv/Scriptorium.h"
#include "world/HistoryStore.h"

class World {
public:
    World();
    virtual ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The defaults of a new world: time settings and the engine's game
    // variables.
    void Init();
    // Makes this the world of that name: no archive is read yet, so every
    // world starts new. Then the catalogue is read again (with the world's
    // own copy), the window counts as resized and the engine settings are
    // taken from the game variables.
    bool Load(const std::string& name, bool fromBackup);
    // Saving is not built yet: nothing is written.
    void Save();
    // One world tick: the agents' pass, then the world tick advances unless
    // the world is paused.
    void Update();
    // The world password and the application's settings from the game
    // variables.
    void ReadEngineSettings();

    // The game variable of that name, made as the integer 0 when missing.
    SKIVVar& GetGameVariable(const std::string& name);
    const std::map<std::string, SKIVVar>& GetGameVariables() const { return m_gameVariables; }
    // The first name when name is empty, else the name after it; empty at
    // the end or for a name that is not present.
    std::string GetNextGameVariableName(const std::string& name) const;
    // Erases the game variable when present.
    void DeleteGameVariable(const std::string& name);

    Scriptorium& GetScriptorium() { return m_scriptorium; }
    HistoryStore& GetHistoryStore() { return m_historyStore; }

    // A file the world no longer needs (a genome slot emptied or refilled).
    void MarkFileForAttic(const FilePath& file);
    // A file newly made by this world, unless it is marked for the attic;
    // false then.
    bool MarkFileForBasement(const FilePath& file);
    const std::vector<FilePath>& GetFilesForAttic() const { return m_filesForAttic; }
    const std::vector<FilePath>& GetFilesForBasement() const { return m_filesForBasement; }

    std::string GetWorldName() const { return m_name; }
    bool IsStartupWorld() const { return m_name == "Startup"; }
    std::uint32_t GetWorldTick() const { return m_worldTick; }
    void SetWorldTick(std::uint32_t tick) { m_worldTick = tick; }
    bool IsPaused() const { return m_paused; }
    void SetPaused(bool paused) { m_paused = paused; }
    const std::string& GetPassword() const { return m_password; }

    void NextMetaRoom();
    void PreviousMetaRoom();
    // The birthday banner, countdown clock and quit-time chemicals of the
    // timed events (virtual, so that their callers can be watched).
    virtual void ActivateBirthdayBanner();
    virtual void ActivateCountdownClock(bool second, int pose);
    virtual void SetCountdownClockPose(int pose);
    virtual void SendCountdownClockMessage();
    virtual void ApplyQuitTimeChemicals();

private:
    Scriptorium m_scriptorium;
    HistoryStore m_historyStore;
    std::vector<FilePath> m_filesForAttic;
    std::vector<FilePath> m_filesForBasement;
    std::string m_name;
    std::map<std::string, SKIVVar> m_gameVariables;
    std::uint32_t m_worldTick = 0;
    bool m_paused = false;
    bool m_loadStarted = false;
    bool m_birthdayBannerActivated = false;
    int m_countdownPose = -1;
    int m_minutesPerDay = 20;
    int m_daysPerSeason = 3;
    int m_seasonsPerYear = 4;
    int m_daysPerYear = 12;
    std::string m_password;
};
