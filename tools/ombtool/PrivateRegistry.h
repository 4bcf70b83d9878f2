#pragma once
// The tool runs the engine's code for no game of the user's: whatever
// settings that code writes go to stores in a folder of the tool's own,
// removed when the tool ends, never to the user's registry folder.
#include <string>

namespace ombtool {

class PrivateRegistry {
public:
    // Points the engine's registry at a new empty folder; throws
    // BasicException when none can be made.
    PrivateRegistry();
    ~PrivateRegistry();
    PrivateRegistry(const PrivateRegistry&) = delete;
    PrivateRegistry& operator=(const PrivateRegistry&) = delete;

private:
    std::string m_folder;
};

}  // namespace ombtool
