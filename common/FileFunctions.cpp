/*
 * Finds files whose names may differ in letter case from the names asked for, and builds folder
 * listings, token file paths and the body part search on that. A path is tried as given first;
 * folder names are read and compared only when that fails. ReadFolder supplies the entries, either
 * directly or through KeptFolderNames, which receives the folder's stamp and ReadNames. Given a
 * directory, FindBodyPartToken checks its candidates against sets of names instead of asking the
 * disk for each, and a FolderListingScope lets searches on one thread share those sets.
 */
#include "common/FileFunctions.h"

#include "common/AsciiCase.h"

#include "common/CatalogueMessageNumbers.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/FilePath.h"
#include "common/FolderNames.h"
#include "platform/PathStatus.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool Exists(const std::string& path) { return platform::PathExists(path); }

// Every entry of a folder, "." and ".." included, sorted by name.
bool ReadFolder(const std::string& folder, std::vector<DirectoryEntry>& entries) {
    std::error_code ec;
    // An empty folder name means the current directory. The error_code form reports a missing
    // folder through ec instead of throwing.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec)
        return false;
    entries.clear();
    // The iterator leaves out "." and "..", so they are added by hand.
    entries.push_back({".", true});
    entries.push_back({"..", true});
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return false;
        // A separate error code, so that an entry whose type can't be read is listed as a
        // non-folder and doesn't end the listing.
        std::error_code typeEc;
        entries.push_back({it->path().filename().string(), it->is_directory(typeEc)});
    }
    // A failed increment turns the iterator into the end iterator and leaves the loop, so this is
    // the test that notices it.
    if (ec)
        return false;
    // Sorted by byte value, capitals before small letters. This makes "the first match" the same
    // on each run, whatever order the disk gives.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return true;
}

// Matches "?" to one character and "*" to any run, even an empty one. For "aab" and "*ab", the
// star first takes nothing; the second "a" fails against "b", so the star takes one character and
// "ab" then fits. Going back to the last star is enough, since an earlier one never needs to take
// more.
bool Match(const char* n, const char* p, bool ignoreCase) {
    // Iterative match with one backtrack point for the last "*".
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        if (*p == '*') {
            star = p++;
            resume = n;
        } else if (*p == '?' || (*p && (ignoreCase ? LowerAscii(*p) == LowerAscii(*n) : *p == *n))) {
            ++p;
            ++n;
        } else if (star) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*')
        ++p;
    // A leftover ".*" also counts as matched, so "*.*" and "readme.*" both accept "readme", which
    // has no dot.
    return *p == '\0' || (p[0] == '.' && p[1] == '*' && p[2] == '\0');
}

}  // namespace

namespace {

// The bare names of a folder's entries, as ReadFolder gives them.
bool ReadNames(const std::string& folder, std::vector<std::string>& names) {
    std::vector<DirectoryEntry> entries;
    if (!ReadFolder(folder, entries))
        return false;
    names.reserve(entries.size());
    for (DirectoryEntry& entry : entries)
        names.push_back(std::move(entry.name));
    return true;
}

// ResolveFileNameCase for a path known not to exist as given.
std::string ResolveMissingPath(const std::string& path) {
    // Mostly a file not made yet, or a case variant, in a folder that is
    // there: then only the last name needs looking up, and the folder's path
    // (every part of which exists when it does) stays as given.
    const std::size_t slash = path.find_last_of('/');
    // Names directly under "/" and paths ending in "/" skip this shortcut and take the walk below,
    // as does a path whose folder isn't there as spelled.
    if (slash != std::string::npos && slash > 0 && slash + 1 < path.size()) {
        const std::string folder = path.substr(0, slash + 1);
        const std::string last = path.substr(slash + 1);
        // The folder's path ends in "/": it has a stamp exactly when it
        // exists, and the stamp is taken with the one status call.
        platform::FolderStamp stamp;
        if (last != "." && last != ".." && platform::GetFolderStamp(folder, stamp)) {
            const std::shared_ptr<const FolderNames> names = KeptFolderNames(folder, stamp, ReadNames);
            const std::string* variant = names ? names->FirstVariant(LowerCaseAscii(last)) : nullptr;
            return variant ? folder + *variant : path;
        }
    }
    // Walks the path part by part, correcting each part that is missing as spelled. With
    // "/data/Images/" on disk, "/DATA/images/new.txt" becomes "/data/", then "/data/Images/", and
    // the unknown "new.txt" is added unchanged. Of several variants, the first in ReadFolder's
    // order is taken.
    std::string resolved;
    std::size_t start = 0;
    if (path[0] == '/') {
        resolved = "/";
        start = 1;
    }
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        bool last = end == path.size();
        // Empty parts, from "//" or a final "/", and "." and ".." are copied as they are, so the
        // path keeps its shape.
        if (!part.empty() && part != "." && part != ".." && !Exists(resolved + part)) {
            std::vector<DirectoryEntry> entries;
            auto it = entries.end();
            if (ReadFolder(resolved, entries))
                it = std::find_if(entries.begin(), entries.end(),
                                  [&](const DirectoryEntry& e) { return EqualNoCaseAscii(e.name, part); });
            // Nothing of that name: the rest is kept as given (a file or
            // folder still to be made keeps its case).
            if (it == entries.end())
                return resolved + path.substr(start);
            part = it->name;
        }
        resolved += part;
        if (last)
            break;
        resolved += '/';
        start = end + 1;
    }
    return resolved;
}

// ResolveFileNameCase and ResolveExistingFileNameCase over a status call
// exists(path) of the caller's choosing.
template <typename Exists>
std::string ResolveCase(const std::string& path, Exists exists) {
    // An existing path costs one status call and no folder reading. ResolveMissingPath relies on
    // this test having failed.
    if (path.empty() || exists(path))
        return path;
    return ResolveMissingPath(path);
}

// The result is checked again because a changed path can still be missing: "DATA/new.txt" may
// become "data/new.txt" with only the folder corrected. So resolved may hold a path even when the
// answer is false.
template <typename Exists>
bool ResolveExistingCase(const std::string& path, std::string& resolved, Exists exists) {
    if (path.empty()) {
        resolved.clear();
        return false;
    }
    if (exists(path)) {
        resolved = path;
        return true;
    }
    resolved = ResolveMissingPath(path);
    // Unchanged, it is the path just found missing.
    return resolved != path && exists(resolved);
}

// The existence test that also stamps the regular file it finds.
auto ExistsStamped(platform::FileStamp& stamp, bool& stamped) {
    // Cleared at once, so an empty path, for which no status call is made, also reports no stamp.
    // The returned test refers to the caller's two variables, which must outlive it.
    stamped = false;
    return [&stamp, &stamped](const std::string& path) { return platform::PathExistsStamped(path, stamp, stamped); };
}

}  // namespace

std::string ResolveFileNameCase(const std::string& path) {
    return ResolveCase(path, [](const std::string& p) { return Exists(p); });
}

bool ResolveExistingFileNameCase(const std::string& path, std::string& resolved) {
    return ResolveExistingCase(path, resolved, [](const std::string& p) { return Exists(p); });
}

std::string ResolveFileNameCase(const std::string& path, platform::FileStamp& stamp, bool& stamped) {
    return ResolveCase(path, ExistsStamped(stamp, stamped));
}

bool ResolveExistingFileNameCase(const std::string& path, std::string& resolved, platform::FileStamp& stamp,
                                 bool& stamped) {
    return ResolveExistingCase(path, resolved, ExistsStamped(stamp, stamped));
}

bool FileExists(const std::string& path) {
    std::string resolved;
    return ResolveExistingFileNameCase(path, resolved);
}

// Replaces one character by one, so the length stays the same: "a:b/c" becomes "a_b_c". Different
// names can end up equal, as "a:b" and "a?b" do.
std::string ReplaceFileNameReservedCharacters(std::string name) {
    for (char& c : name) {
        switch (c) {
        case '"':
        case '*':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '\\':
        case '|': c = '_'; break;
        default: break;
        }
    }
    return name;
}

// Refuses both kinds of slash on every platform, so a name that passes has no folder part.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// A dot counts only after the last "/": "my.dir/file" has none, while "a/b.txt" gives 3. A leading
// dot counts as well, so ".profile" gives 0.
std::size_t FindExtensionDot(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : std::string::npos;
}

bool MatchesWildcard(const std::string& name, const std::string& pattern, bool ignoreCase) {
    return Match(name.c_str(), pattern.c_str(), ignoreCase);
}

bool ListMatchingEntries(const std::string& directory, const std::string& pattern,
                         std::vector<DirectoryEntry>& entries) {
    // The two are joined before being split at the last "/", so a directory without a final "/"
    // lends its last part to the pattern: "Images/cat" with "*.c16" looks in "Images/" for
    // "cat*.c16".
    std::string full = directory + pattern;
    std::size_t slash = full.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
    std::string namePattern = slash == std::string::npos ? full : full.substr(slash + 1);
    std::vector<DirectoryEntry> all;
    // On failure the caller's entries are left untouched; a folder that can be read but holds no
    // match gives true and an empty list.
    if (!ReadFolder(ResolveFileNameCase(folder), all))
        return false;
    entries.clear();
    const bool single = namePattern.find_first_of("*?") == std::string::npos;
    // Letter case is ignored only if the exact pass finds nothing: with "a.cob" and "b.COB"
    // present, "*.COB" lists just "b.COB". A pattern without wildcards stops at its first match.
    for (bool ignoreCase : {false, true}) {
        for (const DirectoryEntry& e : all) {
            if (Match(e.name.c_str(), namePattern.c_str(), ignoreCase)) {
                entries.push_back(e);
                if (single)
                    return true;
            }
        }
        if (!entries.empty())
            break;
    }
    return true;
}

bool GetFilesInDirectory(const std::string& directory, std::vector<std::string>& names, const std::string& pattern) {
    std::vector<DirectoryEntry> entries;
    // Here no match at all is a failure too. If only folders match, the answer is true and nothing
    // is added. Names are appended to what the caller's list already holds.
    if (!ListMatchingEntries(directory, pattern, entries) || entries.empty())
        return false;
    for (const DirectoryEntry& e : entries)
        if (!e.isDirectory)
            names.push_back(e.name);
    return true;
}

// The directory must end in "/", or its last part would become the start of the pattern. Skipping
// names that begin with "." drops "." and ".." along with hidden folders.
bool GetSubdirectories(const std::string& directory, std::vector<std::string>& names) {
    std::vector<DirectoryEntry> entries;
    if (!ListMatchingEntries(directory, "*", entries))
        return false;
    for (const DirectoryEntry& e : entries)
        if (e.isDirectory && e.name[0] != '.')
            names.push_back(e.name);
    return true;
}

// Names are compared with their letter case, so excluding "Startup" doesn't exclude "startup".
bool GetSubdirectoriesExcept(const std::string& directory, const std::vector<std::string>& excluded,
                             std::vector<std::string>& names) {
    std::vector<std::string> found;
    bool ok = GetSubdirectories(directory, found);
    for (std::string& name : found)
        if (std::find(excluded.begin(), excluded.end(), name) == excluded.end())
            names.push_back(std::move(name));
    return ok;
}

bool DeleteDirectoryTree(const std::string& path) {
    std::string target = path;
    // Without its final "/" a link to a folder is removed, not followed.
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    bool ok = false;
    std::error_code ec;
    // symlink_status looks at a link itself, so one whose target is gone can still be removed. An
    // empty path, "/" and a missing path count as failures and bring up the error dialog.
    if (!target.empty() && target != "/" && fs::symlink_status(target, ec).type() != fs::file_type::not_found && !ec) {
        // Not all or nothing: when this fails, part of the tree may already be gone.
        fs::remove_all(target, ec);
        ok = !ec;
    }
    if (!ok)
        ErrorMessageHandler::Show("archive_error", archiveErrorDeleteFolder, "World::Delete");
    return ok;
}

// Creating the folder is itself the test that the name is free, so two programs can't both be
// given the same one. A name already taken leads to another try; an error ends the loop. The
// result has no final "/", and is empty when no folder could be made.
std::string MakeUniqueTemporaryFolder(const std::string& prefix) {
    constexpr int kAttempts = 100;
    std::random_device random;
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    for (int attempt = 0; !error && attempt < kAttempts; ++attempt) {
        const fs::path candidate = base / (prefix + std::to_string(random()) + "-" + std::to_string(random()));
        // False for a folder that was there already: not ours.
        if (fs::create_directory(candidate, error) && !error)
            return candidate.string();
    }
    return std::string();
}

bool IsValidTimeOfDay(const SYSTEMTIME& time) {
    return time.wHour >= 1 && time.wHour <= 24 && time.wMinute <= 59 && time.wSecond <= 59 && time.wMilliseconds <= 999;
}

// Days and months count from 1 in a SYSTEMTIME, so a 0 in either means no date. The year isn't
// looked at.
bool IsDateSet(const SYSTEMTIME& time) { return time.wDay != 0 && time.wMonth != 0; }

bool IsTimeOfDaySet(const SYSTEMTIME& time) { return time.wHour != 0 || time.wMinute != 0 || time.wSecond != 0; }

std::string BuildTokenFilePath(std::uint32_t token, const std::string& extension, int directory, bool overPrefix) {
    platform::FileStamp stamp;
    bool stamped = false;
    return BuildTokenFilePath(token, extension, directory, overPrefix, stamp, stamped);
}

// The token's bytes are read lowest first, up to a zero byte: 0x61303041 gives "A00a", and with
// extension "c16" the name is "A00a.c16", or "over_A00a.c16" with the prefix. The extension is cut
// to three characters. Directory -1 asks for the bare name, without looking at the disk.
std::string BuildTokenFilePath(std::uint32_t token, const std::string& extension, int directory, bool overPrefix,
                               platform::FileStamp& stamp, bool& stamped) {
    stamped = false;
    std::string name = overPrefix ? "over_" : "";
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>((token >> (8 * i)) & 0xFF);
        if (c == '\0')
            break;
        name += c;
    }
    name += '.';
    name += extension.substr(0, 3);
    if (directory == -1)
        return name;
    // A token's bytes come from scripts and catalogues too.
    if (!StaysInFolder(name))
        return std::string();
    // The world's copy wins only if the file exists there. Otherwise the game directory's path is
    // returned, whether or not the file exists, and that second lookup resets stamped so that it
    // describes the path returned.
    const DirectoryTable& table = theDirectoryTable();
    std::string folder;
    std::string resolved;
    if (table.GetWorldCopyOfDirectory(directory, folder, false) &&
        ResolveExistingFileNameCase(folder + name, resolved, stamp, stamped))
        return resolved;
    return ResolveFileNameCase(table.GetDirectory(directory) + name, stamp, stamped);
}

namespace {

// Never gives null: a folder that is missing or can't be read yields an empty set, so callers can
// use the result without a test.
std::shared_ptr<const FolderNames> CurrentNames(const std::string& folder) {
    platform::FolderStamp stamp;
    if (!platform::GetFolderStamp(folder, stamp)) {
        // Missing, or only a case variant is there.
        std::vector<std::string> listed;
        ReadNames(ResolveFileNameCase(folder), listed);
        return std::make_shared<const FolderNames>(listed);
    }
    std::shared_ptr<const FolderNames> names = KeptFolderNames(folder, stamp, ReadNames);
    return names ? names : std::make_shared<const FolderNames>();
}

}  // namespace

// Belongs to the outermost scope on a thread. A folder stays as it was first read while that scope
// lives, so FindBodyPartToken doesn't see files added to it meanwhile.
struct FolderListingScope::Listings {
    std::map<std::string, std::shared_ptr<const FolderNames>> names;  // by folder as given
};

namespace {
// One per thread, so the map needs no lock; a scope has to end on the thread that began it.
thread_local FolderListingScope::Listings* activeListings = nullptr;
}  // namespace

// A nested scope finds the pointer set and makes nothing, so its end leaves the outer listings in
// place. The outermost scope must therefore be the last to go.
FolderListingScope::FolderListingScope() {
    if (!activeListings) {
        m_listings = new Listings;
        activeListings = m_listings;
    }
}

FolderListingScope::~FolderListingScope() {
    if (m_listings) {
        activeListings = nullptr;
        delete m_listings;
    }
}

// Gives the token of the nearest existing file, or 0 when there is none. Age is lowered first,
// then the variant, then the other sex is tried, then a lower genus. For part 0, genus 1, sex 2,
// age 3, variant 1 the order is "A53b", "A52b", "A51b", "A50b", "A53a" and so on, then "A13b", and
// later "A43b" for genus 0.
std::uint32_t FindBodyPartToken(int part, int genus, int sex, int age, int variant, const std::string& extension,
                                int directory, bool overPrefix) {
    // Packs the first character into the lowest byte, the order in which BuildTokenFilePath
    // unpacks it.
    auto token = [&](int sexDigit, int a, int v) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>('A' + part)) |
               static_cast<std::uint32_t>(static_cast<unsigned char>('0' + sexDigit)) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>('0' + a)) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>('a' + v)) << 24;
    };
    // The folders' names are looked up once for the whole search (a name is
    // there in any case, as ResolveFileNameCase finds it): most candidates
    // are missing, and each would read the folder again.
    std::shared_ptr<const FolderNames> worldNames, names;
    std::string worldFolder;
    const bool hasWorldCopy =
        directory != -1 && theDirectoryTable().GetWorldCopyOfDirectory(directory, worldFolder, false);
    // Fetches a folder's names when first needed and keeps them in own for the rest of the search.
    // With a scope active, they come from its map and also serve later searches.
    auto listed = [](const std::string& folder, std::shared_ptr<const FolderNames>& own, const std::string& name) {
        if (!own) {
            if (activeListings) {
                auto [entry, added] = activeListings->names.try_emplace(folder);
                if (added)
                    entry->second = CurrentNames(folder);
                own = entry->second;
            } else {
                own = CurrentNames(folder);
            }
        }
        return own->Has(name);
    };
    std::string name;
    auto exists = [&](std::uint32_t t) {
        // Without a directory there is no folder to list, so each candidate is looked up on disk.
        if (directory == -1)
            return FileExists(BuildTokenFilePath(t, extension, directory, overPrefix));
        // Directory -1 yields just the file name, which is put in lower case for the lookup that
        // ignores case.
        name = BuildTokenFilePath(t, extension, -1, overPrefix);
        LowerAsciiInPlace(name);
        return (hasWorldCopy && listed(worldFolder, worldNames, name)) ||
               listed(theDirectoryTable().GetDirectory(directory), names, name);
    };
    // A token holds one digit for the genus and sex, one for the age and one
    // letter for the variant: larger values (from a damaged or lying archive)
    // start the search where a token can, so that it stays short.
    constexpr int kLargestDigit = 9;
    // With both limits, at most 10 * 2 * 26 * 10 = 5,200 candidates are tried. A negative genus,
    // variant or age gives its loop no turn, so the answer is 0.
    constexpr int kLargestLetter = 25;
    for (int g = std::min(genus, kLargestDigit); g >= 0; --g) {
        // Sex 1 tries the genus digit itself and then that plus 4; sex 2 does the reverse. For
        // genus 2 that is 2 then 6, or 6 then 2.
        const int sexDigits[2] = {g + 4 * (sex - 1), g + 4 - 4 * (sex - 1)};
        for (int sexDigit : sexDigits)
            for (int v = std::min(variant, kLargestLetter); v >= 0; --v)
                for (int a = std::min(age, kLargestDigit); a >= 0; --a) {
                    const std::uint32_t t = token(sexDigit, a, v);
                    if (exists(t))
                        return t;
                }
    }
    return 0;
}
