#pragma once
// Stand-in: lacks reading resource files, the chunk index and cache and
// installing from them; it keeps its language, directories and extensions.
#include <string>
#include <vector>

class PrayManager {
public:
    explicit PrayManager(const std::string& language);
    ~PrayManager();
    PrayManager(const PrayManager&) = delete;
    PrayManager& operator=(const PrayManager&) = delete;

    void AddDir(const std::string& directory) { m_directories.push_back(directory); }
    const std::vector<std::string>& GetDirs() const { return m_directories; }
    // The resource files' extensions, which the catalogue sets.
    std::vector<std::string>& GetExtensions() { return m_extensions; }
    const std::string& GetLanguage() const { return m_language; }

    // With force, drops every cached chunk.
    void GarbageCollect(bool force);
    // Rebuilds the chunk index over every directory and extension.
    void RescanFolders();

private:
    std::string m_language;
    std::vector<std::string> m_directories;
    std::vector<std::string> m_extensions;
};
