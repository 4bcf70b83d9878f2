// Compound agents and vehicles made by scripts, the current part, the cabin
// and the passengers.
#include <cmath>
#include <vector>

#include "agents/AgentManager.h"
#include "agents/Vehicle.h"
#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/AgentHandlersSupport.h"

using namespace agent_handlers;

namespace {

// The vehicle test on an agent (a null agent fails it too).
Vehicle& AsVehicle(AgentHandle& agent) {
    // This test is what makes the static_cast below valid; every cabin and passenger handler
    // reaches its vehicle through it.
    if (!agent.IsVehicle())
        ThrowRunError(runErrorNotAVehicle);
    return static_cast<Vehicle&>(*agent.GetAgentPointer());
}

// The TARG check, then the vehicle test on TARG.
Vehicle& TargVehicle(SKIVMachine& vm) {
    // Called for its check alone: a null or dead TARG raises error 7 here instead of the error for
    // a live agent that is not a vehicle.
    Targ(vm);
    return AsVehicle(vm.TargSlot());
}

// NEW: COMP and NEW: VHCL: the operands of NEW: SIMP, PART back to 0.
template <class Create>
void NewCompound(SKIVMachine& vm, Create create) {
    // The operands are fetched one by one into locals, since the fetches must follow the script's
    // order and function arguments have no fixed one.
    const int family = vm.FetchIntegerRV();
    const int genus = vm.FetchIntegerRV();
    const int species = vm.FetchIntegerRV();
    std::string sprite;
    vm.FetchStringRV(sprite);
    const int imageCount = vm.FetchIntegerRV();
    const int firstImage = vm.FetchIntegerRV();
    const int plane = vm.FetchIntegerRV();
    CheckContentName(sprite);
    const FilePath gallery(sprite + ".s16", IMAGES_DIR);
    // The creator is a pointer to a manager method, so both commands share this path and differ
    // only in which method is called.
    vm.SetTarg((theAgentManager().*create)(family, genus, species, gallery, imageCount, firstImage, plane));
    // The current part belongs to the machine, not to the agent, so without the reset a number
    // chosen for an earlier TARG would carry over to the new one.
    vm.SetPart(0);
}

// Drops the fraction towards zero: 12.9 gives 12 and -3.7 gives -3.
int Truncated(float value) { return static_cast<int>(std::trunc(value)); }

}  // namespace

void AgentHandlers::Command_COMP(SKIVMachine& vm) { NewCompound(vm, &AgentManager::CreateCompoundAgent); }

void AgentHandlers::Command_VHCL(SKIVMachine& vm) { NewCompound(vm, &AgentManager::CreateVehicle); }

// The number is stored without a check against TARG's parts.
void AgentHandlers::Command_PART(SKIVMachine& vm) { vm.SetPart(vm.FetchIntegerRV()); }

void AgentHandlers::Command_CABN(SKIVMachine& vm) {
    FloatRect cabin;
    // The script gives the edges as left, top, right, bottom, and each fetch must stay in that
    // place.
    cabin.left = static_cast<float>(vm.FetchIntegerRV());
    cabin.top = static_cast<float>(vm.FetchIntegerRV());
    cabin.right = static_cast<float>(vm.FetchIntegerRV());
    cabin.bottom = static_cast<float>(vm.FetchIntegerRV());
    // TARG is tested only now, after all four operands have been consumed.
    TargVehicle(vm).SetCabin(cabin);
}

int AgentHandlers::IntegerRV_CABL(SKIVMachine& vm) { return Truncated(TargVehicle(vm).GetCabin().left); }
int AgentHandlers::IntegerRV_CABR(SKIVMachine& vm) { return Truncated(TargVehicle(vm).GetCabin().right); }
int AgentHandlers::IntegerRV_CABT(SKIVMachine& vm) { return Truncated(TargVehicle(vm).GetCabin().top); }
int AgentHandlers::IntegerRV_CABB(SKIVMachine& vm) { return Truncated(TargVehicle(vm).GetCabin().bottom); }

void AgentHandlers::Command_CABP(SKIVMachine& vm) {
    const int plane = vm.FetchIntegerRV();
    TargVehicle(vm).SetCabinPlane(plane);
}

int AgentHandlers::IntegerRV_CABP(SKIVMachine& vm) { return TargVehicle(vm).GetCabinPlane(); }

void AgentHandlers::Command_CABW(SKIVMachine& vm) {
    const int capacity = vm.FetchIntegerRV();
    TargVehicle(vm).SetCabinCapacity(capacity);
}

void AgentHandlers::Command_CABV(SKIVMachine& vm) {
    const int room = vm.FetchIntegerRV();
    TargVehicle(vm).SetCabinRoom(room);
}

int AgentHandlers::IntegerRV_CABV(SKIVMachine& vm) { return TargVehicle(vm).GetCabinRoom(); }

void AgentHandlers::Command_GPAS(SKIVMachine& vm) {
    const int family = vm.FetchIntegerRV();
    const int genus = vm.FetchIntegerRV();
    const int species = vm.FetchIntegerRV();
    // Fetched after the classifier and handed on as it is; the vehicle interprets it.
    const int rectToUse = vm.FetchIntegerRV();
    TargVehicle(vm).GrabPassengers(family, genus, species, rectToUse);
}

void AgentHandlers::Command_DPAS(SKIVMachine& vm) {
    const int family = vm.FetchIntegerRV();
    const int genus = vm.FetchIntegerRV();
    const int species = vm.FetchIntegerRV();
    TargVehicle(vm).DropPassengers(family, genus, species);
}

// The vehicle is named by an operand here, so TARG plays no part. It is tested after both operands
// are fetched, and a null or dead one raises the not-a-vehicle error. The passenger is passed on
// unchecked.
void AgentHandlers::Command_SPAS(SKIVMachine& vm) {
    AgentHandle vehicle = vm.FetchAgentRV();
    AgentHandle passenger = vm.FetchAgentRV();
    AsVehicle(vehicle).PickUpPassenger(passenger);
}

void AgentHandlers::Command_RPAS(SKIVMachine& vm) {
    AgentHandle vehicle = vm.FetchAgentRV();
    AgentHandle passenger = vm.FetchAgentRV();
    AsVehicle(vehicle).DropPassenger(passenger);
}

void AgentHandlers::Command_EPAS(SKIVMachine& vm) {
    // The jump target is stored in the script ahead of the operands, so it must be read before any
    // of them.
    const int target = vm.ReadInteger();
    // Called for its check alone: without a live OWNR the loop never starts.
    Owner(vm);
    Vehicle& vehicle = AsVehicle(vm.TargSlot());
    const int family = vm.FetchIntegerRV();
    const int genus = vm.FetchIntegerRV();
    const int species = vm.FetchIntegerRV();
    const Classifier pattern(static_cast<uint32_t>(family), static_cast<uint32_t>(genus),
                             static_cast<uint32_t>(species), 0);
    // A copy: the passengers' scripts may change the list while NEXT walks.
    std::vector<AgentHandle> passengers = vehicle.GetPassengers();
    int count = 0;
    for (AgentHandle& passenger : passengers) {
        // Validity is tested first, because the classifier is read through the agent's pointer.
        if (passenger.IsValid() && passenger.GetAgentPointer()->classifier.Matches(pattern)) {
            vm.PushAgent(passenger);
            ++count;
        }
    }
    // The stack now holds the matching passengers, their count and, on top, the address below. Two
    // matches leave first, second, 2, address; no match leaves just 0 and the address.
    vm.PushInteger(count);
    // With all operands consumed, the instruction pointer stands just after the species, where the
    // loop body begins. It must be saved before the jump overwrites it.
    vm.PushInteger(vm.GetInstructionPointer());
    // The jump is taken whatever the count, so an empty vehicle does not run the body first.
    vm.SetInstructionPointer(target);
}
