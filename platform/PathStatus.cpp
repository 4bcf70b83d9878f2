#include "platform/PathStatus.h"

#include <algorithm>

#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform {

bool PathExists(const std::string& path) {
    struct stat status;
    return !path.empty() && ::stat(path.c_str(), &status) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat status;
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool NameFitsFolder(const std::string& folder, const std::string& name, std::size_t longestInside) {
    // The usual limit of a name, where the file system gives none.
    constexpr long kUsualLongestName = 255;
    long longestName = folder.empty() ? -1 : ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longestName <= 0)
        longestName = kUsualLongestName;
    if (name.size() > static_cast<std::size_t>(longestName))
        return false;
    // PATH_MAX counts the closing NUL; one byte more for the "/" after name.
    return folder.size() + name.size() + 1 + longestInside < static_cast<std::size_t>(PATH_MAX);
}

bool GetModificationTime(const std::string& path, std::int64_t& nanoseconds) {
    struct stat status;
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return false;
    nanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return true;
}

namespace {

std::int64_t Nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The coarse clock the kernel stamps files with, read before the status: a
// change made after this reading gets a time no earlier than it.
struct timespec CoarseNow() {
    struct timespec now;
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
        now = {0, 0};
    return now;
}

// Times are cut down to the file system's granularity, so a later change is
// sure to stamp another time only when the stamp is older than the reading
// by at least that step. Digits below the millisecond show a step under one;
// whole milliseconds may come from a step of a second (or two, on some file
// systems).
bool Settled(std::int64_t modified, std::int64_t changed, const struct timespec& now) {
    const std::int64_t latest = std::max(modified, changed);
    const bool fine = modified % 1000000 != 0 && changed % 1000000 != 0;
    const std::int64_t margin = fine ? 1000000LL : 2000000000LL;
    return latest + margin < Nanoseconds(now);
}

// Fills the common part of a stamp from a status read after now.
void FillStamp(const struct stat& status, const struct timespec& now, PathStamp& stamp) {
    stamp.device = static_cast<std::uint64_t>(status.st_dev);
    stamp.inode = static_cast<std::uint64_t>(status.st_ino);
    stamp.modified = Nanoseconds(status.st_mtim);
    stamp.changed = Nanoseconds(status.st_ctim);
    stamp.settled = Settled(stamp.modified, stamp.changed, now);
}

}  // namespace

bool GetFolderStamp(const std::string& path, FolderStamp& stamp) {
    const struct timespec now = CoarseNow();
    struct stat status;
    if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    FillStamp(status, now, stamp);
    return true;
}

bool GetFileStamp(const std::string& path, FileStamp& stamp) {
    bool stamped = false;
    return PathExistsStamped(path, stamp, stamped) && stamped;
}

bool PathExistsStamped(const std::string& path, FileStamp& stamp, bool& stamped) {
    stamped = false;
    const struct timespec now = CoarseNow();
    struct stat status;
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return false;
    if (S_ISREG(status.st_mode)) {
        FillStamp(status, now, stamp);
        stamp.size = static_cast<std::int64_t>(status.st_size);
        stamped = true;
    }
    return true;
}

}  // namespace platform
