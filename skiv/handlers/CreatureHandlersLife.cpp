// A creature's life and identity: its state (dead, zombie, asleep,
// unconscious, dreaming), ageing and birth, its stage, age and variant, the
// selected creature, hand holding with the pointer and the look-ups of
// creatures and agents by moniker.
#include <algorithm>

#include "agents/AgentManager.h"
#include "agents/PointerAgent.h"
#include "creature/Creature.h"
#include "creature/LifeFaculty.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/CreatureHandlers.h"
#include "skiv/handlers/CreatureTarg.h"
#include "skiv/handlers/CurrentWorld.h"

using handler_world::CurrentWorld;

namespace {

LifeFaculty& Life(SKIVMachine& vm) { return CreatureTarg(vm).GetLifeFaculty(); }

bool IsLiveCreature(AgentHandle& agent) { return agent.IsValid() && agent.IsCreature(); }

}  // namespace

void CreatureHandlers::Command_DEAD(SKIVMachine& vm) { Life(vm).Die(true); }

int CreatureHandlers::IntegerRV_DEAD(SKIVMachine& vm) { return Life(vm).GetState() == LifeFaculty::kDead; }

void CreatureHandlers::Command_ZOMB(SKIVMachine& vm) {
    LifeFaculty& life = Life(vm);
    life.SetZombie(vm.FetchIntegerRV() > 0);
}

int CreatureHandlers::IntegerRV_ZOMB(SKIVMachine& vm) { return Life(vm).GetState() == LifeFaculty::kZombie; }

void CreatureHandlers::Command_ASLP(SKIVMachine& vm) {
    LifeFaculty& life = Life(vm);
    life.SetAsleep(vm.FetchIntegerRV() > 0);
}

int CreatureHandlers::IntegerRV_ASLP(SKIVMachine& vm) {
    const int state = Life(vm).GetState();
    return state == LifeFaculty::kAsleep || state == LifeFaculty::kDreaming;
}

void CreatureHandlers::Command_UNCS(SKIVMachine& vm) {
    LifeFaculty& life = Life(vm);
    life.SetUnconscious(vm.FetchIntegerRV() > 0);
}

int CreatureHandlers::IntegerRV_UNCS(SKIVMachine& vm) { return Life(vm).GetState() == LifeFaculty::kUnconscious; }

// Any non-zero value dreams, so -1 does too.
void CreatureHandlers::Command_DREA(SKIVMachine& vm) {
    LifeFaculty& life = Life(vm);
    life.SetDreaming(vm.FetchIntegerRV() != 0);
}

int CreatureHandlers::IntegerRV_DREA(SKIVMachine& vm) { return Life(vm).GetState() == LifeFaculty::kDreaming; }

// The target is checked before each ageing: none at all for a count of 0.
// A creature dies of old age after at most kDeathStage ageings (each one
// either moves it on a stage or queues that step); later ones change
// nothing, so the count stops there.
void CreatureHandlers::Command_AGES(SKIVMachine& vm) {
    const int times = std::min(vm.FetchIntegerRV(), LifeFaculty::kDeathStage);
    for (int i = 0; i < times; ++i)
        Life(vm).Age();
}

void CreatureHandlers::Command_BORN(SKIVMachine& vm) {
    LifeFaculty& life = Life(vm);
    if (life.IsBorn())
        ThrowRunError(runErrorAlreadyBorn);
    life.SignalBirth();
}

int CreatureHandlers::IntegerRV_CAGE(SKIVMachine& vm) { return Life(vm).GetStage(); }

int CreatureHandlers::IntegerRV_TAGE(SKIVMachine& vm) { return Life(vm).GetAgeInTicks(); }

int CreatureHandlers::IntegerRV_BVAR(SKIVMachine& vm) { return Life(vm).GetVariant(); }

void CreatureHandlers::Command_QUIB(SKIVMachine& vm) {
    AgentHandle creature = vm.FetchAgentRV();
    if (creature.IsValid() && !creature.IsCreature())
        ThrowRunError(runErrorNotACreature);
    CurrentWorld().SetSelectedCreature(creature.IsValid() ? creature : AgentHandle());
}

int CreatureHandlers::IntegerRV_CREA(SKIVMachine& vm) {
    AgentHandle agent = vm.FetchAgentRV();
    return IsLiveCreature(agent);
}

AgentHandle CreatureHandlers::AgentRV_HHLD(SKIVMachine&) {
    AgentHandle& pointer = thePointer();
    return pointer.IsPointerAgent() ? pointer.GetPointerAgent().GetHandHolder() : AgentHandle();
}

void CreatureHandlers::Command_NOHH(SKIVMachine& vm) {
    if (vm.TargSlot().IsNull())
        return;
    Creature& creature = CreatureTarg(vm);
    SKIVVar zero;
    zero.SetInteger(0);
    creature.StopHoldingHands(vm.GetOwner(), zero, zero);
}

AgentHandle CreatureHandlers::AgentRV_MTOC(SKIVMachine& vm) {
    std::string moniker;
    vm.FetchStringRV(moniker);
    return theAgentManager().FindCreatureByMoniker(moniker);
}

AgentHandle CreatureHandlers::AgentRV_MTOA(SKIVMachine& vm) {
    std::string moniker;
    vm.FetchStringRV(moniker);
    return theAgentManager().FindAgentByMoniker(moniker);
}
