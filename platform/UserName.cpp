/*
 * Looks up the effective user's login name in the password database, then in USER and LOGNAME, and
 * leaves name untouched when none of them gives a non-empty one.
 */
#include "platform/UserName.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

bool GetUserName(std::string& name) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no figure.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        found->pw_name[0] != '\0') {
        name = found->pw_name;
        return true;
    }
    for (const char* variable : {"USER", "LOGNAME"}) {
        const char* value = std::getenv(variable);
        if (value && value[0] != '\0') {
            name = value;
            return true;
        }
    }
    return false;
}

}  // namespace platform
