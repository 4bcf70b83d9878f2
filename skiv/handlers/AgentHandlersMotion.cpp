// Moving agents and testing moves, the physics properties their own motion
// uses, their geometry, floating beside the screen or another agent, and
// the points by which they carry and are carried.
#include "agents/AttributeFlags.h"
#include "common/FloatConversion.h"
#include "creature/Creature.h"
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/AgentHandlersSupport.h"
#include "skiv/handlers/CreatureTarg.h"

using namespace agent_handlers;

namespace {
// PERM clamps to this range instead of raising an error: 0 is stored as 1 and 250 as 100.
constexpr int kLowestPermiability = 1;
constexpr int kHighestPermiability = 100;
// RNGE takes a distance strictly between these.
constexpr float kShortestRange = 1.0f;
constexpr float kLongestRange = 2000.0f;
// The factor of AERO, ELAS and FRIC, as a single-precision value.
constexpr float kPercent = 0.01f;
// PUPT and PUHL values: 1 asks for x, anything else for y.
constexpr int kAskX = 1;

// Tests the type bit directly, so it needs only a live Agent and no handle.
bool IsCreature(const Agent& agent) { return (agent.typeWord & agentTypeCreature) != 0; }

// MVTO and FLTO; FLTO's point is relative to the float origin.
void MoveToPoint(SKIVMachine& vm, bool onScreen) {
    // TARG is checked before the coordinates are fetched, so a dead TARG raises its error first.
    Agent& targ = Targ(vm);
    Vector2D origin;
    if (onScreen)
        targ.FloatRelativeToWorld(origin);
    // For FLTO a script point of (10, 20) with a float origin of (300, 400) aims at (310, 420);
    // MVTO adds the default-made origin. x is fetched before y, as the script gives them.
    const float x = vm.FetchFloatRV() + origin.x;
    const float y = vm.FetchFloatRV() + origin.y;
    // Floating agents are placed without a fit test. The branch also stands before the creature
    // check, so a floating creature can be moved this way while any other creature raises an
    // error.
    if (targ.movementStatus == movementFloating) {
        targ.SetFloatingPosition(Vector2D(x, y));
        targ.WakePhysics();
        return;
    }
    if (IsCreature(targ))
        ThrowRunError(runErrorCreatureMove);
    // The test comes before the move, so an agent that does not fit keeps its position. The error
    // differs for an agent inside a vehicle, where the cabin is what it failed to fit.
    if (!targ.TestMoveTo(x, y, false))
        ThrowRunError(targ.movementStatus == movementInVehicle ? runErrorDoesNotFitCabin : runErrorDoesNotFit, x, y);
    targ.MoveTo(x, y);
    targ.WakePhysics();
}

// Rounds because poses are stored as floats and scripts ask for integers. A selector of 1 gives x;
// 0, 2 or any other number gives y.
int PoseCoordinate(const Vector2D& point, int xOrY) { return RoundFloatToInteger(xOrY == kAskX ? point.x : point.y); }

// The position is the top left corner, so half the size is added: an agent at (100, 50) that is 40
// wide and 20 high has its centre at (120, 60).
Vector2D Centre(const Agent& agent) {
    return Vector2D(agent.position.x + agent.width * 0.5f, agent.position.y + agent.height * 0.5f);
}

// RELX and RELY: the first agent is checked before the second is fetched.
Vector2D RelativeCentre(SKIVMachine& vm) {
    AgentHandle first = vm.FetchAgentRV();
    const Vector2D from = Centre(Operand(first));
    AgentHandle second = vm.FetchAgentRV();
    const Vector2D to = Centre(Operand(second));
    // Second minus first: centres at x 10 and x 25 give 15, so a positive RELX means that the
    // second agent lies further right.
    return Vector2D(to.x - from.x, to.y - from.y);
}
}  // namespace

// --- Moves -------------------------------------------------------------------

void AgentHandlers::Command_MVTO(SKIVMachine& vm) { MoveToPoint(vm, false); }

void AgentHandlers::Command_FLTO(SKIVMachine& vm) { MoveToPoint(vm, true); }

// Unlike MVTO this has no separate branch for floating agents or creatures: every TARG goes
// through TestMoveBy.
void AgentHandlers::Command_MVBY(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const float dx = vm.FetchFloatRV();
    const float dy = vm.FetchFloatRV();
    // The error reports the position aimed at, not the offset: an agent at (100, 50) told to move
    // by (5, -10) reports (105, 40).
    if (!targ.TestMoveBy(dx, dy, false))
        ThrowRunError(targ.movementStatus == movementInVehicle ? runErrorDoesNotFitCabin : runErrorDoesNotFit,
                      targ.position.x + dx, targ.position.y + dy);
    targ.MoveBy(dx, dy);
}

void AgentHandlers::Command_MVSF(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    // Checked before the coordinates are fetched: an agent that floats, is carried or rides in a
    // vehicle is refused whatever the point.
    if (targ.movementStatus != movementAutonomous)
        ThrowRunError(runErrorNotAutonomous);
    const float x = vm.FetchFloatRV();
    const float y = vm.FetchFloatRV();
    // The move happens inside this call, and its result tells whether a place was found; the error
    // then names the point the script asked for.
    if (!targ.MoveToSafePlace(Vector2D(x, y)))
        ThrowRunError(runErrorNoSafePlace, x, y);
    targ.WakePhysics();
}

int AgentHandlers::IntegerRV_TMVT(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    // Creatures raise an error here instead of answering 0, matching the refusal in MVTO; TMVF is
    // the test that takes them.
    if (IsCreature(targ))
        ThrowRunError(runErrorCreatureMove);
    const float x = vm.FetchFloatRV();
    const float y = vm.FetchFloatRV();
    return targ.TestMoveTo(x, y, true) ? 1 : 0;
}

// Has no creature check, in contrast to TMVT, and answers 0 or 1 for the offset without moving
// TARG.
int AgentHandlers::IntegerRV_TMVB(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const float dx = vm.FetchFloatRV();
    const float dy = vm.FetchFloatRV();
    return targ.TestMoveBy(dx, dy, true) ? 1 : 0;
}

// Both operands are fetched before TARG is examined, the reverse of the order in TMVT and TMVB.
int AgentHandlers::IntegerRV_TMVF(SKIVMachine& vm) {
    const float x = vm.FetchFloatRV();
    const float y = vm.FetchFloatRV();
    // Raises 7 or 62 for anything but a creature.
    return CreatureTarg(vm).TestMoveFootTo(x, y, true) ? 1 : 0;
}

// --- Velocity and physics properties ---------------------------------------

void AgentHandlers::Command_VELO(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const float x = vm.FetchFloatRV();
    const float y = vm.FetchFloatRV();
    // Held within the coordinate limit: a position and a velocity added up
    // stay far inside an int.
    targ.velocity = Vector2D(float_conversion::Clamp(x), float_conversion::Clamp(y));
    // Cleared even for a zero velocity, so FALL answers 1 straight after this command.
    targ.atRest = false;
}

// Hands out the variable itself rather than its value, so a script can write the velocity as well
// as read it.
SKIVVar* AgentHandlers::Variable_VELX(SKIVMachine& vm) { return &Targ(vm).velocityXVariable; }

SKIVVar* AgentHandlers::Variable_VELY(SKIVMachine& vm) { return &Targ(vm).velocityYVariable; }

int AgentHandlers::IntegerRV_FALL(SKIVMachine& vm) { return Targ(vm).atRest ? 0 : 1; }

void AgentHandlers::Command_ACCG(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const float gravity = vm.FetchFloatRV();
    targ.gravity = gravity;
    // The agent is roused only if it is subject to physics and has some gravity. Setting gravity
    // to 0 stores the value but leaves the resting state as it was.
    if ((targ.attributes & attributeSufferPhysics) && gravity != 0.0f)
        targ.atRest = false;
}

float AgentHandlers::FloatRV_ACCG(SKIVMachine& vm) { return Targ(vm).gravity; }

void AgentHandlers::Command_AERO(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    targ.aerodynamics = vm.FetchIntegerRV();
    // The integer is kept for the getter and the factor is derived from it, so the two must be
    // changed together. A value of 10 gives a factor of about 0.9: the higher the value, the
    // smaller the factor. There is no clamping, so 150 gives about -0.5.
    targ.aeroFactor = 1.0f - static_cast<float>(targ.aerodynamics) * kPercent;
}

int AgentHandlers::IntegerRV_AERO(SKIVMachine& vm) { return Targ(vm).aerodynamics; }

void AgentHandlers::Command_ELAS(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    targ.elasticity = vm.FetchIntegerRV();
    // Not inverted, unlike AERO and FRIC: an elasticity of 50 gives a factor of about 0.5 and 0
    // gives 0.
    targ.elasticityFactor = static_cast<float>(targ.elasticity) * kPercent;
}

int AgentHandlers::IntegerRV_ELAS(SKIVMachine& vm) { return Targ(vm).elasticity; }

void AgentHandlers::Command_FRIC(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    targ.friction = vm.FetchIntegerRV();
    // Inverted as in AERO: a friction of 30 gives a factor of about 0.7, and 100 brings it down to
    // 0.
    targ.frictionFactor = 1.0f - static_cast<float>(targ.friction) * kPercent;
}

int AgentHandlers::IntegerRV_FRIC(SKIVMachine& vm) { return Targ(vm).friction; }

void AgentHandlers::Command_PERM(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const int value = vm.FetchIntegerRV();
    targ.permeability = value < kLowestPermiability    ? kLowestPermiability
                        : value > kHighestPermiability ? kHighestPermiability
                                                       : value;
    // Tested after the store, because the fit is judged with the new permeability. When the error
    // is raised the new value stays set. Agents that ignore collisions or are not yet placed skip
    // the test.
    if ((targ.attributes & attributeSufferCollisions) && !targ.unplaced && !targ.TestCurrentLocation(true))
        ThrowRunError(runErrorPermeabilityMisfit, value);
}

int AgentHandlers::IntegerRV_PERM(SKIVMachine& vm) { return Targ(vm).permeability; }

void AgentHandlers::Command_ATTR(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const int value = vm.FetchIntegerRV();
    // The error reports where TARG stands, since it is the current position that does not suit the
    // new attributes.
    if (!targ.SetAttributes(value))
        ThrowRunError(runErrorDoesNotFit, targ.position.x, targ.position.y);
}

int AgentHandlers::IntegerRV_ATTR(SKIVMachine& vm) { return Targ(vm).attributes; }

void AgentHandlers::Command_RNGE(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const float distance = vm.FetchFloatRV();
    // Written as a negated conjunction so that a NaN, which fails every comparison, is refused
    // too. Both ends are excluded: 1 and 2000 raise the error.
    if (!(distance > kShortestRange && distance < kLongestRange))
        ThrowRunError(runErrorRange);
    targ.range = distance;
}

float AgentHandlers::FloatRV_RNGE(SKIVMachine& vm) { return Targ(vm).range; }

int AgentHandlers::IntegerRV_MOVS(SKIVMachine& vm) { return Targ(vm).movementStatus; }

int AgentHandlers::IntegerRV_WALL(SKIVMachine& vm) { return Targ(vm).GetLastWallHit(); }

float AgentHandlers::FloatRV_OBST(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    // The operand is passed on as the direction without a range check here.
    return targ.GetDistanceToObstacle(vm.FetchIntegerRV());
}

// --- Geometry ----------------------------------------------------------------

float AgentHandlers::FloatRV_POSL(SKIVMachine& vm) { return Targ(vm).position.x; }

float AgentHandlers::FloatRV_POST(SKIVMachine& vm) { return Targ(vm).position.y; }

float AgentHandlers::FloatRV_POSR(SKIVMachine& vm) {
    const Agent& targ = Targ(vm);
    return targ.position.x + targ.width;
}

// The bottom is the top plus the height, because y grows downwards.
float AgentHandlers::FloatRV_POSB(SKIVMachine& vm) {
    const Agent& targ = Targ(vm);
    return targ.position.y + targ.height;
}

float AgentHandlers::FloatRV_POSX(SKIVMachine& vm) { return Centre(Targ(vm)).x; }

float AgentHandlers::FloatRV_POSY(SKIVMachine& vm) { return Centre(Targ(vm)).y; }

// Sizes are held as floats and rounded to whole numbers for the script, while POSR and POSB add
// the unrounded ones.
int AgentHandlers::IntegerRV_WDTH(SKIVMachine& vm) { return RoundFloatToInteger(Targ(vm).width); }

int AgentHandlers::IntegerRV_HGHT(SKIVMachine& vm) { return RoundFloatToInteger(Targ(vm).height); }

float AgentHandlers::FloatRV_DISQ(SKIVMachine& vm) {
    const Vector2D from = Centre(Targ(vm));
    AgentHandle other = vm.FetchAgentRV();
    const Vector2D to = Centre(other.GetAgent());
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    // The squared distance, with no root taken: centres 3 apart in x and 4 apart in y give 25, so
    // scripts must compare it with a squared limit.
    return dx * dx + dy * dy;
}

float AgentHandlers::FloatRV_RELX(SKIVMachine& vm) { return RelativeCentre(vm).x; }

float AgentHandlers::FloatRV_RELY(SKIVMachine& vm) { return RelativeCentre(vm).y; }

// --- Floating and carrying points ------------------------------------------

void AgentHandlers::Command_FREL(SKIVMachine& vm) {
    // The operand is fetched before TARG is reached, and the handle is passed on without a check
    // of its own.
    AgentHandle relative = vm.FetchAgentRV();
    vm.TargSlot().GetAgent().SetFloatRelativeTo(relative);
}

float AgentHandlers::FloatRV_FLTX(SKIVMachine& vm) { return Targ(vm).floatOffset.x; }

float AgentHandlers::FloatRV_FLTY(SKIVMachine& vm) { return Targ(vm).floatOffset.y; }

void AgentHandlers::Command_PUPT(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const int pose = vm.FetchIntegerRV();
    const int x = vm.FetchIntegerRV();
    const int y = vm.FetchIntegerRV();
    // The agent judges the pose number; a refused one raises the same error for PUPT and PUHL.
    if (!targ.SetPickupPoint(pose, x, y))
        ThrowRunError(runErrorPickupPose);
}

void AgentHandlers::Command_PUHL(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const int pose = vm.FetchIntegerRV();
    const int x = vm.FetchIntegerRV();
    const int y = vm.FetchIntegerRV();
    if (!targ.SetPickupHandle(pose, x, y))
        ThrowRunError(runErrorPickupPose);
}

int AgentHandlers::IntegerRV_PUPT(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const int pose = vm.FetchIntegerRV();
    const int xOrY = vm.FetchIntegerRV();
    // The whole point is fetched and then reduced to the one coordinate the script asked for.
    return PoseCoordinate(targ.GetPickupPoint(pose, true), xOrY);
}

int AgentHandlers::IntegerRV_PUHL(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const int pose = vm.FetchIntegerRV();
    const int xOrY = vm.FetchIntegerRV();
    return PoseCoordinate(targ.GetPickupHandle(pose), xOrY);
}
