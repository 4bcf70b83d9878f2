#include "creature/GenomeFileNames.h"

#include <system_error>

#include "common/AsciiCase.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = LowerAscii(c);
    return text;
}

bool ModificationTime(const std::string& folder, fs::file_time_type& time) {
    std::error_code error;
    time = fs::last_write_time(folder, error);
    return !error;
}

}  // namespace

bool GenomeFileNames::IsCurrent(const std::string& folder) {
    fs::file_time_type now;
    return m_listed && folder == m_folder && ModificationTime(folder, now) && now == m_modified;
}

bool GenomeFileNames::List(const std::string& folder) {
    Clear();
    // The time is taken first: a change during the listing makes the next
    // check list again.
    if (!ModificationTime(folder, m_modified))
        return false;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (fs::directory_iterator end; !error && it != end; it.increment(error))
        m_lowerNames.insert(Lower(it->path().filename().string()));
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
    std::error_code error;
    if (fs::exists(folder + name, error))
        return true;
    if (!IsCurrent(folder) && !List(folder))
        return false;
    m_currentAtCheck = true;
    return m_lowerNames.contains(Lower(name));
}

void GenomeFileNames::Written(const std::string& folder, const std::string& name) {
    if (!m_currentAtCheck || folder != m_folder || !ModificationTime(folder, m_modified)) {
        Clear();
        return;
    }
    m_currentAtCheck = false;
    m_lowerNames.insert(Lower(name));
}

void GenomeFileNames::Clear() {
    m_folder.clear();
    m_lowerNames.clear();
    m_listed = false;
    m_currentAtCheck = false;
}
