// The agent's moves and their tests against the room system, its distance
// to obstacles, safe places, and its own motion each tick: physics and
// collisions when autonomous, a plain drift when floating.
#include <limits>

#include "agents/Agent.h"
#include "agents/SightGrid.h"
#include "agents/AttributeFlags.h"
#include "agents/CurrentMap.h"
#include "agents/EventScriptNumbers.h"
#include "agentvalues/AgentHandle.h"
#include "agents/Vehicle.h"
#include "common/FloatConversion.h"
#include "world/Map.h"
#include "world/MapGeometry.h"

namespace {
// What a distance query answers when nothing is within range.
constexpr float kNoObstacle = std::numeric_limits<float>::max();

// The cabin of the vehicle carrying an agent, in world coordinates; the
// checked accessor throws for a carrier that is not a vehicle.
FloatRect CabinOf(const Agent& agent) { return agent.carrier.GetVehicle().GetAbsoluteCabin(); }
}  // namespace

void Agent::MoveTo(float x, float y) {
    position = Vector2D(x, y);
    NotePlaceChanged(*this);
}

void Agent::MoveBy(float dx, float dy) {
    if (movementStatus != movementFloating) {
        MoveTo(position.x + dx, position.y + dy);
        return;
    }
    Vector2D point = floatOffset;
    FloatRelativeToWorld(point);
    SetFloatingPosition(Vector2D(point.x + dx, point.y + dy));
}

bool Agent::TestMoveTo(float x, float y, bool forced) {
    if (!forced && !(attributes & attributeSufferCollisions))
        return true;
    switch (movementStatus) {
    case movementFloating:
    case movementCarried: return true;
    case movementInVehicle: {
        const FloatRect cabin = CabinOf(*this);
        return Map::TestRectangleInCabin(Vector2D(x, y), width, height, cabin.left, cabin.right, cabin.top,
                                         cabin.bottom);
    }
    default: {
        Map* map = CurrentMap();
        return map && map->TestRectangleInRoomSystem(Vector2D(x, y), width, height, permeability);
    }
    }
}

bool Agent::TestMoveBy(float dx, float dy, bool forced) { return TestMoveTo(position.x + dx, position.y + dy, forced); }

bool Agent::TestCurrentLocation(bool forced) { return TestMoveTo(position.x, position.y, forced); }

bool Agent::IsValidInRoomSystem() {
    if (!(attributes & attributeSufferCollisions))
        return true;
    Map* map = CurrentMap();
    return map && map->TestRectangleInRoomSystem(position, width, height, permeability);
}

float Agent::GetDistanceToObstacle(int direction) {
    bool hit = false;
    float distance = kNoObstacle;
    bool answered = false;
    if (movementStatus == movementAutonomous) {
        Map* map = CurrentMap();
        answered = map && map->GetRectangleDistanceToObstacle(position, width, height, direction, range, permeability,
                                                              hit, distance);
    } else if (movementStatus == movementInVehicle) {
        const FloatRect cabin = CabinOf(*this);
        answered = Map::GetRectangleDistanceToCabinWall(position, width, height, direction, range, cabin.left,
                                                        cabin.right, cabin.top, cabin.bottom, hit, distance);
    }
    return answered && hit ? distance : kNoObstacle;
}

bool Agent::MoveToSafePlace(const Vector2D& point) {
    Map* map = CurrentMap();
    Vector2D found;
    if (!map || !map->FindSafeRectangleLocation(point, width, height, permeability, found))
        return false;
    MoveTo(found.x, found.y);
    return true;
}

bool Agent::MoveToSafePlaceGivenCurrentLocation() { return MoveToSafePlace(position); }

void Agent::HandleMovementWhenAutonomous() {
    if (atRest)
        return;
    Map* map = CurrentMap();
    if (!map)
        return;
    Vector2D place = position;
    bool collided = false, stopped = false;
    int wall = 0;
    Vector2D at;
    map->MoveRectangle(width, height, (attributes & attributeSufferPhysics) != 0,
                       (attributes & attributeSufferCollisions) ? permeability : 0, elasticityFactor, aeroFactor,
                       frictionFactor, gravity, place, velocity, collided, wall, stopped, at);
    // Without collisions nothing stops a fast agent: it stops at the limit.
    MoveTo(float_conversion::Clamp(place.x), float_conversion::Clamp(place.y));
    if (stopped)
        atRest = true;
    if (collided) {
        lastWallHit = wall;
        SKIVVar p1, p2;
        p1.SetFloat(at.x);
        p2.SetFloat(at.y);
        ExecuteScriptForEvent(eventCollision, selfHandle, p1, p2);
    }
}

void Agent::HandleMovementWhenFloating() {
    Map* map = CurrentMap();
    if (!map)
        return;
    // The map's motion of a rectangle that meets no walls, without physics:
    // one step by the velocity.
    floatOffset = map_geometry::Add(floatOffset, velocity);
    floatOffset = Vector2D(float_conversion::Clamp(floatOffset.x), float_conversion::Clamp(floatOffset.y));
    // UpdateFloatingPosition written in for a live anchor, read in place;
    // the pointer, whose own step follows the mouse, is not written in.
    const Agent* anchor = floatAnchor.GetAgentPointer();
    if (movementStatus != movementFloating || !anchor || anchor->garbaged || (typeWord & agentTypePointer)) {
        UpdateFloatingPosition();
        return;
    }
    MoveTo(floatOffset.x + anchor->position.x, floatOffset.y + anchor->position.y);
}
