#pragma once
// Walks the entries matching a pattern ("/some/dir/*.skv"), sorted by name,
// folders and the "." and ".." entries included.
#include "common/FileFunctions.h"

#include <string>
#include <vector>

class DirectoryScanner {
public:
    explicit DirectoryScanner(const std::string& pattern);
    ~DirectoryScanner() = default;
    DirectoryScanner(const DirectoryScanner&) = delete;
    DirectoryScanner& operator=(const DirectoryScanner&) = delete;

    // The pattern's directory part (up to and including its last "/")
    // followed by the next entry's name, valid until the next call; null
    // once the listing is exhausted or when it never started.
    const char* GetNextPath();

private:
    std::vector<DirectoryEntry> m_entries;
    std::size_t m_next = 0;
    std::string m_directory;
    std::string m_lastPath;
};
