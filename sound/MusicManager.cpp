#include "sound/MusicManager.h"

#include <algorithm>
#include <filesystem>

#include "common/DirectoryTable.h"

MusicManager* theMusicManager = nullptr;

MusicManager::MusicManager() = default;

MusicManager::~MusicManager() = default;

bool MusicManager::LoadScrambled() {
    const std::string& sounds = theDirectoryTable().GetDirectory(SOUNDS_DIR);
    if (sounds.empty()) return false;
    std::error_code error;
    return std::filesystem::is_regular_file(sounds + "music.mng", error);
}

void MusicManager::RequestTrack(const std::string& name) {
    m_requestedTrack = name;
    m_changePending = true;
}

const char* MusicManager::GetCurrentTrackName() const { return m_playing ? m_currentTrack.c_str() : nullptr; }

void MusicManager::SetMoodAndThreat(float mood, float threat) {
    m_mood = std::clamp(mood, 0.0f, 1.0f);
    m_threat = std::clamp(threat, 0.0f, 1.0f);
}

void MusicManager::Update() {
    if (!m_changePending) return;
    m_changePending = false;
    m_currentTrack = m_requestedTrack;
    m_playing = true;
}
