/*
 * Keeps one path per directory index and derives from them the paths of folders inside the current
 * world. Stored paths are empty or end in a slash, and the joining and cutting of paths here
 * relies on that. Both public world lookups end in WorldSubdirectory, which asks the disk whether
 * the folder exists, or reuses an earlier answer while a FolderMemo is alive.
 */
#include "common/DirectoryTable.h"

#include "platform/PathStatus.h"

#include <filesystem>
#include <string_view>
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
}  // namespace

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
    // Cuts 10 characters, so "Sounds Directory" becomes "Sounds". A name added to the table must
    // end in " Directory" as well, or the wrong part is cut.
    folder.erase(folder.size() - std::string(" Directory").size());
    return folder;
}

void DirectoryTable::SetDirectory(int index, const std::string& path) {
    if (index < 0 || index >= NUMBER_OF_DIRECTORIES)
        return;
    std::string stored = path;
    // An empty path stays empty; adding a slash would turn it into the root directory.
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

bool DirectoryTable::GetWorldSubdirectory(const std::string& folder, std::string& path, bool create) const {
    // WorldSubdirectory clears path before it appends folder, so a caller passing one string for
    // both would lose the folder name without this copy.
    if (&folder == &path) {
        const std::string copy = folder;
        return WorldSubdirectory(copy, path, create);
    }
    return WorldSubdirectory(folder, path, create);
}

bool DirectoryTable::WorldSubdirectory(std::string_view folder, std::string& path, bool create) const {
    // Without a world, path is left untouched; past this point it is set even when the answer is
    // false.
    if (!HasWorld())
        return false;
    // Built in the caller's string: the genome store asks for its folder on
    // every conception, into a string it keeps.
    const std::string& worlds = GetDirectory(WORLDS_DIR);
    path.clear();
    // The 2 is for the two slashes added: "/g/Worlds/", "Eden" and "Images" make the 22 characters
    // of "/g/Worlds/Eden/Images/".
    path.reserve(worlds.size() + m_worldName.size() + folder.size() + 2);
    path.append(worlds).append(m_worldName).append(1, '/').append(folder).append(1, '/');
    bool exists = false;
    if (const bool* known = KnownFolder(path)) {
        exists = *known;
    } else {
        exists = platform::IsDirectory(path);
        NoteFolder(path, exists);
    }
    if (exists)
        return true;
    if (!create)
        return false;
    // One level only: the world's own folder must already exist.
    std::error_code ec;
    const bool made = std::filesystem::create_directory(path, ec) && !ec;
    // Replaces the "missing" noted just above; otherwise later calls under the same memo would
    // take the new folder for absent.
    if (made)
        NoteFolder(path, true);
    return made;
}

// Memos may nest. They share one set of answers, which is forgotten when the last of them goes.
DirectoryTable::FolderMemo::FolderMemo(const DirectoryTable& table) : m_table(table) { ++m_table.m_memoDepth; }

DirectoryTable::FolderMemo::~FolderMemo() {
    // Only the count is reset; the entries keep their string buffers for the next memo.
    if (--m_table.m_memoDepth == 0)
        m_table.m_knownCount = 0;
}

// Null means that nothing is known, not that the folder is missing. Entries from m_knownCount on
// are left over from earlier memos and are not looked at.
const bool* DirectoryTable::KnownFolder(const std::string& path) const {
    if (m_memoDepth == 0)
        return nullptr;
    for (std::size_t i = 0; i < m_knownCount; ++i)
        if (m_knownFolders[i].first == path)
            return &m_knownFolders[i].second;
    return nullptr;
}

void DirectoryTable::NoteFolder(const std::string& path, bool exists) const {
    if (m_memoDepth == 0)
        return;
    for (std::size_t i = 0; i < m_knownCount; ++i)
        if (m_knownFolders[i].first == path) {
            m_knownFolders[i].second = exists;
            return;
        }
    // Grows only when every slot is in use; otherwise a leftover slot is overwritten.
    if (m_knownCount == m_knownFolders.size())
        m_knownFolders.emplace_back();
    m_knownFolders[m_knownCount].first.assign(path);
    m_knownFolders[m_knownCount].second = exists;
    ++m_knownCount;
}

bool DirectoryTable::GetWorldCopyOfDirectory(int index, std::string& path, bool create) const {
    if (!HasWorld())
        return false;
    const std::string& dir = GetDirectory(index);
    // The last folder name: the text between the last two separators.
    if (dir.size() < 2)
        return false;
    // For "/g/Sounds/" end is 9, the closing slash. The search back from 8 finds the slash at 2,
    // so the name is the 6 characters from 3, "Sounds".
    std::size_t end = dir.size() - 1;
    std::size_t start = dir.find_last_of('/', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    const std::string_view folder = std::string_view(dir).substr(start, end - start);
    // "." or ".." would lead to the world's folder itself or to the one above it, and an empty
    // name comes from a doubled slash.
    if (folder.empty() || folder == "." || folder == "..")
        return false;
    return WorldSubdirectory(folder, path, create);
}

DirectoryTable& theDirectoryTable() {
    static DirectoryTable table;
    return table;
}
