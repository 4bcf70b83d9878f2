#pragma once
// Word from the system of the names that come and go in folders, as they
// change: a copy of a folder's names kept up with it stays true for as long
// as no word of that folder is lost, however quickly the changes come (a
// folder's times, by contrast, cannot tell two changes apart within one
// step of the file system's clock).
#include <string>
#include <vector>

namespace platform {

class FolderWatch {
public:
    // Watches nothing yet; Works() is false where the system cannot watch.
    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool Works() const { return m_descriptor >= 0; }

    // Starts watching the folder: the names entering and leaving it, and its
    // own removal or move. The watch's number, or -1 when none could be set.
    // The same folder under two paths gives the same number.
    int Watch(const std::string& folder);
    void Unwatch(int watch);

    struct Change {
        enum Kind { kAdded, kRemoved, kEnded };
        Kind kind = kAdded;
        int watch = -1;
        std::string name;  // empty for kEnded: the watch is over
    };
    // Appends the changes reported since the last call, in the order they
    // were made. False when the system dropped some: nothing watched can be
    // trusted then.
    bool Collect(std::vector<Change>& changes);

private:
    int m_descriptor = -1;
};

}  // namespace platform
