/*
 * Takes the whole listing at construction and hands it out entry by entry, so later changes on
 * disk do not show.
 */
#include "common/DirectoryScanner.h"

DirectoryScanner::DirectoryScanner(const std::string& pattern) {
    std::size_t slash = pattern.find_last_of('/');
    // A pattern without a slash gives bare names.
    m_directory = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
    if (!ListMatchingEntries(std::string(), pattern, m_entries))
        m_entries.clear();
}

const char* DirectoryScanner::GetNextPath() {
    if (m_next >= m_entries.size())
        return nullptr;
    m_lastPath = m_directory + m_entries[m_next++].name;
    return m_lastPath.c_str();
}
