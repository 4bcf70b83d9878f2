#pragma once
// The emission step's states and its still case, which the agent's update
// asks in place: an agent whose navigable emission stands in the room it is
// still in has nothing to do, and most emitters are such.
#include "agents/Agent.h"
#include "agents/CurrentMap.h"
#include "world/Map.h"

namespace agent_emission {

enum EmissionState { emissionOff = 0, emissionEmitting = 1, emissionChanged = 2 };

// The room at the agent's centre, as the emission step finds it for an
// agent in no vehicle (a passenger's cabin may give another).
[[gnu::always_inline]] inline bool RoomAtCentre(const Agent& agent, const Map& map, int& room) {
    return map.GetRoomIDAt(Vector2D(agent.position.x + agent.width * 0.5f, agent.position.y + agent.height * 0.5f),
                           room, agent.roomAnswer);
}

// True when the emission step would find the agent's navigable emission
// applied in the room it stands in and so change nothing. The look-up is the
// step's own, kept in the agent: the step asking again gets the same answer.
[[gnu::always_inline]] inline bool EmissionStandsStill(const Agent& agent) {
    if (agent.emissionState != emissionEmitting || !agent.appliedEmissionNavigable ||
        agent.movementStatus == movementInVehicle)
        return false;
    const Map* map = CurrentMap();
    if (!map)
        return false;
    int room = -1;
    if (!RoomAtCentre(agent, *map, room))
        room = -1;
    return room == agent.appliedEmissionRoom;
}

}  // namespace agent_emission
