// The step of an agent riding in a vehicle's cabin (movement status 3): its
// own physics inside the cabin rectangle, whose sides always block.
#include "agents/Agent.h"
#include "agents/AttributeFlags.h"
#include "agents/EventScriptNumbers.h"
#include "agents/Vehicle.h"
#include "world/Map.h"

void Agent::HandleMovementWhenInVehicle() {
    if (atRest)
        return;
    AgentHandle vehicle = carrier;
    if (!vehicle.IsVehicle())
        return;
    const FloatRect cabin = static_cast<Vehicle*>(vehicle.GetAgentPointer())->GetAbsoluteCabin();
    Vector2D place = position;
    bool collided = false, stopped = false;
    int wall = 0;
    Vector2D at;
    Map::MoveRectangleInCabin(width, height, (attributes & attributeSufferPhysics) != 0, elasticityFactor, aeroFactor,
                              frictionFactor, gravity, cabin.left, cabin.right, cabin.top, cabin.bottom, place,
                              velocity, collided, wall, stopped, at);
    MoveTo(place.x, place.y);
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
