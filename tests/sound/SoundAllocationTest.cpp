// Playing a cached sound, the manager's tick and the mixer allocate nothing:
// they run every tick and, for the mixer, on the audio device's thread. The
// program's allocation functions count while a test asks them to.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "common/DirectoryTable.h"
#include "platform/OfflineAudioOutput.h"
#include "sound/SoundManager.h"
#include "sound/SoundToken.h"
#include "support/TempDir.h"
#include "support/WaveWriter.h"

namespace {
std::atomic<bool> ourCounting{false};
std::atomic<long> ourAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (ourCounting) ++ourAllocations;
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

TEST(SoundAllocation, PlayingCachedSoundsTicksAndMixingAllocateNothing) {
    TempDir sounds;
    const DirectoryTable saved = theDirectoryTable();
    theDirectoryTable().SetDirectory(SOUNDS_DIR, sounds.dir());
    sounds.Write("aa.wav", ConstantWave(100, 500));
    sounds.Write("bb.wav", ConstantWave(200, 50000));
    OfflineAudioOutput output;
    SoundManager manager(output);
    manager.SetMaxCacheSize(2048);
    ASSERT_EQ(manager.PreloadSound(SoundTokenFromName("aa")), SoundManager::kDone);
    ASSERT_EQ(manager.PreloadSound(SoundTokenFromName("bb")), SoundManager::kDone);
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
    manager.StopControlledSound(channel, true);
    manager.Mute();
    for (int tick = 0; tick < 30; ++tick) {
        manager.Update();
        output.GetMixer().Mix(frames.data(), 1103);
    }
    ourCounting = false;
    EXPECT_EQ(ourAllocations, 0);
    theDirectoryTable() = saved;
}
