#include "agents/Agent.h"

#include <cmath>

#include "agents/AgentEmissionStep.h"
#include "agents/AttributeFlags.h"
#include "agents/MessageNumbers.h"
#include "common/AppHost.h"
#include "common/ClassRegistry.h"
#include "common/ErrorMessageHandler.h"
#include "common/FloatConversion.h"
#include "common/OmbrelianArchive.h"
#include "display/EntityImage.h"
#include "display/MainCamera.h"
#include "world/World.h"

namespace {
PersistantObject* MakeAgent() { return new Agent; }
const int agentRegistration = ClassRegistry::Register("Agent", MakeAgent);

// The colour of the permission-highlight cross.
constexpr int kPermissionRed = 30;
constexpr int kPermissionGreen = 255;
constexpr int kPermissionBlue = 255;
// The controlled sound is brought up to date every this many updates.
constexpr int kSoundUpdatePeriod = 5;
}  // namespace

int Agent::ourObjectCount = 0;

Agent::Agent() {
    ++ourObjectCount;
    velocityXVariable.Bind(&velocity.x, &atRest);
    velocityYVariable.Bind(&velocity.y, &atRest);
    Guarded([this] { InitialiseFields(); }, "NLE0013: Unknown exception caught in agent constructor");
}

Agent::~Agent() { --ourObjectCount; }

void Agent::InitialiseFields() {
    highlightShown = false;
    highlightRed = highlightGreen = highlightBlue = 0;
    controlledSoundChannel = -1;
    controlledSound = 0;
    controlledSoundLooping = 0;
    // The object variables are plain variables of their own class: no
    // virtual Set for each of the hundred.
    for (SKIVVar& variable : objectVariables)
        variable.PlainSetInteger(0);
    running = true;
    updateCount = 0;
    lineStipplePhase = 0;
    inputMask = 0;
    timerCount = 0;
    timerPeriod = 0;
    attributes = 0;
    permissions = 0;
    movementStatus = movementAutonomous;
    garbaged = false;
    toBeKilled = false;
    velocity = Vector2D();
    position = Vector2D(kUnplacedCoordinate, kUnplacedCoordinate);
    floatOffset = Vector2D(kUnplacedCoordinate, kUnplacedCoordinate);
    elasticity = 100;
    friction = 100;
    frictionFactor = 0.0f;
    elasticityFactor = 1.0f;
    aeroFactor = 1.0f;
    aerodynamics = 0;
    permeability = 50;
    gravity = 0.3f;
    atRest = false;
    lastWallHit = -1;
    clickAction = messageActivate1;
    clickCycleIndex = -1;
    clickMessages[0] = clickMessages[1] = clickMessages[2] = messageActivate1;
    emissionIndex = -1;
    emissionAmount = 0.0f;
    emissionNavigable = false;
    appliedEmissionIndex = -1;
    appliedEmissionRoom = -1;
    appliedEmissionAmount = 0.0f;
    appliedEmissionNavigable = false;
    emissionState = 0;
    unplaced = true;
    range = 500.0f;
    transparencyAware = true;
    lastWidth = lastHeight = -1.0f;
    width = height = 0.0f;
    linesDrawn = false;
    mirrored = false;
    profileTime = 0;
    profileCount = 0;
    // The own handle counts the agent's first reference.
    selfHandle = AgentHandle(this);
    ports.SetOwner(selfHandle);
}

void Agent::InitialisePickupTables() {
    const int count = ImageCountOf(GetPrincipalImage());
    for (int i = 0; i < count; ++i) {
        pickupHandles.emplace_back(-1.0f, -1.0f);
        pickupPoints.emplace_back(-1.0f, -1.0f);
    }
}

void Agent::Kill() {
    if (garbaged) {
        // Killed before, or read so from a save made before its collection:
        // the references it may still hold to itself (its own, the camera's
        // that a floating agent or a pointer joined when read or made) go
        // all the same.
        if (selfHandle.GetAgentPointer()) {
            theMainCamera().RemoveFloatingAgent(selfHandle);
            AgentHandle self = std::move(selfHandle);
        }
        return;
    }
    if (emissionState != 0)
        WithdrawNavigableEmission();
    BreakLinksToOtherAgents();
    if (movementStatus == movementFloating)
        theMainCamera().RemoveFloatingAgent(selfHandle);
    genomeStore.ClearAll();
    for (SKIVVar& variable : objectVariables)
        variable.PlainSetInteger(0);
    running = false;
    machine.StopScriptExecuting();
    ports.ClearOwners();
    DeleteImage();
    typeWord = 0;
    if (controlledSoundChannel >= 0)
        StopControlledSound(false);
    garbaged = true;
    // The world's queue drops the messages to and from a killed agent.
    if (World* world = theAppHost().GetWorld())
        world->RemoveMessagesFor(selfHandle);
    // The own reference goes last: it may be the agent's last one.
    AgentHandle self = std::move(selfHandle);
}

void Agent::HandleMovement() {
    switch (movementStatus) {
    case movementAutonomous: HandleMovementWhenAutonomous(); break;
    case movementFloating: HandleMovementWhenFloating(); break;
    case movementInVehicle: HandleMovementWhenInVehicle(); break;
    case movementCarried: HandleMovementWhenCarried(); break;
    default: break;
    }
}

void Agent::Update() {
    // The first input port is read late in the update: asked for now, it
    // arrives while the steps before run (the pass asked for the list).
    if (ports.GetInputPortCount() != 0) {
        if (const InputPort* first = ports.GetInputPort(0))
            first->PrefetchUpkeepFields();
    }
    if (linesDrawn) {
        // A simple agent's lines are its image's (its line steps are final).
        if (typeWord & agentTypeSimple) {
            if (image)
                image->ResetLinesInPlace();
        } else
            ResetLines();
        linesDrawn = false;
    }
    updateCount = static_cast<int>(static_cast<uint32_t>(updateCount) + 1u);
    // Without a controlled sound there is nothing to bring up to date.
    if (controlledSound != 0 && static_cast<uint32_t>(updateCount) % kSoundUpdatePeriod == 0)
        UpdateSound();
    if (!unplaced)
        HandleMovement();
    // Most agents emit nothing, and most emitters stand still: the emission
    // step is not called for them.
    if (emissionState != 0 && !agent_emission::EmissionStandsStill(*this))
        UpdateCAEmission();

    if (!unplaced && (attributes & attributeSufferCollisions) && movementStatus == movementAutonomous &&
        lastWidth > 0.0f && lastHeight > 0.0f && !(typeWord & agentTypeCreature) &&
        (width != lastWidth || height != lastHeight) && !TestCurrentLocation(false)) {
        const std::string text = ErrorMessageHandler::Format(
            "invalid_map_error", 0, "Agent::Update", RoundFloatToInteger(lastWidth), RoundFloatToInteger(lastHeight),
            RoundFloatToInteger(width), RoundFloatToInteger(height));
        HandleRunError(SKIVMachine::RunError(text));
    }
    lastWidth = width;
    lastHeight = height;

    if (inputMask != 0 && (theAppHost().GetInputManager().GetEventTypes() & inputMask))
        HandleInputEvents();
    if (ports.GetInputPortCount() != 0)
        UpdatePorts();

    if (permissions != 0 && (theAppHost().GetPermissionHighlight() & permissions)) {
        const int left = float_conversion::Truncate(position.x);
        const int top = float_conversion::Truncate(position.y);
        const int right = float_conversion::Truncate(position.x + width);
        const int bottom = float_conversion::Truncate(position.y + height);
        DrawLine(left, top, right, bottom, kPermissionRed, kPermissionGreen, kPermissionBlue, 0, 0, 0);
        DrawLine(right, top, left, bottom, kPermissionRed, kPermissionGreen, kPermissionBlue, 0, 0, 0);
        linesDrawn = true;
    }
    if (highlightShown) {
        const int left = float_conversion::Truncate(position.x);
        const int top = float_conversion::Truncate(position.y);
        const int right = float_conversion::Truncate(position.x + width);
        const int bottom = float_conversion::Truncate(position.y + height);
        const int r = highlightRed & 0xFF, g = highlightGreen & 0xFF, b = highlightBlue & 0xFF;
        DrawLine(left, top, right, top, r, g, b, 0, 0, 0);
        DrawLine(left, top, left, bottom, r, g, b, 0, 0, 0);
        DrawLine(left, bottom, right, bottom, r, g, b, 0, 0, 0);
        DrawLine(right, top, right, bottom, r, g, b, 0, 0, 0);
        linesDrawn = true;
    }

    try {
        bool updateInstructionsRun = false;
        if (timerPeriod > 0 && ++timerCount >= timerPeriod) {
            updateInstructionsRun = ExecuteTimerScriptWithUpdate();
            if (!updateInstructionsRun)
                timerCount = 0;
        }
        if (running && !updateInstructionsRun)
            machine.UpdateVM(kInstructionsPerUpdate);
    } catch (const SKIVMachine::InvalidAgentHandle& error) {
        HandleInvalidAgentHandle(error);
    } catch (const SKIVMachine::RunError& error) {
        HandleRunError(error);
    } catch (const BasicException& error) {
        running = false;
        ErrorMessageHandler::ShowException(error, "Agent::Update");
    }
}
