#pragma once
// The map of the running world, or null while no world exists (agents made
// by tests without one).
#include "common/AppHost.h"
#include "world/World.h"

inline Map* CurrentMap() {
    World* world = theAppHost().GetWorld();
    return world ? &world->GetMap() : nullptr;
}
