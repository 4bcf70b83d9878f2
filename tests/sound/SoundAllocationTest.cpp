// Playing a cached sound, the manager's tick and the mixer allocate nothing:
// they run every tick and, for the mixer, on the audio device's thread. The
// program's allocation functions count while a test asks them to.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <cstdlib>
#include <new>
#include <vector>

#include "common/DirectoryTable.h"
#include "platform/OfflineAudioOutput.h"
#include "sound/MusicManager.h"
#include "sound/SoundManager.h"
#include "sound/SoundToken.h"
#include "support/TempDir.h"
#include "support/TestAppHost.h"
#include "support/WaveWriter.h"

namespace {
// Replaces the program's global allocation functions with malloc-based ones that add to a counter
// while a flag is set. Each test first does the work that may allocate, then zeroes the counter,
// raises the flag, runs its ticks, lowers the flag and expects a count of zero. The first test
// drives a real manager and its mixer; the second drives the music manager against a stub put in
// place of the global music sound manager.
std::atomic<bool> ourCounting{false};
std::atomic<long> ourAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    // Only allocations are counted; memory freed while the flag is up does not fail a test.
    if (ourCounting)
        ++ourAllocations;
    // malloc may answer null for zero bytes, which would be taken here for exhausted memory, so at
    // least one byte is asked for.
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
// Forwarding counts an array allocation once and keeps it on malloc, which the delete forms below
// rely on when they call free.
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

TEST(SoundAllocation, PlayingCachedSoundsTicksAndMixingAllocateNothing) {
    TempDir sounds;
    const TestAppHost host;  // puts the directory table back
    theDirectoryTable().SetDirectory(SOUNDS_DIR, sounds.dir());
    sounds.Write("aa.wav", ConstantWave(100, 500));
    sounds.Write("bb.wav", ConstantWave(200, 50000));
    OfflineAudioOutput output;
    SoundManager manager(output);
    manager.SetMaxCacheSize(2048);
    ASSERT_EQ(manager.PreloadSound(SoundTokenFromName("aa")), SoundManager::kDone);
    ASSERT_EQ(manager.PreloadSound(SoundTokenFromName("bb")), SoundManager::kDone);
    // Made before counting starts, as the vector's own storage comes from operator new.
    std::vector<std::int16_t> frames(2 * 4096);

    ourAllocations = 0;
    ourCounting = true;
    int channel = -1;
    manager.PlaySoundEffect(SoundTokenFromName("aa"), 0, -300, 200);
    manager.PlayControlledSound(SoundTokenFromName("bb"), channel, 0, 0, true);
    for (int tick = 0; tick < 30; ++tick) {
        manager.Update();
        manager.UpdateControlledSound(channel, -10 * tick, 100 * tick);
        output.GetMixer().Mix(frames.data(), 1102);
    }
    // With a fade asked for, the second loop ticks through a fading channel and a muted master
    // volume together.
    manager.StopControlledSound(channel, true);
    manager.Mute();
    for (int tick = 0; tick < 30; ++tick) {
        manager.Update();
        output.GetMixer().Mix(frames.data(), 1103);
    }
    // Lowered before the check, since the test framework may allocate while it reports.
    ourCounting = false;
    EXPECT_EQ(ourAllocations, 0);
}

namespace {

// Gives each wave a channel of its own, in turn, and lets every wave end
// after a few ticks; keeps nothing.
class CyclingMusicSound : public SoundManager {
public:
    explicit CyclingMusicSound(AudioOutput& output) : SoundManager(output) {}
    int PlayControlledSound(std::uint32_t, int& channel, int, int, bool) override {
        channel = next;
        next = (next + 1) % kChannelCount;
        return kDone;
    }
    int UpdateControlledSound(int, int, int) override { return kDone; }
    // With a period of seven, channel 3 reports its end at ticks 4, 11, 18 and so on, so voices
    // end at staggered ticks without any record of them.
    bool FinishedControlledSound(int channel) override { return (channel + tick) % 7 == 0; }
    int StopControlledSound(int, bool) override { return kDone; }
    void Update() override { ++tick; }
    int next = 0;
    int tick = 0;
};

}  // namespace

TEST(SoundAllocation, MusicUpdatesOnlyMakeRoomForMoreWaveRecords) {
    OfflineAudioOutput output;
    std::unique_ptr<SoundManager> saved = std::move(theMusicSoundManager);
    theMusicSoundManager = std::make_unique<CyclingMusicSound>(output);
    {
        // The inner block destroys the music manager while the stub is still the global sound
        // manager; only then is the saved one put back.
        MusicManager music;
        ASSERT_EQ(music.Parse("Effect(Echo) { Stage { } Stage { Volume(0.5) Pan(Random(-1, 1)) } Stage { } }\n"
                              "Variable(Level, 0) Update { Level = SineWave(Level, 3) }\n"
                              "Track(T) { FadeIn(1) BeatLength(0.25) Update { Volume = Random(0.5, 1) }\n"
                              "  LoopLayer(L) { Wave(w) Rate(0) Update { Pan = Random(-1, 1) } }\n"
                              "  AleotoricLayer(A) { Effect(Echo) Interval(0.1) Voice { Wave(a) } "
                              "    Voice { Wave(b) Condition(Mood, 0, 1) Interval(Random(0.05, 0.2)) } }\n"
                              "  AleotoricLayer(B) { BeatSynch(1) Voice { Wave(c) } Voice { Wave(d) } } }\n"
                              "Track(U) { FadeIn(0.5) FadeOut(0.5) AleotoricLayer(C) { Voice { Wave(e) } } }"),
                  nullptr);
        music.RequestPlay();
        music.SetMoodAndThreat(0.5f, 0.5f);
        auto play = [&](int ticks) {
            for (int tick = 0; tick < ticks; ++tick) {
                // Requests alternate every 100 ticks: U at ticks 50 and 250, T at 150 and 350, so
                // a run of 2000 ticks makes 20 of them.
                if (tick % 100 == 50)
                    music.RequestTrack(tick % 200 == 50 ? "U" : "T");
                theMusicSoundManager->Update();
                music.Update();
            }
        };
        play(2000);  // the records' vectors reach the room they need
        ourAllocations = 0;
        ourCounting = true;
        play(2000);
        ourCounting = false;
        EXPECT_EQ(ourAllocations, 0);
    }
    theMusicSoundManager = std::move(saved);
}
