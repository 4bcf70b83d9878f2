#pragma once
// Where the pointer clicks, for the parts that react to it.
#include "agentvalues/AgentHandle.h"
#include "common/Vector2D.h"

// The world's pointer's hotspot (position plus hotspot); false without one.
bool GetWorldPointerHotspot(Vector2D& point);
// The agent's hotspot when it is the pointer (true), else false.
bool GetPointerHotspotOf(const AgentHandle& agent, Vector2D& point);
