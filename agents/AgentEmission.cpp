// The agent's room and its emission into the rooms' cellular automaton.
#include "agents/Agent.h"
#include "agents/AgentEmissionStep.h"
#include "agents/Vehicle.h"
#include "common/AppHost.h"
#include "world/Map.h"
#include "world/World.h"

using namespace agent_emission;

namespace {

// Null while no world exists (agents made by tests without one).
Map* TheMap() {
    World* world = theAppHost().GetWorld();
    return world ? &world->GetMap() : nullptr;
}
}  // namespace

namespace {
// A cabin with a room of its own puts its passengers in that room.
bool CabinRoom(const Agent& agent, int& room) {
    if (agent.movementStatus != movementInVehicle)
        return false;
    AgentHandle vehicle = agent.carrier;
    if (!vehicle.IsVehicle())
        return false;
    const int cabinRoom = static_cast<const Vehicle*>(vehicle.GetAgentPointer())->GetCabinRoom();
    if (cabinRoom < 0)
        return false;
    room = cabinRoom;
    return true;
}
}  // namespace

bool Agent::GetRoomID(int& room) {
    // Without a map only a cabin gives a room.
    Map* map = TheMap();
    return map ? GetRoomID(*map, room) : CabinRoom(*this, room);
}

namespace {
// The room at the agent's centre; written into the emission step, which asks
// for it in every tick.
[[gnu::always_inline]] inline bool RoomOf(const Agent& agent, Map& map, int& room) {
    // Only a passenger can be in a cabin: the others ask no call.
    return (agent.movementStatus == movementInVehicle && CabinRoom(agent, room)) || RoomAtCentre(agent, map, room);
}
}  // namespace

bool Agent::GetRoomID(Map& map, int& room) { return RoomOf(*this, map, room); }

bool Agent::SetEmission(int caIndex, float amount) {
    if (caIndex < -1 || caIndex >= Map::kChannelCount)
        return false;
    if (caIndex != emissionIndex || amount != emissionAmount) {
        emissionIndex = caIndex;
        emissionAmount = amount;
        emissionNavigable = Map::IsNavigableCA(caIndex);
        emissionState = emissionChanged;
    }
    return true;
}

void Agent::UpdateCAEmission() {
    // Most agents emit nothing: they need no map.
    if (emissionState == emissionOff)
        return;
    Map* found = TheMap();
    if (!found)
        return;
    Map& map = *found;
    switch (emissionState) {
    case emissionChanged: {
        if (appliedEmissionNavigable && appliedEmissionRoom != -1)
            map.EmitCA(appliedEmissionRoom, appliedEmissionIndex, -appliedEmissionAmount);
        appliedEmissionNavigable = emissionNavigable;
        appliedEmissionAmount = emissionAmount;
        appliedEmissionIndex = emissionIndex;
        if (emissionIndex == -1) {
            emissionState = emissionOff;
            return;
        }
        if (emissionNavigable) {
            int room = -1;
            if (!RoomOf(*this, map, room))
                room = -1;
            appliedEmissionRoom = room;
            if (room != -1)
                map.EmitCA(room, emissionIndex, emissionAmount);
        }
        emissionState = emissionEmitting;
        return;
    }
    case emissionEmitting: {
        int room = -1;
        const bool inRoom = RoomOf(*this, map, room);
        if (!inRoom)
            room = -1;
        if (appliedEmissionNavigable) {
            // The amount stands in one room at a time and follows the agent.
            if (room == appliedEmissionRoom)
                return;
            if (appliedEmissionRoom != -1)
                map.EmitCA(appliedEmissionRoom, appliedEmissionIndex, -appliedEmissionAmount);
            if (room != -1)
                map.EmitCA(room, emissionIndex, emissionAmount);
            appliedEmissionRoom = room;
        } else if (map.GetCurrentCAIndex() == emissionIndex && inRoom) {
            map.AddCAInput(room, emissionAmount);
        }
        return;
    }
    default: return;
    }
}

void Agent::WithdrawNavigableEmission() {
    Map* map = TheMap();
    if (map && appliedEmissionNavigable && appliedEmissionRoom != -1)
        map->EmitCA(appliedEmissionRoom, appliedEmissionIndex, -appliedEmissionAmount);
}
