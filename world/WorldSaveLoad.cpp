// Loading a world from its folder and saving it back: the archive with its
// backup, the bootstrap folders a world runs once, and the run length.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "agents/AgentManager.h"
#include "agents/EventScriptNumbers.h"
#include "agents/PointerAgent.h"
#include "common/AppHost.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/FileFunctions.h"
#include "common/OmbrelianArchive.h"
#include "display/MainCamera.h"
#include "display/SharedDrawList.h"
#include "platform/DurableFiles.h"
#include "platform/FileSystem.h"
#include "skiv/ScriptHost.h"
#include "skiv/SkvInstaller.h"
#include "world/RunLength.h"
#include "world/World.h"

namespace {

const char* const kLoadSource = "World::Load";
const char* const kSaveSource = "World::Save";

namespace fs = std::filesystem;

bool Exists(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// A hard link when the file system allows one, else a copy flushed to disk;
// either replaces the backup only once complete, so the backup name always
// holds a whole archive.
bool MakeBackup(const std::string& from, const std::string& to) {
    if (platform::LinkFileReplacing(from, to))
        return true;
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !in.bad() && platform::WriteFileReplacing(to, bytes);
}

// A save that failed at a file: the file and the system's reason when the
// step that failed gave them.
void ShowSaveFailure(const platform::ReplacementFile& file) {
    if (file.GetError() == 0) {
        ErrorMessageHandler::Show("archive_error", archiveErrorSaveFailed, kSaveSource);
        return;
    }
    ErrorMessageHandler::Show("file_error", fileErrorNotCreated, kSaveSource, file.GetErrorPath(),
                              platform::SystemErrorText(file.GetError()));
}

// Reads the whole archive into this world; false when the world refuses it
// or the compressed stream holds anything after the world.
bool ReadArchiveFile(World& world, const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw OmbrelianArchive::Exception("OBQ0009: Archive stream cannot be read");
    // Inflated straight from the file, without a copy of it in memory.
    OmbrelianArchive archive(in, OmbrelianArchive::Load);
    const DirectoryTable::FolderMemo folders(theDirectoryTable());
    if (!world.ReadWhole(archive))
        return false;
    archive.Finish();
    return true;
}

}  // namespace

std::string World::GetWorldFolder(const std::string& name) {
    return theScriptHost().GetDirectory(WORLDS_DIR) + name + "/";
}

bool World::Load(const std::string& name, bool fromBackup) {
    if (m_loadStarted) {
        ErrorMessageHandler::Show("archive_error", archiveErrorSecondLoad, kLoadSource);
        return false;
    }
    m_loadStarted = true;
    theMainCamera().SetNoFlip(true);
    theMainCamera().Refresh();
    theAppHost().InitLocalisation();
    m_loadedFromMainFile = false;
    m_name = name;
    bool result = false;
    // Only a plain folder name that the file system can hold reaches it.
    if (!IsUsableWorldName(name) || theScriptHost().GetDirectory(WORLDS_DIR).empty()) {
        FinishLoad();
        return false;
    }
    theDirectoryTable().SetWorldName(name);
    const std::string folder = GetWorldFolder(name);
    std::error_code error;
    fs::create_directory(folder, error);
    std::string file = folder + kArchiveName;
    if (!fromBackup && !Exists(file))
        fromBackup = true;
    if (fromBackup)
        file += kBackupSuffix;

    if (!Exists(file)) {
        if (IsStartupWorld()) {
            SkvInstaller installer;
        } else {
            m_bootstrapFoldersRun.push_back(kSwitcherFolder);
            RunNewBootstrapScripts();
        }
        result = true;
        ClimbOutOfBasement();
        CleanPorch();
        if (thePointer().IsValid())
            thePointer().GetAgentPointer()->Show();
        FinishLoad();
        return result;
    }

    try {
        if (ReadArchiveFile(*this, file)) {
            m_loadedFromMainFile = !fromBackup;
            m_savedStateTime = m_saveTime;
            result = true;
            ClimbOutOfBasement();
            MoveFilesToAttic();
            CleanPorch();
        } else {
            // A part the world refused without an archive error: the user
            // hears of it as of any other damaged world.
            ErrorMessageHandler::Show("archive_error", archiveErrorUnreadable, kLoadSource);
        }
    } catch (const BasicException& e) {
        ErrorMessageHandler::ShowException(e, kLoadSource);
    } catch (...) {
        ErrorMessageHandler::Show("archive_error", archiveErrorLoadFailed, kLoadSource);
    }
    // A refused world is thrown away by the caller: its half-read agents run
    // no scripts.
    if (!result) {
        m_loading = false;
        theAgentManager().KillAllAgents();
        theAgentManager().DropQueuedScripts();
    }
    FinishLoad();
    return result;
}

void World::FinishLoad() {
    ReadEngineSettings();
    theMainCamera().SetNoFlip(false);
    theAppHost().SignalWindowResized();
    SKIVVar zero;
    theAgentManager().ExecuteScriptOnAllAgents(eventWorldLoaded, AgentHandle(), zero, zero);
    theSharedDrawList().SetBoundsUpdated(false);
    theMainCamera().Update();
}

bool World::Save() {
    if (m_name.empty() || !IsPlainWorldName(m_name)) {
        ErrorMessageHandler::Show("archive_error", archiveErrorNoWorldName, kSaveSource);
        return false;
    }
    // The journal holds at least what the saved state knows of.
    WriteBasementJournal();
    m_saveTime = platform::GetLocalTime();
    StampRunLength();
    const std::string folder = GetWorldFolder(m_name);
    const std::string file = folder + kArchiveName;
    const std::string backup = file + kBackupSuffix;
    const std::string temporary = file + kTemporarySuffix;

    std::ostringstream bytes(std::ios::binary);
    try {
        OmbrelianArchive archive(bytes, OmbrelianArchive::Save);
        Write(archive);
        archive.Finish();
    } catch (const BasicException& e) {
        ErrorMessageHandler::ShowException(e, kSaveSource);
        return false;
    } catch (...) {
        ErrorMessageHandler::Show("archive_error", archiveErrorSaveFailed, kSaveSource);
        return false;
    }
    std::error_code error;
    fs::create_directory(folder, error);
    // The temporary name is the world's own; whatever stands there is
    // taken away, never written through.
    platform::ReplacementFile written = platform::ReplacementFile::Named(file, temporary);
    if (!written.Write(bytes.str()) || !written.Close()) {
        ShowSaveFailure(written);
        return false;
    }
    // The loaded file becomes the backup; the main file stays in place
    // until the new one replaces it.
    if (m_loadedFromMainFile && Exists(file))
        MakeBackup(file, backup);
    m_loadedFromMainFile = false;
    if (!written.Replace()) {
        ShowSaveFailure(written);
        return false;
    }
    m_savedStateTime = m_saveTime;
    return true;
}

void World::StampRunLength() { m_runLength = RunLengthBetween(theAppHost().GetStartTime(), m_saveTime); }

void World::RunNewBootstrapScripts() {
    std::vector<std::string> folders;
    if (const std::string bootstrap = theScriptHost().GetDirectory(BOOTSTRAP_DIR); !bootstrap.empty())
        GetSubdirectoriesExcept(bootstrap, m_bootstrapFoldersRun, folders);
    std::sort(folders.begin(), folders.end());
    if (!folders.empty()) {
        SkvInstaller installer(folders);
    }
    m_bootstrapFoldersRun.insert(m_bootstrapFoldersRun.end(), folders.begin(), folders.end());
    std::sort(m_bootstrapFoldersRun.begin(), m_bootstrapFoldersRun.end());
    if (m_name.empty() || !IsPlainWorldName(m_name))
        return;
    const std::string magic = GetWorldFolder(m_name) + kMagicScript;
    if (Exists(magic)) {
        { SkvInstaller installer(magic); }
        std::error_code error;
        fs::remove(magic, error);
    }
}
