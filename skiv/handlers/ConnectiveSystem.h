#pragma once
// The agents wired to one agent through its ports, directly or through
// others: what ECON enumerates.
#include <vector>

class Agent;

// Fills system with start, then every live agent reached from it, each
// once, breadth first: an agent's input ports' sources in port order, then
// its output ports' destinations in port and link order. The ports' owners
// are read in place, without counted handles; a garbaged owner is passed
// over, as a handle to it would read as null.
void GatherConnectiveSystem(Agent* start, std::vector<Agent*>& system);
