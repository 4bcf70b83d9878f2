/*
 * Plays sounds on a fixed set of channels from a cache of loaded waves. A request finds or loads a
 * CachedSound, PlayOnChannel gives it a free channel, and Update, run once per tick, starts due
 * delayed sounds, moves the master volume towards its target and frees channels that have
 * finished. A channel plays either the cached sound's own voice or a duplicate it owns, so a
 * sound's channels must let go before the sound is deleted. Controlled channels stay taken until
 * their caller stops them. Managers made without an output share one device, which goes with the
 * last of them.
 */
#include "sound/SoundManager.h"

#include <algorithm>
#include <climits>
#include <new>

#include "common/CatalogueMessageNumbers.h"
#include "common/ClassRegistry.h"
#include "common/ErrorMessageHandler.h"
#include "common/File.h"
#include "platform/AudioVoice.h"
#include "platform/MidiSynth.h"
#include "platform/SdlAudioOutput.h"
#include "sound/MidiModule.h"
#include "sound/SoundLib.h"

namespace {
// The result numbers of a refused buffer, as the error texts number them.
constexpr std::uint16_t kDeviceFailedNumber = 124;
constexpr int kBytesPerKilobyte = 1024;

// The device every manager made without an output of its own shares, and
// how many such managers there are.
std::unique_ptr<SdlAudioOutput> ourDevice;
int ourDeviceUsers = 0;

PersistantObject* MakeSoundManager() { return new SoundManager; }
const int soundManagerRegistration = ClassRegistry::Register("SoundManager", MakeSoundManager);

// Stands in for the sound managers when there is no sound.
class AbsentSoundManager final : public SoundManager {
public:
    AbsentSoundManager() : SoundManager(AbsentTag{}) {}
    void SetMaxCacheSize(int) override {}
    void SetMNGFile(const std::string&) override {}
    void Update() override {}
    int PlaySoundEffect(std::uint32_t, int, int, int) override { return kNoSound; }
    int PreloadSound(std::uint32_t) override { return kNoSound; }
    int PlayControlledSound(std::uint32_t, int&, int, int, bool) override { return kNoSound; }
    int UpdateControlledSound(int, int, int) override { return kBadChannel; }
    // Finished at once, so that a caller waiting for a sound to end does not wait for ever.
    bool FinishedControlledSound(int) override { return true; }
    int StopControlledSound(int, bool) override { return kBadChannel; }
    int SetVolume(int) override { return kDone; }
    int Mute() override { return kDone; }
    int Unmute() override { return kDone; }
    bool IsMuted() const override { return false; }
    bool PlayMidiFile(const std::string&) override { return false; }
};

}  // namespace

std::unique_ptr<SoundManager> theSoundManager = SoundManager::MakeAbsent();
std::unique_ptr<SoundManager> theMusicSoundManager = SoundManager::MakeAbsent();

std::unique_ptr<SoundManager> SoundManager::MakeAbsent() { return std::make_unique<AbsentSoundManager>(); }

SoundManager::SoundManager(AbsentTag) {}

// The output is borrowed and its mixer carries the cached voices, so it must outlive this manager.
SoundManager::SoundManager(AudioOutput& output) : m_output(&output) {}

SoundManager::SoundManager() {
    if (++ourDeviceUsers == 1) {
        try {
            ourDevice = std::make_unique<SdlAudioOutput>();
        } catch (const SdlAudioOutput::Error&) {
            // A constructor that throws gets no destructor call, so the count is taken back here;
            // otherwise the next manager would find it above 1 and share a null device.
            --ourDeviceUsers;
            throw SoundException(
                ErrorMessageHandler::Format("sound_error", soundErrorDeviceFailed, "SoundManager::SoundManager"),
                kDeviceFailedNumber);
        }
    }
    m_output = ourDevice.get();
    m_sharesDevice = true;
}

SoundManager::~SoundManager() {
    // The player's stream leaves the mixer before the device goes.
    m_midi.reset();
    StopAllSounds();
    FlushCache();
    // FlushCache empties the list only under a positive budget; this clear covers the rest, since
    // the voices were made on the device's mixer and have to go before it.
    m_cache.clear();
    if (m_sharesDevice && --ourDeviceUsers == 0)
        ourDevice.reset();
}

// Volumes add up: a sound at -600 under a master of -400 gets -1000, or kMinimumVolume if that is
// higher.
int SoundManager::LevelWithMaster(int volume) const { return std::max(volume + m_currentVolume, kMinimumVolume); }

bool SoundManager::IsChannelInUse(int channel) const {
    return channel >= 0 && channel < kChannelCount && m_channels[channel].playNumber != 0;
}

bool SoundManager::IsCached(std::uint32_t id) const {
    return std::any_of(m_cache.begin(), m_cache.end(), [id](const auto& sound) { return sound->id == id; });
}

int SoundManager::GetChannelVolume(int channel) const {
    return channel >= 0 && channel < kChannelCount ? m_channels[channel].volume : 0;
}

int SoundManager::PlayOnChannel(CachedSound& sound, int volume, int pan, bool loop) {
    if (m_activeChannels >= kChannelCount)
        return -1;
    int index = 0;
    // m_activeChannels counts the nonzero playNumbers, so the check above guarantees a free
    // channel and the search stays inside the array.
    while (m_channels[index].playNumber != 0)
        ++index;
    SoundChannel& channel = m_channels[index];
    channel.volume = volume;
    if (sound.buffer->IsPlaying() || OwnBufferOnChannel(sound)) {
        // The same sound again while it sounds, or while a caller still
        // holds its voice: a second voice over its data, so that each
        // channel steers and stops only its own.
        try {
            channel.duplicate = sound.buffer->Duplicate();
        } catch (const std::bad_alloc&) {
            // Handing out the free channel would let the caller steer the
            // next sound that takes it.
            return -1;
        }
        channel.buffer = channel.duplicate.get();
        channel.owner = &sound;
        ++sound.duplicateCount;
    } else {
        channel.buffer = sound.buffer.get();
        channel.owner = nullptr;
    }
    channel.buffer->SetVolume(LevelWithMaster(volume));
    channel.buffer->SetPan(pan);
    channel.buffer->Play(loop);
    channel.playNumber = ++m_playCounter;
    ++m_activeChannels;
    channel.controlled = 0;
    // A fading stop on a free channel can leave a step behind, which would fade this new sound.
    channel.fadeStep = 0;
    return index;
}

bool SoundManager::OwnBufferOnChannel(const CachedSound& sound) const {
    return std::any_of(m_channels.begin(), m_channels.end(), [&](const SoundChannel& channel) {
        return channel.playNumber != 0 && channel.buffer == sound.buffer.get();
    });
}

// Lets go of the voice but leaves playNumber and m_activeChannels alone, so the caller decides
// whether the channel stays taken. The rewind readies a cached voice for its next play; a
// duplicate is destroyed and its sound's count lowered, since a sound with duplicates is not
// evicted.
void SoundManager::DropVoice(SoundChannel& channel) {
    if (!channel.buffer)
        return;
    channel.buffer->Stop();
    channel.buffer->Rewind();
    if (channel.owner) {
        channel.duplicate.reset();
        --channel.owner->duplicateCount;
        channel.owner = nullptr;
    }
    channel.buffer = nullptr;
}

void SoundManager::ReleaseChannel(int index) {
    SoundChannel& channel = m_channels[index];
    if (m_activeChannels == 0 || channel.playNumber == 0)
        return;
    channel.playNumber = 0;
    DropVoice(channel);
    --m_activeChannels;
}

// A controlled channel loses its voice but stays taken, because its caller still holds the index;
// freeing it would let that caller steer the next sound placed there. StopControlledSound frees it
// later.
void SoundManager::SilenceOrRelease(int index) {
    SoundChannel& channel = m_channels[index];
    if (channel.playNumber != 0 && channel.controlled)
        DropVoice(channel);
    else
        ReleaseChannel(index);
}

void SoundManager::StopAllSounds() {
    ClearDelayedSounds();
    for (int index = 0; index < kChannelCount; ++index)
        SilenceOrRelease(index);
}

int SoundManager::PlaySoundEffect(std::uint32_t id, int delay, int volume, int pan) {
    // Loading now reports a missing sound to the caller and spares the load when the delay runs
    // out, unless the cache has dropped it by then.
    if (delay != 0) {
        if (PreloadSound(id) != kDone)
            return kNoSound;
        m_queue.emplace_back(id, delay, volume, pan);
        return kDone;
    }
    CachedSound* sound = GetCachedSound(id);
    if (!sound)
        return kNoSound;
    return PlayOnChannel(*sound, volume, pan, false) < 0 ? kNoSound : kDone;
}

int SoundManager::PreloadSound(std::uint32_t id) { return GetCachedSound(id) ? kDone : kNoSound; }

int SoundManager::PlayControlledSound(std::uint32_t id, int& channel, int volume, int pan, bool loop) {
    CachedSound* sound = GetCachedSound(id);
    if (!sound)
        return kNoSound;
    channel = PlayOnChannel(*sound, volume, pan, loop);
    // A sound that cannot be loaded leaves channel as it was; a lack of free channels sets it to
    // -1.
    if (channel < 0)
        return kNoSound;
    m_channels[channel].controlled = 1;
    return kDone;
}

int SoundManager::UpdateControlledSound(int index, int volume, int pan) {
    if (index < 0 || index >= kChannelCount)
        return kBadChannel;
    SoundChannel& channel = m_channels[index];
    channel.volume = volume;
    // A free channel, or one whose sound has gone, has no voice to steer.
    if (channel.playNumber != 0 && channel.buffer) {
        channel.buffer->SetVolume(LevelWithMaster(volume));
        channel.buffer->SetPan(pan);
    }
    return kDone;
}

bool SoundManager::FinishedControlledSound(int index) {
    if (index < 0 || index >= kChannelCount)
        return true;
    const SoundChannel& channel = m_channels[index];
    return channel.playNumber == 0 || !channel.buffer || !channel.buffer->IsPlaying();
}

int SoundManager::StopControlledSound(int index, bool fade) {
    if (index < 0 || index >= kChannelCount)
        return kBadChannel;
    SoundChannel& channel = m_channels[index];
    // From here the caller has given up the index: Update releases the channel when the fade
    // reaches the floor or the sound ends.
    channel.controlled = 0;
    if (!fade) {
        ReleaseChannel(index);
        return kDone;
    }
    // Whole-number division: a volume less than kFadeTicks above the minimum gives step 0 and
    // stops at once.
    const int step = (kMinimumVolume - channel.volume) / kFadeTicks;
    if (step < 0)
        channel.fadeStep = step;
    else
        ReleaseChannel(index);
    return kDone;
}

void SoundManager::Update() {
    // Due sounds start before the master moves, and the master moves even with no channel active,
    // so a mute set in silence still takes hold.
    UpdateDelayedSounds();
    if (m_currentVolume < m_targetVolume)
        m_currentVolume = std::min(m_currentVolume + kVolumeStepPerTick, m_targetVolume);
    else if (m_currentVolume > m_targetVolume)
        m_currentVolume = std::max(m_currentVolume - kVolumeStepPerTick, m_targetVolume);
    if (m_activeChannels == 0)
        return;
    for (int index = 0; index < kChannelCount; ++index) {
        SoundChannel& channel = m_channels[index];
        if (channel.playNumber == 0)
            continue;
        if (!channel.buffer || !channel.buffer->IsPlaying()) {
            if (!channel.controlled)
                ReleaseChannel(index);
        } else if (channel.fadeStep != 0) {
            channel.volume += channel.fadeStep;
            // Not floored as LevelWithMaster would do, since reaching the minimum is what ends the
            // fade; a lower master ends it sooner.
            const int level = channel.volume + m_currentVolume;
            if (level <= kMinimumVolume)
                ReleaseChannel(index);
            else
                channel.buffer->SetVolume(level);
        } else {
            channel.buffer->SetVolume(LevelWithMaster(channel.volume));
        }
    }
}

int SoundManager::SetVolume(int volume) {
    m_setVolume = volume;
    if (!m_muted)
        m_targetVolume = volume;
    return kDone;
}

int SoundManager::Mute() {
    // Only the target changes: Update brings the level down step by step.
    m_targetVolume = kMinimumVolume;
    m_muted = true;
    return kDone;
}

int SoundManager::Unmute() {
    m_muted = false;
    m_targetVolume = m_setVolume;
    return kDone;
}

void SoundManager::SetMNGFile(const std::string& name) {
    if (name == m_mngFile)
        return;
    m_mngFile = name;
    // A music wave's id is just an index into the music file, so under a new file the cached waves
    // would answer for the wrong sounds.
    FlushCache();
}

void SoundManager::CreateMidiPlayer() {
    if (m_midi || m_midiUnavailable || m_output == nullptr)
        return;
    std::unique_ptr<MidiSynth> synth = MidiSynth::Make(m_output->GetMixer());
    if (!synth->IsAvailable()) {
        // Remembered so that later calls do not try to build a synth again.
        m_midiUnavailable = true;
        return;
    }
    m_midi = std::make_unique<MidiModule>(std::move(synth));
}

bool SoundManager::PlayMidiFile(const std::string& name) {
    CreateMidiPlayer();
    return m_midi && m_midi->PlayMidiFile(name);
}

void SoundManager::StopMidiPlayer() {
    if (m_midi)
        m_midi->Stop();
}

void SoundManager::SetVolumeOnMidiPlayer(int volume) {
    if (m_midi)
        m_midi->SetVolume(volume);
}

void SoundManager::MuteMidiPlayer(bool mute) {
    if (m_midi)
        m_midi->SetMuted(mute);
}

// The cache.

CachedSound* SoundManager::GetCachedSound(std::uint32_t id) {
    for (const auto& sound : m_cache) {
        if (sound->id == id) {
            // Renewed on each use, which makes the lowest stamp the least recently used sound.
            sound->useStamp = m_useStamp++;
            return sound.get();
        }
    }
    const int needed = SoundLib::GetWaveSize(id, m_mngFile);
    if (MakeRoomInCache(needed) != kDone)
        return nullptr;
    std::unique_ptr<CachedSound> loaded = OpenSound(id);
    if (!loaded)
        return nullptr;
    m_cacheBytesInUse += loaded->size;
    m_cache.push_back(std::move(loaded));
    return m_cache.back().get();
}

int SoundManager::MakeRoomInCache(int bytes) {
    // Refused before evicting: a sound larger than the whole budget would empty the cache for
    // nothing.
    if (m_cacheBudget < bytes)
        return kNoRoom;
    // With a budget of 1000, 900 in use and 300 needed, sounds go until at most 700 are in use.
    while (m_cacheBudget - m_cacheBytesInUse < bytes) {
        CachedSound* oldest = nullptr;
        for (const auto& sound : m_cache) {
            // Playing or duplicated sounds are passed over. A silent one may still sit on a
            // controlled channel; DeleteCachedSound detaches it.
            if (sound->duplicateCount == 0 && !sound->buffer->IsPlaying() &&
                (!oldest || sound->useStamp < oldest->useStamp))
                oldest = sound.get();
        }
        if (!oldest)
            return kNoRoom;
        RemoveFromCache(oldest);
    }
    return kDone;
}

int SoundManager::RemoveFromCache(CachedSound* sound) {
    const auto at = std::find_if(m_cache.begin(), m_cache.end(), [&](const auto& held) { return held.get() == sound; });
    if (at == m_cache.end())
        return kNoSound;
    m_cacheBytesInUse -= sound->size;
    // Deleted before the erase, because the list owns the sound and the channels' owner pointers
    // lead to it.
    DeleteCachedSound(sound);
    m_cache.erase(at);
    return kDone;
}

void SoundManager::DeleteCachedSound(CachedSound* sound) {
    // Channels with a duplicate go first, as dropping one lowers duplicateCount through owner;
    // those on the sound's own voice follow, before the reset would leave their pointers dangling.
    if (sound->duplicateCount > 0) {
        for (int index = 0; index < kChannelCount; ++index)
            if (m_channels[index].playNumber != 0 && m_channels[index].owner == sound)
                SilenceOrRelease(index);
    }
    if (sound->buffer) {
        for (int index = 0; index < kChannelCount; ++index)
            if (m_channels[index].playNumber != 0 && m_channels[index].buffer == sound->buffer.get())
                SilenceOrRelease(index);
        sound->buffer.reset();
    }
}

int SoundManager::FlushCache() {
    StopAllSounds();
    if (m_cacheBudget > 0) {
        for (const auto& sound : m_cache)
            DeleteCachedSound(sound.get());
        m_cache.clear();
    }
    m_cacheBytesInUse = 0;
    return kDone;
}

void SoundManager::SetMaxCacheSize(int kilobytes) {
    FlushCache();
    // Multiplied in 64 bits and then clamped: 3000000 kilobytes are 3072000000 bytes, beyond an
    // int, and become INT_MAX.
    const long long bytes = static_cast<long long>(kilobytes) * kBytesPerKilobyte;
    m_cacheBudget = static_cast<int>(std::clamp<long long>(bytes, INT_MIN, INT_MAX));
    m_cacheBytesInUse = 0;
    m_useStamp = 0;
}

void SoundManager::UpdateDelayedSounds() {
    // Due sounds play in the order they were queued; playing one never
    // queues another (its delay is 0), so the queue is compacted in place.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_queue.size(); ++i) {
        SoundQueueItem& item = m_queue[i];
        // A delay of 2 is counted down on two updates and plays on the third.
        if (item.delay > 0) {
            --item.delay;
            m_queue[kept++] = item;
        } else {
            PlaySoundEffect(item.id, 0, item.volume, item.pan);
        }
    }
    m_queue.resize(kept);
}

void SoundManager::ClearDelayedSounds() { m_queue.clear(); }

std::unique_ptr<CachedSound> SoundManager::OpenSound(std::uint32_t id) {
    SoundLib::OpenedWave wave;
    if (!SoundLib::OpenSound(id, m_mngFile, wave))
        return nullptr;
    const int refusal = SoundLib::CheckPlayable(wave);
    if (refusal != 0) {
        ErrorMessageHandler::Show("sound_error", refusal, "SoundManager::OpenSound");
        return nullptr;
    }
    const std::uint32_t length = std::min(wave.dataLength, wave.bytesLeft);
    std::unique_ptr<CachedSound> sound;
    try {
        auto data = std::make_shared<PcmData>();
        data->format.channels = wave.format.channels;
        data->format.samplesPerSecond = wave.format.samplesPerSecond;
        data->format.bitsPerSample = wave.format.bitsPerSample;
        data->bytes.resize(length);
        const std::int32_t read = wave.file->Read(data->bytes.data(), static_cast<std::int32_t>(length));
        // CheckPlayable has bounded length to an int, so the casts keep its value. A short read
        // refuses the sound instead of leaving zeros at its end.
        if (read != static_cast<std::int32_t>(length)) {
            ErrorMessageHandler::Show("sound_error", soundErrorBufferFailed, "SoundManager::OpenSound");
            return nullptr;
        }
        sound = std::make_unique<CachedSound>();
        sound->buffer = std::make_unique<AudioVoice>(m_output->GetMixer(), std::move(data));
    } catch (const std::bad_alloc&) {
        ErrorMessageHandler::Show("sound_error", soundErrorOutOfMemory, "SoundManager::OpenSound");
        return nullptr;
    }
    sound->id = id;
    sound->useStamp = m_useStamp++;
    sound->size = static_cast<int>(length);
    sound->duplicateCount = 0;
    return sound;
}
