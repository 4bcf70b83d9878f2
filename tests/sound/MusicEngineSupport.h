#pragma once
// A music manager over a sound manager that records every controlled sound
// the music asks for, tick by tick, and plays nothing: each wave started is
// given a channel of its own and counts as playing until the test ends it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/RuntimeRandom.h"
#include "platform/OfflineAudioOutput.h"
#include "sound/MusicLayer.h"
#include "sound/MusicManager.h"
#include "sound/SoundLib.h"
#include "sound/SoundManager.h"
#include "support/InPlace.h"

namespace music_test {

struct Started {
    int tick;
    int wave;  // the index in the music file
    int volume;
    int pan;
    bool loop;
    int channel;
};

struct Steered {
    int tick;
    int channel;
    int volume;
    int pan;
};

class RecordingMusicSound : public SoundManager {
public:
    explicit RecordingMusicSound(AudioOutput& output) : SoundManager(output) {}

    int PlayControlledSound(std::uint32_t id, int& channel, int volume, int pan, bool loop) override {
        channel = nextChannel++;
        started.push_back({tick, static_cast<int>(id - SoundLib::kFirstMusicWave), volume, pan, loop, channel});
        return kDone;
    }
    int UpdateControlledSound(int channel, int volume, int pan) override {
        steered.push_back({tick, channel, volume, pan});
        return kDone;
    }
    bool FinishedControlledSound(int channel) override {
        for (int finishedChannel : finished)
            if (finishedChannel == channel)
                return true;
        return false;
    }
    int StopControlledSound(int channel, bool fade) override {
        (fade ? faded : stopped).push_back(channel);
        return kDone;
    }
    void SetMNGFile(const std::string& name) override {
        files.push_back(name);
        SoundManager::SetMNGFile(name);
    }

    // The volumes of the steering of channel, in order.
    std::vector<int> VolumesOf(int channel) const {
        std::vector<int> volumes;
        for (const Steered& s : steered)
            if (s.channel == channel)
                volumes.push_back(s.volume);
        return volumes;
    }
    // The ticks on which a wave started.
    std::vector<int> StartTicks() const {
        std::vector<int> ticks;
        for (const Started& s : started)
            ticks.push_back(s.tick);
        return ticks;
    }

    int tick = 0;
    int nextChannel = 0;
    std::vector<Started> started;
    std::vector<Steered> steered;
    std::vector<int> finished;
    std::vector<int> stopped;
    std::vector<int> faded;
    std::vector<std::string> files;
};

// The recorder in the music sound manager's place and a manager of the
// test's script; both put back at the end.
class MusicEngine : public ::testing::Test {
protected:
    void SetUp() override { SeedRuntimeRandom(1); }
    // The manager goes before the recorder it plays through.
    void TearDown() override { manager.reset(); }

    // Parses script into a fresh manager; the parse must succeed.
    MusicManager& Load(const std::string& script) {
        manager.reset();
        manager = std::make_unique<MusicManager>();
        EXPECT_EQ(manager->Parse(script.c_str()), nullptr) << script;
        return *manager;
    }
    // Plays track from the next tick on.
    void Start(const std::string& track) {
        manager->RequestPlay();
        manager->RequestTrack(track);
    }
    // Runs ticks of the engine: the sound manager's update, then the music's.
    void Run(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            sound.Update();
            manager->Update();
            ++sound.tick;
        }
    }

    OfflineAudioOutput output;

private:
    InPlace<std::unique_ptr<SoundManager>> m_sound{theMusicSoundManager, std::make_unique<RecordingMusicSound>(output)};

protected:
    RecordingMusicSound& sound = static_cast<RecordingMusicSound&>(*theMusicSoundManager);
    std::unique_ptr<MusicManager> manager;
};

}  // namespace music_test
