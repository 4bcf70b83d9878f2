#pragma once
// The single-instance lock of a game: an exclusive lock on the owner-only
// shared-memory object "/NAME", in the same machine-wide namespace as the
// game's request objects, so one engine of a game runs on the machine
// whatever its runtime or temporary folder. The system drops the lock when
// the process dies, so a crashed engine never blocks the next start.
#include <string>

namespace platform {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock of that name without waiting; false when another
    // process (or another lock object) holds it, the object cannot be
    // opened, or this object already holds a lock of another name.
    bool Take(const std::string& name);
    // After a Take that failed for another reason than another holder:
    // what is at the lock's name and why it cannot be used (a folder, a
    // link, an object that cannot be opened). Empty after any other Take.
    const std::string& GetProblem() const { return m_problem; }
    // Removes the object's name, then lets the lock go.
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    // True while this object holds the lock of exactly that name.
    bool Holds(const std::string& name) const { return IsHeld() && m_name == name; }

    // The name of the lock that keeps a game to one engine: "game_unique",
    // the game name with its ASCII letters in lower case. The registry
    // matches game names so, and names that differ only in case share the
    // game's folders: they share its lock too.
    static std::string NameForGame(const std::string& gameName);
    // The shared-memory object's name for a lock name: "/" and the name,
    // each "/" or zero byte in it made "_".
    static std::string ObjectNameFor(const std::string& name);

private:
    bool Unusable(const std::string& object, int error);

    int m_fd = -1;
    std::string m_name;  // of the lock held
    std::string m_problem;
};

}  // namespace platform
