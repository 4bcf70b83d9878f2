/*
 * Reports names that appear in or vanish from watched folders, through one inotify descriptor
 * shared by all watches of the object. Watch returns the number that Collect puts into each
 * change, which tells the folders apart. Collect does not wait: it drains the queued events and
 * appends to the caller's list, and false means that changes may be missing from it.
 */
#include "platform/FolderWatch.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {

// Names entering and leaving the folder, and the folder itself going.
constexpr std::uint32_t kWatched =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Room for many events of the longest name at once.
constexpr std::size_t kBufferSize = 64 * (sizeof(inotify_event) + 256);

}  // namespace

FolderWatch::FolderWatch() : m_descriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderWatch::~FolderWatch() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

int FolderWatch::Watch(const std::string& folder) {
    if (m_descriptor < 0 || folder.empty())
        return -1;
    // A folder already watched gives the same number again, so one Unwatch ends it for both
    // callers.
    const int watch = ::inotify_add_watch(m_descriptor, folder.c_str(), kWatched);
    return watch >= 0 ? watch : -1;
}

void FolderWatch::Unwatch(int watch) {
    // The removal queues IN_IGNORED, so a later Collect still reports kEnded for this watch.
    if (m_descriptor >= 0 && watch >= 0)
        ::inotify_rm_watch(m_descriptor, watch);
}

bool FolderWatch::Collect(std::vector<Change>& changes) {
    if (m_descriptor < 0)
        return true;
    alignas(inotify_event) char buffer[kBufferSize];
    bool complete = true;
    for (;;) {
        const ssize_t got = ::read(m_descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // EAGAIN only says that the queue is empty, the normal way out.
        if (got <= 0)
            return complete && (got == 0 || errno == EAGAIN || errno == EWOULDBLOCK);
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof(inotify_event);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            if (at > got)
                return false;
            if (event.mask & IN_Q_OVERFLOW) {
                // The kernel dropped events; the remaining ones are still collected before false
                // is returned.
                complete = false;
                continue;
            }
            Change change;
            change.watch = event.wd;
            if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                change.kind = Change::kEnded;
            } else if (event.len > 0) {
                // A rename inside the folder arrives as kRemoved for the old name and kAdded for
                // the new.
                change.kind = (event.mask & (IN_CREATE | IN_MOVED_TO)) ? Change::kAdded : Change::kRemoved;
                change.name.assign(name, strnlen(name, event.len));
            } else {
                continue;
            }
            changes.push_back(std::move(change));
        }
    }
}

}  // namespace platform
