// Debug commands that drive the ticks from outside: pause, resume, one
// tick, single-stepping an agent's scripts, the input buffer and the world
// tick.
#include "common/AppHost.h"
#include "skiv/SKIVMachine.h"
#include "skiv/ScriptHost.h"
#include "skiv/handlers/DebugHandlers.h"
#include "skiv/handlers/GeneralHandlers.h"
#include "world/World.h"

void DebugHandlers::Command_PAWS(SKIVMachine& vm) { theAppHost().SetTickerRunning(false); }

// Besides starting the ticker, this hands over an empty handle, so the agent set by DBG: TACK is
// no longer tracked.
void DebugHandlers::Command_PLAY(SKIVMachine& vm) {
    theAppHost().SetTickerRunning(true);
    theAppHost().SetDebugTrackedAgent(AgentHandle());
}

// The sense is turned round: 1 means paused, 0 means the ticker runs.
int DebugHandlers::IntegerRV_PAWS(SKIVMachine& vm) { return theAppHost().IsTickerRunning() ? 0 : 1; }

void DebugHandlers::Command_TOCK(SKIVMachine& vm) { theAppHost().PostTick(); }

void DebugHandlers::Command_TACK(SKIVMachine& vm) { theAppHost().SetDebugTrackedAgent(vm.FetchAgentRV()); }

// Read from the script host, whereas the TACK command gives its agent to the app host.
AgentHandle DebugHandlers::AgentRV_TACK(SKIVMachine& vm) { return theScriptHost().GetSingleSteppedAgent(); }

void DebugHandlers::Command_FLSH(SKIVMachine& vm) { theAppHost().GetInputManager().FlushEventBuffer(); }

void DebugHandlers::Command_WTIK(SKIVMachine& vm) {
    // Fetched even when there is no world, so the operand is consumed either way. A negative value
    // wraps: -1 is stored as 4294967295, and WTIK's cast reads it back as -1.
    const int tick = vm.FetchIntegerRV();
    if (World* world = theAppHost().GetWorld())
        world->SetWorldTick(static_cast<std::uint32_t>(tick));
}

int GeneralHandlers::IntegerRV_WTIK(SKIVMachine& vm) {
    // Without a world the answer is 0, the same as a world at tick 0.
    World* world = theAppHost().GetWorld();
    return world ? static_cast<int>(world->GetWorldTick()) : 0;
}

int GeneralHandlers::IntegerRV_ETIK(SKIVMachine& vm) { return theAppHost().GetTickCount(); }
