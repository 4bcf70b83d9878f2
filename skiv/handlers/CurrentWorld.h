#pragma once
// The world the handlers act on: the application's, or a run error when
// none is loaded.
#include "common/AppHost.h"
#include "skiv/SKIVMachine.h"
#include "world/World.h"

namespace handler_world {

inline World& CurrentWorld() {
    World* world = theAppHost().GetWorld();
    if (!world)
        throw SKIVMachine::RunError("No world is loaded");
    return *world;
}

}  // namespace handler_world
