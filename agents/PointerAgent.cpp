/*
 * Drives the agent that stands for the user's hand: it follows the mouse or a creature's hand,
 * turns mouse presses into scripts and messages, and lets the user wire ports together. Each
 * Update first settles the position, then the rubber band of an unfinished connection, then the
 * action report and lastly the presses, since the later steps work from the hotspot. A connection
 * being made lives in the chosen ports, the line port, the edit agent and the editing flag, which
 * ClearEdit resets together. All living pointers are also kept in a list, through which ForgetPort
 * makes them let go of a port.
 */
#include "agents/PointerAgent.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "agents/AgentManager.h"
#include "agents/AttributeFlags.h"
#include "agents/EventScriptNumbers.h"
#include "agents/MessageNumbers.h"
#include "agents/PointerCreature.h"
#include "agents/Port.h"
#include "common/AppHost.h"
#include "common/ClassRegistry.h"
#include "common/FloatConversion.h"
#include "common/InputManager.h"
#include "common/OmbrelianArchive.h"
#include "creature/SensoryFaculty.h"
#include "display/EntityImage.h"
#include "display/MainCamera.h"
#include "world/World.h"

namespace {
PersistantObject* MakePointerAgent() { return new PointerAgent; }
const int pointerAgentRegistration = ClassRegistry::Register("PointerAgent", MakePointerAgent);

constexpr int kPointerTypeWord = agentTypeAgent | agentTypeSimple | agentTypePointer;
constexpr int kInitialStipplePhase = 8;
// What the pointer carries is drawn this far below it.
constexpr int kCarriedPlaneDrop = 100;

// The pointer scripts of the click actions 0 to 5 (Hit, 3, has none).
constexpr int kNoScript = -1;
// The index is the action number that ClickAction returns, in the order of MessageNumber, so
// action 2 (deactivate) gives script 103.
constexpr int kClickScripts[] = {eventPointerActivate1, eventPointerActivate2, eventPointerDeactivate, kNoScript,
                                 eventPointerPickup,    eventPointerDrop};

// Values reported to script 117.
constexpr int kNoAction = 0;
constexpr int kSlapAction = 1;
constexpr int kTickleAction = 2;

// The rubber band breaks this far past the snap distance.
constexpr float kSnapMargin = 5.0f;
constexpr int kBandStipple = 4;
constexpr int kStipplePhases = 8;

// The hand holder's hand: point 3 facing south or west, 4 north or east;
// the pointer hangs this far up and left of it.
constexpr int kLeftHandPoint = 3;
constexpr int kRightHandPoint = 4;
constexpr float kHandOffsetX = 5.0f;
constexpr float kHandOffsetY = 10.0f;

// Both constructors add to this list and the destructor takes out again, so it holds only pointers
// that still exist.
std::vector<PointerAgent*>& LivePointers() {
    static std::vector<PointerAgent*> pointers;
    return pointers;
}

void Forget(PointerAgent* pointer) {
    std::vector<PointerAgent*>& live = LivePointers();
    live.erase(std::remove(live.begin(), live.end(), pointer), live.end());
}

void SendMessage(const AgentHandle& from, const AgentHandle& to, int message, const SKIVVar& p1, const SKIVVar& p2) {
    // Without a world there is no queue to post to, and the message is silently dropped.
    if (World* world = theAppHost().GetWorld())
        world->WriteMessage(from, to, message, p1, p2, 0);
}

SKIVVar FloatVar(float value) {
    SKIVVar var;
    var.SetFloat(value);
    return var;
}

template <class T>
bool ReadReference(OmbrelianArchive& archive, T*& typed) {
    // Only an object of the wrong class counts as a failure. A null reference is valid and leaves
    // typed null.
    PersistantObject* object = nullptr;
    archive.ReadObject(object);
    typed = object ? dynamic_cast<T*>(object) : nullptr;
    return !object || typed;
}
}  // namespace

AgentHandle& thePointer() {
    static AgentHandle pointer;
    return pointer;
}

PointerAgent::PointerAgent() {
    // Comes before the guarded part, so the pointer is listed even when its set-up fails; the
    // destructor removes it either way.
    LivePointers().push_back(this);
    // The type word too: the archive reader holds an agent to the one its
    // class was made with.
    Guarded(
        [this] {
            InitialisePointerFields();
            typeWord = kPointerTypeWord;
        },
        "NLE0009: Unknown exception caught in pointer constructor");
}

PointerAgent::PointerAgent(int family, int genus, int species, int uniqueIdentifier, const FilePath& spriteFile,
                           int imageCount, int firstImage)
    : SimpleAgent(family, genus, species, uniqueIdentifier, spriteFile, imageCount, firstImage, kPointerPlane, true) {
    LivePointers().push_back(this);
    // If the base constructor has recorded an error, the pointer fields are not set up on top of
    // it.
    if (!constructionError.empty())
        return;
    Guarded(
        [this] {
            InitialisePointerFields();
            typeWord = kPointerTypeWord;
            // The hand's name starts as the name of its category. SetHandName later compares the
            // creatures' words with it.
            m_handName = SensoryFaculty::GetCategoryName(GetCategory());
        },
        "NLE0009: Unknown exception caught in pointer constructor");
}

PointerAgent::~PointerAgent() { Forget(this); }

void PointerAgent::InitialisePointerFields() {
    m_mouseMode = 0;
    m_holdingHands = false;
    lineStipplePhase = kInitialStipplePhase;
    movementStatus = movementMouseDriven;
    m_chosenInput = nullptr;
    m_chosenOutput = nullptr;
    m_linePort = nullptr;
    m_editing = false;
    m_defaultBehaviour = true;
    // Kill and Tint undo this registration with RemoveFloatingAgent.
    theMainCamera().AddFloatingAgent(selfHandle);
}

int PointerAgent::GetCategory() const { return SensoryFaculty::GetCategoryOfClassifier(classifier); }

bool PointerAgent::Write(OmbrelianArchive& archive) const {
    if (!SimpleAgent::Write(archive))
        return false;
    // The order of the fields from here on is the file format, and Read must follow it step by
    // step.
    archive.WriteVector2D(m_hotspot);
    archive.WriteInt32(static_cast<int32_t>(m_editing ? 1 : 0));
    archive.WriteObject(m_chosenInput);
    archive.WriteObject(m_chosenOutput);
    archive.WriteObject(m_linePort);
    AgentHandle editAgent = m_editAgent;
    WriteAgentHandle(archive, editAgent);
    archive.WriteInt32(static_cast<int32_t>(m_holdingHands ? 1 : 0));
    AgentHandle holder = m_handHolder;
    WriteAgentHandle(archive, holder);
    archive.WriteInt32(static_cast<int32_t>(m_defaultBehaviour ? 1 : 0));
    archive.WriteByte(static_cast<unsigned char>(m_mouseMode));
    archive.WriteInt16(m_lastAction);
    archive.WriteString(m_handName);
    return true;
}

bool PointerAgent::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !SimpleAgent::Read(archive))
        return false;
    archive.ReadVector2D(m_hotspot);
    int32_t flag = 0;
    archive.ReadInt32(flag);
    m_editing = flag != 0;
    if (!ReadReference(archive, m_chosenInput) || !ReadReference(archive, m_chosenOutput) ||
        !ReadReference(archive, m_linePort)) {
        // By now the editing flag and some of the ports may already be set from the archive.
        // Clearing them all leaves no half-read connection behind.
        ClearEdit();
        return false;
    }
    ReadAgentHandle(archive, m_editAgent);
    archive.ReadInt32(flag);
    m_holdingHands = flag != 0;
    ReadAgentHandle(archive, m_handHolder);
    archive.ReadInt32(flag);
    m_defaultBehaviour = flag != 0;
    unsigned char mode = 0;
    archive.ReadByte(mode);
    m_mouseMode = mode;
    archive.ReadInt16(m_lastAction);
    archive.ReadString(m_handName);
    // Has to wait until the base class has read the image that is handed to the camera.
    theMainCamera().SetPointerImage(GetEntityImage());
    return true;
}

void PointerAgent::Kill() {
    // A pointer killed before has already left the camera and let go of its hand holder, so a
    // second call goes straight to the base.
    if (garbaged)
        return Agent::Kill();
    // Done before the base kill, while selfHandle still leads to a living agent.
    theMainCamera().RemoveFloatingAgent(selfHandle);
    m_handHolder = AgentHandle();
    SimpleAgent::Kill();
}

// A pointer on plane 9000 puts what it carries on plane 8900; without an image the answer is -1.
int PointerAgent::GetPlaneForCarriedAgent() { return image ? image->GetPlane() - kCarriedPlaneDrop : -1; }

void PointerAgent::Tint(const uint16_t* table, int part) {
    // The camera lets go of the pointer while the tint changes its image, and is given the current
    // image afterwards.
    theMainCamera().RemoveFloatingAgent(selfHandle);
    SimpleAgent::Tint(table, part);
    theMainCamera().AddFloatingAgent(selfHandle);
    theMainCamera().SetPointerImage(image);
}

Vector2D PointerAgent::GetMouseWorldPosition() const {
    InputManager& input = theAppHost().GetInputManager();
    Vector2D point(static_cast<float>(input.GetMouseX()), static_cast<float>(input.GetMouseY()));
    theMainCamera().ScreenToWorld(point);
    return point;
}

Vector2D PointerAgent::GetHotspotPosition() const {
    return Vector2D(position.x + m_hotspot.x, position.y + m_hotspot.y);
}

void PointerAgent::UpdateFloatingPosition() {
    // A pointer held by a creature stays where FollowHandHolder put it; otherwise it goes to the
    // mouse. Whatever it carries has to be moved along in both cases.
    if (!m_holdingHands || !m_handHolder.IsValid()) {
        const Vector2D mouse = GetMouseWorldPosition();
        MoveTo(mouse.x, mouse.y);
    }
    AgentHandle held = carried;
    if (held.IsValid())
        held.GetAgentPointer()->HandleMovementWhenCarried();
}

void PointerAgent::FollowHandHolder() {
    auto* creature = dynamic_cast<PointerCreature*>(m_handHolder.GetAgentPointer());
    if (!creature)
        return;
    const int direction = creature->GetDirection();
    // The side of the hand depends on which way the creature faces. A hand at (200, 300) places
    // the pointer at (195, 290); if the creature gives no hand position the pointer stays where it
    // is.
    const int point = (direction == PointerCreature::facingSouth || direction == PointerCreature::facingWest)
                          ? kLeftHandPoint
                          : kRightHandPoint;
    Vector2D hand;
    if (creature->GetExtremityPosition(point, hand))
        MoveTo(hand.x - kHandOffsetX, hand.y - kHandOffsetY);
}

void PointerAgent::Update() {
    SimpleAgent::Update();
    // The base update may have killed the pointer, and nothing below may run for a dead one.
    if (garbaged)
        return;
    const Vector2D mouse = GetMouseWorldPosition();
    // A holder that no longer exists ends the hand holding here, so the pointer returns to the
    // mouse within the same update.
    if (m_holdingHands && !m_handHolder.IsValid())
        StopHoldingHands();
    if (m_holdingHands)
        FollowHandHolder();
    else
        MoveTo(mouse.x, mouse.y);

    // When the band breaks, the cancel script has just run, and the rest of the update, presses
    // included, is left out for this tick.
    if (m_editing && !UpdateRubberBand())
        return;
    ReportAction();
    if (m_defaultBehaviour)
        HandleMouseInput();
}

bool PointerAgent::UpdateRubberBand() {
    // The agent or the port at the other end can vanish between ticks, and the line cannot be
    // drawn without them.
    if (!m_editAgent.IsValid() || !m_linePort) {
        CancelEdit();
        return false;
    }
    const Vector2D hotspot = GetHotspotPosition();
    const Vector2D end = m_linePort->GetWorldPosition();
    const float dx = end.x - hotspot.x;
    const float dy = end.y - hotspot.y;
    // Squared lengths are compared, which saves a square root. With a snap distance of 100 the
    // band breaks once d2 exceeds 105 * 105 = 11025.
    const float d2 = dx * dx + dy * dy;
    const float snap = theAppHost().GetPortLineSnapDistance() + kSnapMargin;
    const float warn = theAppHost().GetPortLineWarnDistance();
    if (d2 > snap * snap) {
        m_editAgent = AgentHandle();
        CancelEdit();
        return false;
    }
    // Past the warning distance green and blue drop to 0, turning the line from white to red.
    const bool red = d2 > warn * warn;
    DrawLine(RoundFloatToInteger(hotspot.x), RoundFloatToInteger(hotspot.y), RoundFloatToInteger(end.x),
             RoundFloatToInteger(end.y), 255, red ? 0 : 255, red ? 0 : 255, kBandStipple, kBandStipple,
             lineStipplePhase);
    // The dashes run one way when an input was chosen and the other way for an output. Adding 8
    // before the second remainder keeps the phase within 0 to 7: from 0 a step of -1 gives -1,
    // then 7.
    const int step = m_linePort == m_chosenInput ? -1 : 1;
    lineStipplePhase = ((lineStipplePhase + step) % kStipplePhases + kStipplePhases) % kStipplePhases;
    linesDrawn = true;
    return true;
}

void PointerAgent::ReportAction() {
    // A carried agent takes precedence over a creature beneath the hotspot, so carrying something
    // that is no creature reports 0.
    AgentHandle subject = carried;
    if (!subject.IsValid())
        subject = GetCreatureUnderHotspot(GetHotspotPosition());
    int value = kNoAction;
    if (subject.IsCreature()) {
        // Asks what a click at this spot would do, without clicking: activate 1 is reported as 2,
        // deactivate as 1 and anything else as 0.
        const int action =
            subject.GetAgentPointer()->ClickAction(RoundFloatToInteger(position.x), RoundFloatToInteger(position.y));
        if (action == messageActivate1)
            value = kTickleAction;
        else if (action == messageDeactivate)
            value = kSlapAction;
    }
    // The script runs only when the value changes, not on every tick the pointer rests on a
    // creature.
    if (value == m_lastAction)
        return;
    SKIVVar p1;
    p1.SetInteger(value);
    m_lastAction = static_cast<int16_t>(value);
    ExecuteScriptForEvent(eventPointerActionDispatch, subject, p1, theZeroSKIVVar);
}

AgentHandle PointerAgent::GetAgentUnderHotspot(const Vector2D& hotspot) {
    AgentHandle self = selfHandle;
    return theAgentManager().FindNonPointerAgentAt(self, hotspot);
}

AgentHandle PointerAgent::GetCreatureUnderHotspot(const Vector2D& hotspot) {
    AgentHandle self = selfHandle;
    return theAgentManager().FindCreatureAt(self, hotspot);
}

void PointerAgent::RunPointerScript(int event) {
    ExecuteScriptForEvent(event, selfHandle, theZeroSKIVVar, theZeroSKIVVar);
}

void PointerAgent::HandleMouseInput() {
    const Vector2D hotspot = GetHotspotPosition();
    InputManager& input = theAppHost().GetInputManager();
    // A press can run a script that kills the pointer, so garbaged is tested again before each
    // event.
    for (int i = 0; i < input.GetEventCount() && !garbaged; ++i) {
        const InputEvent event = input.GetEvent(i);
        if (event.type != InputEvent::eventMouseDown)
            continue;
        bool primary = false;
        // With no mode bits set, left is primary and right is secondary. Each bit changes the role
        // of one button only, so both buttons can have the same role.
        if (event.value3 == InputEvent::buttonLeft)
            primary = (m_mouseMode & kLeftIsSecondary) == 0;
        else if (event.value3 == InputEvent::buttonRight)
            primary = (m_mouseMode & kRightIsPrimary) != 0;
        else
            continue;
        // A handler that returns true has used up the tick's input, and the remaining events are
        // left alone.
        const bool stop = primary ? HandlePrimaryPress(hotspot) : HandleSecondaryPress(hotspot);
        if (stop)
            return;
    }
}

bool PointerAgent::HandleSecondaryPress(const Vector2D& hotspot) {
    // A secondary press has several meanings, tried in a fixed order: release the creature's hand,
    // cancel a connection, drop what is carried, unplug an input, and last pick something up. Only
    // the first that applies is carried out.
    if (m_holdingHands && m_handHolder.IsValid()) {
        const Vector2D& holder = m_handHolder.GetAgentPointer()->position;
        // The two parameters give the pointer's place relative to the holder: a pointer at x 120
        // and a holder at x 100 give 20.
        SendMessage(selfHandle, m_handHolder, messageStopHoldingHands, FloatVar(position.x - holder.x),
                    FloatVar(position.y - holder.y));
        return true;
    }
    if (m_editing) {
        m_editAgent = AgentHandle();
        CancelEdit();
        return true;
    }
    AgentHandle held = carried;
    if (held.IsValid()) {
        SendMessage(selfHandle, held, messageDrop, theZeroSKIVVar, theZeroSKIVVar);
        return true;
    }
    AgentHandle under = GetAgentUnderHotspot(hotspot);
    if (under.IsValid()) {
        bool isInput = false;
        auto* input = static_cast<InputPort*>(under.GetAgentPointer()->FindPortAt(hotspot, isInput));
        // Only an input that has a wire is unplugged. On an output or a free input the press goes
        // on to the pickup below.
        if (input && isInput && input->GetConnectedOutput()) {
            input->Disconnect();
            under.GetAgentPointer()->ResetLines();
            RunPointerScript(eventPointerPortDisconnect);
            return true;
        }
    }
    AgentHandle self = selfHandle;
    AgentHandle mouseable = theAgentManager().FindAgentAt(hotspot, self, attributeMouseable, attributeMouseable);
    // Picking up does not stop the loop in HandleMouseInput, so later presses of the same tick are
    // still handled.
    if (mouseable.IsValid())
        SendMessage(selfHandle, mouseable, messagePickup, theZeroSKIVVar, theZeroSKIVVar);
    return false;
}

bool PointerAgent::HandlePrimaryPress(const Vector2D& hotspot) {
    AgentHandle held = carried;
    // While a hand is held or something is carried, a primary press does nothing, and it also ends
    // the handling of this tick's events.
    if (m_holdingHands || held.IsValid())
        return true;
    bool sentMouseDown = false;
    AgentHandle under = GetAgentUnderHotspot(hotspot);
    if (under.IsValid()) {
        bool isInput = false;
        // A port takes the press before the agent does, so clicking one neither activates the
        // agent nor sends it a mouse-down message.
        if (Port* port = under.GetAgentPointer()->FindPortAt(hotspot, isInput)) {
            EditPort(*port, under);
            return true;
        }
        // During a connection a press beside any port only runs the error script; the connection
        // itself stays open.
        if (m_editing) {
            RunPointerScript(eventPointerPortError);
            return true;
        }
        SendMessage(selfHandle, under, messageUIMouseDown, theZeroSKIVVar, theZeroSKIVVar);
        // Remembered so that the background script does not run for a click that did reach an
        // agent, even one that cannot be activated.
        sentMouseDown = true;
    } else if (m_editing) {
        RunPointerScript(eventPointerPortError);
        return true;
    }

    AgentHandle self = selfHandle;
    // This second search is separate from the one above and may find a different agent, so its
    // result is checked anew.
    AgentHandle clicked = theAgentManager().FindAgentAt(hotspot, self, 0, 0);
    if (!clicked.IsValid() || !(clicked.GetAgentPointer()->attributes & attributeActivateable)) {
        if (!sentMouseDown)
            RunPointerScript(eventPointerClickedBackground);
        return false;
    }
    Agent& agent = *clicked.GetAgentPointer();
    const int action = agent.ClickAction(RoundFloatToInteger(position.x), RoundFloatToInteger(position.y));
    if (action == -1)
        return false;
    // The range test guards the table lookup; a hit, action 3, passes it but has no pointer
    // script.
    if (action >= 0 && action < static_cast<int>(std::size(kClickScripts)) && kClickScripts[action] != kNoScript) {
        // The script is looked up under the clicked agent's own classifier with the pointer's
        // event number. Action 0 on an agent of family 2, genus 10, species 5 looks for script 2
        // 10 5 101.
        const Classifier& kind = agent.classifier;
        ExecuteScriptForClassifier(
            Classifier(kind.Family(), kind.Genus(), kind.Species(), static_cast<uint32_t>(kClickScripts[action])),
            clicked, theZeroSKIVVar, theZeroSKIVVar);
    }
    // For a creature, activate 1 and deactivate are not sent as messages; only the pointer script
    // above runs for them.
    const bool creatureActivation = clicked.IsCreature() && (action == messageActivate1 || action == messageDeactivate);
    // The script may have killed the clicked agent, so its handle is tested again before the
    // agent's position is read.
    if (!creatureActivation && clicked.IsValid())
        SendMessage(selfHandle, clicked, action, FloatVar(position.x - agent.position.x),
                    FloatVar(position.y - agent.position.y));
    return false;
}

// Takes a connection one step further for the port that was clicked. The first port becomes the
// chosen end and starts the band; a second one of the opposite kind on another agent completes it
// if the connection is valid. A refused port runs the error script and leaves the chosen end as it
// was. The output and input branches mirror each other, except that an input may already have a
// wire.
void PointerAgent::EditPort(Port& port, const AgentHandle& agent) {
    bool tooLong = false;
    const AgentHandle& owner = port.GetOwner();
    if (auto* output = dynamic_cast<OutputPort*>(&port)) {
        if (m_chosenOutput) {
            RunPointerScript(eventPointerPortError);
        } else if (!m_chosenInput) {
            m_chosenOutput = output;
            m_linePort = output;
            m_editing = true;
            m_editAgent = agent;
            RunPointerScript(eventPointerPortSelect);
        } else if (owner == m_chosenInput->GetOwner() || !IsPortConnectionValid(*m_chosenInput, *output, tooLong)) {
            RunPointerScript(eventPointerPortError);
        } else {
            // Connecting comes before ClearEdit, which sets m_chosenInput to null. ClearEdit is
            // used rather than CancelEdit because the cancel script must not run for a finished
            // connection.
            m_chosenInput->Connect(output);
            ClearEdit();
            RunPointerScript(eventPointerPortConnect);
        }
        return;
    }
    auto* input = dynamic_cast<InputPort*>(&port);
    if (!input)
        return;
    OutputPort* connected = input->GetConnectedOutput();
    // Refused are a second input, an input on the agent whose output was chosen, and an input
    // already wired while a connection is being made.
    if (m_chosenInput || (m_chosenOutput && owner == m_chosenOutput->GetOwner()) || (connected && m_editing)) {
        RunPointerScript(eventPointerPortError);
    } else if (connected) {
        // The wire's output end now hangs on the pointer.
        input->Disconnect();
        AgentHandle inputOwner = owner;
        if (inputOwner.IsValid())
            inputOwner.GetAgentPointer()->ResetLines();
        m_chosenInput = nullptr;
        // Clicking a wired input with no connection open picks the wire up: its output becomes the
        // chosen end, so the next free input clicked can receive it. Both the disconnect and the
        // select script run.
        m_chosenOutput = connected;
        m_linePort = connected;
        m_editing = true;
        m_editAgent = agent;
        RunPointerScript(eventPointerPortDisconnect);
        RunPointerScript(eventPointerPortSelect);
    } else if (m_chosenOutput) {
        if (IsPortConnectionValid(*input, *m_chosenOutput, tooLong)) {
            input->Connect(m_chosenOutput);
            ClearEdit();
            RunPointerScript(eventPointerPortConnect);
        } else {
            RunPointerScript(eventPointerPortError);
        }
    } else {
        m_chosenInput = input;
        m_linePort = input;
        m_editing = true;
        m_editAgent = agent;
        RunPointerScript(eventPointerPortSelect);
    }
}

// Resets the connection without running a script, which makes it fit for success and for a failed
// read as well as for cancelling.
void PointerAgent::ClearEdit() {
    m_editing = false;
    m_chosenInput = nullptr;
    m_chosenOutput = nullptr;
    m_linePort = nullptr;
    m_editAgent = AgentHandle();
    linesDrawn = true;
}

void PointerAgent::CancelEdit() {
    // The state is cleared first, so the script already finds no connection in progress.
    ClearEdit();
    RunPointerScript(eventPointerPortCancel);
}

bool PointerAgent::HoldsPort(const Port* port) const {
    // Null has to be excluded, because an idle pointer's port fields are all null and would
    // otherwise match it.
    return port && (port == m_chosenInput || port == m_chosenOutput || port == m_linePort);
}

void PointerAgent::ForgetPort(const Port* port) {
    // Copied: the cancel scripts may make or free pointers.
    const std::vector<PointerAgent*> live = LivePointers();
    for (PointerAgent* pointer : live) {
        // The current list is fetched anew for every entry of the copy. A pointer freed by an
        // earlier cancel script is no longer in it and is never dereferenced.
        const std::vector<PointerAgent*>& now = LivePointers();
        if (std::find(now.begin(), now.end(), pointer) != now.end() && pointer->HoldsPort(port))
            pointer->CancelEdit();
    }
}

void PointerAgent::StartHoldingHands(const AgentHandle& creature) {
    // The former holder is released before the new one is stored, so whatever that release does to
    // this pointer's fields is overwritten below.
    if (m_holdingHands && m_handHolder.IsValid()) {
        if (auto* old = dynamic_cast<PointerCreature*>(m_handHolder.GetAgentPointer()))
            old->StopHoldingHands(selfHandle, theZeroSKIVVar, theZeroSKIVVar);
    }
    m_holdingHands = true;
    m_handHolder = creature;
    SetPose(1, 0);
}

void PointerAgent::StopHoldingHands() {
    // Repeated calls end here and do not move the mouse again.
    if (!m_holdingHands)
        return;
    m_holdingHands = false;
    m_handHolder = AgentHandle();
    SetPose(0, 0);
    if (!image)
        return;
    // The mouse is brought to where the pointer stands. Otherwise the next update would make the
    // pointer jump to wherever the mouse had been left.
    Vector2D at(static_cast<float>(image->GetX()), static_cast<float>(image->GetY()));
    theMainCamera().WorldToScreen(at);
    theAppHost().GetInputManager().SetMousePosition(RoundFloatToInteger(at.x), RoundFloatToInteger(at.y));
}

void PointerAgent::SetHandName(const std::string& name) {
    const int category = GetCategory();
    AgentManager& manager = theAgentManager();
    for (unsigned i = 0; i < manager.GetCreatureCount(); ++i) {
        AgentHandle creature = manager.GetCreatureByIndex(i);
        auto* words = dynamic_cast<PointerCreature*>(creature.GetAgentPointer());
        // Only creatures whose word for the hand is still the current name are taught the new one;
        // a creature that uses another word keeps it.
        if (creature.IsValid() && words && words->GetWord(PointerCreature::kAgentCategoryWords, category) == m_handName)
            words->SetWord(PointerCreature::kAgentCategoryWords, category, name, true);
    }
    // Must come after the loop, which recognises the creatures to change by the old name.
    m_handName = name;
}

void PointerAgent::DropCarriedAgent() {
    AgentHandle held = carried;
    // Acts only when the pointer may not carry; as long as it may, a held agent stays in hand.
    if (!m_mayCarry && held.IsValid())
        held.GetAgentPointer()->TryToBeDropped(selfHandle, theZeroSKIVVar, theZeroSKIVVar, true);
}
