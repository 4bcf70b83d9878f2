#pragma once
// Questions about a path answered from one status call, without the
// allocations of a parsed path object: engine code asks them for every file
// it makes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The path names something that exists (links followed).
bool PathExists(const std::string& path);

// The path names a folder (links followed).
bool IsDirectory(const std::string& path);

// Whether the lengths allow a file or folder called name in folder, and
// paths of up to longestInside more bytes under it: name within the longest
// name the folder's file system takes (255 when it cannot tell), the whole
// within the longest path the system takes.
bool NameFitsFolder(const std::string& folder, const std::string& name, std::size_t longestInside);

// The modification time of what path names, in nanoseconds since 1970;
// false when its status cannot be read.
bool GetModificationTime(const std::string& path, std::int64_t& nanoseconds);

// What a stamp of a path holds in common: its identity and its modification
// and change times. A copy of what the path held is worth keeping only when
// the stamp is settled: it is old enough that any later change must give it
// a different time (the file system's clock is coarse, so a change in the
// same clock step as the stamp could leave the times as they were).
struct PathStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modified = 0;  // nanoseconds since 1970
    std::int64_t changed = 0;
    bool settled = false;

    bool SamePathState(const PathStamp& other) const {
        return device == other.device && inode == other.inode && modified == other.modified && changed == other.changed;
    }
};

// What tells whether a folder's names may have changed: its times move
// whenever a name is added, taken away or renamed.
struct FolderStamp : PathStamp {
    bool SameFolderState(const FolderStamp& other) const { return SamePathState(other); }
};

// The stamp of the folder path names (exactly, links followed); false when
// it is missing or not a folder.
bool GetFolderStamp(const std::string& path, FolderStamp& stamp);

// What tells whether a file's content may have changed: its stamp and size.
struct FileStamp : PathStamp {
    std::int64_t size = 0;

    bool SameFileState(const FileStamp& other) const { return SamePathState(other) && size == other.size; }
};

// The stamp of the regular file path names (links followed); false when it
// is missing or no regular file.
bool GetFileStamp(const std::string& path, FileStamp& stamp);

// PathExists and GetFileStamp from the one status call: whether path names
// anything, and in stamped whether that is a regular file, whose stamp is
// then in stamp.
bool PathExistsStamped(const std::string& path, FileStamp& stamp, bool& stamped);

}  // namespace platform
