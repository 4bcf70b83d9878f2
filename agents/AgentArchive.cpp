// The archive form shared by every kind of agent: 64 fields in a fixed
// order, written before the kind's own, and the state rebuilt after reading.
#include <cstdint>
#include <new>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "common/OmbrelianArchive.h"
#include "display/EntityImage.h"
#include "display/MainCamera.h"

namespace {

constexpr int32_t kFieldMarker = 0;
// Emission states other than "none" and "applied" are written as "to apply".
constexpr int kEmissionToApply = 2;
constexpr int kLowestEmissionChannel = -1;
constexpr int kHighestEmissionChannel = 19;
// Ports come with their own classes; until then an agent has none, and
// the bundle's archive form holds empty lists.

void WriteInt(OmbrelianArchive& archive, int value) { archive.WriteInt32(static_cast<int32_t>(value)); }
int ReadInt(OmbrelianArchive& archive) {
    int32_t value = 0;
    archive.ReadInt32(value);
    return value;
}
bool ReadBool(OmbrelianArchive& archive) { return ReadInt(archive) != 0; }
float ReadFloat(OmbrelianArchive& archive) {
    float value = 0.0f;
    archive.ReadInt32(value);
    return value;
}

void WritePoints(OmbrelianArchive& archive, const std::vector<Vector2D>& points) {
    WriteInt(archive, static_cast<int>(points.size()));
    for (const Vector2D& point : points)
        archive.WriteVector2D(point);
}

// Each point is read before room is made for the next, so a count the data
// does not hold runs out of data instead of sizing an allocation.
bool ReadPoints(OmbrelianArchive& archive, std::vector<Vector2D>& points) {
    const int count = ReadInt(archive);
    if (count < 0)
        return false;
    points.clear();
    for (int i = 0; i < count; ++i)
        archive.ReadVector2D(points.emplace_back());
    return true;
}

bool IsEmissionChannel(int index) { return index >= kLowestEmissionChannel && index <= kHighestEmissionChannel; }

// How archives name agents by id in clone mode 2 and let go of agents whose
// read they refused.
const bool identityInstalled = [] {
    OmbrelianArchive::AgentIdentity identity;
    identity.uniqueIdOf = [](const PersistantObject& agent) { return static_cast<const Agent&>(agent).uniqueId; };
    identity.findByUniqueId = [](int id) -> PersistantObject* {
        return theAgentManager().FindAgentByUniqueId(id).GetAgentPointer();
    };
    identity.discard = [](PersistantObject& object) {
        Agent& agent = static_cast<Agent&>(object);
        AgentHandle listed = theAgentManager().FindAgentByUniqueId(agent.uniqueId);
        // One read as already killed is let go of all the same.
        if (listed.GetAgentPointer() == &agent && !agent.garbaged)
            theAgentManager().KillAgent(listed);
        else
            agent.DiscardUnread();
    };
    OmbrelianArchive::SetAgentIdentity(identity);
    return true;
}();

}  // namespace

bool Agent::Write(OmbrelianArchive& archive) const {
    WriteInt(archive, kFieldMarker);
    WriteInt(archive, uniqueId);
    WriteInt(archive, updateCount);
    classifier.Write(archive);
    WriteInt(archive, attributes);
    WriteInt(archive, permissions);
    WriteInt(archive, movementStatus);
    archive.WriteInt32(garbaged);
    archive.WriteInt32(running);
    WriteInt(archive, inputMask);
    WriteInt(archive, timerCount);
    WriteInt(archive, timerPeriod);
    WriteInt(archive, clickAction);
    archive.WriteObject(image);
    WriteAgentHandle(archive, const_cast<AgentHandle&>(carried));
    WriteAgentHandle(archive, const_cast<AgentHandle&>(carrier));
    archive.WriteInt32(range);
    archive.WriteInt32(unplaced);
    archive.WriteInt32(highlightShown);
    WriteInt(archive, highlightRed);
    WriteInt(archive, highlightGreen);
    WriteInt(archive, highlightBlue);
    WritePoints(archive, pickupHandles);
    WritePoints(archive, pickupPoints);
    archive.WriteVector2D(position);
    archive.WriteVector2D(floatOffset);
    archive.WriteVector2D(velocity);
    WriteInt(archive, elasticity);
    WriteInt(archive, friction);
    archive.WriteInt32(frictionFactor);
    archive.WriteInt32(elasticityFactor);
    archive.WriteInt32(aeroFactor);
    WriteInt(archive, aerodynamics);
    WriteInt(archive, permeability);
    archive.WriteInt32(gravity);
    archive.WriteInt32(atRest);
    WriteInt(archive, lastWallHit);
    WriteAgentHandle(archive, const_cast<AgentHandle&>(floatAnchor));
    WriteInt(archive, static_cast<int>(floatingAgents.size()));
    for (const AgentHandle& floating : floatingAgents)
        WriteAgentHandle(archive, const_cast<AgentHandle&>(floating));
    WriteInt(archive, emissionIndex);
    archive.WriteInt32(emissionAmount);
    archive.WriteInt32(emissionNavigable);
    WriteInt(archive, appliedEmissionIndex);
    archive.WriteInt32(appliedEmissionAmount);
    archive.WriteInt32(appliedEmissionNavigable);
    WriteInt(archive, appliedEmissionRoom);
    WriteInt(archive, emissionState == 0 || emissionState == 1 ? emissionState : kEmissionToApply);
    archive.WriteInt32(transparencyAware);
    WriteInt(archive, clickCycleIndex);
    for (int message : clickMessages)
        WriteInt(archive, message);
    if (!machine.Write(archive))
        return false;
    if (!ports.Write(archive))
        return false;
    WriteInt(archive, kObjectVariableCount);
    for (const SKIVVar& variable : objectVariables)
        variable.Write(archive);
    genomeStore.Write(archive);
    WriteInt(archive, typeWord);
    voice.Write(archive);
    archive.WriteInt32(toBeKilled);
    archive.WriteInt32(width);
    archive.WriteInt32(height);
    archive.WriteInt32(linesDrawn);
    archive.WriteInt32(mirrored);
    WriteInt(archive, controlledSound);
    WriteInt(archive, controlledSoundLooping);
    archive.WriteInt32(lastWidth);
    archive.WriteInt32(lastHeight);
    WriteInt(archive, kFieldMarker);
    return true;
}

bool Agent::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    if (ReadInt(archive) != kFieldMarker)
        return false;
    uniqueId = ReadInt(archive);
    updateCount = ReadInt(archive);
    if (!classifier.Read(archive))
        return false;
    attributes = ReadInt(archive);
    permissions = ReadInt(archive);
    movementStatus = ReadInt(archive);
    if (movementStatus < movementAutonomous || movementStatus > movementCarried)
        return false;
    garbaged = ReadBool(archive);
    running = ReadBool(archive);
    inputMask = ReadInt(archive);
    timerCount = ReadInt(archive);
    timerPeriod = ReadInt(archive);
    clickAction = ReadInt(archive);
    // The agent frees its image: one that another holder owns is refused.
    EntityImage* readImage = nullptr;
    ReadOwnedObjectPointer(archive, readImage);
    if (readImage != image) {
        DeleteImage();
        image = readImage;
    }
    ReadAgentHandle(archive, carried);
    ReadAgentHandle(archive, carrier);
    range = ReadFloat(archive);
    unplaced = ReadBool(archive);
    highlightShown = ReadBool(archive);
    highlightRed = ReadInt(archive);
    highlightGreen = ReadInt(archive);
    highlightBlue = ReadInt(archive);
    if (!ReadPoints(archive, pickupHandles) || !ReadPoints(archive, pickupPoints))
        return false;
    archive.ReadVector2D(position);
    archive.ReadVector2D(floatOffset);
    archive.ReadVector2D(velocity);
    elasticity = ReadInt(archive);
    friction = ReadInt(archive);
    frictionFactor = ReadFloat(archive);
    elasticityFactor = ReadFloat(archive);
    aeroFactor = ReadFloat(archive);
    aerodynamics = ReadInt(archive);
    permeability = ReadInt(archive);
    gravity = ReadFloat(archive);
    atRest = ReadBool(archive);
    lastWallHit = ReadInt(archive);
    ReadAgentHandle(archive, floatAnchor);
    const int floatingCount = ReadInt(archive);
    if (floatingCount < 0)
        return false;
    floatingAgents.clear();
    for (int i = 0; i < floatingCount; ++i)
        ReadAgentHandle(archive, floatingAgents.emplace_back());
    emissionIndex = ReadInt(archive);
    emissionAmount = ReadFloat(archive);
    emissionNavigable = ReadBool(archive);
    appliedEmissionIndex = ReadInt(archive);
    appliedEmissionAmount = ReadFloat(archive);
    appliedEmissionNavigable = ReadBool(archive);
    appliedEmissionRoom = ReadInt(archive);
    if (!IsEmissionChannel(emissionIndex) || !IsEmissionChannel(appliedEmissionIndex) || appliedEmissionRoom < -1)
        return false;
    emissionState = ReadInt(archive);
    if (emissionState != 0 && emissionState != 1)
        emissionState = kEmissionToApply;
    if (emissionNavigable) {
        // The room it was applied to belongs to the saved map's state:
        // apply it afresh at the next update.
        emissionState = kEmissionToApply;
        appliedEmissionIndex = -1;
        appliedEmissionAmount = 0.0f;
        appliedEmissionNavigable = false;
        appliedEmissionRoom = -1;
    }
    transparencyAware = ReadBool(archive);
    clickCycleIndex = ReadInt(archive);
    for (int& message : clickMessages)
        message = ReadInt(archive);
    if (!machine.Read(archive))
        return false;
    if (!ports.Read(archive))
        return false;
    const int variableCount = ReadInt(archive);
    if (variableCount < 0 || variableCount > kObjectVariableCount)
        return false;
    for (int i = 0; i < variableCount; ++i)
        if (!objectVariables[i].Read(archive))
            return false;
    genomeStore.Read(archive);
    // Each class knows its own type word from its construction; another
    // one would make handles take this agent for a kind it is not.
    if (ReadInt(archive) != typeWord)
        return false;
    if (!voice.Read(archive))
        return false;
    toBeKilled = ReadBool(archive);
    width = ReadFloat(archive);
    height = ReadFloat(archive);
    linesDrawn = ReadBool(archive);
    mirrored = ReadBool(archive);
    controlledSound = ReadInt(archive);
    controlledSoundLooping = ReadInt(archive);
    lastWidth = ReadFloat(archive);
    lastHeight = ReadFloat(archive);
    ReadInt(archive);  // trailing marker

    if (movementStatus == movementFloating)
        theMainCamera().AddFloatingAgent(selfHandle);
    SetMirrored(mirrored);
    return true;
}

void Agent::DiscardUnread() {
    // Kill gives back the agent's own handle, which may be its last one:
    // this one keeps the agent until the discard is done.
    AgentHandle keep(this);
    // The emission was never applied to this world's map.
    emissionState = 0;
    if (!garbaged)
        Kill();
    // Handles between agents of the same refused read would keep each other
    // alive; the object variables were cleared by Kill.
    carried = AgentHandle();
    carrier = AgentHandle();
    floatAnchor = AgentHandle();
    floatingAgents.clear();
    // A machine read as stopped may still hold handles (its owner among
    // them); a fresh machine holds none.
    machine.StopScriptExecuting();
    machine.~SKIVMachine();
    new (&machine) SKIVMachine();
    AgentHandle self = std::move(selfHandle);
}
