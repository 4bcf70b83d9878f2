#pragma once
// How content files are named: a file name relative to one of the game
// directories (or, with directory -1, a complete path), marked "in world"
// when it is taken from the current world's copy of that directory. The
// mark is set when the path is made and recomputed when it is read from an
// archive, so a path follows the world loaded at the time it is resolved.
#include <cstdint>
#include <string>

class OmbrelianArchive;
namespace platform {
struct FileStamp;
}

class FilePath {
public:
    FilePath() = default;
    // inWorld: forceWorld, else (checkWorld) whether the file is in the
    // world's copy of the directory, else false.
    FilePath(const std::string& name, int directory, bool checkWorld = true, bool forceWorld = false);
    // The four-character name of token with the first three characters of
    // extension; not in the world.
    FilePath(std::uint32_t token, const std::string& extension, int directory);

    // The complete path: the name itself for directory -1; for a path in the
    // world, the file in the world's copy ("" when the world has none);
    // otherwise the game directory followed by the name. An existing file
    // that differs in letter case only is given under its own name. A name
    // that does not stay in its folder (StaysInFolder) gives "".
    std::string GetFullPath() const;
    // The same, also giving the stamp of the file found when the status call
    // that found it gave one (stamped).
    std::string GetFullPath(platform::FileStamp& stamp, bool& stamped) const;
    const std::string& GetFileName() const { return m_name; }
    int GetDirectory() const { return m_directory; }
    bool IsInWorld() const { return m_inWorld; }

    // Replaces name and directory; the in-world mark stays.
    void Set(const std::string& name, int directory);
    // Replaces what follows the name's last "." (or appends "." and it).
    void SetExtension(const std::string& extension);

    // With a world copy of the directory: path = that folder + name, true
    // when the file exists there; in Images a missing file is also tried
    // with the extension "C16". Without a world copy path is unchanged; for
    // a name that does not stay in its folder path is "" and the result false.
    bool FindInWorldDirectory(std::string& path, bool create) const;

    // A path of the same directory whose name is path's name + text,
    // preferring the world's copy of that file.
    static FilePath AppendToName(const FilePath& path, const std::string& text);

    // Archive form: directory (int32), name (string), in-world (int32). The
    // mark read is replaced by whether the file is in the world now.
    void Write(OmbrelianArchive& archive) const;
    void Read(OmbrelianArchive& archive);

private:
    std::int32_t m_directory = -1;
    std::string m_name;
    bool m_inWorld = false;
};

OmbrelianArchive& operator<<(OmbrelianArchive& archive, const FilePath& path);
OmbrelianArchive& operator>>(OmbrelianArchive& archive, FilePath& path);

// Same directory, names equal ignoring letter case, same in-world mark.
bool FilePathsEqual(const FilePath& a, const FilePath& b);
bool FilePathsDiffer(const FilePath& a, const FilePath& b);

// Whether a name given for a file of a folder stays inside it: not absolute
// (no leading "/" or "\", no drive prefix such as "C:", which other systems
// take as absolute), without a ".." component ("/" and the backslash both
// separate), and without a zero byte, which would cut the name the system
// sees short. Names come from scripts, downloaded files and the sources the
// game is given to build from; every lookup of such a name passes this
// check before the name is joined to its folder. An empty name, or ".",
// stays (it names the folder itself).
bool StaysInFolder(const std::string& name);

// Throws File::FileException ("file_error" 0 with the name) for a name that
// StaysInFolder refuses: a script's content name is refused with it before
// anything of it is looked up.
void CheckContentName(const std::string& name);

// -1, 0 or 1 comparing the lower-case forms; a null text sorts before any
// text, and a prefix before the longer text.
int CompareNoCase(const char* a, const char* b);
