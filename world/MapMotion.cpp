// One tick of motion for a rectangle or a creature body, in the room system
// or in a vehicle cabin: free flight under gravity and air resistance, then
// at each contact a bounce, a slide or a rest, in at most 10 sub-steps.
#include <algorithm>
#include <cmath>

#include "world/Map.h"
#include "world/MapGeometry.h"

using namespace map_geometry;

namespace {
// Sub-steps of one tick.
constexpr int kSubStepBudget = 10;
// A contact nearer than this (squared) means the thing did not move.
constexpr float kMovedSquared = 0.0001f;
// Below this in both components an impact velocity is too small to bounce
// a corner with; the planned motion is used instead.
constexpr float kTinyVelocity = 0.01f;
// A dead bounce below this in both components stops the thing.
constexpr float kDeadBounceSpeed = 0.5f;
// A slide below this in both components may come to rest.
constexpr float kRestSpeed = 1.0f;
// Pieces gathered at a corner at most.
constexpr int kMostCornerPieces = 32;
// MoveBody also hands this value out as the wall number of a landing, so it has to equal what
// ClassifyBoundary returns for a floor.
constexpr int kFloorWall = 3;
constexpr int kCabinFloor = 3;

// Strict, and by absolute value: with a limit of 0.5, (0.4, -0.4) passes and (0.4, 0.6) does not.
bool BothBelow(const Vector2D& v, float limit) { return std::fabs(v.x) < limit && std::fabs(v.y) < limit; }

// The velocity after a bounce: the part along the surface stays, the part
// across it reverses, scaled by the elasticity.
Vector2D Bounce(const Vector2D& impact, const Vector2D& reflected, float elasticity) {
    // Impact minus reflected is twice the part across the surface. With impact (3, 4), reflected
    // (3, -4) and elasticity 0.5, a quarter of (0, 8) is added back, giving (3, -2). Elasticity 1
    // returns the reflection unchanged, and 0 leaves only the part along the surface.
    return Add(reflected, Scale(Subtract(impact, reflected), (1.0f - elasticity) / 2.0f));
}

// The motion of one sub-step and its acceleration, planned from the velocity
// and the part of the tick that remains.
struct Plan {
    // The first two take effect together when the sweep finds no contact. After a contact, the
    // motion and acceleration serve to work out the impact velocity instead.
    Vector2D newVelocity, motion, acceleration;
};

Plan PlanFlight(const Vector2D& v, float remaining, float aeroRetention, float gravity) {
    // Gravity counts for the remaining time, but the retention is applied once whatever that time
    // is. From (2, 0) with a whole tick, retention 0.5 and gravity 2, the next velocity is (1, 1)
    // and the motion, the mean of both velocities, is (1.5, 0.5).
    const Vector2D next(aeroRetention * v.x, aeroRetention * (v.y + remaining * gravity));
    return Plan{next, Scale(Add(v, next), remaining / 2.0f), Vector2D(0.0f, gravity)};
}

// Friction has no part here; MoveRectangle applies it to the velocity at each contact. Over a
// whole tick, (2, 0) with acceleration (1, 0) moves by (2.5, 0) and ends at (3, 0).
Plan PlanSlide(const Vector2D& v, float remaining, const Vector2D& slideAcceleration) {
    return Plan{Add(v, Scale(slideAcceleration, remaining)), Scale(Add(v, Scale(slideAcceleration, 0.5f)), remaining),
                slideAcceleration};
}

Plan PlanDrift(const Vector2D& v, float remaining) { return Plan{v, Scale(v, remaining), Vector2D()}; }

// The impact velocity and the time used to reach a contact.
void ImpactOf(const Vector2D& v, const Plan& plan, const SweepContact& contact, Vector2D& impact, float& time) {
    // The limit is a distance of 0.01. Nearer contacts keep the current velocity and use no time,
    // so there is no solving over a displacement of almost nothing.
    if (contact.squaredDistance >= kMovedSquared) {
        Map::SolveConstantAcceleration(v, plan.acceleration, plan.motion, contact.displacement, impact, time);
    } else {
        impact = v;
        time = 0.0f;
    }
}

// The tick's used time and sub-step budget; true when the step goes on.
struct TickClock {
    // Fractions of one tick: the whole tick is 1, and each plan covers only what remains.
    float remaining = 1.0f;
    float used = 0.0f;
    int steps = 0;
    // False when the tick is used up or the budget spent (budgetSpent set).
    bool Advance(float time, bool& budgetSpent) {
        // Contacts that use no time still count as steps, so a thing wedged between surfaces
        // leaves the loop at its tenth contact. The time is tested first: a tick used up on the
        // tenth contact does not count as a spent budget.
        used += time;
        remaining = 1.0f - used;
        budgetSpent = false;
        if (remaining <= 0.0f)
            return false;
        if (++steps == kSubStepBudget) {
            budgetSpent = true;
            return false;
        }
        return true;
    }
};
}  // namespace

// --- Rectangles --------------------------------------------------------------

void Map::MoveRectangle(float width, float height, bool physics, int permiability, float elasticity,
                        float aeroRetention, float frictionRetention, float gravity, Vector2D& position,
                        Vector2D& velocity, bool& collided, int& wall, bool& stopped, Vector2D& at) {
    // Only the two flags are reset. The wall and the impact velocity are written together with
    // collided, so they mean nothing to the caller while it is false.
    collided = false;
    stopped = false;
    if (permiability == 0) {
        // No collisions: plain kinematics, without air resistance.
        if (physics) {
            // The fall is the mean of the old and new speeds: at speed 2 with gravity 1 it moves
            // by 2.5 and ends at 3.
            const float nextY = velocity.y + gravity;
            position.x += velocity.x;
            position.y += (velocity.y + nextY) / 2.0f;
            velocity.y = nextY;
        } else {
            position = Add(position, velocity);
        }
        return;
    }
    TickClock clock;
    // These three outlive a sub-step. A slide found at one contact shapes the next plan, and
    // surface keeps its last piece when ResolveCornerContact finds nothing that ends at the
    // corner.
    bool sliding = false;
    Vector2D slideAcceleration;
    Door surface;
    while (true) {
        // Without physics the velocity is constant between contacts. With it, a slide follows the
        // surface, so that gravity does not drive the rectangle straight back into it.
        const Plan plan = !physics  ? PlanDrift(velocity, clock.remaining)
                          : sliding ? PlanSlide(velocity, clock.remaining, slideAcceleration)
                                    : PlanFlight(velocity, clock.remaining, aeroRetention, gravity);
        SweepContact contact;
        if (!SweepRectangle(position, width, height, plan.motion, permiability, contact)) {
            position = Add(position, plan.motion);
            velocity = plan.newVelocity;
            return;
        }
        // Go only as far as the contact; the rest of the tick is planned anew from there with the
        // velocity chosen below.
        position = Add(position, contact.displacement);
        const bool moved = contact.squaredDistance >= kMovedSquared;
        Vector2D impact;
        float time = 0.0f;
        ImpactOf(velocity, plan, contact, impact, time);

        Vector2D reflected, along;
        bool bounce = false, friction = true;
        if (contact.cornerContact) {
            // A thing starting from rest has no impact direction to reflect. Its planned motion
            // does: with velocity zero, retention 1 and gravity 1 it is (0, 0.5), straight down.
            const Vector2D direction = BothBelow(impact, kTinyVelocity) ? plan.motion : impact;
            ResolveCornerContact(contact.cornerPoint, direction, true, contact.edgeDirection, permiability, reflected,
                                 surface, bounce);
            // When the corner touches the inside of one of the rectangle's edges, the slide
            // follows that edge, not the map piece. It then has no friction and cannot come to
            // rest in the slide branch.
            if (contact.edgeInterior) {
                along = contact.edgeDirection;
                friction = false;
            } else {
                along = bounce ? contact.edgeDirection : surface.direction;
            }
        } else {
            reflected = impact.ReflectAbout(contact.piece->direction);
            surface.CopyFrom(*contact.piece);
            along = contact.piece->direction;
        }
        // The planned motion tells which side was hit, since the impact velocity may be close to
        // zero.
        const int wallNumber = ClassifyBoundary(surface, plan.motion);

        bool slide = false;
        // Without physics the reflection is complete: neither elasticity nor friction takes any
        // speed away.
        if (!physics) {
            collided = true;
            wall = wallNumber;
            at = impact;
            velocity = reflected;
            sliding = false;
        } else if (!moved && wallNumber == kFloorWall) {
            slide = true;  // resting on a floor: nothing to report
        } else {
            collided = true;
            wall = wallNumber;
            at = impact;
            // Off the lone end of a piece the whole reflected velocity is scaled, not just the
            // part across a surface as in Bounce: (3, -4) at elasticity 0.5 becomes (1.5, -2).
            if (bounce && moved) {
                velocity = Scale(reflected, elasticity);
                // Leaving the surface ends the slide, so the next plan is free flight with gravity
                // again.
                sliding = false;
            } else if (bounce) {
                // Already touching the lone end, so it slides off, but unlike a rest on a floor
                // the contact has been reported.
                slide = true;
            } else {
                velocity = Bounce(impact, reflected, elasticity);
                // With no elasticity only the part along the surface is left, and friction wears
                // it down. A thing that dies here returns with zero velocity but stopped still
                // false; only the slide and the spent budget set that flag.
                if (elasticity == 0.0f) {
                    velocity = Scale(velocity, frictionRetention);
                    if (BothBelow(velocity, kDeadBounceSpeed)) {
                        velocity = Vector2D();
                        return;
                    }
                }
                sliding = false;
            }
        }
        if (slide) {
            // Splits off the part of the velocity and of gravity that lies along the surface. The
            // acceleration is kept for the next PlanSlide.
            ProjectOntoDirection(impact, along, Vector2D(0.0f, gravity), slideAcceleration, velocity);
            if (friction) {
                velocity = Scale(velocity, frictionRetention);
                // Slow is not enough: the slope must also be gentle. With gravity 2 and retention
                // 0.75 the limit is 0.5, and a stronger pull along the surface keeps the thing
                // sliding.
                if (BothBelow(velocity, kRestSpeed) &&
                    gravity * (1.0f - frictionRetention) >= Length(slideAcceleration)) {
                    velocity = Vector2D();
                    stopped = true;
                    return;
                }
            }
            sliding = true;
        }
        bool budgetSpent = false;
        if (!clock.Advance(time, budgetSpent)) {
            // When the budget runs out the thing is halted, so it does not carry the speed of an
            // unresolved wedge into the next tick. When the time runs out it keeps its velocity.
            if (budgetSpent) {
                velocity = Vector2D();
                stopped = true;
            }
            return;
        }
    }
}

// The counterpart of MoveRectangle for a box of four straight sides. There are no pieces, corners
// or permiability, so the side that was hit serves directly as direction and wall number.
void Map::MoveRectangleInCabin(float width, float height, bool physics, float elasticity, float aeroRetention,
                               float frictionRetention, float gravity, float left, float right, float top, float bottom,
                               Vector2D& position, Vector2D& velocity, bool& collided, int& wall, bool& stopped,
                               Vector2D& at) {
    collided = false;
    stopped = false;
    TickClock clock;
    bool sliding = false;
    while (true) {
        // A slide here is a plain drift, as the floor is level and gravity has no part along it.
        const Plan plan = physics && !sliding ? PlanFlight(velocity, clock.remaining, aeroRetention, gravity)
                                              : PlanDrift(velocity, clock.remaining);
        SweepContact contact;
        if (!SweepRectangleInCabin(position, width, height, plan.motion, left, right, top, bottom, contact)) {
            position = Add(position, plan.motion);
            velocity = plan.newVelocity;
            return;
        }
        position = Add(position, contact.displacement);
        const bool moved = contact.squaredDistance >= kMovedSquared;
        Vector2D impact;
        float time = 0.0f;
        ImpactOf(velocity, plan, contact, impact, time);
        const Vector2D reflected = impact.ReflectAbout(contact.sideDirection);
        // Only a floor contact without movement rests. Landing on the floor from a distance goes
        // to the other branch, is reported and bounces.
        if (physics && !moved && contact.side == kCabinFloor) {
            // Resting on the cabin floor: slide silently.
            Vector2D unused;
            // Zero acceleration goes in, so only the velocity along the floor matters and the
            // resulting acceleration is dropped.
            ProjectOntoDirection(impact, contact.sideDirection, Vector2D(), unused, velocity);
            velocity = Scale(velocity, frictionRetention);
            // No slope has to be weighed, so low speed alone brings it to rest, at the limit of
            // 0.5 and not the 1.0 used in rooms.
            if (BothBelow(velocity, kDeadBounceSpeed)) {
                velocity = Vector2D();
                stopped = true;
                return;
            }
            sliding = true;
        } else {
            collided = true;
            wall = contact.side;
            at = impact;
            if (physics) {
                velocity = Bounce(impact, reflected, elasticity);
                // As in MoveRectangle, a dead bounce that ends here leaves stopped false.
                if (elasticity == 0.0f) {
                    velocity = Scale(velocity, frictionRetention);
                    if (BothBelow(velocity, kDeadBounceSpeed)) {
                        velocity = Vector2D();
                        return;
                    }
                }
                sliding = false;
            } else {
                velocity = reflected;
            }
        }
        bool budgetSpent = false;
        // A resting contact takes no time, so the slide still has the whole remainder of the tick
        // to cover.
        if (!clock.Advance(time, budgetSpent)) {
            if (budgetSpent) {
                velocity = Vector2D();
                stopped = true;
            }
            return;
        }
    }
}

// --- Bodies ------------------------------------------------------------------

void Map::MoveBody(const Vector2D& foot1, const Vector2D& foot2, float top, bool physics, int permiability,
                   float elasticity, float aeroRetention, float gravity, Vector2D& position, Vector2D& velocity,
                   bool& collided, int& wall, bool& landed, int& foot, Vector2D& at) {
    // The flags are cleared here, while wall and at are written only at a contact and foot only at
    // a landing. The caller must check the flags first.
    collided = false;
    landed = false;
    if (permiability == 0) {
        if (physics) {
            const float nextY = velocity.y + gravity;
            position.x += velocity.x;
            position.y += (velocity.y + nextY) / 2.0f;
            velocity.y = nextY;
        } else {
            position = Add(position, velocity);
        }
        return;
    }
    // Working copies of the body's outline. They must move by the same displacement as position at
    // every contact, or the next sweep would test the body where it no longer is.
    Vector2D feet[2] = {foot1, foot2};
    float bodyTop = top;
    TickClock clock;
    Door surface;
    while (true) {
        const Plan plan = physics ? PlanFlight(velocity, clock.remaining, aeroRetention, gravity)
                                  : PlanDrift(velocity, clock.remaining);
        SweepContact contact;
        if (!SweepBody(feet[0], feet[1], bodyTop, plan.motion, permiability, contact)) {
            position = Add(position, plan.motion);
            velocity = plan.newVelocity;
            return;
        }
        // Every contact is reported, even one without movement; a body has no silent slide as a
        // rectangle has.
        collided = true;
        position = Add(position, contact.displacement);
        feet[0] = Add(feet[0], contact.displacement);
        feet[1] = Add(feet[1], contact.displacement);
        bodyTop += contact.displacement.y;
        Vector2D impact;
        float time = 0.0f;
        ImpactOf(velocity, plan, contact, impact, time);
        at = impact;

        Vector2D reflected;
        bool bounce = false;
        if (contact.cornerContact) {
            // The same fallback as for rectangles: a velocity near zero gives no usable direction.
            // No edge is passed, so a lone end is resolved from its piece alone.
            const Vector2D direction = BothBelow(impact, kTinyVelocity) ? plan.motion : impact;
            ResolveCornerContact(contact.cornerPoint, direction, false, Vector2D(), permiability, reflected, surface,
                                 bounce);
        } else {
            reflected = impact.ReflectAbout(contact.piece->direction);
            surface.CopyFrom(*contact.piece);
        }
        // A foot that strikes the lone end of a piece bounces off; any other floor contact of a
        // foot is a landing.
        if (physics && contact.footOnFloor && !bounce) {
            // On landing, position becomes the contact point of the foot named by foot, no longer
            // the body's displaced position. The caller has to read it together with landed and
            // foot. The rest of the tick is dropped.
            position = contact.contactPoint;
            velocity = Vector2D();
            wall = kFloorWall;
            foot = contact.footIndex;
            landed = true;
            return;
        }
        wall = ClassifyBoundary(surface, plan.motion);
        // Contacts other than landings lose speed only through elasticity. Friction and the rest
        // limits of rectangles do not apply to a body.
        velocity = physics ? Bounce(impact, reflected, elasticity) : reflected;
        bool budgetSpent = false;
        if (!clock.Advance(time, budgetSpent)) {
            // There is no stopped flag for a body, so zero velocity with landed false is all the
            // caller sees of a spent budget.
            if (budgetSpent)
                velocity = Vector2D();
            return;
        }
    }
}

// MoveBody for a cabin: the same loop against four sides, without corners, so a foot on the floor
// lands with no bounce to rule out first.
void Map::MoveBodyInCabin(const Vector2D& foot1, const Vector2D& foot2, float top, bool physics, float elasticity,
                          float aeroRetention, float gravity, float left, float right, float cabinTop, float bottom,
                          Vector2D& position, Vector2D& velocity, bool& collided, int& wall, bool& landed, int& foot,
                          Vector2D& at) {
    collided = false;
    landed = false;
    Vector2D feet[2] = {foot1, foot2};
    float bodyTop = top;
    TickClock clock;
    while (true) {
        const Plan plan = physics ? PlanFlight(velocity, clock.remaining, aeroRetention, gravity)
                                  : PlanDrift(velocity, clock.remaining);
        SweepContact contact;
        if (!SweepBodyInCabin(feet[0], feet[1], bodyTop, plan.motion, left, right, cabinTop, bottom, contact)) {
            position = Add(position, plan.motion);
            velocity = plan.newVelocity;
            return;
        }
        collided = true;
        // Set before the landing test, so a landing reports the side from the sweep as its wall.
        wall = contact.side;
        Vector2D impact;
        float time = 0.0f;
        ImpactOf(velocity, plan, contact, impact, time);
        at = impact;
        position = Add(position, contact.displacement);
        feet[0] = Add(feet[0], contact.displacement);
        feet[1] = Add(feet[1], contact.displacement);
        bodyTop += contact.displacement.y;
        if (physics && contact.footOnFloor) {
            // As in MoveBody, position switches to the landing foot's contact point and the
            // remaining time is given up.
            position = contact.contactPoint;
            velocity = Vector2D();
            foot = contact.footIndex;
            landed = true;
            return;
        }
        const Vector2D reflected = impact.ReflectAbout(contact.sideDirection);
        velocity = physics ? Bounce(impact, reflected, elasticity) : reflected;
        bool budgetSpent = false;
        if (!clock.Advance(time, budgetSpent)) {
            if (budgetSpent)
                velocity = Vector2D();
            return;
        }
    }
}

// --- Corners -----------------------------------------------------------------

void Map::ResolveCornerContact(const Vector2D& corner, const Vector2D& direction, bool mirrorAboutEdge,
                               const Vector2D& edge, int permiability, Vector2D& reflected, Door& surface,
                               bool& bounce) const {
    // The blocking pieces that end at the corner, each with its unit
    // direction pointing away from the corner.
    const Door* pieces[kMostCornerPieces];
    // Runs parallel to pieces: entry i is the direction of piece i, and both share count.
    Vector2D units[kMostCornerPieces];
    int count = 0;
    int ids[kMaxCandidates];
    Room* rooms[kMaxCandidates];
    int roomCount = 0, chosen = 0;
    if (FindRoomsAtPoint(corner, ids, rooms, roomCount, chosen))
        for (int r = 0; r < roomCount; ++r)
            for (const Door* piece : rooms[r]->pieces) {
                // A piece blocks only when its permiability is below the one asked for: at 50, a
                // door at 0 blocks and one at 100 does not. A piece listed by two rooms must count
                // once, or a lone end would pass for a corner of two pieces.
                if (piece->permiability >= permiability || count == kMostCornerPieces ||
                    std::find(pieces, pieces + count, piece) != pieces + count)
                    continue;
                const float length = Length(piece->direction);
                // A piece without length gets a zero unit, which avoids a division by zero and
                // later falls into the parallel group.
                const Vector2D unit = length != 0.0f ? Scale(piece->direction, 1.0f / length) : Vector2D();
                if (piece->start == corner)
                    units[count] = unit;
                else if (piece->end == corner)
                    units[count] = Scale(unit, -1.0f);
                else
                    continue;
                pieces[count++] = piece;
            }
    bounce = false;
    // A lone end throws the thing back. Without an edge to mirror about, the part along the piece
    // reverses and the part across stays: (3, 4) on a level piece gives (-3, 4).
    if (count == 1) {
        surface.CopyFrom(*pieces[0]);
        bounce = true;
        reflected =
            mirrorAboutEdge ? direction.ReflectAbout(edge) : Scale(direction.ReflectAbout(pieces[0]->direction), -1.0f);
        return;
    }
    if (count == 0) {
        // Nothing blocking ends here (the contact lies a rounding error
        // away): turn back rather than divide by a zero surface.
        reflected = Scale(direction, -1.0f);
        return;
    }
    const float length = Length(direction);
    // Points back the way the thing came. The pieces at the smallest angle to it, one on either
    // side, are those that face the thing.
    const Vector2D n = length != 0.0f ? Scale(direction, -1.0f / length) : Vector2D();
    int negative = -1, positive = -1, parallel = -1;
    float negativeAngle = 0.0f, positiveAngle = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Vector2D& k = units[i];
        // The sign tells on which side of the line of motion the piece lies. Zero covers pieces
        // straight ahead, straight behind and those without length.
        const float cross = n.x * k.y - n.y * k.x;
        // Rounding can push the product of two unit vectors just past 1, where acos would give no
        // number.
        const float angle = std::acos(std::clamp(Dot(n, k), -1.0f, 1.0f));
        if (cross < 0.0f) {
            if (negative < 0 || angle < negativeAngle)
                negative = i, negativeAngle = angle;
        } else if (cross > 0.0f) {
            if (positive < 0 || angle < positiveAngle)
                positive = i, positiveAngle = angle;
        } else {
            parallel = i;
        }
    }
    // Between two pieces meeting at the corner: a vertical first piece
    // yields; of two floors or ceilings the one further along the motion.
    const auto choose = [&](int x, int y) {
        const Door& first = *pieces[x];
        const Door& second = *pieces[y];
        // A vertical first piece yields even when the second is vertical too.
        if (first.orientation == Door::vertical)
            return y;
        if (second.orientation == Door::horizontal) {
            if (direction.x > 0.0f)
                return first.end.x < second.end.x ? x : y;
            return first.end.x <= second.end.x ? y : x;
        }
        return x;
    };
    Vector2D along;
    // With at least two pieces, each in one of the three groups, parallel is a valid index
    // whenever both sides are empty.
    int reported = parallel;
    if (negative >= 0 && positive >= 0) {
        // The corner acts as a flat surface joining the tips of the two units. Falling along (0,
        // 1) onto a peak with units (0.6, 0.8) and (-0.6, 0.8) gives (1.2, 0), a level surface,
        // and the thing goes straight back up.
        along = Subtract(units[positive], units[negative]);
        reported = choose(positive, negative);
    } else if (negative >= 0 || positive >= 0) {
        const int side = negative >= 0 ? negative : positive;
        // With one side empty, a piece on the line of motion stands in for the missing neighbour.
        // Without one, the nearest piece alone is the surface.
        if (parallel >= 0) {
            along = Subtract(units[parallel], units[side]);
            reported = choose(parallel, side);
        } else {
            along = units[side];
            reported = side;
        }
    } else {
        along = units[parallel];
    }
    // The surface direction need not have unit length, as whole piece directions are reflected
    // about in the same way.
    reflected = direction.ReflectAbout(along);
    surface.CopyFrom(*pieces[reported]);
}
