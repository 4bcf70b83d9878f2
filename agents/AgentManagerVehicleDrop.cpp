// Stand-in: there is no vehicle kind yet, so no cabin takes a dropped agent.
#include "agents/AgentManager.h"

AgentHandle AgentManager::FindVehicleForDrop(AgentHandle& agent, AgentHandle& exclude) { return AgentHandle(); }
