#pragma once
// What the engine's folders below the shell need from the application: the
// loaded world, the resource manager and the input manager, the tick's
// count and pace, the world's own folders, the requests left for the next
// tick, the ticker and the debugger's tracked agent, and the settings read
// from the world's game variables. The game's folders, the progress
// indicator and the agent being stepped are the script host's
// (skiv/ScriptHost.h). The application puts itself in place at start-up
// (app/); a test may put a host of its own in its place for a while.
//
// Every answer but the input manager's has a default as a program without a
// world or a window would give it: no world and no resource manager, no
// ticks yet, no world folders, requests and flags ignored, and the settings'
// defaults. The plain host (PlainAppHost) adds an input manager of its own.
#include <cstdint>
#include <string>
#include <vector>

#include "common/InputManager.h"
#include "common/SystemTime.h"

class AgentHandle;
class PrayManager;
class World;

class AppHost {
public:
    // The settings' values before the world's game variables set them.
    static constexpr int kDefaultScrollMask = 15;
    static constexpr int kDefaultPlaneForLines = 9998;
    static constexpr float kDefaultPortLineWarnDistance = 600.0f;
    static constexpr float kDefaultPortLineSnapDistance = 800.0f;
    static constexpr int kDefaultTickInterval = -1;

    AppHost() = default;
    virtual ~AppHost() = default;
    AppHost(const AppHost&) = delete;
    AppHost& operator=(const AppHost&) = delete;

    // The loaded world (null when none), the resource manager (null when
    // none) and this tick's input.
    virtual World* GetWorld() const { return nullptr; }
    virtual PrayManager* GetPrayManager() const { return nullptr; }
    virtual InputManager& GetInputManager() = 0;

    // The ticks run so far, the ticker's interval in milliseconds (negative
    // when it runs as fast as it can), the ticks' mean duration over their
    // intended one, and the local time the program started.
    virtual int GetTickCount() const { return 0; }
    virtual int GetTickInterval() const { return kDefaultTickInterval; }
    virtual float GetTickRateFactor() const { return 1.0f; }
    virtual const SYSTEMTIME& GetStartTime() const;

    // The game's name and the world's own copies of the game's folders.
    virtual std::string GetGameName() const { return {}; }
    virtual bool GetWorldCopyOfDirectory(int index, std::string& path, bool create) const { return false; }
    virtual bool GetWorldSubdirectory(const std::string& folder, std::string& path, bool create) const { return false; }
    virtual bool CreateWorldDirectory(const std::string& worldName) { return false; }
    // Reads the catalogue again in the world's language.
    virtual bool InitLocalisation() { return false; }

    // Requests for the next tick, and signals for the window.
    virtual void RequestSave() {}
    virtual void RequestLoad(const std::string& worldName) {}
    virtual void RequestQuit() {}
    virtual void RequestFullScreenToggle() {}
    virtual void SignalWindowResized() {}
    virtual void SignalDisplayError() {}

    // The ticker thread (run or paused; the answer is whether it runs), one
    // tick asked for by hand, and the agent the debugger steps (read from
    // the script host).
    virtual bool SetTickerRunning(bool run) { return false; }
    virtual bool IsTickerRunning() const { return false; }
    virtual bool PostTick() { return false; }
    virtual void SetDebugTrackedAgent(const AgentHandle& agent) {}

    // The settings taken from the world's game variables, and the engine
    // flags and world password that scripts set.
    virtual void ReadGameVariableSettings() {}
    virtual void RefreshGameVariableSettings() {}
    virtual int SetWolfFlags(int andMask, int eorMask) { return 0; }
    virtual void SetPassword(const std::string& password) {}
    virtual std::string GetPassword() const { return {}; }
    // True once after each SetPassword.
    virtual bool TakePasswordChanged() { return false; }
    virtual bool IsAutoKill() const { return false; }
    virtual bool GetSkeletonDoubleSpeed() const { return false; }
    virtual bool GetAttentionHighlight() const { return false; }
    virtual int GetPermissionHighlight() const { return 0; }
    virtual int GetPlaneForLines() const { return kDefaultPlaneForLines; }
    virtual int GetCreaturePickupStatus() const { return 0; }
    virtual bool GetPlayAllSoundsAtMaximum() const { return false; }
    virtual bool GetUseMidiMusic() const { return false; }
    virtual float GetPortLineWarnDistance() const { return kDefaultPortLineWarnDistance; }
    virtual float GetPortLineSnapDistance() const { return kDefaultPortLineSnapDistance; }

    // SCOL's mask and step strings (the main camera reads them).
    int scrollMask = kDefaultScrollMask;
    std::vector<std::uint8_t> scrollSteps1{1, 2, 4, 8, 16, 32, 64};
    std::vector<std::uint8_t> scrollSteps2{0, 1, 2, 4, 8, 16, 32};
};

// The defaults with an input manager of their own; tests derive from it.
class PlainAppHost : public AppHost {
public:
    InputManager& GetInputManager() override { return m_input; }

private:
    InputManager m_input;
};

namespace app_host_detail {
extern AppHost* g_host;
PlainAppHost& PlainHost();
}  // namespace app_host_detail

// The host the engine asks.
inline AppHost& theAppHost() {
    AppHost* host = app_host_detail::g_host;
    return host ? *host : app_host_detail::PlainHost();
}
// Puts host in place (null: the plain host); answers the one it replaces.
AppHost* SetAppHost(AppHost* host);
