/*
 * Turns the process's environment, program path and build settings into an ordered list of
 * candidate directories, and picks the first that holds the demo folder. The disk is looked at
 * only while the constructor fills the list. The queries work from those stored results, so a
 * folder that appears later is not noticed by an existing object.
 */
#include "common/DataDirectory.h"

#include <cstdlib>
#include <filesystem>

#include "common/DirectoryTable.h"
#include "platform/FaultSignals.h"

namespace fs = std::filesystem;

namespace {

const char kEnvironmentVariable[] = "OMB_DATA_DIR";
const char kDemoFolder[] = "demo";

// Both come from the build: the installed data directory relative to the
// installed programs, and the source tree's content folder.
#ifndef OMB_INSTALLED_DATA_RELATIVE
#define OMB_INSTALLED_DATA_RELATIVE "../share/ombrelian"
#endif
#ifndef OMB_SOURCE_DATA_DIR
#define OMB_SOURCE_DATA_DIR ""
#endif

DataDirectory::Place MakePlace(const fs::path& path, const char* origin) {
    DataDirectory::Place place;
    // "bin/../share" names share even where bin is not a real directory.
    const fs::path normal = path.lexically_normal();
    // "/opt/data/" is stored as "/opt/data", while a lone "/" keeps its slash.
    place.path = normal.string();
    if (place.path.size() > 1 && place.path.back() == '/')
        place.path.pop_back();
    place.origin = origin;
    // With an error code, a path that cannot be examined counts as holding no data instead of
    // throwing.
    std::error_code error;
    place.holdsData = fs::is_directory(normal / kDemoFolder, error);
    return place;
}

}  // namespace

DataDirectory::Inputs DataDirectory::ProcessInputs() {
    Inputs inputs;
    if (const char* value = std::getenv(kEnvironmentVariable); value && *value) {
        inputs.environmentSet = true;
        inputs.environment = value;
    }
    inputs.programPath = platform::GetProgramPath();
    inputs.installedPath = OMB_INSTALLED_DATA_RELATIVE;
    inputs.sourceTree = OMB_SOURCE_DATA_DIR;
    return inputs;
}

DataDirectory::DataDirectory(const Inputs& inputs) {
    if (inputs.environmentSet && !inputs.environment.empty()) {
        // Named by the user: the only place looked in.
        m_places.push_back(MakePlace(inputs.environment, kEnvironmentVariable));
        // Returns even when this place holds no data, so a wrong setting shows up as an error and
        // is not hidden by another place.
        return;
    }
    if (!inputs.programPath.empty()) {
        // Program "/opt/omb/bin/game" with "../share/ombrelian" gives "/opt/omb/share/ombrelian"
        // once normalised. An absolute installedPath would replace the program's folder
        // altogether.
        const fs::path installed = fs::path(inputs.programPath).parent_path() / inputs.installedPath;
        m_places.push_back(MakePlace(installed, "installed"));
    }
    if (!inputs.sourceTree.empty())
        m_places.push_back(MakePlace(inputs.sourceTree, "source tree"));
}

// The pointer leads into m_places and is valid only as long as this object.
const DataDirectory::Place* DataDirectory::Found() const {
    for (const Place& place : m_places)
        if (place.holdsData)
            return &place;
    return nullptr;
}

std::string DataDirectory::DemoGame() const {
    const Place* place = Found();
    if (!place) {
        std::string places = Describe();
        // The heading ends in a line end even when no place is listed, so there is a character to
        // remove.
        places.pop_back();  // the last line's end
        throw Err("cannot find the demo game's data.\n" + places);
    }
    return (fs::path(place->path) / kDemoFolder).string();
}

// The folder name comes from the directory table, so both use the same one.
std::string DataDirectory::DemoCatalogue() const {
    return (fs::path(DemoGame()) / DirectoryTable::GetFolderName(CATALOGUE_DIR)).string();
}

std::string DataDirectory::Describe() const {
    std::string text = std::string("The demo game's data (a folder \"") + kDemoFolder +
                       "\") is looked for in this order (" + kEnvironmentVariable +
                       ", when set, names the only place):\n";
    for (const Place& place : m_places)
        text += "  " + place.path + " (" + place.origin + "): " + (place.holdsData ? "found" : "missing") + "\n";
    return text;
}
