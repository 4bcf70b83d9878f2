// The creature body's commands and values: gaits and walking, the view, the
// feet and mouth, clothing, the face and hair, plus the genome-slot commands
// that let scripts make creatures (GENE LOAD, GTOS).
#include "agents/Agent.h"
#include "common/FilePath.h"
#include "creature/Creature.h"
#include "creature/body/Skeleton.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/AgentHandlersSupport.h"
#include "skiv/handlers/CreatureHandlers.h"
#include "skiv/handlers/CreatureTarg.h"

using namespace agent_handlers;

namespace {

// Both ends count, so GAIT accepts 0 to 15 and raises an error for -1 or 16.
constexpr int kLastGait = 15;
constexpr int kLastView = 3;
// FACE as a number: the head image's block of 16, and the frame within it
// that the face is reported at.
constexpr int kFaceBlock = 16;
// Added to the start of a block of 16, so the number FACE reports is 9 past a multiple of 16.
constexpr int kFaceFrame = 9;
constexpr int kHeadPart = 0;

}  // namespace

// The target is resolved before the operand is fetched, so a bad TARG is reported ahead of any
// error in the gait expression.
void CreatureHandlers::Command_GAIT(SKIVMachine& vm) {
    Creature& creature = CreatureTarg(vm);
    const int gait = vm.FetchIntegerRV();
    if (gait < 0 || gait > kLastGait)
        ThrowRunError(runErrorGait);
    creature.SetGait(gait);
}

void CreatureHandlers::Command_WALK(SKIVMachine& vm) { CreatureTarg(vm).Walk(); }

void CreatureHandlers::Command_DIRN(SKIVMachine& vm) {
    Creature& creature = CreatureTarg(vm);
    const int direction = vm.FetchIntegerRV();
    if (direction < 0 || direction > kLastView)
        ThrowRunError(runErrorDirection);
    // The range test above leaves only 0 to 3, so narrowing to a byte loses nothing and DIRN as a
    // value reads back the number written.
    creature.view = static_cast<std::uint8_t>(direction);
}

int CreatureHandlers::IntegerRV_DIRN(SKIVMachine& vm) { return CreatureTarg(vm).view; }

// Moves the creature in two steps: TestMoveFootTo asks whether the place fits, and only then does
// MoveFootTo change anything. A refused move therefore raises its error with the creature still
// where it was.
void CreatureHandlers::Command_MVFT(SKIVMachine& vm) {
    Creature& creature = CreatureTarg(vm);
    const float x = vm.FetchFloatRV();
    const float y = vm.FetchFloatRV();
    // A creature holding hands stays put without an error. The return comes after both coordinates
    // are fetched, so the script carries on at the next command and not in the middle of this
    // one's operands.
    if (creature.holdingHands)
        return;
    // The movement status only picks which error is raised, the cabin one for a creature in a
    // vehicle; both carry the refused coordinates.
    if (!creature.TestMoveFootTo(x, y, false))
        ThrowRunError(creature.movementStatus == movementInVehicle ? runErrorDoesNotFitCabin : runErrorDoesNotFit,
                      static_cast<double>(x), static_cast<double>(y));
    creature.MoveFootTo(x, y);
    creature.WakePhysics();
}

float CreatureHandlers::FloatRV_DFTX(SKIVMachine& vm) { return CreatureTarg(vm).downFootPosition.x; }
float CreatureHandlers::FloatRV_DFTY(SKIVMachine& vm) { return CreatureTarg(vm).downFootPosition.y; }
float CreatureHandlers::FloatRV_UFTX(SKIVMachine& vm) { return CreatureTarg(vm).upFootPosition.x; }
float CreatureHandlers::FloatRV_UFTY(SKIVMachine& vm) { return CreatureTarg(vm).upFootPosition.y; }
float CreatureHandlers::FloatRV_MTHX(SKIVMachine& vm) { return CreatureTarg(vm).GetMouthPosition().x; }
float CreatureHandlers::FloatRV_MTHY(SKIVMachine& vm) { return CreatureTarg(vm).GetMouthPosition().y; }

void CreatureHandlers::Command_WEAR(SKIVMachine& vm) {
    Creature& creature = CreatureTarg(vm);
    const int part = vm.FetchIntegerRV();
    const int set = vm.FetchIntegerRV();
    const int layer = vm.FetchIntegerRV();
    creature.SetClothing(part, set, layer);
}

void CreatureHandlers::Command_BODY(SKIVMachine& vm) {
    Creature& creature = CreatureTarg(vm);
    const int set = vm.FetchIntegerRV();
    const int layer = vm.FetchIntegerRV();
    creature.SetClothingOnAllParts(set, layer);
}

int CreatureHandlers::IntegerRV_BODY(SKIVMachine& vm) {
    Creature& creature = CreatureTarg(vm);
    const int part = vm.FetchIntegerRV();
    return creature.GetClothing(part, -1);
}

// Goes through the same call as BODY, with -1 standing in for both the set and the layer.
void CreatureHandlers::Command_NUDE(SKIVMachine& vm) { CreatureTarg(vm).SetClothingOnAllParts(-1, -1); }

void CreatureHandlers::Command_FACE(SKIVMachine& vm) {
    Creature& creature = CreatureTarg(vm);
    const int expression = vm.FetchIntegerRV();
    // Only the low byte is kept and no value is refused: 256 is stored as 0 and -1 as 255. EXPR
    // then returns the stored byte, which can differ from the number the script gave.
    creature.expression = static_cast<std::uint8_t>(expression & 0xFF);
}

int CreatureHandlers::IntegerRV_EXPR(SKIVMachine& vm) { return CreatureTarg(vm).expression; }

int CreatureHandlers::IntegerRV_FACE(SKIVMachine& vm) {
    // Integer division drops the frame within the block, so all poses of one block give the same
    // answer. Pose 37 gives 37 / 16 = 2, then 2 * 16 + 9 = 41; pose 32 also gives 41.
    return CreatureTarg(vm).GetBodyPartPose(kHeadPart) / kFaceBlock * kFaceBlock + kFaceFrame;
}

void CreatureHandlers::StringRV_FACE(SKIVMachine& vm, std::string& out) {
    CreatureTarg(vm).GetBodyPartFileName(Skeleton::kHeadChain, out);
}

void CreatureHandlers::Command_HAIR(SKIVMachine& vm) {
    Creature& creature = CreatureTarg(vm);
    creature.TidyHair(vm.FetchIntegerRV());
}

void CreatureHandlers::StringRV_GTOS(SKIVMachine& vm, std::string& out) {
    // Uses Targ and not CreatureTarg, because the genome store belongs to Agent: a target that is
    // no creature can be asked for its monikers too.
    Agent& targ = Targ(vm);
    out = targ.genomeStore.GetMoniker(vm.FetchIntegerRV());
}

// Fetches all three operands first, then checks in a fixed order: the agent, the file name, the
// slot. The store is not touched until all of them have passed.
void CreatureHandlers::Command_LOAD(SKIVMachine& vm) {
    AgentHandle agent = vm.FetchAgentRV();
    const int slot = vm.FetchIntegerRV();
    std::string pattern;
    vm.FetchStringRV(pattern);
    Agent& holder = Operand(agent);
    CheckContentName(pattern);
    if (!GenomeStore::IsSpareSlot(slot))
        ThrowRunError(runErrorGeneSlot);
    // A false result covers whatever stops the load once name and slot are accepted, and the
    // script sees it as one load error.
    if (!holder.genomeStore.LoadEngineeredFile(slot, pattern))
        ThrowRunError(runErrorGeneLoad);
}
