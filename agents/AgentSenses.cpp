// What an agent perceives and where it can be hit: sight, hearing and touch
// of other agents, the rectangle and point tests, the plane it holds what
// it carries on and the port under a point.
#include <cmath>

#include "agents/Agent.h"
#include "agents/CurrentMap.h"
#include "agents/SightRange.h"
#include "common/FloatConversion.h"
#include "display/EntityImage.h"
#include "world/Map.h"

namespace {

// A port lies at a point when both of its coordinates are within this many
// pixels of the point's.
constexpr float kPortReach = 10.0f;

using sight::CentreOf;
using sight::SquaredDistance;

// The other agent of a sense test, or null when it is this one or dead.
// Read in place: a copy of the handle would count a reference on every test.
Agent* OtherThan(const Agent& self, const AgentHandle& other) {
    Agent* seen = other.GetAgentPointer();
    if (!seen || seen->garbaged || seen == &self)
        return nullptr;
    return seen;
}

}  // namespace

bool Agent::CanSee(const AgentHandle& other) {
    Agent* seen = OtherThan(*this, other);
    return seen && sight::WithinRange(range, CentreOf(*this), *seen) && SeesWithinRange(*seen, CurrentMap());
}

bool Agent::SeesWithinRange(Agent& other, Map* map) {
    bool clear = false;
    return map && map->TestLineInRoomSystem(CentreOf(*this), CentreOf(other), permeability, clear) && clear;
}

bool Agent::CanHear(const AgentHandle& other) {
    const Agent* heard = OtherThan(*this, other);
    if (!heard)
        return false;
    const Vector2D from = CentreOf(*this);
    const Vector2D to = CentreOf(*heard);
    // The distance first: it is the cheaper test and rules out the most.
    if (!(range * range >= SquaredDistance(from, to)))
        return false;
    // Walls do not stop sound; only the metaroom counts.
    Map* map = CurrentMap();
    int here = -1;
    int there = -1;
    return map && map->GetMetaRoomIDAt(from, here) && map->GetMetaRoomIDAt(to, there) && here == there;
}

bool Agent::IsTouching(const AgentHandle& other) {
    const Agent* touched = OtherThan(*this, other);
    if (!touched)
        return false;
    // Apart only when one box lies strictly beyond the other's edge.
    const Vector2D& a = position;
    const Vector2D& b = touched->position;
    return !(a.x > b.x + touched->width || b.x > a.x + width || a.y > b.y + touched->height || b.y > a.y + height);
}

bool Agent::IntersectsRect(const FloatRect& rect) {
    return !(rect.left > position.x + width || rect.top > position.y + height || position.x > rect.right ||
             position.y > rect.bottom);
}

bool Agent::HitTest(const Vector2D& point) {
    if (!(position.y <= point.y && point.y <= position.y + height && position.x <= point.x &&
          point.x <= position.x + width))
        return false;
    if (!transparencyAware)
        return true;
    if (!image)
        return false;
    // The right and bottom edges lie past the last pixel: the image's own
    // bounds test answers transparent there.
    return !image->IsPixelTransparent(float_conversion::Round(point.x), float_conversion::Round(point.y), -1);
}

int Agent::GetPlaneForCarriedAgent() { return image ? image->GetPlane() - 1 : -1; }

Port* Agent::FindPortAt(const Vector2D& point, bool& isInput) {
    const auto near = [&point](const Port& port) {
        const Vector2D at = port.GetWorldPosition();
        return std::fabs(at.x - point.x) <= kPortReach && std::fabs(at.y - point.y) <= kPortReach;
    };
    for (int i = 0; i < ports.GetInputPortCount(); ++i) {
        InputPort* input = ports.GetInputPort(static_cast<unsigned>(i));
        if (input && near(*input)) {
            isInput = true;
            return input;
        }
    }
    for (int i = 0; i < ports.GetOutputPortCount(); ++i) {
        OutputPort* output = ports.GetOutputPort(static_cast<unsigned>(i));
        if (output && near(*output)) {
            isInput = false;
            return output;
        }
    }
    return nullptr;
}
