// One agent carrying another: who may pick up whom, picking up and letting
// go, and where a carried agent hangs.
#include <algorithm>
#include <vector>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AttributeFlags.h"
#include "agents/EventScriptNumbers.h"
#include "common/AppHost.h"
#include "common/InputManager.h"

namespace {

// The plane a carrier answers when it does not move what it carries.
constexpr int kKeepPlane = -1;

bool IsPointer(const Agent& agent) { return (agent.typeWord & agentTypePointer) != 0; }

// The carrier that is left decides the event, not the one that takes over. A handle that is no
// longer valid answers false to IsVehicle(), so it gives eventDrop.
int DropEventFor(AgentHandle& oldCarrier) { return oldCarrier.IsVehicle() ? eventVehicleDrop : eventDrop; }

// The pointer's own script for the carried agent's classifier with a
// pointer event.
void RunPointerScriptFor(Agent& pointer, Agent& carried, int event, const AgentHandle& from) {
    const Classifier& kind = carried.classifier;
    pointer.ExecuteScriptForClassifier(
        Classifier(kind.Family(), kind.Genus(), kind.Species(), static_cast<uint32_t>(event)), from, theZeroSKIVVar,
        theZeroSKIVVar);
}
}  // namespace

// An agent holds one other at a time, so the answer depends on what is held and not on the agent
// asked about. Copying a handle to a garbaged agent gives an empty one, so a dead load does not
// block a new pickup.
bool Agent::CanStartCarrying(const AgentHandle& other) {
    AgentHandle held = carried;
    return !held.IsValid();
}

// Makes the link without asking whether it is allowed and without freeing the agent from a former
// carrier: TryToBePickedUp and TryToBeDropped settle both before they call this. An invalid handle
// changes nothing.
void Agent::StartCarrying(const AgentHandle& other) {
    AgentHandle taken = other;
    if (!taken.IsValid())
        return;
    Agent& agent = *taken.GetAgentPointer();
    agent.carrier = selfHandle;
    carried = taken;
    // Leaving the floating status also takes the agent off the main camera's floating list, so the
    // screen no longer steers it while it is carried.
    agent.SetMovementStatus(movementCarried);
    agent.velocity = Vector2D();
    agent.atRest = false;

    // The agent is placed so that its handle lies on the carrier's pickup point, both for the
    // current pose (-1). With the carrier at (100, 200), a pickup point of (10, 5) and a 40 by 80
    // agent without a handle set, the point is (110, 205), the default handle (20, 20), and the
    // agent moves to (90, 185).
    const Vector2D handle = agent.GetPickupHandle(-1);
    const Vector2D point = GetPickupPoint(-1, false);
    agent.MoveTo(point.x - handle.x, point.y - handle.y);
    const int plane = GetPlaneForCarriedAgent();
    if (plane != kKeepPlane)
        agent.ChangePhysicalPlane(plane);
    // While carried, the agent takes its camera shyness from the carrier's attributes;
    // StopCarrying sets it again from the agent's own.
    agent.SetCameraShyness((attributes & attributeCameraShy) != 0);

    ExecuteScriptForEvent(eventGotCarriedAgent, taken, theZeroSKIVVar, theZeroSKIVVar);
    // The scripts may have killed either agent.
    if (IsPointer(*this) && taken.IsValid())
        RunPointerScriptFor(*this, agent, eventPointerPickup, taken);
}

// Clears this side of the link even when the handle is invalid, so a carrier whose load has died
// becomes free again. The rest undoes what StartCarrying did to the agent: carrier, status, plane
// and camera shyness.
void Agent::StopCarrying(const AgentHandle& other) {
    AgentHandle released = other;
    carried = AgentHandle();
    if (!released.IsValid())
        return;
    Agent& agent = *released.GetAgentPointer();
    agent.carrier = AgentHandle();
    // Going back to floating records the place where the agent was let go as its new float offset,
    // so it stays there on the screen or beside its anchor.
    agent.SetMovementStatus((agent.attributes & attributeFloatable) ? movementFloating : movementAutonomous);
    agent.ChangePhysicalPlane(agent.GetNormalPlane(0));
    agent.SetCameraShyness((agent.attributes & attributeCameraShy) != 0);

    // The scripts run before the velocity is set below, so a velocity they give the released agent
    // does not last. The status tested for the throw is likewise the one they leave behind.
    ExecuteScriptForEvent(eventLostCarriedAgent, released, theZeroSKIVVar, theZeroSKIVVar);
    if (IsPointer(*this)) {
        if (released.IsValid())
            RunPointerScriptFor(*this, agent, eventPointerDrop, released);
        // A dropped object that suffers collisions is thrown by the mouse.
        const InputManager& input = theAppHost().GetInputManager();
        if ((agent.attributes & attributeSufferCollisions) && agent.movementStatus == movementAutonomous)
            agent.velocity = Vector2D(input.GetMouseVelocityX(), input.GetMouseVelocityY());
        else
            agent.velocity = Vector2D();
    } else {
        agent.velocity = Vector2D();
    }
    agent.atRest = false;
}

// Only decides and moves nothing; TryToBeDropped acts on the answer. A valid vehicle on return
// means the agent is to be handed to it, and needsSafePlace means it must be moved after release.
// Both are reset first, so the early returns leave them defined.
bool Agent::CanDropCarriedAgent(const AgentHandle& carriedAgent, AgentHandle& vehicle, bool& needsSafePlace) {
    needsSafePlace = false;
    vehicle = AgentHandle();
    AgentHandle agent = carriedAgent;
    if (!agent.IsValid())
        return false;
    Agent& dropped = *agent.GetAgentPointer();
    if (dropped.attributes & attributeFloatable)
        return true;
    AgentHandle self = selfHandle;
    vehicle = theAgentManager().FindVehicleForDrop(agent, self);
    const bool vehicleFloats = vehicle.IsValid() && vehicle.GetAgentPointer()->movementStatus == movementFloating;
    // The pointer is strict: without a vehicle it lets go only where the agent is valid in the
    // room system, and it will not put a creature into a floating vehicle. Other agents may go
    // into one.
    if (IsPointer(*this)) {
        if (!vehicle.IsValid())
            return dropped.IsValidInRoomSystem();
        if (agent.IsCreature() && vehicleFloats) {
            vehicle = AgentHandle();
            return false;
        }
        return true;
    }
    // Other carriers can always let go of a valid agent. They hand it only to a vehicle that does
    // not float; otherwise the vehicle is cleared, so that the caller does not hand the agent
    // over, and a bad spot is reported instead of refused.
    if (vehicle.IsValid() && !vehicleFloats)
        return true;
    vehicle = AgentHandle();
    needsSafePlace = !dropped.IsValidInRoomSystem();
    return true;
}

// Repeats the placement of StartCarrying with the present poses and positions, so the agent
// follows its carrier: a carrier that goes 3 to the right takes it 3 to the right.
void Agent::HandleMovementWhenCarried() {
    AgentHandle holder = carrier;
    if (!holder.IsValid())
        return;
    const Vector2D point = holder.GetAgentPointer()->GetPickupPoint(-1, false);
    const Vector2D handle = GetPickupHandle(-1);
    MoveTo(point.x - handle.x, point.y - handle.y);
}

// Climbs the carrier links from the picker and refuses if they lead to self, since the pickup
// would then close a ring. If self carries B and B carries the picker, the walk goes from the
// picker to B, finds self as the next carrier and returns false. A chain that ends without meeting
// self is accepted.
bool Agent::IsNotCarryingChainOf(const AgentHandle& self, const AgentHandle& picker) {
    if (picker == self)
        return false;
    // Carriers that skip this test (creatures, the pointer) can close a loop
    // that does not pass through self: a revisit ends the walk, refused.
    std::vector<const Agent*> visited;
    AgentHandle current = picker;
    while (current.IsValid()) {
        const Agent* at = current.GetAgentPointer();
        if (std::find(visited.begin(), visited.end(), at) != visited.end())
            return false;
        visited.push_back(at);
        AgentHandle next = at->carrier;
        if (!next.IsValid())
            return true;
        if (next == self)
            return false;
        current = next;
    }
    return true;
}

bool Agent::TryToBePickedUp(const AgentHandle& picker, const SKIVVar& p1, const SKIVVar& p2) {
    AgentHandle taker = picker;
    if (!taker.IsValid())
        return false;
    // The first kind that fits the taker decides which rule applies; only vehicles and plain
    // agents are tested for a carrying ring.
    bool allowed = false;
    if (taker.IsPointerAgent())
        allowed = (attributes & attributeMouseable) != 0;
    else if (taker.IsCreature())
        allowed = (permissions & permissionPickUp) != 0;
    else if (taker.IsVehicle())
        allowed = IsNotCarryingChainOf(selfHandle, taker);
    else
        allowed = (attributes & attributeCarryable) && IsNotCarryingChainOf(selfHandle, taker);
    // A pickup by the present carrier is refused, so it runs no drop or pickup scripts.
    if (!allowed || carrier == taker)
        return false;
    Agent& newCarrier = *taker.GetAgentPointer();
    // Asked before the old carrier lets go, so a refusal leaves the agent where it was.
    if (!newCarrier.CanStartCarrying(selfHandle))
        return false;
    // Held through a local handle: the scripts below may kill this agent.
    AgentHandle self = selfHandle;
    // StopCarrying clears the carrier field, so this copy is what the drop event still needs
    // afterwards.
    AgentHandle old = carrier;
    if (old.IsValid()) {
        old.GetAgentPointer()->StopCarrying(self);
        ExecuteScriptForEvent(DropEventFor(old), old, theZeroSKIVVar, theZeroSKIVVar);
    }
    newCarrier.StartCarrying(self);
    WakePhysics();
    ExecuteScriptForEvent(taker.IsVehicle() ? eventVehiclePickup : eventPickup, taker, p1, p2);
    return true;
}

// Returns false when nothing carries the agent or when its carrier refuses. A forced drop skips
// the carrier's answer and any vehicle below, and always looks for a safe place.
bool Agent::TryToBeDropped(const AgentHandle& from, const SKIVVar& p1, const SKIVVar& p2, bool forced) {
    AgentHandle old = carrier;
    if (!old.IsValid())
        return false;
    AgentHandle self = selfHandle;
    if (forced) {
        old.GetAgentPointer()->StopCarrying(self);
        MoveToSafePlaceGivenCurrentLocation();
        ExecuteScriptForEvent(DropEventFor(old), from, p1, p2);
        return true;
    }
    AgentHandle newCarrier;
    bool needsSafePlace = false;
    if (!old.GetAgentPointer()->CanDropCarriedAgent(self, newCarrier, needsSafePlace)) {
        StepBackClickCycle();
        return false;
    }
    // The old carrier must let go first: StopCarrying empties the carrier link that StartCarrying
    // then sets for the vehicle.
    old.GetAgentPointer()->StopCarrying(self);
    if (newCarrier.IsValid())
        newCarrier.GetAgentPointer()->StartCarrying(self);
    else if (needsSafePlace)
        MoveToSafePlaceGivenCurrentLocation();
    ExecuteScriptForEvent(DropEventFor(old), from, p1, p2);
    // In a handover the drop script comes before the vehicle pickup script. The vehicle is tested
    // again because the scripts run since then may have killed it.
    if (newCarrier.IsValid())
        ExecuteScriptForEvent(eventVehiclePickup, from, theZeroSKIVVar, theZeroSKIVVar);
    return true;
}
