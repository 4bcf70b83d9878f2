#pragma once
// A fresh, initialised world adopted by the application, with temporary
// game directories, an empty agent manager, and sound and music managers
// that record what the world asks of them. Everything is put back after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agents/AgentManager.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "sound/MusicManager.h"
#include "sound/SoundManager.h"
#include "world/World.h"

namespace world_test {

// Keeps every track request and the mood and threat of every choice.
class RecordingMusicManager : public MusicManager {
public:
    void RequestTrack(const std::string& name) override {
        requests.push_back(name);
        MusicManager::RequestTrack(name);
    }
    void SetMoodAndThreat(float mood, float threat) override {
        ++moodCalls;
        MusicManager::SetMoodAndThreat(mood, threat);
    }
    std::vector<std::string> requests;
    int moodCalls = 0;
};

// A world whose creatures' music statistics the test chooses.
class MusicWorld : public World {
public:
    unsigned lowestHealth = 255;
    float mood = 0.25f;
    float threat = 0.75f;

protected:
    void GetCreatureMusicStatistics(unsigned& count, unsigned& lowest, float& m, float& t) override {
        count = 1;
        lowest = lowestHealth;
        m = mood;
        t = threat;
    }
};

class WorldFixture : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        theAgentManager().KillAllAgents();
        theAgentManager().UpdateAllAgents();  // runs out broadcasts queued before
        world = new MusicWorld;
        world->Init();
        theApp().AdoptWorld(world);
        theDirectoryTable().SetWorldName("TestWorld");
        mySaved[0] = theSoundManager;
        mySaved[1] = theMusicSoundManager;
        mySavedMusic = theMusicManager;
        theSoundManager = &effects;
        theMusicSoundManager = &musicSound;
        theMusicManager = &music;
    }
    void TearDown() override {
        theSoundManager = mySaved[0];
        theMusicSoundManager = mySaved[1];
        theMusicManager = mySavedMusic;
        theAgentManager().KillAllAgents();
        WorldTest::TearDown();
    }

    MusicWorld* world = nullptr;
    SoundManager effects;
    SoundManager musicSound;
    RecordingMusicManager music;

private:
    SoundManager* mySaved[2] = {};
    MusicManager* mySavedMusic = nullptr;
};

}  // namespace world_test
