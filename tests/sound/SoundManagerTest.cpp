// The effects sound manager on memory output: channels, the cache and its
// budget, delayed sounds, controlled sounds, the master volume, music-file
// waves and the manager that stands in when there is no sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/Catalogue.h"
#include "common/ClassRegistry.h"
#include "common/ErrorMessageHandler.h"
#include "common/DirectoryTable.h"
#include "platform/OfflineAudioOutput.h"
#include "sound/SoundLib.h"
#include "sound/SoundManager.h"
#include "sound/SoundToken.h"
#include "support/TempDir.h"
#include "support/TestAppHost.h"
#include "support/WaveWriter.h"

namespace {

// Checks a sound manager through what it answers and through the samples it renders into memory.
// The fixture writes waves of one constant value to a temporary folder, so a rendered sample tells
// which voices sound: two voices of 100 add up to 200. Rendering moves playback on, while the
// manager's Update does the work of a tick, such as freeing ended channels, starting queued sounds
// and stepping fades; the tests therefore call both, in a deliberate order. The last tests do
// without the fixture and cover the absent manager, class registration and the shared audio
// device.
constexpr int kCacheKilobytes = 98;  // 100,352 bytes: room for two 40,000-byte sounds, not three

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        theDirectoryTable().Clear();
        theDirectoryTable().SetDirectory(SOUNDS_DIR, sounds.dir());
        manager.SetMaxCacheSize(kCacheKilobytes);
        theCatalogue().Clear();
        theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
        // Records the title and answers Continue, so that an expected error neither stops the run
        // nor goes unseen.
        theErrorMessageHandler().SetDialog([this](const std::string& title, const std::string&) {
            dialogs.push_back(title);
            return static_cast<int>(ErrorMessageHandler::Continue);
        });
    }
    void TearDown() override {
        // The handler set in SetUp captures this fixture, so it must be removed before the fixture
        // is destroyed.
        theErrorMessageHandler().SetDialog(nullptr);
        theCatalogue().Clear();
    }

    static std::uint32_t Id(const char* name) { return SoundTokenFromName(name); }
    // Each sample takes two bytes, so 20000 samples cost 40,000 bytes of the cache budget.
    void Sound(const std::string& name, std::int16_t value, std::size_t samples) {
        sounds.Write(name + ".wav", ConstantWave(value, samples));
    }
    // The left sample of the next frame.
    int NextLeft() {
        // Output is appended as left and right samples, so the left one is second from the end.
        // Each call also moves every playing voice on by one frame.
        output.Render(1);
        return output.GetSamples()[output.GetSamples().size() - 2];
    }
    // Starts a looping sound at volume 0 and pan 0; looping keeps it from ending by itself, so its
    // channel stays taken until it is given back.
    int PlayLooping(const char* name) {
        int channel = -1;
        EXPECT_EQ(manager.PlayControlledSound(Id(name), channel, 0, 0, true), SoundManager::kDone) << name;
        return channel;
    }

    // Puts the directory table back.
    TestAppHost host;
    TempDir sounds;
    OfflineAudioOutput output;
    // Declared after output, so it is built after the output it is given and destroyed before it.
    SoundManager manager{output};
    std::vector<std::string> dialogs;  // the titles of the dialogs shown
};

TEST_F(SoundManagerTest, ASoundIsLoadedOnceAndCountsOnlyItsSampleBytes) {
    sounds.Write("kilo.wav", ConstantWave(7, 478));  // 44 + 956 bytes
    // The size query answers the whole file, 1000 bytes, while the cache below is charged only the
    // 956 bytes of samples.
    EXPECT_EQ(SoundLib::GetWaveSize(Id("kilo"), "music.mng"), 1000);
    EXPECT_EQ(manager.PreloadSound(Id("kilo")), SoundManager::kDone);
    EXPECT_EQ(manager.GetCacheBytesInUse(), 956);
    // The file now holds 9s, so hearing 7 below proves that the sound came from the cache.
    sounds.Write("kilo.wav", ConstantWave(9, 10));  // not read again
    EXPECT_EQ(manager.PlaySoundEffect(Id("kilo"), 0, 0, 0), SoundManager::kDone);
    EXPECT_EQ(manager.GetCachedSoundCount(), 1);
    EXPECT_EQ(NextLeft(), 7);
}

TEST_F(SoundManagerTest, ANewSoundEvictsTheIdleSoundUsedLongestAgo) {
    for (const char* name : {"s1", "s2", "s3"})
        Sound(name, 1, 20000);
    // Two sounds fill 80,000 of the 100,352 bytes, so a third of 40,000 fits only if one goes. The
    // code is the answer to loading S3: 0 when room was made, 3 when both others play and neither
    // may go.
    struct Case {
        const char* what;
        bool s1Playing, s2Playing;
        bool refreshS1;  // use S1 again after S2, so that S2 is the older
        int code;
        bool s1Kept, s2Kept;
    } cases[] = {
        {"both idle: the older goes", false, false, false, 0, false, true},
        {"both idle, the older used again", false, false, true, 0, true, false},
        {"the older plays", true, false, false, 0, true, false},
        {"both play", true, true, false, 3, true, true},
    };
    for (const Case& c : cases) {
        // Setting the budget, even to the same value, empties the cache, so each case starts
        // afresh whatever the last one left playing.
        manager.SetMaxCacheSize(kCacheKilobytes);
        manager.PreloadSound(Id("s1"));
        manager.PreloadSound(Id("s2"));
        // Preloading a sound that is already cached loads nothing but marks it as just used, which
        // makes S2 the older one.
        if (c.refreshS1)
            manager.PreloadSound(Id("s1"));
        if (c.s1Playing)
            PlayLooping("s1");
        if (c.s2Playing)
            PlayLooping("s2");
        EXPECT_EQ(manager.PreloadSound(Id("s3")), c.code) << c.what;
        EXPECT_EQ(manager.IsCached(Id("s1")), c.s1Kept) << c.what;
        EXPECT_EQ(manager.IsCached(Id("s2")), c.s2Kept) << c.what;
        EXPECT_EQ(manager.IsCached(Id("s3")), c.code == 0) << c.what;
        // The same in each case: either S3 has replaced one sound of equal size, or it was refused
        // and both stayed.
        EXPECT_EQ(manager.GetCacheBytesInUse(), 80000) << c.what;
    }
}

TEST_F(SoundManagerTest, ASoundWhoseDuplicateIsHeldIsNeverEvicted) {
    Sound("s1", 1, 20000);
    Sound("s2", 1, 20000);
    Sound("s3", 1, 20000);
    const int first = PlayLooping("s1");
    const int second = PlayLooping("s1");  // a duplicate of the playing voice
    EXPECT_NE(first, second);
    EXPECT_EQ(NextLeft(), 2);
    manager.StopControlledSound(first, false);  // the cached voice stops; the duplicate plays on
    const int other = PlayLooping("s2");
    // Neither sound can give way: s1 is still held by its duplicate and s2 is playing.
    EXPECT_EQ(manager.PreloadSound(Id("s3")), SoundManager::kNoSound);
    manager.StopControlledSound(second, false);
    // With the duplicate stopped, no voice uses s1 any more, so it can be evicted while the
    // looping s2 stays.
    EXPECT_EQ(manager.PreloadSound(Id("s3")), SoundManager::kDone);
    EXPECT_FALSE(manager.IsCached(Id("s1")));
    EXPECT_EQ(NextLeft(), 1);  // s2 alone
    EXPECT_TRUE(manager.IsChannelInUse(other));
}

TEST_F(SoundManagerTest, AnOverlappingSoundPlaysTwiceAndItsDuplicateGoesWithItsChannel) {
    Sound("beep", 100, 50);
    EXPECT_EQ(manager.PlaySoundEffect(Id("beep"), 0, 0, 0), SoundManager::kDone);
    EXPECT_EQ(manager.PlaySoundEffect(Id("beep"), 0, 0, 0), SoundManager::kDone);
    EXPECT_EQ(manager.GetActiveChannelCount(), 2);
    // Both voices sound in the same frame, 100 + 100.
    EXPECT_EQ(NextLeft(), 200);
    // The sound is 50 frames long, so 100 frames take both voices past their end; the Update that
    // follows frees their channels.
    output.Render(100);
    manager.Update();
    EXPECT_EQ(manager.GetActiveChannelCount(), 0);
    EXPECT_EQ(manager.PlaySoundEffect(Id("beep"), 0, 0, 0), SoundManager::kDone);
    // A single 100 shows that the earlier duplicate is gone and that the cached sound can start
    // again from its beginning.
    EXPECT_EQ(NextLeft(), 100);
}

TEST_F(SoundManagerTest, DelayedSoundsPlayAfterTheirDelayInTheOrderQueued) {
    Sound("aa", 10, 5000);
    Sound("bb", 20, 5000);
    // A delay of zero plays at once and never enters the queue.
    EXPECT_EQ(manager.PlaySoundEffect(Id("aa"), 0, 0, 0), SoundManager::kDone);
    EXPECT_EQ(manager.GetQueuedSoundCount(), 0);
    // Frees channel 0, on which the first delayed sound to fall due is expected below.
    manager.StopAllSounds();
    EXPECT_EQ(manager.PlaySoundEffect(Id("aa"), 1, -100, 0), SoundManager::kDone);
    EXPECT_EQ(manager.PlaySoundEffect(Id("bb"), 1, -200, 0), SoundManager::kDone);
    EXPECT_EQ(manager.PlaySoundEffect(Id("bb"), -4, -300, 0), SoundManager::kDone);
    // A missing sound is refused when it is queued, not when it falls due, so the queue stays at
    // three.
    EXPECT_EQ(manager.PlaySoundEffect(Id("nothing"), 1, 0, 0), SoundManager::kNoSound);
    // A missing file is reported by the size query and again by the opening.
    EXPECT_EQ(dialogs, (std::vector<std::string>{"SoundLib::GetWaveSize", "SoundLib::OpenSound"}));
    EXPECT_EQ(manager.GetQueuedSoundCount(), 3);
    manager.Update();  // the negative delay is due at once
    EXPECT_EQ(manager.GetActiveChannelCount(), 1);
    // The volumes tell the sounds apart: -300 belongs to the one queued last, which overtakes the
    // others because its delay is negative.
    EXPECT_EQ(manager.GetChannelVolume(0), -300);
    manager.Update();  // delay 1: the second update
    EXPECT_EQ(manager.GetActiveChannelCount(), 3);
    // Sounds due in the same update start in the order queued, each on the lowest free channel:
    // -100 on channel 1, then -200 on channel 2.
    EXPECT_EQ(manager.GetChannelVolume(1), -100);
    EXPECT_EQ(manager.GetChannelVolume(2), -200);
    EXPECT_EQ(manager.GetQueuedSoundCount(), 0);
}

TEST_F(SoundManagerTest, AQueuedSoundEvictedMeanwhileIsLoadedAgainWhenDue) {
    Sound("s1", 5, 20000);
    Sound("s2", 1, 20000);
    Sound("s3", 1, 20000);
    // Queueing already loads the sound, so s1 takes up budget while it waits but has no voice that
    // would protect it from eviction.
    EXPECT_EQ(manager.PlaySoundEffect(Id("s1"), 2, 0, 0), SoundManager::kDone);
    manager.PreloadSound(Id("s2"));
    manager.PreloadSound(Id("s3"));  // evicts s1
    // The new value tells a reload from a cached copy: 6 can be heard only if the file is read
    // again when the sound falls due.
    sounds.Write("s1.wav", ConstantWave(6, 20000));
    // A delay of 2 runs out on the third update, just as a delay of 1 does on the second.
    for (int i = 0; i < 3; ++i)
        manager.Update();
    EXPECT_EQ(NextLeft(), 6);
}

TEST_F(SoundManagerTest, ANewMusicFileOrBudgetDropsEverything) {
    Sound("aa", 10, 5000);
    for (int change = 0; change < 2; ++change) {
        // Sets up the three things that a drop must clear: a held looping voice, an effect that
        // overlaps it, and a queued sound.
        const int held = PlayLooping("aa");
        manager.PlaySoundEffect(Id("aa"), 0, 0, 0);
        manager.PlaySoundEffect(Id("aa"), 3, 0, 0);
        if (change == 0)
            manager.SetMNGFile("other.mng");
        else
            manager.SetMaxCacheSize(kCacheKilobytes);
        EXPECT_EQ(manager.GetQueuedSoundCount(), 0) << change;
        EXPECT_EQ(manager.GetCachedSoundCount(), 0) << change;
        EXPECT_EQ(manager.GetCacheBytesInUse(), 0) << change;
        EXPECT_EQ(NextLeft(), 0) << change;
        // The held channel stays its caller's, silent, until given back;
        // the effect's channel is free.
        EXPECT_EQ(manager.GetActiveChannelCount(), 1) << change;
        EXPECT_TRUE(manager.FinishedControlledSound(held)) << change;
        // Steering the held channel must still succeed although its voice is gone, since the
        // caller has not been told of the drop.
        EXPECT_EQ(manager.UpdateControlledSound(held, 0, 0), SoundManager::kDone) << change;
        manager.Update();
        EXPECT_TRUE(manager.IsChannelInUse(held)) << change;
        manager.PlaySoundEffect(Id("aa"), 0, 0, 0);  // on another channel
        manager.StopControlledSound(held, false);
        // Giving back the held channel must not silence the effect started after the drop, so its
        // 10 is heard alone.
        EXPECT_EQ(NextLeft(), 10) << change;
        manager.StopAllSounds();
        EXPECT_EQ(manager.GetActiveChannelCount(), 0) << change;
    }
    EXPECT_EQ(manager.GetMNGFile(), "other.mng");
}

TEST_F(SoundManagerTest, WithoutABudgetNothingLoads) {
    Sound("aa", 10, 100);
    manager.SetMaxCacheSize(0);
    EXPECT_EQ(manager.PlaySoundEffect(Id("aa"), 0, 0, 0), SoundManager::kNoSound);
}

TEST_F(SoundManagerTest, AControlledSoundStaysTheCallersUntilStopped) {
    Sound("once", 10, 10);
    int controlled = -1;
    ASSERT_EQ(manager.PlayControlledSound(Id("once"), controlled, 0, 0, false), SoundManager::kDone);
    EXPECT_FALSE(manager.FinishedControlledSound(controlled));
    // The sound is 10 frames long, so it has ended by now. The update would free an effect's
    // channel here, but a controlled one waits for its caller.
    output.Render(20);
    manager.Update();
    EXPECT_TRUE(manager.FinishedControlledSound(controlled));
    EXPECT_TRUE(manager.IsChannelInUse(controlled));
    EXPECT_EQ(manager.StopControlledSound(controlled, false), SoundManager::kDone);
    EXPECT_FALSE(manager.IsChannelInUse(controlled));
    // Channels outside 0..31.
    for (int bad : {-1, 32}) {
        EXPECT_EQ(manager.UpdateControlledSound(bad, 0, 0), SoundManager::kBadChannel);
        EXPECT_EQ(manager.StopControlledSound(bad, true), SoundManager::kBadChannel);
        // A channel that does not exist counts as finished, so a caller that waits for the end of
        // its sound does not wait for ever.
        EXPECT_TRUE(manager.FinishedControlledSound(bad));
    }
}

// A caller holds a controlled sound that has ended; then another sound
// starts and the caller steers or gives back its channel. The new sound must
// play whole at its own level: it neither shares the held voice nor takes
// the held channel after an eviction.
TEST_F(SoundManagerTest, AChannelACallerHoldsIsNeitherSharedNorFreedBehindItsBack) {
    // At 100 frames a tick, the 250 frames of the held sound run out during tick 2, well before
    // the second sound starts at tick 4.
    constexpr int kFramesPerTick = 100;
    constexpr int kSoundFrames = 250;  // 500 bytes: a 1 KB budget holds one
    Sound("aaaa", 1000, kSoundFrames);
    Sound("bbbb", 2000, kSoundFrames);
    struct Case {
        const char* what;
        const char* second;  // played as an effect at tick 4
        bool stop;           // at tick 5 the caller stops its channel, else turns it to the floor
        int expected;        // the second sound's samples
    } cases[] = {
        {"the same sound again, the held one stopped", "aaaa", true, 1000},
        {"the same sound again, the held one turned down", "aaaa", false, 1000},
        {"an evicting sound, the held one turned down", "bbbb", false, 2000},
        {"an evicting sound, the held one stopped", "bbbb", true, 2000},
    };
    for (const Case& c : cases) {
        // Resetting the budget also empties the cache, so the sound of the case before cannot be
        // reused.
        manager.SetMaxCacheSize(1);
        int held = -1;
        ASSERT_EQ(manager.PlayControlledSound(Id("aaaa"), held, 0, 0, false), SoundManager::kDone) << c.what;
        std::vector<std::int16_t> heard;
        for (int tick = 0; tick < 10; ++tick) {
            if (tick == 4) {
                ASSERT_EQ(manager.PlaySoundEffect(Id(c.second), 0, 0, 0), SoundManager::kDone) << c.what;
                EXPECT_TRUE(manager.IsChannelInUse(held)) << c.what;
                EXPECT_TRUE(manager.FinishedControlledSound(held)) << c.what;
                // One channel is the held one, already finished, and the other is the effect's, so
                // the effect did not take over the held channel.
                EXPECT_EQ(manager.GetActiveChannelCount(), 2) << c.what;
            }
            // By now 100 of the second sound's 250 frames have been heard. If it shared the held
            // voice, the stop or the lowered volume would cut or quieten the remaining 150.
            if (tick == 5) {
                if (c.stop)
                    EXPECT_EQ(manager.StopControlledSound(held, false), SoundManager::kDone) << c.what;
                else
                    EXPECT_EQ(manager.UpdateControlledSound(held, SoundManager::kMinimumVolume, 0), SoundManager::kDone)
                        << c.what;
            }
            manager.Update();
            const std::size_t before = output.GetSamples().size();
            output.Render(kFramesPerTick);
            // Collects the left samples from tick 4 on: six ticks of 100 frames give 600, enough
            // for the 250 expected and the silence after them.
            if (tick >= 4)
                for (std::size_t i = before; i < output.GetSamples().size(); i += 2)
                    heard.push_back(output.GetSamples()[i]);
        }
        // Frames heard at the second sound's level, then silence.
        const auto played = std::find_if(heard.begin(), heard.end(), [&](int v) { return v != c.expected; });
        // The first sample that differs from the expected level must come right after frame 250:
        // earlier means the sound was cut or altered, later means it played on.
        EXPECT_EQ(played - heard.begin(), kSoundFrames) << c.what;
        ASSERT_GT(heard.size(), static_cast<std::size_t>(kSoundFrames)) << c.what;
        EXPECT_EQ(heard[kSoundFrames], 0) << c.what;
        // The held channel is the caller's until given back.
        EXPECT_EQ(manager.IsChannelInUse(held), !c.stop) << c.what;
        // Where the caller has stopped its channel already, this second stop changes nothing; in
        // the other cases it gives the channel back.
        manager.StopControlledSound(held, false);
        EXPECT_EQ(manager.GetActiveChannelCount(), 0) << c.what;
    }
}

TEST_F(SoundManagerTest, UpdatingAFreeChannelChangesNoVoice) {
    Sound("tick", 1000, 10);
    Sound("hum", 1000, 1000);
    EXPECT_EQ(manager.PlaySoundEffect(Id("tick"), 0, 0, 0), SoundManager::kDone);  // channel 0
    output.Render(20);
    manager.Update();  // channel 0 is free again
    ASSERT_FALSE(manager.IsChannelInUse(0));
    const int hum = PlayLooping("hum");
    // The lowest free channel is taken, so the hum now sits where the first tick sound was.
    EXPECT_EQ(hum, 0);
    int tick = -1;
    ASSERT_EQ(manager.PlayControlledSound(Id("tick"), tick, 0, 0, true), SoundManager::kDone);  // channel 1
    manager.StopControlledSound(tick, false);
    // The channel is in range but free: the call answers kDone and must touch neither the hum nor
    // the cached voice that last played here.
    EXPECT_EQ(manager.UpdateControlledSound(tick, -5000, 10000), SoundManager::kDone);
    EXPECT_EQ(NextLeft(), 1000);  // only the hum, at its own level
    EXPECT_EQ(manager.PlayControlledSound(Id("tick"), tick, 0, 0, true), SoundManager::kDone);
    // The full 1000 + 1000 shows that the volume of -5000 sent to the free channel did not stick
    // to the cached voice.
    EXPECT_EQ(NextLeft(), 2000);
}

TEST_F(SoundManagerTest, FadingStepsAFifteenthOfTheWayToTheFloor) {
    Sound("hum", 16384, 1000);
    // A step is the distance to the floor of -5000 divided by 15, rounded down. From 0 it is 333:
    // 15 steps reach -4995 and the next one passes the floor. From -4900 it is 6, so 16 steps
    // reach only -4996. From -4990 it comes to 0, and the sound ends at once instead of fading for
    // ever.
    struct Case {
        int volume;
        int ticksSounding;  // updates after the stop with the channel still in use
    } cases[] = {{0, 15}, {-4000, 15}, {-4900, 16}, {-4990, 0}, {-5000, 0}, {-6000, 0}};
    for (const Case& c : cases) {
        int channel = -1;
        ASSERT_EQ(manager.PlayControlledSound(Id("hum"), channel, c.volume, 0, true), SoundManager::kDone);
        manager.StopControlledSound(channel, true);
        int sounding = 0;
        // The limit of 40 lets a fade that never ends fail the checks below instead of hanging the
        // run.
        while (manager.IsChannelInUse(channel) && sounding < 40) {
            manager.Update();
            if (manager.IsChannelInUse(channel))
                ++sounding;
        }
        EXPECT_EQ(sounding, c.ticksSounding) << c.volume;
        EXPECT_FALSE(manager.IsChannelInUse(channel)) << c.volume;
    }
}

TEST_F(SoundManagerTest, TheMasterVolumeMovesTwoHundredATickAndMuteHoldsTheSetVolume) {
    EXPECT_EQ(manager.SetVolume(-500), SoundManager::kDone);
    // The last step is only 100, as the volume stops at its target and does not overshoot; the
    // fourth update then leaves it alone.
    for (int expected : {-200, -400, -500, -500}) {
        manager.Update();
        EXPECT_EQ(manager.GetCurrentVolume(), expected);
    }
    manager.Mute();
    manager.SetVolume(-300);  // muted: only the set volume changes
    EXPECT_EQ(manager.GetTargetVolume(), -5000);
    // From -500 to -5000 is 4500, which at 200 an update takes 22.5 steps, hence 23 updates.
    for (int i = 0; i < 23; ++i)
        manager.Update();
    EXPECT_EQ(manager.GetCurrentVolume(), -5000);
    manager.Unmute();
    EXPECT_EQ(manager.GetTargetVolume(), -300);
    manager.Update();
    // Unmuting does not jump back: the volume climbs from -5000 by the same 200 a tick towards
    // -300.
    EXPECT_EQ(manager.GetCurrentVolume(), -4800);
    EXPECT_FALSE(manager.IsMuted());
    EXPECT_FALSE(manager.PlayMidiFile("tune"));
}

TEST_F(SoundManagerTest, WavesOfTheMusicFileAreNamedByTheirIndex) {
    // Header (free field, script offset and length), two table entries,
    // then each wave as a WAV file without its first 16 bytes.
    const std::string first = ConstantWave(111, 10).substr(SoundLib::kWaveFileHeaderSize);
    const std::string second = ConstantWave(222, 10).substr(SoundLib::kWaveFileHeaderSize);
    std::string file(12, '\0');
    // The table ends here: 12 header bytes and two entries of 8 bytes, each an offset and a
    // length.
    const std::uint32_t firstOffset = 28;
    PutLe(file, firstOffset, 4);
    PutLe(file, static_cast<std::uint32_t>(first.size()), 4);
    PutLe(file, firstOffset + static_cast<std::uint32_t>(first.size()), 4);
    PutLe(file, static_cast<std::uint32_t>(second.size()), 4);
    file += first + second;
    sounds.Write("music.mng", file);
    // The size comes from the table entry: 44 + 20 bytes of WAV less the 16 left out, so 48.
    EXPECT_EQ(SoundLib::GetWaveSize(SoundLib::kFirstMusicWave + 1, "music.mng"), static_cast<int>(second.size()));
    EXPECT_EQ(manager.PlaySoundEffect(SoundLib::kFirstMusicWave + 1, 0, 0, 0), SoundManager::kDone);
    EXPECT_EQ(NextLeft(), 222);
    EXPECT_EQ(manager.PlaySoundEffect(SoundLib::kFirstMusicWave + 0, 0, 0, 0), SoundManager::kDone);
    // The first wave joins the second, which is still playing: 111 + 222.
    EXPECT_EQ(NextLeft(), 333);
    // A table entry past the end of the file, and an offset past its end.
    EXPECT_EQ(manager.PlaySoundEffect(SoundLib::kFirstMusicWave + 1000, 0, 0, 0), SoundManager::kNoSound);
    // Overwrites the first entry's offset with 0x7fffffff, low byte first, which lies far past the
    // end of this small file.
    file.replace(12, 4, std::string("\xff\xff\xff\x7f", 4));
    sounds.Write("other.mng", file);
    manager.SetMNGFile("other.mng");
    EXPECT_EQ(manager.PlaySoundEffect(SoundLib::kFirstMusicWave + 0, 0, 0, 0), SoundManager::kNoSound);
}

TEST(AbsentSoundManager, AnswersAsIfNoSoundCouldPlay) {
    std::unique_ptr<SoundManager> absent = SoundManager::MakeAbsent();
    int channel = 7;
    EXPECT_FALSE(absent->IsPresent());
    EXPECT_EQ(absent->PlaySoundEffect(SoundTokenFromName("aaaa"), 0, 0, 0), SoundManager::kNoSound);
    EXPECT_EQ(absent->PlayControlledSound(SoundTokenFromName("aaaa"), channel, 0, 0, true), SoundManager::kNoSound);
    // A refused call leaves the caller's channel variable as it was.
    EXPECT_EQ(channel, 7);
    // Nothing can be playing, so a caller that polls for the end gets it at once.
    EXPECT_TRUE(absent->FinishedControlledSound(0));
    absent->Mute();
    EXPECT_FALSE(absent->IsMuted());
    absent->SetVolume(-1000);
    absent->Update();
    // Neither the mute nor the set volume takes effect, so the update has nothing to move towards.
    EXPECT_EQ(absent->GetCurrentVolume(), 0);
    EXPECT_FALSE(absent->PlayMidiFile("tune"));
}

TEST(SoundClasses, AreRegisteredAndStoreNothing) {
    for (const char* name : {"CachedSound", "SoundQueueItem"}) {
        std::unique_ptr<PersistantObject> object(ClassRegistry::Create(name));
        ASSERT_TRUE(object) << name;
        EXPECT_STREQ(object->GetClassName(), name);
        EXPECT_FALSE(object->IsAgent());
    }
}

TEST(SoundDevice, ManagersShareTheDeviceTheFirstOneOpens) {
    theCatalogue().Clear();
    // The expected message below is formatted from catalogue text, so the catalogue must be read
    // before the constructor throws.
    theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
    // SDL takes its audio driver from this variable; a name it does not know makes opening the
    // device fail.
    setenv("SDL_AUDIODRIVER", "no such driver", 1);
    try {
        SoundManager refused;
        ADD_FAILURE() << "the device opened";
    } catch (const SoundManager::SoundException& e) {
        EXPECT_EQ(std::string(e.what()), ErrorMessageHandler::Format("sound_error", 8, "SoundManager::SoundManager"));
        EXPECT_EQ(e.GetNumber(), 124);
    }
    // SDL's dummy driver needs no sound hardware. That the next manager opens also shows that the
    // refused attempt left nothing behind to block it.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto first = std::make_unique<SoundManager>();
    auto second = std::make_unique<SoundManager>();
    EXPECT_TRUE(first->IsPresent());
    // The manager that opened the device goes first; the other must keep working without it.
    first.reset();
    EXPECT_TRUE(second->IsPresent());
    second.reset();
    // After the last manager has gone, a new one must be able to open the device again.
    auto again = std::make_unique<SoundManager>();
    EXPECT_TRUE(again->IsPresent());
    theCatalogue().Clear();
}

}  // namespace
