// The world's tint tables (WTNT).
#include "skiv/handlers/CurrentWorld.h"
#include "skiv/handlers/DisplayHandlers.h"

using handler_world::CurrentWorld;

void DisplayHandlers::Command_WTNT(SKIVMachine& vm) {
    const int index = vm.FetchIntegerRV();
    const int red = vm.FetchIntegerRV();
    const int green = vm.FetchIntegerRV();
    const int blue = vm.FetchIntegerRV();
    const int rotation = vm.FetchIntegerRV();
    const int swap = vm.FetchIntegerRV();
    // Tables are addressed 0 to 255; any other index makes nothing.
    if (index < 0 || index >= static_cast<int>(World::kTintManagerLimit))
        ThrowRunError(runErrorOutOfRange);
    CurrentWorld().SetTintManager(static_cast<unsigned>(index), red, green, blue, rotation, swap);
}
