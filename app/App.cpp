/*
 * Starts a game and owns its world and resource manager. The command line gives the game name and
 * the registry gives the directories; Init needs both before it takes the instance lock and brings
 * up the resource manager, display, world, settings, sound and texts. That order matters, because
 * later steps read what earlier ones left: sound depends on the settings, and the world's own
 * texts are laid over the game's. The world and the managers are replaced by deleting the old one
 * first. Failures are shown to the player at the point where they occur.
 */
#include "app/App.h"

#include <filesystem>

#include "app/OmbrelianMain.h"
#include "common/Catalogue.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/ErrorMessageHandler.h"
#include "common/FlightRecorder.h"
#include "common/Random.h"
#include "common/Registry.h"
#include "creature/SensoryFaculty.h"
#include "creature/brain/ActionScriptMappings.h"
#include "display/EntityImage.h"
#include "display/MainCamera.h"
#include "display/SharedGallery.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "pray/PrayManager.h"
#include "skiv/SKIVDescription.h"
#include "skiv/SKIVMachine.h"
#include "sound/MusicManager.h"
#include "sound/SoundManager.h"
#include "world/World.h"

namespace {
// Cache budgets of the effects and the music sound managers.
constexpr int kEffectsCacheKilobytes = 2048;
constexpr int kMusicCacheKilobytes = 1024;

// Copies field by field because the platform layer's time and the engine's SYSTEMTIME are separate
// types.
SYSTEMTIME ToSystemTime(const platform::SYSTEMTIME& t) {
    SYSTEMTIME out;
    out.wYear = t.wYear;
    out.wMonth = t.wMonth;
    out.wDayOfWeek = t.wDayOfWeek;
    out.wDay = t.wDay;
    out.wHour = t.wHour;
    out.wMinute = t.wMinute;
    out.wSecond = t.wSecond;
    out.wMilliseconds = t.wMilliseconds;
    return out;
}

std::string ReadUserString(const char* name, const char* defaultValue) {
    // The default goes in first, so it is what comes back whenever the lookup leaves the value
    // alone. ReadUserDword works the same way.
    std::string value = defaultValue;
    theRegistry().GetString(theRegistry().GetGameKeyPath(), name, value, HKEY_CURRENT_USER);
    return value;
}

std::uint32_t ReadUserDword(const char* name, std::uint32_t defaultValue) {
    std::uint32_t value = defaultValue;
    theRegistry().GetDword(theRegistry().GetGameKeyPath(), name, value, HKEY_CURRENT_USER);
    return value;
}

// A warning of start-up: the first text of the catalogue tag under the
// game's name, with a button to go on (the default) and one to stop (Escape);
// true when the first is pressed.
bool AskToGoOnBecause(const std::string& gameName, const std::string& text, const platform::MessageBoxButton& goOn,
                      const platform::MessageBoxButton& stop) {
    platform::MessageBoxRequest box;
    box.caption = gameName;
    box.text = text;
    box.icon = platform::MessageBoxIcon::Warning;
    box.buttons = {goOn, stop};
    return ShowLoggedMessageBox(box) == goOn.answer;
}

bool AskToGoOn(const std::string& gameName, const char* tag, const platform::MessageBoxButton& goOn,
               const platform::MessageBoxButton& stop) {
    return AskToGoOnBecause(gameName, theCatalogue().Get(tag, 0), goOn, stop);
}

// The application is the engine's host from the program's start, before
// anything below the shell can ask for one.
[[maybe_unused]] const bool kHostInPlace = [] {
    // theApp() builds its object on first use, so this call also constructs the App if no earlier
    // static has asked for it.
    SetAppHost(&theApp());
    return true;
}();

}  // namespace

// The clock is a replaceable function, and the default reads the platform's local time at each
// call. Init takes the start time through it, so a clock set before Init also decides that.
App::App() : m_clock([] { return ToSystemTime(platform::GetLocalTime()); }) {}

App::~App() {
    // The world goes first: its agents may still hold resource files.
    m_world.reset();
    // Comes after the world, which may still use the resource manager while its agents are
    // deleted.
    m_prayManager.reset();
    // Whatever asks later, as the program's statics are torn down, meets
    // the plain host.
    if (&theAppHost() == this)
        SetAppHost(nullptr);
}

bool App::SetTickerRunning(bool run) { return SetCunningTickerThread(run); }

// The leading :: reaches the free function. Without it the name would find this member again and
// recurse without end. SetDebugTrackedAgent needs it for the same reason.
bool App::IsTickerRunning() const { return ::IsTickerRunning(); }

bool App::PostTick() { return PostTickMessage(); }

void App::SetDebugTrackedAgent(const AgentHandle& agent) { ::SetDebugTrackedAgent(agent); }

bool App::ProcessCommandLine(const std::string& commandLine) {
    static const std::string prefix = "--autokill ";
    std::string rest = commandLine;
    // The flag counts only at the very start and with its space. "--autokill Lantern Bay" sets
    // m_autokill and leaves "Lantern Bay"; the rest is taken whole, so a game name may contain
    // spaces.
    if (rest.compare(0, prefix.size(), prefix) == 0) {
        m_autokill = true;
        rest.erase(0, prefix.size());
    }
    if (!rest.empty()) {
        m_gameName = rest;
        return true;
    }
    ErrorMessageHandler::ShowText(
        "NLE0007: You must specify a game name in the command line.\n"
        "For example, Demo or Lantern Bay\n"
        "\n"
        "For soak tests, specify --autokill before the game name\n"
        "to kill agents which generate run time errors.",
        "App::ProcessCommandLine");
    return false;
}

bool App::GetDirectories() {
    Registry& registry = theRegistry();
    const std::string key = registry.GetGameKeyPath();
    DirectoryTable& table = theDirectoryTable();
    // Stops at the first directory that is unset or absent. Entries before it are already in the
    // table by then, so after a false return the table is only partly filled.
    for (int index = 0; index < NUMBER_OF_DIRECTORIES; ++index) {
        const char* valueName = DirectoryTable::GetRegistryValueName(index);
        std::string path;
        registry.GetString(key, valueName, path, HKEY_LOCAL_MACHINE);
        if (path.empty()) {
            ErrorMessageHandler::ShowText(
                "NLE0001: There is no registry entry for the following:\nHKEY_LOCAL_MACHINE\\%s\\%s",
                "App::GetDirectories", key, valueName);
            return false;
        }
        // Callers append file and folder names directly, as Init does with "skiv.syntax", so each
        // stored path must end in a slash: "/games/demo" becomes "/games/demo/".
        if (path.back() != '/')
            path += '/';
        // With an error code the test does not throw; a path that cannot be examined counts as no
        // directory and gets the same message.
        std::error_code error;
        if (!std::filesystem::is_directory(path, error)) {
            ErrorMessageHandler::ShowText(
                "NLE0002: The following directory doesn't exist:\n%s\nMake sure the registry entry is correct!",
                "App::GetDirectories", path);
            return false;
        }
        table.SetDirectory(index, path);
    }
    return true;
}

const char* App::GetDirectory(int index) const { return theDirectoryTable().GetDirectory(index).c_str(); }

bool App::TakeSingleInstanceMutex() { return m_instanceLock.Take(platform::InstanceLock::NameForGame(m_gameName)); }

bool App::CheckDriveSpace(const std::string& path, bool isSystem) {
    // A path that is empty, or whose free space cannot be read, passes: only a known shortage may
    // raise the warning.
    if (path.size() < 1)
        return true;
    // The defaults are in bytes: 78643200 is 75 MiB for the system path and 33554432 is 32 MiB for
    // a game directory. Exactly the required amount is enough.
    const std::uint32_t required =
        isSystem ? ReadUserDword("DiskSpaceCheckSystem", 78643200u) : ReadUserDword("DiskSpaceCheck", 33554432u);
    std::uint64_t freeBytes = 0;
    if (!platform::GetDiskFreeSpace(path, freeBytes))
        return true;
    return freeBytes >= required;
}

bool App::CheckFreeDiskSpace() {
    // The root is held to the system limit and each game directory to the smaller default.
    // Directories on the same drive are measured separately, and their needs are not added up.
    if (!CheckDriveSpace("/", true))
        return false;
    for (int index = 0; index < NUMBER_OF_DIRECTORIES; ++index)
        if (!CheckDriveSpace(GetDirectory(index), false))
            return false;
    return true;
}

bool App::Init(HWND window) {
    m_mainWindow = window;

    // The lock comes first: the files removed below may belong to a running
    // engine of the same game.
    while (!TakeSingleInstanceMutex()) {
        // The loop ends only when the lock is taken or the player gives up; any answer other than
        // Retry makes Init return false before a file is touched.
        const platform::MessageBoxButton retry{platform::DialogAnswer::Retry, "&Retry", true, false};
        const platform::MessageBoxButton cancel{platform::DialogAnswer::Cancel, "Cancel", false, true};
        // Something else at the lock's name is no running engine: the box
        // names it, so that the player can take it away.
        const std::string& problem = m_instanceLock.GetProblem();
        if (problem.empty() ? !AskToGoOn(m_gameName, "app_error", retry, cancel)
                            : !AskToGoOnBecause(m_gameName,
                                                "This game cannot start: " + problem +
                                                    ".\n\nRemove it and press Retry, or press Cancel to give up.",
                                                retry, cancel))
            return false;
    }
    theSharedGallery().DeleteCreatureGalleryFiles();

    // The question is asked only when space is short, and a Yes carries on with the start
    // regardless.
    if (!CheckFreeDiskSpace() &&
        !AskToGoOn(m_gameName, "app_insufficient_disk_space", {platform::DialogAnswer::Yes, "&Yes", true, false},
                   {platform::DialogAnswer::No, "&No", false, true}))
        return false;

    SKIVDescription::RegisterTables();
    const std::string syntaxPath = std::string(GetDirectory(MAIN_DIR)) + "skiv.syntax";
    // A syntax file that cannot be written is reported, but the start goes on.
    if (!SKIVDescription::SaveSyntax(syntaxPath))
        ErrorMessageHandler::Show("app_error", appErrorSyntaxFile, "App::Init", syntaxPath);
    if (!SKIVMachine::HandlerTablesReady())
        SKIVMachine::InitialiseHandlerTables();

    m_startTime = m_clock();

    const std::string language = ReadUserString("Language", "en");
    theFlightRecorder().SetCategories(static_cast<std::int32_t>(ReadUserDword("FlightRecorderMask", 1)));

    // Must come before SwitchWorld, as a world and its agents use the resource manager.
    CreatePrayManager(language);

    // The sum wraps at 32 bits, which does no harm to a seed. The millisecond timer lets two
    // starts within the same second get different seeds.
    SeedRandomGenerators(static_cast<std::uint32_t>(platform::SecondsSince1970()) + platform::timeGetTime());

    SetUpDisplay();
    theMainCamera().EnableRendering();
    CreateProgressBar();
    SwitchWorld("Startup");
    // The settings come from the world's game variables, so a world must be loaded first.
    // SetUpSound follows because it reads m_useMidiMusic to choose the kind of music.
    ReadGameVariableSettings();
    SetUpSound();
    // Comes after SwitchWorld and CreatePrayManager: it reads the world's own catalogue and hands
    // the extensions to the resource manager, and each of those steps is skipped when its object
    // is absent.
    InitLocalisation();
    return true;
}

void App::SetUpDisplay() {
    Registry& registry = theRegistry();
    bool fullScreen = true;
    registry.GetBool(registry.GetGameKeyPath(), "FullScreen", fullScreen, HKEY_CURRENT_USER);
    const std::string background = ReadUserString("Default Background", "GreatOutdoors");
    MainCamera& camera = theMainCamera();
    if (camera.Create(0, 0, fullScreen, m_mainWindow, background, 0, 0)) {
        camera.CreateMapImage();
        camera.HideMapImage();
    } else {
        camera.DisableRendering();
    }
}

void App::SetUpSound() {
    try {
        theSoundManager = std::make_unique<SoundManager>();
        theSoundManager->SetMaxCacheSize(kEffectsCacheKilobytes);
    } catch (const BasicException& e) {
        // Without an effects manager music is not tried either. Both pointers get absent managers,
        // so later code still finds an object behind each.
        theSoundManager = SoundManager::MakeAbsent();
        theMusicSoundManager = SoundManager::MakeAbsent();
        ErrorMessageHandler::ShowException(e, "App::SetUpSound");
        return;
    }
    if (m_useMidiMusic) {
        theSoundManager->CreateMidiPlayer();
        return;
    }
    try {
        // Music has a sound manager of its own, with its own cache budget. If it fails, only music
        // is replaced by an absent manager and the effects keep working.
        theMusicSoundManager = std::make_unique<SoundManager>();
        theMusicSoundManager->SetMaxCacheSize(kMusicCacheKilobytes);
    } catch (const SoundManager::SoundException& e) {
        theMusicSoundManager = SoundManager::MakeAbsent();
        ErrorMessageHandler::ShowException(e, "App::SetUpSound");
        return;
    }
    theMusicManager = std::make_unique<MusicManager>();
    // Without its scrambled music the music manager is dropped, so theMusicManager is null and its
    // users must allow for that.
    if (theMusicManager->LoadScrambled())
        theMusicManager->RequestPlay();
    else
        theMusicManager.reset();
}

bool App::InitLocalisation() {
    // The game's catalogue is read aside: one that cannot be read leaves
    // the texts that were there.
    Catalogue catalogue = theCatalogue().Successor();
    const std::string language = ReadUserString("Language", "en");
    try {
        catalogue.ReadDirectory(GetDirectory(CATALOGUE_DIR), language);
    } catch (const Catalogue::Err& e) {
        m_catalogueUnreadable = true;
        ErrorMessageHandler::ShowException(e, "App::InitLocalisation");
        return false;
    }
    m_catalogueUnreadable = false;
    theCatalogue() = std::move(catalogue);
    // From here on the new catalogue is already in place. A failure below returns false but does
    // not bring the old texts back, nor does it set m_catalogueUnreadable.
    if (!SensoryFaculty::SetupStaticVariablesFromCatalogue())
        return false;
    try {
        LoadActionScriptMappings();
    } catch (const Catalogue::Err& e) {
        ErrorMessageHandler::ShowException(e, "App::InitLocalisation");
        return false;
    }
    ReadPrayExtensions();
    // Must follow the move above, which would otherwise discard the world's texts. Its result is
    // not passed on: a bad world catalogue is shown, yet the game's own texts count as read.
    ReadWorldCatalogue();
    return true;
}

void App::CreatePrayManager(const std::string& language) {
    // Resetting first deletes the old manager before the new one is built; assigning alone would
    // have both alive for a moment.
    m_prayManager.reset();
    m_prayManager = std::make_unique<PrayManager>(language);
    m_prayManager->AddDir(GetDirectory(RESOURCE_FILES_DIR));
    m_prayManager->AddDir(GetDirectory(EXPORTED_RUDEDEVAV_DIR));
}

void App::ReadPrayExtensions() {
    const Catalogue& catalogue = theCatalogue();
    // Without the tag the manager keeps the extensions it has.
    if (!catalogue.TagPresent("Pray System File Extensions") || !m_prayManager)
        return;
    std::vector<std::string>& extensions = m_prayManager->GetExtensions();
    extensions.clear();
    m_prayManager->GarbageCollect(true);
    // The tag's texts have consecutive ids: with a first id of 200 and a count of 3, the loop
    // reads 200, 201 and 202.
    const int first = catalogue.GetTagFirstId("Pray System File Extensions");
    const int count = catalogue.GetTagCount("Pray System File Extensions");
    for (int i = 0; i < count; ++i)
        extensions.push_back(catalogue.GetStringById(first + i));
    // The directories were added under the former extensions, so they are scanned again once the
    // list is complete.
    m_prayManager->RescanFolders();
}

bool App::ReadWorldCatalogue() {
    const std::string language = ReadUserString("Language", "en");
    std::string path;
    // Having no world, or a world without a catalogue folder of its own, is normal and counts as
    // success. The false argument keeps the folder from being created just for this reading.
    if (!GetWorldCopyOfDirectory(CATALOGUE_DIR, path, false))
        return true;
    try {
        // Reads straight into the catalogue in use, not aside as InitLocalisation does.
        theCatalogue().ReadDirectory(path, language);
    } catch (const Catalogue::Err& e) {
        ErrorMessageHandler::ShowException(e, "App::InitLocalisation");
        return false;
    }
    return true;
}

bool App::GetWorldSubdirectory(const std::string& folder, std::string& path, bool create) const {
    if (!m_world)
        return false;
    return theDirectoryTable().GetWorldSubdirectory(folder, path, create);
}

bool App::GetWorldCopyOfDirectory(int index, std::string& path, bool create) const {
    if (!m_world)
        return false;
    return theDirectoryTable().GetWorldCopyOfDirectory(index, path, create);
}

bool App::CreateWorldDirectory(const std::string& worldName) {
    std::error_code error;
    // True only when the directory was newly made. One that already exists gives false, as does a
    // failure, and neither throws.
    return std::filesystem::create_directory(std::string(GetDirectory(WORLDS_DIR)) + worldName, error);
}

// The name is taken by value, so it outlives the old world even if the caller passed a string
// which that world owned.
void App::SwitchWorld(std::string worldName) {
    // Each world goes before the next is made: a world and its agents use
    // the engine's single managers.
    m_world.reset();
    theDirectoryTable().SetWorldName("");
    m_world = std::make_unique<World>();
    m_world->Init();
    if (m_world->Load(worldName, false))
        return;
    // The failed load may have left this world partly filled, so the second attempt, with the flag
    // now true, begins with a fresh one.
    m_world.reset();
    m_world = std::make_unique<World>();
    m_world->Init();
    m_world->Load(worldName, true);
}

void App::AdoptPrayManager(std::unique_ptr<PrayManager> manager) {
    m_prayManager.reset();
    m_prayManager = std::move(manager);
}

void App::AdoptWorld(std::unique_ptr<World> world) {
    m_world.reset();
    m_world = std::move(world);
    // No Load runs here, so the table takes its name from the adopted world itself; adopting null
    // clears it.
    theDirectoryTable().SetWorldName(m_world ? m_world->GetWorldName() : "");
}
