/*
 * Registers a factory for each of two persistent sound classes under its class name.
 */
#include "sound/CachedSound.h"

#include "common/ClassRegistry.h"
#include "platform/AudioVoice.h"

namespace {
PersistantObject* MakeCachedSound() { return new CachedSound; }
PersistantObject* MakeSoundQueueItem() { return new SoundQueueItem; }
const int cachedSoundRegistration = ClassRegistry::Register("CachedSound", MakeCachedSound);
const int soundQueueItemRegistration = ClassRegistry::Register("SoundQueueItem", MakeSoundQueueItem);
}  // namespace

// Defined where AudioVoice is a complete type, which destroying the unique_ptr requires.
CachedSound::CachedSound() = default;
CachedSound::~CachedSound() = default;
