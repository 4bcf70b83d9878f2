#pragma once
// How a vehicle lets a passenger go: a forced drop from the vehicle, with
// null parameters, through the passenger's own drop rules.
#include "agentvalues/AgentHandle.h"

class Vehicle;

void DropFromVehicle(Vehicle& vehicle, AgentHandle& passenger);
