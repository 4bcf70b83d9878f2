#pragma once
#include "agentvalues/AgentHandle.h"
