#include "agents/VehiclePassengers.h"

#include "agents/Vehicle.h"
#include "skiv/SKIVVar.h"

// A forced drop never fails: the passenger's drop rules end in the vehicle's
// StopCarrying and run its own vehicle-drop script.
void DropFromVehicle(Vehicle& vehicle, AgentHandle& passenger) {
    if (!passenger.IsValid())
        return;
    passenger.GetAgentPointer()->TryToBeDropped(vehicle.selfHandle, theZeroSKIVVar, theZeroSKIVVar, true);
}
