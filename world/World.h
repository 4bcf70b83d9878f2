#pragma once
// Still lacks the default map and the pointer of a new world, saving and
// loading archives with the world folders' upkeep (attic, basement, porch,
// magic file) and the record of bootstrap folders run.
//
// The simulated world as one object: the installed scripts, the map, the
// world clock and calendar, the game variables, the message queue between
// agents, the colour tint tables, the creature histories and a few special
// agents. The application owns one at a time; its update is the world's
// part of each tick.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "agents/AgentHandle.h"
#include "agents/MessageQueue.h"
#include "common/BasicException.h"
#include "common/FilePath.h"
#include "common/SystemTime.h"
#include "display/TintManager.h"
#include "skiv/SKIVVar.h"
#include "skiv/Scriptorium.h"
#include "world/HistoryStore.h"
#include "world/Map.h"

class AgentMessage;

class World {
public:
    static constexpr int kTicksPerMinute = 1200;
    // The world tick never takes this value: the step to it gives 0.
    static constexpr std::uint32_t kSkippedTick = 0xFFFFFFFFu;
    // Tint tables are addressed 0 to 255, so a script cannot ask for
    // gigabytes of tables.
    static constexpr unsigned kTintManagerLimit = 256;
    // A music choice is made on the application ticks that leave this
    // remainder by this period.
    static constexpr int kMusicPeriod = 20;
    static constexpr int kMusicPhase = 19;

    // A tint-table index outside 0 to 255.
    class TintIndexError : public BasicException {
    public:
        using BasicException::BasicException;
    };

    World();
    // Kills every agent first; the world is not saved.
    virtual ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The defaults of a new world: calendar, the engine's game variables, a
    // new unique identifier (raises Catalogue::Err when the catalogue has no
    // "World Friendly Name").
    void Init();
    // Makes this the world of that name: no archive is read yet, so every
    // world starts new. Then the catalogue is read again (with the world's
    // own copy), the window counts as resized and the engine settings are
    // taken from the game variables.
    bool Load(const std::string& name, bool fromBackup);
    // Saving is not built yet: nothing is written.
    void Save();
    // The settings the world and the application take from the game
    // variables: calendar lengths, volume and MIDI mute, password, the
    // edition helpers' agents.
    void ReadEngineSettings();

    // The tick: agents, the message pump, the music choice, the world clock
    // with the CA step and the sound managers.
    void Update();
    void DispatchMessages();
    void WriteMessage(const AgentHandle& from, const AgentHandle& to, int message, const SKIVVar& p1,
                      const SKIVVar& p2, int delay);
    void RemoveMessagesFor(const AgentHandle& agent);
    bool GetNextMessage(AgentMessage& out);
    MessageQueue& GetMessageQueue() { return m_messageQueue; }

    // Music: the choice (the argument is not used), and a track forced by a
    // script, which holds the room music off for latency choices.
    void UpdateMusic(int);
    void TriggerMusicTrack(const std::string& track, int latency);
    int GetMusicHoldCount() const { return m_musicHoldCount; }

    // Metaroom switching.
    bool SetMetaRoom(int metaroom, int transition, int cameraX, int cameraY, bool centred);
    int GetMetaRoomCount() const { return m_map.GetMetaRoomCount(); }
    bool NextMetaRoom();
    bool PreviousMetaRoom();

    // The calendar, of the world tick (current) or of the given tick.
    int GetTimeOfDay(bool current, std::uint32_t tick) const;
    int GetYear(bool current, std::uint32_t tick) const;
    int GetSeason(bool current, std::uint32_t tick) const;
    int GetDayInSeason(bool current, std::uint32_t tick) const;

    // The game variable of that name, made as the integer 0 when missing.
    SKIVVar& GetGameVariable(const std::string& name);
    const std::map<std::string, SKIVVar>& GetGameVariables() const { return m_gameVariables; }
    // The first name when name is empty, else the name after it; empty at
    // the end or for a name that is not present.
    std::string GetNextGameVariableName(const std::string& name) const;
    // Erases the game variable when present.
    void DeleteGameVariable(const std::string& name);

    // The selected creature; a change queues script 120 on every agent.
    AgentHandle GetSelectedCreature() const { return m_selectedCreature; }
    void SetSelectedCreature(const AgentHandle& creature);

    // Tint tables by index 0 to 255, made (neutral) when missing; other
    // indexes throw TintIndexError and make nothing.
    TintManager& GetTintManager(unsigned index);
    void SetTintManager(unsigned index, int red, int green, int blue, int rotation, int swap);
    std::size_t GetTintManagerCount() const { return m_tintManagers.size(); }

    // Sound mute flags (1 effects, 2 music): (current AND andMask) XOR
    // eorMask, applied to both managers; a missing manager counts as not
    // muted and is left alone.
    int SetMute(int andMask, int eorMask);

    // The world list: the folders of the Worlds directory but "Startup".
    int RefreshWorldNames();
    bool GetWorldNameByIndex(int index, std::string& name);
    bool GetWorldPassword(int index, std::string& password);
    // Deletes the world's folder with everything in it.
    bool DeleteWorldDirectory(const std::string& name);
    // A world name is one plain path component: not empty, not "." or
    // "..", without "/", "\", ":" or NUL.
    static bool IsPlainWorldName(const std::string& name);

    Scriptorium& GetScriptorium() { return m_scriptorium; }
    Map& GetMap() { return m_map; }
    HistoryStore& GetHistoryStore() { return m_historyStore; }

    // A file the world no longer needs (a genome slot emptied or refilled).
    void MarkFileForAttic(const FilePath& file);
    // A file newly made by this world, unless it is marked for the attic;
    // false then.
    bool MarkFileForBasement(const FilePath& file);
    const std::vector<FilePath>& GetFilesForAttic() const { return m_filesForAttic; }
    const std::vector<FilePath>& GetFilesForBasement() const { return m_filesForBasement; }

    std::string GetWorldName() const { return m_name; }
    std::string GetUniqueIdentifier() const { return m_uniqueId; }
    bool IsStartupWorld() const { return m_name == "Startup"; }
    std::uint32_t GetWorldTick() const { return m_worldTick; }
    void SetWorldTick(std::uint32_t tick) { m_worldTick = tick; }
    bool IsPaused() const { return m_paused; }
    void SetPaused(bool paused) { m_paused = paused; }
    const std::string& GetPassword() const { return m_password; }
    bool IsLoading() const { return m_loading; }
    int GetPixelFormat() const { return m_pixelFormat; }
    const std::string& GetBackgroundName() const { return m_backgroundName; }

    // The edition helpers that the application's timed events call
    // (virtual, so that their callers can be watched).
    virtual void ActivateBirthdayBanner();
    virtual void ActivateCountdownClock(bool second, int pose);
    virtual void SetCountdownClockPose(int pose);
    virtual void SendCountdownClockMessage();
    virtual void ApplyQuitTimeChemicals();

protected:
    // Count, lowest health, mean mood and threat of the creatures heard by
    // the music. There is no creature agent yet, so none is counted.
    virtual void GetCreatureMusicStatistics(unsigned& count, unsigned& lowest, float& mood, float& threat);

private:
    void UpdateMidiMusic();
    void UpdateGeneratedMusic();
    // An integer game variable; a stale one is first reset to integer 0.
    int ReadIntegerSetting(const std::string& name);

    int m_reservedInt = 5;
    int m_musicHoldCount = 0;
    bool m_loadStarted = false;
    Scriptorium m_scriptorium;
    Map m_map;
    int m_metaRoomCursor = 0;
    int m_seasonsPerYear = 4;
    int m_daysPerSeason = 3;
    int m_minutesPerDay = 20;
    int m_daysPerYear = 12;
    std::uint32_t m_worldTick = 0;
    SYSTEMTIME m_saveTime{};
    SYSTEMTIME m_runLength{};
    bool m_paused = false;
    AgentHandle m_selectedCreature;
    AgentHandle m_birthdayBannerAgent;
    AgentHandle m_countdownClockAgent;
    std::map<std::string, SKIVVar> m_gameVariables;
    std::vector<TintManager> m_tintManagers;
    MessageQueue m_messageQueue{m_worldTick};
    std::string m_name;
    std::string m_password;
    std::string m_uniqueId;
    bool m_birthdayBannerActivated = false;
    int m_pixelFormat = 0;
    bool m_loadedFromMainFile = false;
    std::vector<std::string> m_worldNames;
    std::vector<FilePath> m_filesForAttic;
    std::vector<FilePath> m_filesForBasement;
    HistoryStore m_historyStore;
    bool m_loading = false;
    std::string m_backgroundName;
};
