#include "pray/PrayManager.h"

PrayManager::PrayManager(const std::string& language) : m_language(language) {}

PrayManager::~PrayManager() = default;

void PrayManager::GarbageCollect(bool) {}

void PrayManager::RescanFolders() {}
