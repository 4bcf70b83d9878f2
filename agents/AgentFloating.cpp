// Agents tied to the screen or to another agent: movement status, the
// attributes that switch floating and physics, floating positions relative
// to an anchor or the main camera's view, and the per-pose points by which
// agents carry and are carried.
#include <algorithm>

#include "agents/Agent.h"
#include "agents/AttributeFlags.h"
#include "display/EntityImage.h"
#include "display/MainCamera.h"

namespace {
// Every pose; any other negative pose is refused.
constexpr int kAllPoses = -1;
// An entry equal to this in both coordinates is not set.
const Vector2D kUnsetPoint(-1.0f, -1.0f);
// An agent without a handle set is held a quarter of the way down its middle.
constexpr float kDefaultHandleX = 0.5f;
constexpr float kDefaultHandleY = 0.25f;

bool SetPoseEntry(std::vector<Vector2D>& entries, int pose, int x, int y) {
    const Vector2D point(static_cast<float>(x), static_cast<float>(y));
    if (pose == kAllPoses) {
        std::fill(entries.begin(), entries.end(), point);
        return true;
    }
    if (pose < 0 || pose >= static_cast<int>(entries.size()))
        return false;
    entries[static_cast<size_t>(pose)] = point;
    return true;
}

// The entry of a pose (-1: the image's current one), when set.
bool GetPoseEntry(const std::vector<Vector2D>& entries, EntityImage* image, int pose, Vector2D& entry) {
    if (!image)
        return false;
    if (pose == kAllPoses)
        pose = image->GetCurrentIndex() - image->GetFirstImage();
    if (pose < 0 || pose >= static_cast<int>(entries.size()) || entries[static_cast<size_t>(pose)] == kUnsetPoint)
        return false;
    entry = entries[static_cast<size_t>(pose)];
    return true;
}
}  // namespace

void Agent::SetMovementStatus(int status) {
    if (status == movementStatus)
        return;
    if (movementStatus == movementFloating)
        theMainCamera().RemoveFloatingAgent(selfHandle);
    movementStatus = status;
    if (status == movementFloating) {
        floatOffset = position;
        WorldToFloatRelative(floatOffset);
        theMainCamera().AddFloatingAgent(selfHandle);
    }
}

bool Agent::SetAttributes(int value) {
    attributes = value;
    if ((value & attributeSufferCollisions) && !unplaced && !TestCurrentLocation(true))
        return false;
    if (value & attributeFloatable) {
        if (movementStatus == movementAutonomous)
            SetMovementStatus(movementFloating);
    } else if (movementStatus == movementFloating) {
        SetMovementStatus(movementAutonomous);
    }
    if (value & attributeSufferPhysics)
        atRest = false;
    ApplyCameraShyness();
    return true;
}

void Agent::WorldToFloatRelative(Vector2D& point) {
    if (floatAnchor.IsValid()) {
        const Vector2D& anchor = floatAnchor.GetAgentPointer()->position;
        point = Vector2D(point.x - anchor.x, point.y - anchor.y);
    } else {
        theMainCamera().WorldToScreen(point);
    }
}

namespace {
// Written into the floating step, which runs for every floating agent in
// every tick.
[[gnu::always_inline]] inline void FromFloatRelative(AgentHandle& anchor, Vector2D& point) {
    if (anchor.IsValid()) {
        const Vector2D& at = anchor.GetAgentPointer()->position;
        point = Vector2D(point.x + at.x, point.y + at.y);
    } else {
        theMainCamera().ScreenToWorld(point);
    }
}
}  // namespace

void Agent::FloatRelativeToWorld(Vector2D& point) { FromFloatRelative(floatAnchor, point); }

void Agent::UpdateFloatingPosition() {
    if (movementStatus != movementFloating)
        return;
    Vector2D point = floatOffset;
    FromFloatRelative(floatAnchor, point);
    MoveTo(point.x, point.y);
}

void Agent::SetFloatingPosition(const Vector2D& worldPoint) {
    floatOffset = worldPoint;
    WorldToFloatRelative(floatOffset);
    UpdateFloatingPosition();
}

void Agent::LeaveFloatAnchor() {
    if (!floatAnchor.IsValid())
        return;
    std::vector<AgentHandle>& list = floatAnchor.GetAgentPointer()->floatingAgents;
    list.erase(std::remove(list.begin(), list.end(), selfHandle), list.end());
    floatAnchor = AgentHandle();
}

void Agent::SetFloatRelativeTo(const AgentHandle& anchor) {
    LeaveFloatAnchor();
    AgentHandle candidate = anchor;
    if (!candidate.IsValid())
        return;
    floatAnchor = candidate;
    candidate.GetAgentPointer()->floatingAgents.push_back(selfHandle);
}

void Agent::BreakLinksToOtherAgents() {
    // Agents floating beside this one keep their offsets, from now on
    // relative to the screen.
    ports.DisconnectAll();
    if (carrier.IsValid())
        TryToBeDropped(selfHandle, theZeroSKIVVar, theZeroSKIVVar, true);
    AgentHandle held = carried;
    if (held.IsValid())
        held.GetAgentPointer()->TryToBeDropped(selfHandle, theZeroSKIVVar, theZeroSKIVVar, true);
    LeaveFloatAnchor();
    while (!floatingAgents.empty()) {
        AgentHandle dependant = floatingAgents.front();
        if (dependant.IsValid() && dependant.GetAgentPointer()->floatAnchor == selfHandle)
            dependant.GetAgentPointer()->LeaveFloatAnchor();
        else
            floatingAgents.erase(floatingAgents.begin());
    }
}

bool Agent::SetPickupPoint(int pose, int x, int y) { return SetPoseEntry(pickupPoints, pose, x, y); }

bool Agent::SetPickupHandle(int pose, int x, int y) { return SetPoseEntry(pickupHandles, pose, x, y); }

Vector2D Agent::GetPickupPoint(int pose, bool relative) {
    const Vector2D base = relative ? Vector2D() : position;
    Vector2D entry;
    if (!GetPoseEntry(pickupPoints, GetPrincipalImage(), pose, entry))
        return base;
    return Vector2D(base.x + entry.x, base.y + entry.y);
}

Vector2D Agent::GetPickupHandle(int pose) {
    Vector2D entry;
    if (GetPoseEntry(pickupHandles, GetPrincipalImage(), pose, entry))
        return entry;
    return Vector2D(width * kDefaultHandleX, height * kDefaultHandleY);
}
