#include "common/DirectoryTable.h"

#include <filesystem>
#include <system_error>

namespace {
const char* const kValueNames[NUMBER_OF_DIRECTORIES] = {
    "Main Directory",
    "Sounds Directory",
    "Images Directory",
    "Genetics Directory",
    "Body Data Directory",
    "Overlay Data Directory",
    "Backgrounds Directory",
    "Catalogue Directory",
    "Bootstrap Directory",
    "Worlds Directory",
    "Exported Rudedevav Directory",
    "Resource Files Directory",
    "Journal Directory",
    "Creature Database Directory",
};

const std::string kEmpty;
} // namespace

const char* DirectoryTable::GetRegistryValueName(int index) {
    if (index < 0 || index >= NUMBER_OF_DIRECTORIES)
        return nullptr;
    return kValueNames[index];
}

std::string DirectoryTable::GetFolderName(int index) {
    const char* name = GetRegistryValueName(index);
    if (!name)
        return std::string();
    std::string folder = name;
    folder.erase(folder.size() - std::string(" Directory").size());
    return folder;
}

void DirectoryTable::SetDirectory(int index, const std::string& path) {
    if (index < 0 || index >= NUMBER_OF_DIRECTORIES)
        return;
    std::string stored = path;
    if (!stored.empty() && stored.back() != '/')
        stored += '/';
    m_directories[static_cast<std::size_t>(index)] = std::move(stored);
}

const std::string& DirectoryTable::GetDirectory(int index) const {
    if (index < 0 || index >= NUMBER_OF_DIRECTORIES)
        return kEmpty;
    return m_directories[static_cast<std::size_t>(index)];
}

void DirectoryTable::Clear() {
    for (std::string& dir : m_directories)
        dir.clear();
    m_worldName.clear();
}

bool DirectoryTable::GetWorldSubdirectory(const std::string& folder, std::string& path,
                                          bool create) const {
    if (!HasWorld())
        return false;
    // Made in one piece: the genome store asks for its folder on every conception.
    const std::string& worlds = GetDirectory(WORLDS_DIR);
    std::string joined;
    joined.reserve(worlds.size() + m_worldName.size() + folder.size() + 2);
    joined.append(worlds).append(m_worldName).append(1, '/').append(folder).append(1, '/');
    path = std::move(joined);
    std::error_code ec;
    bool exists = false;
    if (const bool* known = KnownFolder(path)) {
        exists = *known;
    } else {
        exists = std::filesystem::is_directory(path, ec);
        NoteFolder(path, exists);
    }
    if (exists)
        return true;
    if (!create)
        return false;
    // One level only: the world's own folder must already exist.
    const bool made = std::filesystem::create_directory(path, ec) && !ec;
    if (made)
        NoteFolder(path, true);
    return made;
}

DirectoryTable::FolderMemo::FolderMemo(const DirectoryTable& table) : m_table(table) { ++m_table.m_memoDepth; }

DirectoryTable::FolderMemo::~FolderMemo() {
    if (--m_table.m_memoDepth == 0)
        m_table.m_knownFolders.clear();
}

const bool* DirectoryTable::KnownFolder(const std::string& path) const {
    if (m_memoDepth == 0)
        return nullptr;
    for (const auto& [known, exists] : m_knownFolders)
        if (known == path)
            return &exists;
    return nullptr;
}

void DirectoryTable::NoteFolder(const std::string& path, bool exists) const {
    if (m_memoDepth == 0)
        return;
    for (auto& [known, answer] : m_knownFolders)
        if (known == path) {
            answer = exists;
            return;
        }
    m_knownFolders.emplace_back(path, exists);
}

bool DirectoryTable::GetWorldCopyOfDirectory(int index, std::string& path, bool create) const {
    if (!HasWorld())
        return false;
    const std::string& dir = GetDirectory(index);
    // The last folder name: the text between the last two separators.
    if (dir.size() < 2)
        return false;
    std::size_t end = dir.size() - 1;
    std::size_t start = dir.find_last_of('/', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    std::string folder = dir.substr(start, end - start);
    if (folder.empty() || folder == "." || folder == "..")
        return false;
    return GetWorldSubdirectory(folder, path, create);
}

DirectoryTable& theDirectoryTable() {
    static DirectoryTable table;
    return table;
}
