/*
 * Looks up the pointer's hotspot in world coordinates, through the world's own pointer or a handle
 * that may hold another agent.
 */
#include "agents/PointerHotspot.h"

#include "agents/PointerAgent.h"

bool GetWorldPointerHotspot(Vector2D& point) {
    AgentHandle& pointer = thePointer();
    if (!pointer.IsPointerAgent())
        return false;
    point = pointer.GetPointerAgent().GetHotspotPosition();
    return true;
}

bool GetPointerHotspotOf(const AgentHandle& agent, Vector2D& point) {
    AgentHandle sender = agent;
    // On false, point keeps the caller's value.
    if (!sender.IsPointerAgent())
        return false;
    point = sender.GetPointerAgent().GetHotspotPosition();
    return true;
}
