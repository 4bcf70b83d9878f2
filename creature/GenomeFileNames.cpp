/*
 * Tells whether a file name is taken, ignoring ASCII case, from a set of lower-cased names kept
 * for one folder. IsTaken tries the disk for the exact name, then the set, listing again when the
 * folder or its modification time differs. Written relies on the flag the preceding IsTaken left.
 */
#include "creature/GenomeFileNames.h"

#include <filesystem>
#include <system_error>

#include "common/AsciiCase.h"
#include "platform/PathStatus.h"

namespace fs = std::filesystem;

bool GenomeFileNames::IsCurrent(const std::string& folder) {
    std::int64_t now = 0;
    return m_listed && folder == m_folder && platform::GetModificationTime(folder, now) && now == m_modified;
}

bool GenomeFileNames::List(const std::string& folder) {
    Clear();
    // The time is taken first: a change during the listing makes the next
    // check list again.
    if (!platform::GetModificationTime(folder, m_modified))
        return false;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        Fold(it->path().filename().string());
        m_lowerNames.insert(m_lowered);
    }
    // A partial listing is dropped, since a name missing from it would pass as free.
    if (error) {
        Clear();
        return false;
    }
    m_folder = folder;
    m_listed = true;
    return true;
}

bool GenomeFileNames::IsTaken(const std::string& folder, const std::string& name) {
    m_currentAtCheck = false;
    m_path.assign(folder).append(name);
    if (platform::PathExists(m_path))
        return true;
    if (!IsCurrent(folder) && !List(folder))
        return false;
    m_currentAtCheck = true;
    Fold(name);
    return m_lowerNames.contains(m_lowered);
}

void GenomeFileNames::Written(const std::string& folder, const std::string& name) {
    // The time is read again after the write, so the store's own file does not force a new
    // listing.
    if (!m_currentAtCheck || folder != m_folder || !platform::GetModificationTime(folder, m_modified)) {
        Clear();
        return;
    }
    // One check covers one write: a second Written without a new IsTaken clears the listing.
    m_currentAtCheck = false;
    Fold(name);
    m_lowerNames.insert(m_lowered);
}

void GenomeFileNames::Fold(const std::string& name) {
    m_lowered.assign(name);
    for (char& c : m_lowered)
        c = LowerAscii(c);
}

void GenomeFileNames::Clear() {
    m_folder.clear();
    m_lowerNames.clear();
    m_listed = false;
    m_currentAtCheck = false;
}
