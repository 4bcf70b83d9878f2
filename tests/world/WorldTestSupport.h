#pragma once
// A fresh, initialised world held by a host of the test's own, with
// temporary game directories, an empty agent manager, and sound and music
// managers that record what the world asks of them. Everything is put back
// after.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "agents/AgentManager.h"
#include "platform/OfflineAudioOutput.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "sound/MusicManager.h"
#include "sound/SoundManager.h"
#include "support/InPlace.h"
#include "world/World.h"

namespace world_test {

// Keeps every track request and the mood and threat of every choice; its
// script holds the tracks the tests ask for.
class RecordingMusicManager : public MusicManager {
public:
    RecordingMusicManager() { Parse("Track(Dying) { } Track(First) { } Track(Second) { } Track(Calm) { }"); }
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

// A sound manager on memory output that counts its updates and keeps the
// last MIDI piece asked for.
class RecordingSoundManager : public SoundManager {
public:
    explicit RecordingSoundManager(AudioOutput& output) : SoundManager(output) {}
    void Update() override {
        ++updates;
        SoundManager::Update();
    }
    bool PlayMidiFile(const std::string& name) override {
        lastMidiFile = name;
        return SoundManager::PlayMidiFile(name);
    }
    int GetUpdateCount() const { return updates; }
    const std::string& GetLastMidiFile() const { return lastMidiFile; }

    int updates = 0;
    std::string lastMidiFile;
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
        theAgentManager().UpdateAllAgents();  // runs out broadcasts queued before
        world = new MusicWorld;
        world->Init();
        AdoptWorld(std::unique_ptr<World>(world));
        theDirectoryTable().SetWorldName("TestWorld");
    }

    OfflineAudioOutput output;

private:
    // The recording managers take the globals' places for the test; the
    // globals' managers wait in the guards.
    InPlace<std::unique_ptr<SoundManager>> m_effects{theSoundManager, std::make_unique<RecordingSoundManager>(output)};
    InPlace<std::unique_ptr<SoundManager>> m_musicSound{theMusicSoundManager,
                                                        std::make_unique<RecordingSoundManager>(output)};
    InPlace<std::unique_ptr<MusicManager>> m_music{theMusicManager, std::make_unique<RecordingMusicManager>()};

protected:
    MusicWorld* world = nullptr;
    RecordingSoundManager& effects = static_cast<RecordingSoundManager&>(*theSoundManager);
    RecordingSoundManager& musicSound = static_cast<RecordingSoundManager&>(*theMusicSoundManager);
    RecordingMusicManager& music = static_cast<RecordingMusicManager&>(*theMusicManager);
};

}  // namespace world_test
