// Debug commands that drive the ticks from outside: pause, resume, one
// tick, single-stepping an agent's scripts, the input buffer and the world
// tick.
#include "app/App.h"
#include "app/OmbrelianMain.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/DebugHandlers.h"
#include "skiv/handlers/GeneralHandlers.h"
#include "world/World.h"

void DebugHandlers::Command_PAWS(SKIVMachine& vm) { SetCunningTickerThread(false); }

void DebugHandlers::Command_PLAY(SKIVMachine& vm) {
    SetCunningTickerThread(true);
    SetDebugTrackedAgent(AgentHandle());
}

int DebugHandlers::IntegerRV_PAWS(SKIVMachine& vm) { return IsTickerRunning() ? 0 : 1; }

void DebugHandlers::Command_TOCK(SKIVMachine& vm) { PostTickMessage(); }

void DebugHandlers::Command_TACK(SKIVMachine& vm) { SetDebugTrackedAgent(vm.FetchAgentRV()); }

AgentHandle DebugHandlers::AgentRV_TACK(SKIVMachine& vm) { return GetDebugTrackedAgent(); }

void DebugHandlers::Command_FLSH(SKIVMachine& vm) { theApp().GetInputManager().FlushEventBuffer(); }

void DebugHandlers::Command_WTIK(SKIVMachine& vm) {
    const int tick = vm.FetchIntegerRV();
    if (World* world = theApp().GetWorld())
        world->SetWorldTick(static_cast<std::uint32_t>(tick));
}

int GeneralHandlers::IntegerRV_WTIK(SKIVMachine& vm) {
    World* world = theApp().GetWorld();
    return world ? static_cast<int>(world->GetWorldTick()) : 0;
}

int GeneralHandlers::IntegerRV_ETIK(SKIVMachine& vm) { return theApp().GetTickCount(); }
