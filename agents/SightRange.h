#pragma once
// The distance part of sight. The sight test asks it first, and the search
// for the agents an agent sees asks only it of every agent before the whole
// test, so both must compute it alike: every override of Agent::CanSee
// keeps the base test, and sees nothing out of this range.
#include "agents/Agent.h"
#include "common/Vector2D.h"

namespace sight {

inline Vector2D CentreOf(const Agent& agent) {
    return Vector2D(agent.position.x + agent.width * 0.5f, agent.position.y + agent.height * 0.5f);
}

inline float SquaredDistance(const Vector2D& a, const Vector2D& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// True unless the centre of seen lies farther than range from the point;
// a distance equal to the range is within it, and a position that is not
// a number is not ruled out here.
inline bool WithinRange(float range, const Vector2D& from, const Agent& seen) {
    return !(range * range < SquaredDistance(from, CentreOf(seen)));
}

}  // namespace sight
