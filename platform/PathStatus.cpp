#include "platform/PathStatus.h"

#include <sys/stat.h>

namespace platform {

bool PathExists(const std::string& path) {
    struct stat status;
    return !path.empty() && ::stat(path.c_str(), &status) == 0;
}

bool GetModificationTime(const std::string& path, std::int64_t& nanoseconds) {
    struct stat status;
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return false;
    nanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return true;
}

}  // namespace platform
