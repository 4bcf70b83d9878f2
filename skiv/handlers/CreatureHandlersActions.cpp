// How scripts steer a creature's actions: approaching and touching its IT
// agent (both wait for the body), its reach, the end and the latches of
// involuntary actions, its attention and decision, the friend-or-foe lesson,
// and the agent categories.
#include <algorithm>

#include "agentvalues/Classifier.h"
#include "common/Random.h"
#include "creature/Creature.h"
#include "creature/MotorFaculty.h"
#include "creature/SensoryFaculty.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/CreatureHandlers.h"
#include "skiv/handlers/CreatureTarg.h"
#include "skiv/handlers/CurrentWorld.h"
#include "world/Map.h"

using handler_world::CurrentWorld;

namespace {

// Directions of Map::GetDirectionToCA that APPR treats apart: none (at the
// peak), and the left and right neighbours through a door.
constexpr int kDirectionHere = 0;
constexpr int kDirectionDoorLeft = 7;
constexpr int kDirectionDoorRight = 8;
// How far beyond a door an IT-less approach aims.
constexpr float kDoorAimDistance = 500.0f;
// Stimuli: "Go nowhere" .. "Go right" by direction, and "Reached peak of
// smell" by CA channel.
constexpr int kFirstGoStimulus = 48;
constexpr int kFirstPeakStimulus = 55;
constexpr float kFullStrength = 1.0f;
constexpr int kNoScript = -1;
// Views: facing away from or towards the viewer, then right (east) and
// left (west).
constexpr std::uint8_t kFacingViewer = 1;
constexpr std::uint8_t kFacingEast = 2;
constexpr std::uint8_t kFacingWest = 3;
constexpr float kEvenChance = 0.5f;

void StimulateFromSelf(Creature& creature, int stimulus) {
    creature.GetSensoryFaculty().Stimulate(creature.selfHandle, stimulus, kNoScript, kFullStrength, false);
}

// The direction towards more of the channel from the room, seen without
// the creature's own emission when it smells of what it attends to.
int DirectionToChannel(Creature& creature, Map& map, int footRoom, int channel, int attention) {
    int ownRoom = -1;
    const bool withoutOwn =
        attention == SensoryFaculty::GetCategoryOfAgent(creature.selfHandle) && creature.GetRoomID(ownRoom);
    if (withoutOwn)
        map.EmitCA(ownRoom, channel, -creature.emissionAmount);
    int direction = kDirectionHere;
    map.GetDirectionToCA(footRoom, channel, direction, true);
    if (withoutOwn)
        map.EmitCA(ownRoom, channel, creature.emissionAmount);
    return direction;
}

}  // namespace

// --- Approach and touch ------------------------------------------------------

void CreatureHandlers::Command_APPR(SKIVMachine& vm) {
    Creature& creature = CreatureTarg(vm);
    creature.Walk();
    if (vm.GetRunState() != SKIVMachine::stateBlocked)
        vm.Block();

    Map& map = CurrentWorld().GetMap();
    int footRoom = -1;
    if (!map.GetRoomIDAt(creature.downFootPosition, footRoom)) {
        creature.StopGait();
        vm.Unblock();
        return;
    }
    const int attention = creature.GetMotorFaculty().GetAttention();
    const int channel = MotorFaculty::ChannelForCategory(attention);
    const int direction = DirectionToChannel(creature, map, footRoom, channel, attention);
    // Without a channel there is no peak to have reached.
    if (direction == kDirectionHere && channel >= 0)
        StimulateFromSelf(creature, kFirstPeakStimulus + channel);

    AgentHandle it = creature.attention;
    if (it.IsValid()) {
        creature.noAttention = false;
        if (creature.HasApproachedIt()) {
            creature.StopGait();
            vm.Unblock();
        }
        return;
    }
    creature.noAttention = true;
    if (direction == kDirectionDoorLeft || direction == kDirectionDoorRight) {
        const float step = direction == kDirectionDoorLeft ? -kDoorAimDistance : kDoorAimDistance;
        creature.attentionPosition = Vector2D(creature.downFootPosition.x + step, creature.downFootPosition.y);
        creature.noAttention = false;
        return;
    }
    if (creature.view <= kFacingViewer)
        creature.view = RandomFloat() > kEvenChance ? kFacingWest : kFacingEast;
    StimulateFromSelf(creature, kFirstGoStimulus + direction);
}

void CreatureHandlers::Command_TOUC(SKIVMachine& vm) {
    Creature& creature = CreatureTarg(vm);
    if (vm.GetRunState() != SKIVMachine::stateBlocked) {
        vm.Block();
        // Out of reach (no IT included), or IT already in hand.
        if (creature.ReachOutToIt(0) != 0) {
            vm.Unblock();
            return;
        }
    }
    if (creature.IsTargetPoseReached())
        vm.Unblock();
}

int CreatureHandlers::IntegerRV_BYIT(SKIVMachine& vm) { return CreatureTarg(vm).IsItInReach(); }

// --- Involuntary actions -------------------------------------------------------

void CreatureHandlers::Command_DONE(SKIVMachine& vm) {
    CreatureTarg(vm).GetMotorFaculty().SetInvoluntaryAction(MotorFaculty::kNone);
}

// The latch keeps only the low byte of the count drawn.
void CreatureHandlers::Command_LTCY(SKIVMachine& vm) {
    MotorFaculty& motor = CreatureTarg(vm).GetMotorFaculty();
    const int action = vm.FetchIntegerRV();
    const int first = vm.FetchIntegerRV();
    const int second = vm.FetchIntegerRV();
    if (action < 0 || action >= MotorFaculty::kInvoluntaryActionCount)
        ThrowRunError(runErrorInvoluntaryAction);
    const int count = RandomInt(std::min(first, second), std::max(first, second));
    motor.SetLatch(action, static_cast<std::uint8_t>(count & 0xFF));
}

// --- Attention and decision ---------------------------------------------------------

int CreatureHandlers::IntegerRV_ATTN(SKIVMachine& vm) { return CreatureTarg(vm).GetMotorFaculty().GetAttention(); }

int CreatureHandlers::IntegerRV_DECN(SKIVMachine& vm) { return CreatureTarg(vm).GetMotorFaculty().GetDecision(); }

AgentHandle CreatureHandlers::AgentRV_IITT(SKIVMachine& vm) { return CreatureTarg(vm).GetItAgent(); }

// Only a live creature or the pointer is learnt about; anything else is
// ignored.
void CreatureHandlers::Command_FORF(SKIVMachine& vm) {
    Creature& creature = CreatureTarg(vm);
    AgentHandle other = vm.FetchAgentRV();
    if (other.IsCreature() || other.IsPointerAgent())
        creature.GetSensoryFaculty().LearnAboutCreature(other);
}

// --- Agent categories -------------------------------------------------------------------

int CreatureHandlers::IntegerRV_CATI(SKIVMachine& vm) {
    const int family = vm.FetchIntegerRV();
    const int genus = vm.FetchIntegerRV();
    const int species = vm.FetchIntegerRV();
    return SensoryFaculty::GetCategoryOfClassifier(Classifier(
        static_cast<std::uint32_t>(family), static_cast<std::uint32_t>(genus), static_cast<std::uint32_t>(species), 0));
}

void CreatureHandlers::StringRV_CATX(SKIVMachine& vm, std::string& result) {
    result = SensoryFaculty::GetCategoryName(vm.FetchIntegerRV());
}
