#include "sound/SoundManager.h"

SoundManager* theSoundManager = nullptr;
SoundManager* theMusicSoundManager = nullptr;

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() = default;
