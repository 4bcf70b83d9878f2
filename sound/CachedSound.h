#pragma once
// A sound the manager has loaded: its samples sit in a mixer voice until the
// sound leaves the cache. Registered as a persistent class that stores
// nothing: no sound state goes into a saved world.
#include <cstdint>
#include <memory>

#include "common/PersistantObject.h"

class AudioVoice;

class CachedSound : public PersistantObject {
public:
    CachedSound();
    ~CachedSound() override;

    const char* GetClassName() const override { return "CachedSound"; }
    bool Write(OmbrelianArchive&) const override { return false; }
    bool Read(OmbrelianArchive&) override { return false; }

    std::uint32_t id = 0;
    // The manager's use stamp at the sound's last use.
    int useStamp = 0;
    // Bytes of sample data held.
    int size = 0;
    // Channels now playing a duplicate of this sound's voice.
    int duplicateCount = 0;
    std::unique_ptr<AudioVoice> buffer;
};

// A sound waiting some ticks before it plays as an ordinary effect.
class SoundQueueItem : public PersistantObject {
public:
    SoundQueueItem() = default;
    SoundQueueItem(std::uint32_t id_, int delay_, int volume_, int pan_)
        : id(id_), delay(delay_), volume(volume_), pan(pan_) {}

    const char* GetClassName() const override { return "SoundQueueItem"; }
    bool Write(OmbrelianArchive&) const override { return true; }
    bool Read(OmbrelianArchive&) override { return true; }

    std::uint32_t id = 0;
    int delay = 0;
    int volume = 0;
    int pan = 0;
};
