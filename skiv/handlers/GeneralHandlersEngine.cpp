// The world's pause and mute switches, the engine and scroll flags, forced
// music, re-reading settings and the catalogue, and the engine's fixed
// facts.
#include <string>

#include "common/Version.h"
#include "skiv/handlers/CurrentWorld.h"
#include "skiv/handlers/GeneralHandlers.h"
#include "skiv/handlers/SoundHandlers.h"

using handler_world::CurrentWorld;

namespace {

// A byte string of the code replaces the list unless it is empty.
void ReplaceSteps(SKIVMachine& vm, std::vector<std::uint8_t>& steps) {
    // The length stands in the code ahead of the bytes.
    const int count = vm.ReadInteger();
    // Fetched before the count is tested, so that an empty string goes through the same operand
    // read as a full one.
    const unsigned char* bytes = vm.FetchRawData(count, 1);
    if (count <= 0)
        return;
    // The bytes are copied, so the list does not depend on the script's code staying in memory.
    steps.assign(bytes, bytes + count);
}

}  // namespace

// Exactly 1 pauses the world; any other number, such as 0, 2 or -1, lets it run.
void GeneralHandlers::Command_WPAU(SKIVMachine& vm) { CurrentWorld().SetPaused(vm.FetchIntegerRV() == 1); }

int GeneralHandlers::IntegerRV_WPAU(SKIVMachine&) { return CurrentWorld().IsPaused() ? 1 : 0; }

int GeneralHandlers::IntegerRV_MUTE(SKIVMachine& vm) {
    const int andMask = vm.FetchIntegerRV();
    const int eorMask = vm.FetchIntegerRV();
    return CurrentWorld().SetMute(andMask, eorMask);
}

int GeneralHandlers::IntegerRV_WOLF(SKIVMachine& vm) {
    const int andMask = vm.FetchIntegerRV();
    const int eorMask = vm.FetchIntegerRV();
    return theAppHost().SetWolfFlags(andMask, eorMask);
}

int GeneralHandlers::IntegerRV_SCOL(SKIVMachine& vm) {
    const int andMask = vm.FetchIntegerRV();
    const int eorMask = vm.FetchIntegerRV();
    AppHost& app = theAppHost();
    // Bits are kept by the first mask, then flipped by the second: a value of 6 with masks 3 and 1
    // becomes 2, then 3. Masks of -1 and 0 leave the value as it is, which lets a script just ask
    // for it.
    app.scrollMask = (app.scrollMask & andMask) ^ eorMask;
    // The two byte strings follow the masks in the code and must be read in this order, even when
    // they are empty.
    ReplaceSteps(vm, app.scrollSteps1);
    ReplaceSteps(vm, app.scrollSteps2);
    return app.scrollMask;
}

void GeneralHandlers::Command_STRK(SKIVMachine& vm) {
    const int latency = vm.FetchIntegerRV();
    std::string track;
    vm.FetchStringRV(track);
    // The request is checked before the world is told of the track.
    SoundHandlers::CheckTrackRequest(track);
    CurrentWorld().TriggerMusicTrack(track, latency);
}

void GeneralHandlers::Command_RGAM(SKIVMachine&) { theAppHost().RefreshGameVariableSettings(); }

void GeneralHandlers::Command_REAF(SKIVMachine&) { theAppHost().InitLocalisation(); }

int GeneralHandlers::IntegerRV_VMJR(SKIVMachine&) { return kEngineMajorVersion; }

int GeneralHandlers::IntegerRV_VMNR(SKIVMachine&) { return kEngineMinorVersion; }

void GeneralHandlers::StringRV_BUTY(SKIVMachine&, std::string& result) { result = "Look, it just IS, okay!"; }
