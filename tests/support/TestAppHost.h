#pragma once
// A plain application host of the test's own, in place of the program's for
// its life; the one before comes back after. What the engine asks the host
// for belongs to it and goes with it: the world and the resource manager the
// test gives it, a fresh input queue (no events, no keyboard focus) and the
// scroll settings, and the settings the program would take from the world's
// game variables, which the test sets by hand. With a world, its folders are
// the directory table's, as in the program. The agent manager is empty
// when the host comes and when it goes, and the directory table is put back
// as the host found it, so nothing is reset by hand.
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "agents/AgentManager.h"
#include "common/AppHost.h"
#include "common/DirectoryTable.h"
#include "pray/PrayManager.h"
#include "world/World.h"

class TestAppHost : public PlainAppHost {
public:
    TestAppHost() : m_previous(SetAppHost(this)), m_directories(theDirectoryTable()) {
        theAgentManager().KillAllAgents();
    }
    // The world goes while this host still answers for it, and with it its
    // agents; then the agents a test made without a world, and the resource
    // manager they may have held files of.
    ~TestAppHost() override {
        world.reset();
        theAgentManager().KillAllAgents();
        prayManager.reset();
        theDirectoryTable() = m_directories;
        SetAppHost(m_previous);
    }

    World* GetWorld() const override { return world.get(); }
    PrayManager* GetPrayManager() const override { return prayManager.get(); }

    bool GetWorldCopyOfDirectory(int index, std::string& path, bool create) const override {
        return world && theDirectoryTable().GetWorldCopyOfDirectory(index, path, create);
    }
    bool GetWorldSubdirectory(const std::string& folder, std::string& path, bool create) const override {
        return world && theDirectoryTable().GetWorldSubdirectory(folder, path, create);
    }
    bool CreateWorldDirectory(const std::string& worldName) override {
        std::error_code error;
        return std::filesystem::create_directory(theDirectoryTable().GetDirectory(WORLDS_DIR) + worldName, error);
    }

    // The host's own settings stay as the test set them; the world reads
    // its own again, as in the program.
    void RefreshGameVariableSettings() override {
        if (world)
            world->ReadEngineSettings();
    }
    bool IsAutoKill() const override { return autoKill; }
    bool GetPlayAllSoundsAtMaximum() const override { return playAllSoundsAtMaximum; }
    bool GetUseMidiMusic() const override { return useMidiMusic; }
    int GetCreaturePickupStatus() const override { return creaturePickupStatus; }
    void RequestFullScreenToggle() override { ++fullScreenToggleRequests; }

    std::unique_ptr<World> world;
    std::unique_ptr<PrayManager> prayManager;

    bool autoKill = false;
    bool playAllSoundsAtMaximum = false;
    bool useMidiMusic = false;
    int creaturePickupStatus = 0;
    int fullScreenToggleRequests = 0;

private:
    AppHost* m_previous;
    DirectoryTable m_directories;
};
