// The sound effects and controlled sounds of agents, and the master volume.
#include <string>

#include "agents/Agent.h"
#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/AgentHandlersSupport.h"
#include "skiv/handlers/SoundHandlers.h"
#include "sound/SoundManager.h"
#include "sound/SoundToken.h"

using agent_handlers::Targ;

namespace {
// The token of a sound whose ".wav" file exists in the Sounds directory
// (the world's copy first), or run error 116 naming the file. A name that
// would leave the directory is refused whether or not a file is there.
int SoundToken(const std::string& name) {
    CheckContentName(name);
    const std::string fileName = name + ".wav";
    if (!FileExists(FilePath(fileName, SOUNDS_DIR).GetFullPath()))
        ThrowRunError(runErrorMissingSoundFile, fileName);
    return static_cast<int>(SoundTokenFromName(name));
}

int FetchSoundToken(SKIVMachine& vm) {
    std::string name;
    vm.FetchStringRV(name);
    return SoundToken(name);
}
}  // namespace

void SoundHandlers::Command_SNDE(SKIVMachine& vm) {
    Agent& agent = Targ(vm);
    agent.SoundEffect(FetchSoundToken(vm), 0);
}

void SoundHandlers::Command_SNDQ(SKIVMachine& vm) {
    Agent& agent = Targ(vm);
    std::string name;
    vm.FetchStringRV(name);
    const int delay = vm.FetchIntegerRV();
    agent.SoundEffect(SoundToken(name), delay);
}

void SoundHandlers::Command_SNDC(SKIVMachine& vm) {
    Agent& agent = Targ(vm);
    agent.ControlledSound(FetchSoundToken(vm), false);
}

void SoundHandlers::Command_SNDL(SKIVMachine& vm) {
    Agent& agent = Targ(vm);
    agent.ControlledSound(FetchSoundToken(vm), true);
}

void SoundHandlers::Command_STPC(SKIVMachine& vm) { Targ(vm).StopControlledSound(false); }

void SoundHandlers::Command_FADE(SKIVMachine& vm) { Targ(vm).StopControlledSound(true); }

void SoundHandlers::Command_VOLM(SKIVMachine& vm) {
    const int volume = vm.FetchIntegerRV();
    theSoundManager->SetVolumeOnMidiPlayer(volume);
    theSoundManager->SetVolume(volume);
}
