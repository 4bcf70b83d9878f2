// The list of worlds in the Worlds directory, the deletion of a world's
// folder and the reading of another world's password.
#include <filesystem>
#include <fstream>

#include "common/CatalogueMessageNumbers.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/FileFunctions.h"
#include "common/OmbrelianArchive.h"
#include "platform/PathStatus.h"
#include "skiv/ScriptHost.h"
#include "skiv/SkvInstaller.h"
#include "world/World.h"

namespace {

// Turns the folders on disk into an index that callers use to name a world. The name list is
// rebuilt from disk before each lookup by index, so an index holds only while the set of folders
// stays the same. Names are tested as text first and against the file system's limits second. The
// password comes from memory for the running world, else from the world's archive, else from its
// script.
const char* const kStartupWorld = "Startup";
const char* const kWorldArchive = World::kArchiveName;
const char* const kMagicScript = "magic.skv";
// Room under a world folder for the longest path the world writes there
// itself: the Basement journal's temporary file, the backup's link under a
// unique name beside the archive.
constexpr std::size_t kLongestOwnPath = 64;

}  // namespace

bool World::IsPlainWorldName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    // The length 4 is given because the set ends in a NUL character, which a plain literal would
    // lose; "a/b" and "a:b" are both refused.
    return name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

bool World::IsUsableWorldName(const std::string& name) {
    // The plain test comes first, so a name with a separator never reaches the path check.
    return IsPlainWorldName(name) &&
           platform::NameFitsFolder(theScriptHost().GetDirectory(WORLDS_DIR), name, kLongestOwnPath);
}

int World::RefreshWorldNames() {
    m_worldNames.clear();
    std::vector<std::string> names;
    GetSubdirectories(theScriptHost().GetDirectory(WORLDS_DIR), names);
    for (std::string& name : names)
        if (name != kStartupWorld)
            m_worldNames.push_back(std::move(name));
    return static_cast<int>(m_worldNames.size());
}

bool World::GetWorldNameByIndex(int index, std::string& name) {
    RefreshWorldNames();
    if (index < 0 || index >= static_cast<int>(m_worldNames.size()))
        return false;
    name = m_worldNames[static_cast<std::size_t>(index)];
    return true;
}

bool World::DeleteWorldDirectory(const std::string& name) {
    std::string folder = GetWorldFolder(name);
    // GetWorldFolder ends its path with "/", which is taken off so that the path names the folder
    // itself.
    folder.pop_back();
    return DeleteDirectoryTree(folder);
}

// The world's name is kept in password while the search runs, so the caller may use password only
// when true is returned.
bool World::GetWorldPassword(int index, std::string& password) {
    if (!GetWorldNameByIndex(index, password))
        return false;
    if (password == m_name && !m_password.empty()) {
        password = m_password;
        return true;
    }
    const std::string folder = GetWorldFolder(password);
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    // An archive takes precedence over the script: when reading it fails, the result is false and
    // the script isn't tried.
    if (FileExists(folder + kWorldArchive)) {
        try {
            std::ifstream file(folder + kWorldArchive, std::ios::binary);
            OmbrelianArchive archive(file, OmbrelianArchive::Load);
            // The password is the first string read, so the rest of the world stays unread.
            archive.ReadString(password);
            return true;
        } catch (const BasicException& e) {
            ErrorMessageHandler::ShowException(e, "World::Load");
        } catch (...) {
            ErrorMessageHandler::Show("archive_error", archiveErrorLoadFailed, "World::Load");
        }
        return false;
    }
    if (FileExists(folder + kMagicScript)) {
        SkvInstaller installer(folder + kMagicScript);
        SKIVVar& stored = GetGameVariable("engine_password");
        if (!stored.IsStale() && stored.GetType() == SKIVVar::typeString) {
            password = stored.GetString();
            return true;
        }
    }
    return false;
}
