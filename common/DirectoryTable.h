#pragma once
// The 14 game directories and the name of the world that is loaded, which
// every content path is resolved against. The application fills the table
// at start-up (from the registry) and whenever a world is loaded; no world
// name means there is no world copy of any directory.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The game directories, in the order of their registry values.
enum DirectoryIndex {
    MAIN_DIR = 0,
    SOUNDS_DIR = 1,
    IMAGES_DIR = 2,
    GENETICS_DIR = 3,
    BODY_DATA_DIR = 4,
    OVERLAY_DATA_DIR = 5,
    BACKGROUNDS_DIR = 6,
    CATALOGUE_DIR = 7,
    BOOTSTRAP_DIR = 8,
    WORLDS_DIR = 9,
    EXPORTED_RUDEDEVAV_DIR = 10,
    RESOURCE_FILES_DIR = 11,
    JOURNAL_DIR = 12,
    CREATURE_DATABASE_DIR = 13,
    NUMBER_OF_DIRECTORIES = 14
};

class DirectoryTable {
public:
    // "Main Directory", "Sounds Directory", ...; null outside 0..13.
    static const char* GetRegistryValueName(int index);
    // The registry value's name without " Directory" ("Main", "Body Data"):
    // the folder name of that directory in a bundled game; "" outside 0..13.
    static std::string GetFolderName(int index);

    // Stores the path, with a "/" appended when it has none. An index
    // outside 0..13 is ignored.
    void SetDirectory(int index, const std::string& path);
    // The stored path ending in "/", or "" when unset or outside 0..13.
    const std::string& GetDirectory(int index) const;
    void Clear();

    // The world that is loaded; "" when none.
    void SetWorldName(const std::string& worldName) { m_worldName = worldName; }
    const std::string& GetWorldName() const { return m_worldName; }
    bool HasWorld() const { return !m_worldName.empty(); }

    // False without a world. Otherwise path = Worlds directory + world name
    // + "/" + folder + "/"; true when that folder exists, or (with create)
    // when it could be made (its parent must exist). path is set even when
    // the result is false.
    bool GetWorldSubdirectory(const std::string& folder, std::string& path, bool create) const;
    // The world's own copy of a game directory: the folder named like the
    // last folder of that directory, inside the world's folder. False
    // without a world or for a directory that is not set.
    bool GetWorldCopyOfDirectory(int index, std::string& path, bool create) const;

    // While one lives, whether each world folder exists is asked of the disk
    // once: the paths of a world being read name the same few folders
    // thousands of times. Folders made meanwhile through
    // GetWorldSubdirectory are noted as they are made.
    class FolderMemo {
    public:
        explicit FolderMemo(const DirectoryTable& table);
        ~FolderMemo();
        FolderMemo(const FolderMemo&) = delete;
        FolderMemo& operator=(const FolderMemo&) = delete;

    private:
        const DirectoryTable& m_table;
    };

private:
    // GetWorldSubdirectory with the folder as a view: path is built in place,
    // keeping its room.
    bool WorldSubdirectory(std::string_view folder, std::string& path, bool create) const;
    // The folder's answer while a memo lives; null when not known.
    const bool* KnownFolder(const std::string& path) const;
    void NoteFolder(const std::string& path, bool exists) const;

    std::array<std::string, NUMBER_OF_DIRECTORIES> m_directories;
    std::string m_worldName;
    mutable int m_memoDepth = 0;
    // The first m_knownCount entries are the memo's; the others keep their
    // room for the next memo.
    mutable std::vector<std::pair<std::string, bool>> m_knownFolders;
    mutable std::size_t m_knownCount = 0;
};

// The directory table of the running engine, built on first use; the
// application fills it and the file services read it.
DirectoryTable& theDirectoryTable();
