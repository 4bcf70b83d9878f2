// The music track names of rooms and metarooms, and MIDI playback.
#include <string>

#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/MapHandlersSupport.h"
#include "skiv/handlers/SoundHandlers.h"
#include "sound/SoundManager.h"

using map_handlers::CurrentMap;

namespace {

const char* const kClearedMusic = "none";

Vector2D FetchPoint(SKIVMachine& vm) {
    const int x = vm.FetchIntegerRV();
    const int y = vm.FetchIntegerRV();
    return Vector2D(static_cast<float>(x), static_cast<float>(y));
}

// The room holding the point, or run error 38.
int FetchRoom(SKIVMachine& vm) {
    const Vector2D point = FetchPoint(vm);
    int room = -1;
    if (!CurrentMap().GetRoomIDAt(point, room))
        ThrowRunError(runErrorOutsideMap);
    return room;
}

// The metaroom holding the point: -1 inside the map but in no metaroom, run
// error 38 outside the map.
int FetchMetaRoom(SKIVMachine& vm) {
    const Vector2D point = FetchPoint(vm);
    int metaRoom = -1;
    if (!CurrentMap().GetMetaRoomIDAt(point, metaRoom))
        ThrowRunError(runErrorOutsideMap);
    return metaRoom;
}

}  // namespace

void SoundHandlers::CheckTrackRequest(const std::string& track) {
    // The file part is what comes before the first backslash; without one
    // the whole text names a track of the default file.
    const std::size_t backslash = track.find('\\');
    if (backslash != std::string::npos)
        CheckContentName(track.substr(0, backslash));
}

void SoundHandlers::Command_RMSC(SKIVMachine& vm) {
    const int room = FetchRoom(vm);
    std::string track;
    vm.FetchStringRV(track);
    CheckTrackRequest(track);
    CurrentMap().SetRoomMusic(room, track);
}

void SoundHandlers::StringRV_RMSC(SKIVMachine& vm, std::string& result) {
    result.clear();
    CurrentMap().GetRoomMusic(FetchRoom(vm), result);
}

void SoundHandlers::Command_RCLR(SKIVMachine& vm) { CurrentMap().SetRoomMusic(FetchRoom(vm), kClearedMusic); }

void SoundHandlers::Command_MMSC(SKIVMachine& vm) {
    const int metaRoom = FetchMetaRoom(vm);
    std::string track;
    vm.FetchStringRV(track);
    CheckTrackRequest(track);
    CurrentMap().SetMetaRoomMusic(metaRoom, track);
}

void SoundHandlers::StringRV_MMSC(SKIVMachine& vm, std::string& result) {
    result.clear();
    CurrentMap().GetMetaRoomMusic(FetchMetaRoom(vm), result);
}

void SoundHandlers::Command_MCLR(SKIVMachine& vm) { CurrentMap().SetMetaRoomMusic(FetchMetaRoom(vm), kClearedMusic); }

void SoundHandlers::Command_MIDI(SKIVMachine& vm) {
    std::string name;
    vm.FetchStringRV(name);
    CheckContentName(name);
    if (!theSoundManager)
        return;
    if (name.empty()) {
        theSoundManager->StopMidiPlayer();
        return;
    }
    const std::string fileName = name + ".mid";
    if (!FileExists(FilePath(fileName, SOUNDS_DIR).GetFullPath()))
        ThrowRunError(runErrorMissingSoundFile, fileName);
    theSoundManager->PlayMidiFile(name);
}
