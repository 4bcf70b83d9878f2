// The vehicle that takes an agent dropped inside its cabin.
#include <cstdint>

#include "agents/AgentManager.h"
#include "agents/AttributeFlags.h"
#include "agents/Vehicle.h"

// Picks the vehicle whose cabin receives a dropped agent, scanning every handle in m_agents and
// keeping the best match so far. An invalid agent, or no match, gives a default handle.
AgentHandle AgentManager::FindVehicleForDrop(AgentHandle& agent, AgentHandle& exclude) {
    if (!agent.IsValid())
        return AgentHandle();
    const Agent& dropped = *agent.GetAgentPointer();
    const float w = dropped.width;
    const float h = dropped.height;
    const float cx = dropped.position.x + w / 2.0f;
    const float cy = dropped.position.y + h / 2.0f;
    AgentHandle best;
    // Starting at 0 with a >= test lets a vehicle on plane 0 qualify.
    uint32_t bestPlane = 0;
    for (AgentHandle& entry : m_agents) {
        if (!entry.IsVehicle() || entry == exclude)
            continue;
        Vehicle& vehicle = *static_cast<Vehicle*>(entry.GetAgentPointer());
        if (!(vehicle.attributes & attributeGreedyCabin))
            continue;
        const uint32_t plane = static_cast<uint32_t>(vehicle.GetPlaneForCarriedAgent());
        // The agent must fit with 2 units to spare, so a cabin 100 wide takes a width up to 98.
        // Only its centre must lie strictly inside; its edges may overhang.
        const FloatRect cabin = vehicle.GetAbsoluteCabin();
        // Planes compare unsigned and a later vehicle wins a tie.
        if (cabin.right - cabin.left - 2.0f >= w && cabin.bottom - cabin.top - 2.0f >= h && cabin.left < cx &&
            cx < cabin.right && cabin.top < cy && cy < cabin.bottom && plane >= bestPlane) {
            best = entry;
            bestPlane = plane;
        }
    }
    return best;
}
