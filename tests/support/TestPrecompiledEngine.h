// The base set and the engine's widest headers, for the test programs that
// link the whole engine: precompiled once, shared by them in batched builds.
#pragma once

#include "support/TestPrecompiledBase.h"

#include "agents/AgentManager.h"
#include "skiv/SKIVMachine.h"
#include "world/World.h"
