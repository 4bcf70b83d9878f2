#include "agents/VehiclePassengers.h"

#include "agents/Vehicle.h"

// The passengers' drop rules end in the vehicle's StopCarrying; a forced
// drop never fails, so the vehicle's own leaving steps run directly.
void DropFromVehicle(Vehicle& vehicle, AgentHandle& passenger) { vehicle.StopCarrying(passenger); }
