// Worlds: listing, making, deleting, loading and saving them, passwords,
// names and quitting. Save, load and quit only leave requests that the
// application carries out at the start of the next tick.
#include <filesystem>
#include <sstream>
#include <string>

#include "agents/Agent.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/FlightRecorder.h"
#include "skiv/MacroScript.h"
#include "skiv/ScriptHost.h"
#include "skiv/handlers/CurrentWorld.h"
#include "skiv/handlers/GeneralHandlers.h"

using handler_world::CurrentWorld;

namespace {

const char* const kWorldNameSource = "GeneralHandlers::StringRV_WRLD";

std::string FetchString(SKIVMachine& vm) {
    std::string text;
    vm.FetchStringRV(text);
    return text;
}

// Only a plain folder name may reach the file system, so that a script
// cannot make, delete or load anything outside the Worlds directory; a name
// too long for the file system is refused before the current world goes.
bool IsAcceptedWorldName(const std::string& name) { return World::IsUsableWorldName(name); }

bool IsWorldFolder(const std::string& name) {
    std::error_code error;
    return std::filesystem::is_directory(theScriptHost().GetDirectory(WORLDS_DIR) + name, error);
}

// Whether the name leads to the running world's folder, whatever letter case
// or link leads there: its archive and its creatures' genomes live there.
bool IsRunningWorldFolder(const std::string& name) {
    const std::string running = CurrentWorld().GetWorldName();
    if (running.empty())
        return false;
    const std::string worlds = theScriptHost().GetDirectory(WORLDS_DIR);
    std::error_code error;
    return name == running || std::filesystem::equivalent(worlds + name, worlds + running, error);
}

}  // namespace

int GeneralHandlers::IntegerRV_NWLD(SKIVMachine&) { return CurrentWorld().RefreshWorldNames(); }

void GeneralHandlers::StringRV_WRLD(SKIVMachine& vm, std::string& result) {
    const int index = vm.FetchIntegerRV();
    if (!CurrentWorld().GetWorldNameByIndex(index, result))
        ErrorMessageHandler::Show("archive_error", archiveErrorUnreadableWorldName, kWorldNameSource);
}

int GeneralHandlers::IntegerRV_WNTI(SKIVMachine& vm) {
    const std::string wanted = FetchString(vm);
    World& world = CurrentWorld();
    const int count = world.RefreshWorldNames();
    for (int index = 0; index < count; ++index) {
        std::string name;
        if (!world.GetWorldNameByIndex(index, name)) {
            ErrorMessageHandler::Show("archive_error", archiveErrorUnreadableWorldName, kWorldNameSource);
            continue;
        }
        if (name == wanted)
            return index;
    }
    return -1;
}

void GeneralHandlers::StringRV_PSWD(SKIVMachine& vm, std::string& result) {
    const int index = vm.FetchIntegerRV();
    std::string password;
    result = CurrentWorld().GetWorldPassword(index, password) ? password : std::string();
}

void GeneralHandlers::Command_WRLD(SKIVMachine& vm) {
    const std::string name = FetchString(vm);
    if (IsAcceptedWorldName(name))
        theAppHost().CreateWorldDirectory(name);
}

void GeneralHandlers::Command_DELW(SKIVMachine& vm) {
    const std::string name = FetchString(vm);
    if (!IsAcceptedWorldName(name))
        return;
    // Only an existing world folder is deleted: the deletion would report a
    // missing one.
    if (!IsWorldFolder(name))
        return;
    if (IsRunningWorldFolder(name))
        throw SKIVMachine::RunError("DELW: \"" + name + "\" is the world running now and cannot be deleted");
    CurrentWorld().DeleteWorldDirectory(name);
}

void GeneralHandlers::Command_PSWD(SKIVMachine& vm) { theAppHost().SetPassword(FetchString(vm)); }

void GeneralHandlers::Command_LOAD(SKIVMachine& vm) {
    const std::string name = FetchString(vm);
    if (IsAcceptedWorldName(name))
        theAppHost().RequestLoad(name);
}

void GeneralHandlers::Command_SAVE(SKIVMachine&) { theAppHost().RequestSave(); }

void GeneralHandlers::Command_QUIT(SKIVMachine& vm) {
    std::ostringstream line;
    AgentHandle owner = vm.GetOwner();
    if (owner.IsInvalid()) {
        line << "SKIV Command Quit has activated from install script";
    } else {
        const Classifier& agent = owner.GetAgent().classifier;
        line << "SKIV Command Quit has activated from... " << agent.Family() << ' ' << agent.Genus() << ' '
             << agent.Species() << ". The agent was running script ";
        if (const MacroScript* script = vm.GetScript()) {
            const Classifier& running = script->GetClassifier();
            line << running.Family() << ' ' << running.Genus() << ' ' << running.Species() << ' ' << running.Event();
        }
    }
    line << '\n';
    theFlightRecorder().Log(FlightRecorder::SystemTrace, "%s", line.str());
    theAppHost().RequestQuit();
}

void GeneralHandlers::StringRV_WNAM(SKIVMachine&, std::string& result) { result = CurrentWorld().GetWorldName(); }

void GeneralHandlers::StringRV_WUID(SKIVMachine&, std::string& result) {
    result = CurrentWorld().GetUniqueIdentifier();
}

void GeneralHandlers::StringRV_GNAM(SKIVMachine&, std::string& result) { result = theAppHost().GetGameName(); }
