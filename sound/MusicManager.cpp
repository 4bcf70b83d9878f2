#include "sound/MusicManager.h"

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
