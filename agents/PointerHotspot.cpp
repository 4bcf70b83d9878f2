#include "agents/PointerHotspot.h"

#include "agents/Agent.h"

// The world keeps no pointer agent yet: nothing hovers.
bool GetWorldPointerHotspot(Vector2D& point) { return false; }

bool GetPointerHotspotOf(const AgentHandle& agent, Vector2D& point) {
    AgentHandle pointer = agent;
    if (!pointer.IsPointerAgent())
        return false;
    point = pointer.GetAgentPointer()->position;
    return true;
}
