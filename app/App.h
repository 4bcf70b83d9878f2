#pragma once
// The application object: everything that lives as long as the program (the
// game directories and name, the world, the resource manager, the input
// queue, the settings taken from the world's game variables), the requests
// that scripts and keys leave for the next tick, and the tick statistics.
// App::Init starts the application when the main window is made; UpdateApp
// is one tick; ShutDown ends it in order. It is the engine's host from the
// start of the program (common/AppHost.h).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/AppHost.h"
#include "common/DirectoryTable.h"
#include "common/InputManager.h"
#include "common/SystemTime.h"
#include "platform/InstanceLock.h"
#include "platform/WindowMessages.h"

class EntityImage;
class World;
class PrayManager;
class SharedMemoryInterface;

class App final : public AppHost {
public:
    App();
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Start-up and directories.
    bool ProcessCommandLine(const std::string& commandLine);
    bool GetDirectories();
    bool Init(HWND window);
    const char* GetDirectory(int index) const;
    std::string GetGameName() const override { return m_gameName; }
    bool GetWorldCopyOfDirectory(int index, std::string& path, bool create) const override;
    bool GetWorldSubdirectory(const std::string& folder, std::string& path, bool create) const override;
    bool CreateWorldDirectory(const std::string& worldName) override;
    void SwitchWorld(std::string worldName);
    bool InitLocalisation() override;
    // The last reading of the game's catalogue failed: the game has no texts.
    bool IsCatalogueUnreadable() const { return m_catalogueUnreadable; }
    bool ReadWorldCatalogue();
    // A new resource manager in the language over the Resource Files and
    // Exported Rudedevav directories, in place of the old one.
    void CreatePrayManager(const std::string& language);
    // The resource files' extensions as the catalogue names them, when it
    // does, and the directories indexed again with them.
    void ReadPrayExtensions();
    void SetUpDisplay();
    void SetUpSound();
    bool TakeSingleInstanceMutex();
    bool CheckFreeDiskSpace();
    bool CheckDriveSpace(const std::string& path, bool isSystem);

    // The tick.
    void UpdateApp();
    void HandleIncomingRequest(SharedMemoryInterface& interface);
    void HandleInput();
    void UpdateTimedEvents();
    // The timed events at a given local time (the tick passes the clock's).
    void UpdateTimedEvents(const SYSTEMTIME& now);
    void ShutDown();

    // Requests for the next tick.
    void RequestSave() override { m_saveRequested = true; }
    void RequestLoad(const std::string& worldName) override { m_worldToLoad = worldName; }
    void RequestQuit() override { m_quitRequested = true; }
    void RequestFullScreenToggle() override { m_fullScreenToggleRequested = true; }
    // Taken by the window procedure: true once per request.
    bool TakeFullScreenToggleRequest();
    void RequestWindowMovedTwice() { m_windowMovedTwice = true; }
    void SignalWindowResized() override { m_windowResizedTwice = true; }
    void SignalDisplayError() override { m_displayErrorPending = true; }
    void OnWindowResized();
    void OnWindowMoved();
    void ToggleFullScreen();
    void CycleDisplayMode();

    // Settings.
    bool AreDebugKeysEnabled();
    bool AreShiftedDebugKeysEnabled();
    int GetZlibCompressionLevel();
    void ReadGameVariableSettings() override;
    void RefreshGameVariableSettings() override;
    int SetWolfFlags(int andMask, int eorMask) override;
    int GetWolfFlags() const;
    float GetTickRateFactor() const override;
    void SetPassword(const std::string& password) override;
    std::string GetPassword() const override { return m_worldPassword; }
    bool TakePasswordChanged() override;

    // Date and time texts of the timed events ("d\m\y" or "h:m:s").
    static bool ParseDateOrTime(SYSTEMTIME& out, const std::string& text);
    void ComputeQuitTime();

    // The progress indicator: the catalogue array "progress_indicators"
    // names its background (entry 0) and sprite file (entry 1); indicator n
    // takes entries n to n+5.
    bool CreateProgressBar();
    void StartProgressBar(int index);
    void SetProgressBarSteps(int steps);
    void UpdateProgressBar();
    void EndProgressBar();

    // What the rest of the engine reads.
    World* GetWorld() const override { return m_world.get(); }
    World& GetWorldRef() const { return *m_world; }
    PrayManager* GetPrayManager() const override { return m_prayManager.get(); }
    InputManager& GetInputManager() override { return m_input; }
    HWND GetMainWindow() const { return m_mainWindow; }
    int GetTickCount() const override { return m_tickCount; }
    int GetTickInterval() const override { return m_tickInterval; }
    bool IsAutoKill() const override { return m_autokill; }
    bool IsRenderingOn() const { return m_renderingOn; }
    bool IsFastestTicks() const { return m_fastestTicks; }
    bool GetSkeletonDoubleSpeed() const override { return m_skeletonDoubleSpeed; }
    bool GetAttentionHighlight() const override { return m_attentionHighlight; }
    int GetPermissionHighlight() const override { return m_permissionHighlight; }
    int GetPlaneForLines() const override { return m_planeForLines; }
    int GetCreaturePickupStatus() const override { return m_creaturePickupStatus; }
    bool GetPlayAllSoundsAtMaximum() const override { return m_playAllSoundsAtMaximum; }
    bool GetUseMidiMusic() const override { return m_useMidiMusic; }
    bool AreTimedEventsOn() const { return m_timedEventsOn; }
    float GetPortLineWarnDistance() const override { return m_portLineWarnDistance; }
    float GetPortLineSnapDistance() const override { return m_portLineSnapDistance; }
    const SYSTEMTIME& GetStartTime() const override { return m_startTime; }
    const SYSTEMTIME& GetQuitTime() const { return m_quitTime; }
    const SYSTEMTIME& GetGameLength() const { return m_gameLength; }
    const SYSTEMTIME& GetBirthDate() const { return m_birthDate; }
    const SYSTEMTIME& GetEffectiveQuitTime() const { return m_effectiveQuitTime; }
    bool HoldsSingleInstanceLock() const { return m_instanceLock.IsHeld(); }
    const platform::InstanceLock& GetSingleInstanceLock() const { return m_instanceLock; }

    // The ticker and the debugger of the main loop.
    bool SetTickerRunning(bool run) override;
    bool IsTickerRunning() const override;
    bool PostTick() override;
    void SetDebugTrackedAgent(const AgentHandle& agent) override;

    // The world this object owns from now on (a world made elsewhere, as by
    // the in-process tools and tests); the old one is deleted first.
    void AdoptWorld(std::unique_ptr<World> world);
    // The resource manager this object owns from now on (one made elsewhere,
    // as by the benchmarks); the old one is deleted first.
    void AdoptPrayManager(std::unique_ptr<PrayManager> manager);
    // The local clock that the timed events read (tests give a fake one).
    void SetClock(std::function<SYSTEMTIME()> clock) { m_clock = std::move(clock); }

private:
    void UpdateCountdown(int targetMinute, bool& quitNow, const SYSTEMTIME& now, bool& chemicalsApplied);
    // A per-day game length less what the world's last run played today.
    void ShortenGameLengthByTodaysPlay();

    bool m_saveRequested = false;
    bool m_catalogueUnreadable = false;
    std::string m_worldToLoad;
    bool m_quitRequested = false;
    bool m_fullScreenToggleRequested = false;
    bool m_windowResizedOnce = false;
    bool m_windowMovedOnce = false;
    bool m_displayErrorPending = false;
    bool m_windowResizedTwice = false;
    bool m_windowMovedTwice = false;
    bool m_skeletonDoubleSpeed = false;
    bool m_attentionHighlight = false;
    int m_permissionHighlight = 0;
    int m_planeForLines = kDefaultPlaneForLines;
    int m_creaturePickupStatus = 0;
    bool m_useMidiMusic = false;
    HWND m_mainWindow = nullptr;
    platform::InstanceLock m_instanceLock;
    bool m_timedEventsOn = false;
    SYSTEMTIME m_quitTime;
    SYSTEMTIME m_gameLength;
    SYSTEMTIME m_startTime;
    SYSTEMTIME m_birthDate;
    SYSTEMTIME m_effectiveQuitTime;
    std::unique_ptr<World> m_world;
    std::unique_ptr<PrayManager> m_prayManager;
    InputManager m_input;
    std::string m_gameName;
    int m_tickCount = 0;
    std::unique_ptr<EntityImage> m_progressIndicator;  // kept out of the draw list
    bool m_playAllSoundsAtMaximum = false;
    bool m_autokill = false;
    std::vector<int> m_tickDurations = std::vector<int>(10, 45);
    int m_tickDurationIndex = 0;
    std::string m_worldPassword;
    bool m_passwordChanged = false;
    bool m_renderingOn = true;
    bool m_refreshAtEndOfTick = false;
    std::atomic<bool> m_fastestTicks{false};  // read by the ticker thread
    float m_portLineWarnDistance = kDefaultPortLineWarnDistance;
    float m_portLineSnapDistance = kDefaultPortLineSnapDistance;
    std::uint32_t m_lastTickStart = 0;
    int m_tickInterval = kDefaultTickInterval;

    // The countdown of the timed events, for the run of the program.
    int m_countdownStage = 0;
    bool m_countdownFinished = false;
    bool m_quitChemicalsApplied = false;
    int m_displayModeCycle = 0;
    std::function<SYSTEMTIME()> m_clock;
};

// The application object of the program. Inline: agents ask for it several
// times in every tick, and the call cost more than the look-up.
inline App& theApp() {
    static App app;
    return app;
}
