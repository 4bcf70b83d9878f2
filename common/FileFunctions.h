#pragma once
// Helpers over the file system: existence, listings, deleting a folder tree,
// the four-character names of body parts and sounds, and checks on calendar
// records. Paths use "/"; directories end in "/".
//
// Game content was written for a file system that ignores letter case, so
// looking a name up falls back to a case-insensitive match when the exact
// name is missing: the exact name wins, otherwise the first case variant in
// byte-wise order. Every listing is sorted by name, byte-wise ascending, so
// nothing depends on the file system's order.
#include "common/SystemTime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
struct FileStamp;
}

// path itself when it exists; otherwise the path with each missing component
// replaced by its first case variant, up to the first component that has
// none, from which on the path is kept as given.
std::string ResolveFileNameCase(const std::string& path);

// ResolveFileNameCase(path) into resolved, answering whether that names an
// existing file or folder: FileExists without looking the name up twice.
bool ResolveExistingFileNameCase(const std::string& path, std::string& resolved);

// The two above, also giving (stamped) the stamp of a regular file found,
// taken with the status call that found it: for callers that go on to ask
// for the stamp of what they found.
std::string ResolveFileNameCase(const std::string& path, platform::FileStamp& stamp, bool& stamped);
bool ResolveExistingFileNameCase(const std::string& path, std::string& resolved, platform::FileStamp& stamp,
                                 bool& stamped);

// The path (exactly, or as a case variant) names an existing file or folder.
bool FileExists(const std::string& path);

// The name with each character that may not stand in a file name (double
// quote, *, /, :, <, >, ?, backslash and |) made an underscore, so that it
// names a file of the folder it is put after.
std::string ReplaceFileNameReservedCharacters(std::string name);

// A name that stays inside the directory it is looked up in: not "", "."
// or "..", and without "/" or "\" (so no absolute path either).
bool IsPlainFileName(const std::string& name);

// Where the extension of path's file name begins: the position of the last
// "." after the last "/", or npos when the file name has no ".". A "." in a
// folder's name is never taken for the file's extension.
std::size_t FindExtensionDot(const std::string& path);

// "*" matches any run of bytes, "?" any one byte; a final ".*" also matches
// a name without that extension ("*.*" matches every name).
bool MatchesWildcard(const std::string& name, const std::string& pattern, bool ignoreCase);

// One entry of a listing.
struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
};

// The entries of directory + pattern (the pattern may carry folders of its
// own), "." and ".." included as they match, sorted by name. Names matching
// the pattern exactly are taken; when there are none, those matching it
// ignoring letter case; a pattern without wildcards gives at most one entry.
// False when the folder cannot be listed.
bool ListMatchingEntries(const std::string& directory, const std::string& pattern,
                         std::vector<DirectoryEntry>& entries);

// Appends the bare names of the matching files (not folders). True when the
// listing ran and something (file or folder) matched; false otherwise.
bool GetFilesInDirectory(const std::string& directory, std::vector<std::string>& names, const std::string& pattern);
// Appends the names of the folders of directory that do not begin with ".".
// True when the folder could be listed.
bool GetSubdirectories(const std::string& directory, std::vector<std::string>& names);
// The same without the names equal (exactly) to one of excluded.
bool GetSubdirectoriesExcept(const std::string& directory, const std::vector<std::string>& excluded,
                             std::vector<std::string>& names);

// Deletes the folder and everything in it. On failure (including a missing
// folder) shows "archive_error" 8 under "World::Delete" and gives false.
// The root folder and an empty path are never deleted.
bool DeleteDirectoryTree(const std::string& path);

// Makes a new folder, no one else's, in the system's temporary directory,
// named prefix and a random number; its path, or "" when none could be made.
std::string MakeUniqueTemporaryFolder(const std::string& prefix);

// Hour 1 to 24, minute and second at most 59, milliseconds at most 999.
bool IsValidTimeOfDay(const SYSTEMTIME& time);
// Day and month both non-zero.
bool IsDateSet(const SYSTEMTIME& time);
// Hour, minute or second non-zero.
bool IsTimeOfDaySet(const SYSTEMTIME& time);

// The file name of a four-character token (its bytes lowest first, up to a
// zero byte) with the first three characters of extension, after "over_"
// when overPrefix is set. For directory -1 the bare name; otherwise in the
// current world's copy of the directory when the file is there, else in the
// game directory whether or not it exists there; "" for a name that does
// not stay in the directory (StaysInFolder).
std::string BuildTokenFilePath(std::uint32_t token, const std::string& extension, int directory, bool overPrefix);
// The same, with the stamp of the file found as ResolveFileNameCase gives it.
std::string BuildTokenFilePath(std::uint32_t token, const std::string& extension, int directory, bool overPrefix,
                               platform::FileStamp& stamp, bool& stamped);

// The token of the nearest existing body-part file, or 0: genus down to 0;
// within a genus the own sex and then the other; within a sex the variant
// down to 0; within a variant the age down to 0.
std::uint32_t FindBodyPartToken(int part, int genus, int sex, int age, int variant, const std::string& extension,
                                int directory, bool overPrefix);

// While one lives on this thread, FindBodyPartToken looks at each folder once
// and keeps its names for the searches that follow: a step of a body build
// searches the same few folders for dozens of parts. A file added meanwhile
// may be missed until the scope ends. Inner scopes use the outer one.
// (Searches also keep a few listings from one to the next, and read a folder
// again only when its modification time shows a name came or went.)
class FolderListingScope {
public:
    FolderListingScope();
    ~FolderListingScope();
    FolderListingScope(const FolderListingScope&) = delete;
    FolderListingScope& operator=(const FolderListingScope&) = delete;

    struct Listings;

private:
    Listings* m_listings = nullptr;  // owned when this is the outermost scope
};
