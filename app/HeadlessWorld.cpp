#include "app/HeadlessWorld.h"

#include <filesystem>

#include "app/App.h"
#include "app/OmbrelianMain.h"
#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "pray/PrayManager.h"
#include "skiv/SKIVDescription.h"
#include "skiv/SKIVMachine.h"
#include "skiv/SkvInstaller.h"
#include "world/World.h"

namespace fs = std::filesystem;

namespace {

// The language of the catalogue and the resource files.
constexpr const char* kLanguage = "en";

bool IsWrittenDirectory(int index) {
    return index == MAIN_DIR || index == WORLDS_DIR || index == JOURNAL_DIR || index == RESOURCE_FILES_DIR ||
           index == EXPORTED_RUDEDEVAV_DIR;
}

// A fresh directory under the system's temporary directory.
std::string MakeScratchDirectory() {
    std::string folder = MakeUniqueTemporaryFolder("ombrelian-headless-");
    if (folder.empty())
        throw BasicException("cannot make a temporary directory");
    return folder;
}

// The world has no ticker: it reads as paused, as the program reads after
// "dbg: paws", so that the pause and play requests only flip that state and
// never start a ticker thread of their own.
void TakeTickerRole(bool take) {
    ShellFlags& flags = theShellFlags();
    flags.tickerRunning = take;
    flags.tickerPaused = take;
}

void AdoptNewWorld() {
    World* world = new World;
    world->Init();
    theApp().AdoptWorld(std::unique_ptr<World>(world));
}

}  // namespace

HeadlessWorld::HeadlessWorld(const Settings& settings) : m_scratch(MakeScratchDirectory()) {
    TakeTickerRole(true);
    try {
        const fs::path game = settings.gameDirectory;
        DirectoryTable& directories = theDirectoryTable();
        for (int index = 0; index < NUMBER_OF_DIRECTORIES; ++index) {
            const std::string folder = DirectoryTable::GetFolderName(index);
            directories.SetDirectory(index,
                                     ((IsWrittenDirectory(index) ? fs::path(m_scratch) : game) / folder).string());
        }
        MakeWrittenDirectories();
        if (!settings.bootstrapDirectory.empty())
            directories.SetDirectory(BOOTSTRAP_DIR, settings.bootstrapDirectory);
        const std::string catalogue = settings.catalogueDirectory.empty()
                                          ? (game / DirectoryTable::GetFolderName(CATALOGUE_DIR)).string()
                                          : settings.catalogueDirectory;
        SKIVDescription::RegisterTables();
        SKIVMachine::InitialiseHandlerTables();
        theCatalogue().Clear();
        theCatalogue().ReadDirectory(catalogue, kLanguage);
        MakePrayManager();
        AdoptNewWorld();
        // As a new Startup world installs it: the "000 Switcher" folder, or
        // the directory itself when it has none.
        if (!settings.bootstrapDirectory.empty())
            SkvInstaller installer;
    } catch (...) {
        TakeTickerRole(false);
        theApp().AdoptPrayManager(nullptr);
        std::error_code error;
        fs::remove_all(m_scratch, error);
        throw;
    }
}

HeadlessWorld::~HeadlessWorld() {
    TakeTickerRole(false);
    theApp().AdoptWorld(nullptr);
    theApp().AdoptPrayManager(nullptr);
    std::error_code error;
    fs::remove_all(m_scratch, error);
}

void HeadlessWorld::Renew() {
    AdoptNewWorld();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(m_scratch, error))
        fs::remove_all(entry.path(), error);
    MakeWrittenDirectories();
    MakePrayManager();
}

void HeadlessWorld::MakePrayManager() {
    theApp().CreatePrayManager(kLanguage);
    theApp().ReadPrayExtensions();
}

void HeadlessWorld::MakeWrittenDirectories() {
    for (int index = 0; index < NUMBER_OF_DIRECTORIES; ++index) {
        if (!IsWrittenDirectory(index))
            continue;
        std::error_code error;
        fs::create_directories(theDirectoryTable().GetDirectory(index), error);
    }
}
