#pragma once
// The simulated world as one object: the installed scripts, the map, the
// world clock and calendar, the game variables, the message queue between
// agents, the colour tint tables, the creature histories and a few special
// agents. The application owns one at a time; its update is the world's
// part of each tick. A world lives in a folder of its own under the Worlds
// directory: its archive with a backup, the bootstrap folders it has run,
// and the Basement, Attic and Porch that keep files in step with the state
// last saved.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "agentvalues/AgentHandle.h"
#include "agents/MessageQueue.h"
#include "common/BasicException.h"
#include "common/FilePath.h"
#include "common/SystemTime.h"
#include "display/TintManager.h"
#include "skiv/SKIVVar.h"
#include "skiv/Scriptorium.h"
#include "world/EarlierBytes.h"
#include "world/FileJournal.h"
#include "world/FileMarks.h"
#include "world/HistoryStore.h"
#include "world/Map.h"

class AgentMessage;
class OmbrelianArchive;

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
    // The most messages one tick's pump delivers. Scripts that answer each
    // message at once with another would otherwise keep the pump, and with
    // it the tick, going for ever; what is left is delivered in order from
    // the next tick on, ahead of what that tick posts.
    static constexpr int kMostMessagesPerTick = 20000;

    // A tint-table index outside 0 to 255.
    class TintIndexError : public BasicException {
    public:
        using BasicException::BasicException;
    };

    // The folder's files and sub-folders.
    static constexpr const char* kArchiveName = "TheWorldAndEverythingInIt";
    static constexpr const char* kBackupSuffix = ".bak";
    static constexpr const char* kTemporarySuffix = ".tmp";
    static constexpr const char* kMagicScript = "magic.skv";
    static constexpr const char* kBasement = "Basement";
    static constexpr const char* kAttic = "Attic";
    static constexpr const char* kPorch = "Porch";
    static constexpr const char* kBasementJournal = "ClimbingOutOfTheBasement";
    static constexpr const char* kSwitcherFolder = "000 Switcher";

    World();
    // Kills every agent first; the world is not saved.
    virtual ~World();
    // The world's fields in archive order; Read refuses (false) a part that
    // refuses or a value no world could hold.
    virtual bool Write(OmbrelianArchive& archive);
    virtual bool Read(OmbrelianArchive& archive);
    // Read up to the archive's end. A refusal abandons the archive, which
    // lets go of every agent the read made (the world's own lists may not
    // hold them yet).
    bool ReadWhole(OmbrelianArchive& archive);
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The defaults of a new world: calendar, the engine's game variables, a
    // new unique identifier (raises Catalogue::Err when the catalogue has no
    // "World Friendly Name").
    void Init();
    // Reads the named world's archive (or its backup) into this freshly
    // initialised world, or makes it new when it has neither; then the
    // load-time upkeep of its folders, the engine settings and script 128
    // on every agent. False for a second load, a name that is not a plain
    // folder name, and a damaged archive, which the error dialog reports
    // whichever part refused it (the application then tries the backup
    // with a fresh world).
    bool Load(const std::string& name, bool fromBackup);
    // Writes the world into its folder's ".tmp" file, flushed to the disk,
    // then puts it in place by renaming; the first save after a load from
    // the main file keeps that file as the backup. A crash at any moment
    // leaves a complete main file and backup. False, the main file
    // untouched, on failure.
    bool Save();
    // Runs the Bootstrap folders this world has not run, then its magic
    // file once.
    void RunNewBootstrapScripts();
    // The time since the application started, field by field, at the save.
    void StampRunLength();
    // The settings the world and the application take from the game
    // variables: calendar lengths, volume and MIDI mute, password, the
    // edition helpers' agents.
    void ReadEngineSettings();

    // The tick: agents, the message pump, the music choice, the world clock
    // with the CA step and the sound managers.
    void Update();
    // Delivers the deliverable messages, at most kMostMessagesPerTick.
    void DispatchMessages();
    void WriteMessage(const AgentHandle& from, const AgentHandle& to, int message, const SKIVVar& p1, const SKIVVar& p2,
                      int delay);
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

    // The game variables by name; a name is looked up without a copy.
    using GameVariables = std::map<std::string, SKIVVar, std::less<>>;
    // The game variable of that name, made as the integer 0 when missing.
    SKIVVar& GetGameVariable(std::string_view name);
    const GameVariables& GetGameVariables() const { return m_gameVariables; }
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
    // A plain world name whose folder, and the files the world writes in
    // it, the file system under the Worlds directory can hold: a name too
    // long for it would give a world that can never be saved.
    static bool IsUsableWorldName(const std::string& name);

    Scriptorium& GetScriptorium() { return m_scriptorium; }
    Map& GetMap() { return m_map; }
    HistoryStore& GetHistoryStore() { return m_historyStore; }

    // A file the world no longer needs: it goes to the Attic at the second
    // load after a save that recorded the mark, when it is a file of the
    // world's own folders then (the game's files are every world's).
    void MarkFileForAttic(const FilePath& file);
    // A file this world has made. A file marked for the attic is taken off
    // the marks instead (false); otherwise it is recorded in the journal, so
    // that a load of a state saved before it moves it to the Basement.
    // The journal is written at the end of the tick (and before a save, and
    // when the world goes), once for all the files the tick made.
    bool MarkFileForBasement(const FilePath& file);
    // Writes the journal now when files were marked since it was written.
    void WriteBasementJournal();
    // A file this world had and needs again, written over (by an import)
    // rather than made: it is taken off the attic marks and stays where it
    // is at the next load. earlier, when given, is what it held before the
    // write: a load of the state saved before the write puts it back.
    void MarkFileRewritten(const FilePath& file, const std::string* earlier);
    const std::vector<FilePath>& GetFilesForAttic() const { return m_filesForAttic.Paths(); }
    const std::vector<FilePath>& GetCarriedAtticMarks() const { return m_carriedAtticMarks.Paths(); }
    std::vector<FilePath> GetFilesForBasement() const { return m_filesForBasement.Paths(); }
    const std::vector<std::string>& GetBootstrapFoldersRun() const { return m_bootstrapFoldersRun; }
    // An imported creature's file, kept in the Porch until the next load.
    void MoveExportedCreatureToPorch(const std::string& path);
    // The load-time upkeep.
    void MoveFilesToAttic();
    void ClimbOutOfBasement();
    void CleanPorch();
    // The sub-folders' paths (ending in "/"), made when missing.
    bool GetBasementDirectory(std::string& out);
    bool GetPorchDirectory(std::string& out);
    // The world folder of a name, ending in "/".
    static std::string GetWorldFolder(const std::string& name);
    const SYSTEMTIME& GetSaveTime() const { return m_saveTime; }
    const SYSTEMTIME& GetRunLength() const { return m_runLength; }
    void SetSaveTime(const SYSTEMTIME& time) { m_saveTime = time; }

    std::string GetWorldName() const { return m_name; }
    std::string GetUniqueIdentifier() const { return m_uniqueId; }
    // The same texts as the life events keep them, sharing the world's copy.
    const SharedText& GetWorldNameText() const { return m_name; }
    const SharedText& GetUniqueIdentifierText() const { return m_uniqueId; }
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
    // the music, from the agent manager.
    virtual void GetCreatureMusicStatistics(unsigned& count, unsigned& lowest, float& mood, float& threat);

private:
    void UpdateMidiMusic();
    // The ends of a load that every load runs.
    void FinishLoad();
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
    GameVariables m_gameVariables;
    std::vector<TintManager> m_tintManagers;
    MessageQueue m_messageQueue{m_worldTick};
    SharedText m_name;
    std::string m_password;
    SharedText m_uniqueId;
    bool m_birthdayBannerActivated = false;
    int m_pixelFormat = 0;
    bool m_loadedFromMainFile = false;
    std::vector<std::string> m_worldNames;
    FileMarks m_filesForAttic;      // marks since the last save
    FileMarks m_carriedAtticMarks;  // marks saved, moved at the next load
    // MarkFileForBasement up to recording the file: false when an attic
    // mark was taken off instead.
    bool MayJournalFile(const FilePath& file);
    FileJournal m_filesForBasement;
    // Marks the journal on disk does not hold yet, and the Basement folder
    // they go to (taken when the first of them was made: while a world is
    // being replaced there is no current world to ask).
    bool m_basementJournalBehind = false;
    std::string m_basementJournalFolder;
    // What files written over held, for a load of the state saved before.
    EarlierBytes m_earlierBytes;
    // The save time of the state on disk: the archive loaded or last saved
    // (none for a world never saved).
    SYSTEMTIME m_savedStateTime{};
    std::vector<std::string> m_bootstrapFoldersRun;
    std::vector<std::string> m_porchNames;
    HistoryStore m_historyStore;
    bool m_loading = false;
    std::string m_backgroundName;
};
