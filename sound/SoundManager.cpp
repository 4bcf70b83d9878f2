#include "sound/SoundManager.h"

SoundManager* theSoundManager = nullptr;
SoundManager* theMusicSoundManager = nullptr;

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() = default;

bool SoundManager::PlayMidiFile(const std::string& name) {
    m_lastMidiFile = name;
    return false;
}
