#pragma once
// The base of every object in the world: identity, its own script machine
// and variables, timer, input mask, position, size, image and the
// bookkeeping of handles and killing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "agentvalues/AgentHandle.h"
#include "agentvalues/HandledAgent.h"
#include "agents/AgentMemory.h"
#include "agentvalues/Classifier.h"
#include "agents/PortBundle.h"
#include "agents/VelocityVariable.h"
#include "agents/Voice.h"
#include "common/FloatRect.h"
#include "common/IntRect.h"
#include "common/PersistantObject.h"
#include "common/Vector2D.h"
#include "creature/GenomeStore.h"
#include "skiv/SKIVMachine.h"
#include "skiv/SKIVVar.h"
#include "world/PlaceAnswer.h"

class AgentMessage;
class MacroScript;
class Scriptorium;
class EntityImage;
class FilePath;
class Map;

// How an agent moves each tick.
enum MovementStatus : int {
    movementAutonomous = 0,
    movementMouseDriven = 1,
    movementFloating = 2,
    movementInVehicle = 3,
    movementCarried = 4,
};

// What a script start answered.
enum ScriptStartResult : int { scriptStarted = 0, scriptMissing = 1, scriptMachineBusy = 2 };

class Agent : public HandledAgent {
public:
    static constexpr int kObjectVariableCount = 100;
    static constexpr float kUnplacedCoordinate = -10000.0f;
    static constexpr uint32_t kSignature = 3141592654u;
    // Instructions of the agent's own script run in each update.
    static constexpr int kInstructionsPerUpdate = 5;

    Agent();
    ~Agent() override;
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    // Agents of every kind are made side by side in memory of their own.
    static void* operator new(std::size_t size) { return agent_memory::Allocate(size); }
    static void operator delete(void* memory, std::size_t size) { agent_memory::Free(memory, size); }

    // Slots 0-4.
    const char* GetClassName() const override { return "Agent"; }
    bool IsAgent() const override { return true; }
    // The 64 fields every kind of agent writes before its own; Read refuses
    // what no agent could hold and rebuilds the floating, mirroring and
    // emission state after reading.
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;
    // An agent that a refused read made and nothing owns: killed and let go
    // of, so that it is freed once the last handle to it goes.
    void DiscardUnread();

    // Slots 5-68, in slot order.
    // Plays the text's syllables through the agent's voice.
    virtual void Speak(const std::string& text);
    virtual uint32_t GetSignature() const { return kSignature; }
    virtual void SetCameraShyness(bool shy);
    virtual EntityImage* GetEntityImage() { return image; }
    virtual void DrawLine(int x1, int y1, int x2, int y2, int red, int green, int blue, int stippleOn, int stippleOff,
                          int stipplePhase) {}
    virtual void ResetLines() {}
    virtual AgentHandle GetCarried() { return carried; }
    virtual void Kill();
    virtual void BreakLinksToOtherAgents();
    virtual void MoveBy(float dx, float dy);
    virtual void MoveTo(float x, float y);
    virtual bool TestMoveTo(float x, float y, bool forced);
    virtual bool TestMoveBy(float dx, float dy, bool forced);
    virtual bool TestCurrentLocation(bool forced);
    virtual bool IsValidInRoomSystem();
    virtual float GetDistanceToObstacle(int direction);
    virtual bool MoveToSafePlace(const Vector2D& point);
    virtual bool MoveToSafePlaceGivenCurrentLocation();
    virtual bool IsVisible(int scope);
    virtual void Hide();
    virtual void Show();
    virtual bool HitTest(const Vector2D& point);
    virtual Vector2D GetPickupPoint(int pose, bool relative);
    virtual int GetPlaneForCarriedAgent();
    virtual Vector2D GetPickupHandle(int pose);
    virtual EntityImage* GetPrincipalImage() { return image; }
    virtual int GetPlane(int part) { return 0; }
    virtual void Tint(const uint16_t* table, int part) {}
    virtual void SetPlane(int plane, int part) {}
    virtual int GetNormalPlane(int part) { return 0; }
    virtual void ChangePhysicalPlane(int plane) {}
    virtual int ClickAction(int x, int y) { return -1; }
    virtual Vector2D GetFootPoint() { return Vector2D(position.x + width * 0.5f, position.y + height); }
    virtual void UpdateFloatingPosition();
    virtual bool SetAnimation(const uint8_t* frames, int count, int part) { return true; }
    virtual bool SetFrameRate(uint8_t rate, int part) { return true; }
    virtual bool IsAnimationOver(int part) { return true; }
    virtual bool SetPose(int pose, int part) { return true; }
    virtual int GetPose(int part) { return 0; }
    virtual bool SetBaseImage(int base, int part) { return true; }
    virtual int GetBaseImage(int part) { return -1; }
    virtual bool ValidatePart(int part) { return true; }
    virtual void Update();
    // Sight of another live agent: within range, then SeesWithinRange.
    bool CanSee(const AgentHandle& other);
    // The rest of the sight test, of an agent already known to be another
    // live one within range: the line through the rooms of map (none sees
    // nothing). Kinds that see less add their own tests before it. The
    // search for the agents seen asks this of each agent in range, with the
    // map looked up once.
    virtual bool SeesWithinRange(Agent& other, Map* map);
    virtual bool IntersectsRect(const FloatRect& rect);
    virtual void ChangeGallery(const FilePath& file, int firstImage, int part);
    virtual void SetTransparencyAwareness(bool on, int part) { transparencyAware = on; }
    virtual void HandleMovementWhenAutonomous();
    virtual void HandleMovementWhenFloating();
    virtual void HandleMovementWhenInVehicle();
    virtual void HandleMovementWhenCarried();
    // True while this agent carries nothing.
    virtual bool CanStartCarrying(const AgentHandle& other);
    virtual void StartCarrying(const AgentHandle& other);
    virtual void StopCarrying(const AgentHandle& other);
    virtual void HandleActivate1(const AgentMessage& message);
    virtual void HandleActivate2(const AgentMessage& message);
    virtual void HandleDeactivate(const AgentMessage& message);
    virtual void HandlePickup(const AgentMessage& message);
    virtual void HandleDrop(const AgentMessage& message);
    virtual void HandleHit(const AgentMessage& message);
    virtual void HandleEat(const AgentMessage& message);
    virtual void HandleUI(const AgentMessage& message);
    virtual void HandleStartHoldHands(const AgentMessage& message) {}
    virtual void HandleStopHoldHands(const AgentMessage& message) {}

    // Sets every scalar member to its default and takes the own handle.
    void InitialiseFields();
    // One unset entry per image of the principal image's range.
    void InitialisePickupTables();

    // The movement of the current movement status.
    void HandleMovement();
    // Port activity, connection checks and port lines.
    void UpdatePorts();
    // A connection that may not stay: the input leaves its output, whose
    // owner is told.
    void BreakConnection(InputPort& input, const OutputPort& output);
    // Whether a connection may stay: close enough, both owners in one
    // metaroom, neither in a floating vehicle. tooLong: past the warning
    // distance.
    bool IsPortConnectionValid(const InputPort& input, const OutputPort& output, bool& tooLong);

    // A message delivered by the world's message pump: dispatched by number
    // to the handlers above, a creature's only under the permissions.
    void HandleMessage(const AgentMessage& message);
    // The event script of the message's number.
    void RunScriptForMessage(const AgentMessage& message);
    // Carrying. The picker takes this agent when its kind allows it; false,
    // changing nothing, otherwise.
    bool TryToBePickedUp(const AgentHandle& picker, const SKIVVar& p1, const SKIVVar& p2);
    // A forced drop always lets go; an unforced one asks the carrier first.
    bool TryToBeDropped(const AgentHandle& from, const SKIVVar& p1, const SKIVVar& p2, bool forced);
    // The top agent under this one's bottom centre (the pointer's hotspot)
    // whose attributes masked equal value (HOTS).
    AgentHandle FindAgentUnderneath(int attributeMask, int attributeValue);
    // BHVR: stored only when the agent has the script of each permitted
    // action.
    bool SetCreaturePermissions(int value);
    bool HasScriptForEvent(int event);

    // Senses: never of the agent itself. Sight needs range and a clear
    // line, hearing range and one metaroom, touch overlapping boxes.
    bool CanHear(const AgentHandle& other);
    bool IsTouching(const AgentHandle& other);
    // The first input, else output, port within 10 pixels of the point on
    // both axes.
    Port* FindPortAt(const Vector2D& point, bool& isInput);

    // Event scripts. Both answer a ScriptStartResult.
    int ExecuteScriptForClassifier(const Classifier& classifier, const AgentHandle& from, const SKIVVar& p1,
                                   const SKIVVar& p2);
    int ExecuteScriptForEvent(int event, const AgentHandle& from, const SKIVVar& p1, const SKIVVar& p2);
    // The timer script (event 9), from the agent itself, found again only
    // when the scriptorium or the agent's classifier has changed.
    int ExecuteTimerScript();
    // The same from the update: when the script's first instruction leaves
    // it running, the timer count is reset and the update's own
    // instructions run on in the same call of the machine. True when they
    // have (the update then runs none of its own).
    bool ExecuteTimerScriptWithUpdate();
    // The timer script of the agent's kind; null when none (or no world).
    MacroScript* FindTimerScript();
    // Scripts 73-79 for this tick's input events in the input mask.
    void HandleInputEvents();
    // The report, the log, and the dialog or the autokill.
    void HandleRunError(const SKIVMachine::RunError& error);
    // A script used a null or dead agent: the agent's exception script 255
    // runs in its place, or the error is handled as any other.
    void HandleInvalidAgentHandle(const SKIVMachine::InvalidAgentHandle& error);

    // Click messages.
    void SetClickAction(int message);
    void SetClickCycle(int first, int second, int third);
    void AdvanceClickCycle();
    void StepBackClickCycle();

    // Sounds, heard only while the agent's image meets the main camera's
    // view, levelled and panned by where the agent stands in it.
    // A sound effect, after delay ticks (SNDE, SNDQ, speech).
    void SoundEffect(int token, int delay);
    // The one sound that follows the agent (SNDC, SNDL).
    void ControlledSound(int token, bool looping);
    void StopControlledSound(bool fade);
    // Every fifth update: re-levels, cuts off or restarts the controlled
    // sound.
    void UpdateSound();
    void GetVolumeAndPan(int& volume, int& pan);
    // The volume and pan of a sound from position in the view: full inside
    // it, panned by the distance from its centre, fading by 5000 per view
    // width (or height) beyond its edges.
    static void VolumeAndPanInView(const IntRect& view, const Vector2D& position, int& volume, int& pan);

    // Mirrors the image and keeps the flag.
    void SetMirrored(bool on);
    // Tells the image whether it is shy, from the Camera Shy attribute.
    void ApplyCameraShyness();

    // The room under the agent's centre; false, leaving room alone, when none.
    bool GetRoomID(int& room);
    // The same in the map given (the current one).
    bool GetRoomID(Map& map, int& room);
    // A channel of -1..19 and an amount; -1 stops the emission.
    bool SetEmission(int caIndex, float amount);
    // Brings the emission into the map: once per update and for each CA step
    // that DOCA runs.
    void UpdateCAEmission();
    // Takes a navigable emission back out of its room (Kill).
    void WithdrawNavigableEmission();

    // Carrying. False when picker is self or is carried, directly or through a chain,
    // by self.
    static bool IsNotCarryingChainOf(const AgentHandle& self, const AgentHandle& picker);
    // Whether this carrier may let the agent go here; a vehicle that takes
    // it over, and whether it must first be moved to a safe place.
    bool CanDropCarriedAgent(const AgentHandle& carriedAgent, AgentHandle& vehicle, bool& needsSafePlace);

    // Movement status, attributes and floating.
    void SetMovementStatus(int status);
    // False when the agent suffers collisions, is placed and does not fit
    // where it is; the attributes stay stored.
    bool SetAttributes(int value);
    void WakePhysics() { unplaced = false; }
    void SetFloatingPosition(const Vector2D& worldPoint);
    void SetFloatRelativeTo(const AgentHandle& anchor);
    void LeaveFloatAnchor();
    void WorldToFloatRelative(Vector2D& point);
    void FloatRelativeToWorld(Vector2D& point);
    // Pose -1 sets every entry; false for any other pose out of range.
    bool SetPickupPoint(int pose, int x, int y);
    bool SetPickupHandle(int pose, int x, int y);

    AgentHandle GetCarrier() { return carrier; }
    GenomeStore& GetGenomeStore() { return genomeStore; }
    int GetLastWallHit() const { return lastWallHit; }

    // Number of agent objects in existence (constructed, not yet deleted).
    static int GetObjectCount() { return ourObjectCount; }

    // Members. What the per-tick pass reads of every agent comes first,
    // packed together, and the script machine follows straight after, its
    // own hot head first: an unplaced agent's update then reads a few
    // neighbouring cache lines at the agent's start. The movement fields of
    // placed agents come next; what only commands and events reach (the
    // construction error, the voice, the object variables, the genomes)
    // lies far behind.
    // Straight after the kind, garbage flag and handle count of the base:
    // a sight search tests the range of every agent on that one line.
    Vector2D position{kUnplacedCoordinate, kUnplacedCoordinate};
    float lastWidth = -1.0f;
    float lastHeight = -1.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool running = true;
    bool linesDrawn = false;
    bool unplaced = true;
    bool highlightShown = false;
    AgentHandle selfHandle;
    EntityImage* image = nullptr;
    // The timer script last found, for which scriptorium and (further on)
    // at which of its changes and for which family, genus and species.
    MacroScript* timerScript = nullptr;
    const Scriptorium* timerScriptorium = nullptr;
    int controlledSound = 0;
    // Beside the other fields the update reads, in the agent's front.
    int lineStipplePhase = 0;
    int64_t profileTime = 0;
    Classifier classifier;
    // The input ports' count is read in every update.
    PortBundle ports;
    uint32_t timerScriptFor[3] = {0, 0, 0};
    int profileCount = 0;
    int updateCount = 0;
    int timerCount = 0;
    int timerPeriod = 0;
    int inputMask = 0;
    int permissions = 0;
    int attributes = 0;
    int movementStatus = movementAutonomous;
    int emissionState = 0;
    SKIVMachine machine;
    // Read only when the timer fires.
    uint64_t timerScriptChange = 0;
    // Placed agents: movement and emission.
    Vector2D velocity;
    VelocityVariable velocityXVariable;
    VelocityVariable velocityYVariable;
    Vector2D floatOffset{kUnplacedCoordinate, kUnplacedCoordinate};
    AgentHandle floatAnchor;
    AgentHandle carrier;
    AgentHandle carried;
    std::vector<AgentHandle> floatingAgents;
    int elasticity = 100;
    int friction = 100;
    float frictionFactor = 0.0f;
    float elasticityFactor = 1.0f;
    float aeroFactor = 1.0f;
    int aerodynamics = 0;
    int permeability = 50;
    float gravity = 0.3f;
    bool atRest = false;
    bool emissionNavigable = false;
    bool appliedEmissionNavigable = false;
    bool transparencyAware = true;
    int lastWallHit = -1;
    int emissionIndex = -1;
    float emissionAmount = 0.0f;
    int appliedEmissionIndex = -1;
    int appliedEmissionRoom = -1;
    float appliedEmissionAmount = 0.0f;
    // The room and metaroom last found at the agent's centre: the emission
    // and the port upkeep ask every tick, and most agents stay put.
    mutable PlaceAnswer roomAnswer;
    mutable PlaceAnswer metaRoomAnswer;
    float range = 500.0f;
    // What commands and events reach.
    bool mirrored = false;
    int uniqueId = 0;
    int highlightRed = 0;
    int highlightGreen = 0;
    int highlightBlue = 0;
    int controlledSoundChannel = -1;
    int controlledSoundLooping = 0;
    int clickAction = 0;
    int clickCycleIndex = -1;
    int clickMessages[3] = {0, 0, 0};
    std::vector<Vector2D> pickupHandles;
    std::vector<Vector2D> pickupPoints;
    std::string constructionError;
    Voice voice;
    SKIVVar objectVariables[kObjectVariableCount];
    GenomeStore genomeStore;
    // Its entry in the sight search's grid (kept by the grid).
    std::int32_t sightSlot = -1;

protected:
    // Deletes the image (Kill).
    void DeleteImage();
    // The number of images of an image's range; 0 without an image.
    static int ImageCountOf(EntityImage* image);
    // The constructor's guard: runs the body, keeping a failure's text.
    template <class Body>
    void Guarded(Body body, const char* unknownText);

private:
    static int ourObjectCount;
};

template <class Body>
void Agent::Guarded(Body body, const char* unknownText) {
    try {
        body();
    } catch (const BasicException& error) {
        constructionError = error.what();
    } catch (...) {
        constructionError = unknownText;
    }
    if (!constructionError.empty())
        typeWord = 0;
}

#include "agents/AgentHandleInline.h"
