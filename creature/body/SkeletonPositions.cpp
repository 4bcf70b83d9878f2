// Where the body stands: the parts placed from the planted foot, the agent's
// box from the extremities, the map's body operations and the draw orders.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "agents/AttributeFlags.h"
#include "agents/CurrentMap.h"
#include "agents/SightGrid.h"
#include "agents/EventScriptNumbers.h"
#include "agents/Vehicle.h"
#include "common/FloatConversion.h"
#include "creature/body/Body.h"
#include "creature/body/CreatureHead.h"
#include "creature/body/Limb.h"
#include "creature/body/Skeleton.h"
#include "display/MainCamera.h"
#include "display/SharedDrawList.h"
#include "world/Map.h"

namespace {

constexpr float kNoObstacle = FLT_MAX;
constexpr float kHeadPointDepth = 6.0f;
constexpr float kHeadEdgeShare = 6.0f;
constexpr int kSecondUpperArm = 10;
constexpr int kSecondForearm = 11;

// Draw-order keys of parts 0-13 by view, and of parts 14-16 by head facing.
constexpr int kViewKeys[4][14] = {
    {1, 0, -1, -2, -3, -1, -2, -3, -1, -2, -1, -2, 1, 2},
    {3, 0, -1, 0, 1, -1, 0, 1, -1, 1, -1, 1, -1, -2},
    {2, 0, -1, -2, -1, 1, 2, 3, -1, -2, 2, 3, -1, 0},
    {2, 0, 1, 2, 3, -1, -2, -1, 2, 3, -1, -2, -1, 0},
};
constexpr int kFacingKeys[4][3] = {{1, 1, 2}, {-5, -5, -4}, {-3, 3, 2}, {3, -3, 2}};

Vector2D Moved(const Vector2D& point, float dx, float dy) { return Vector2D(point.x + dx, point.y + dy); }

// The planted foot, from which every part is placed in whole pixels, held
// within the coordinate limit: a body flung beyond it stops there, and the
// parts' places, the foot's plus a few hundred pixels, stay far inside an
// int.
Vector2D Held(const Vector2D& point) {
    return Vector2D(float_conversion::Clamp(point.x), float_conversion::Clamp(point.y));
}

// std::lround's result as an int, without the library call for every
// coordinate a world holds (Round gives the same there).
[[gnu::always_inline]] inline int RoundedCoordinate(float value) {
    constexpr float kLimit = static_cast<float>(float_conversion::kCoordinateLimit);
    if (value > -kLimit && value < kLimit)
        return float_conversion::Round(value);
    return static_cast<int>(std::lround(value));
}

}  // namespace

inline const std::uint8_t* Skeleton::PlacedPoints(int part) {
    PlacedFrame& placed = m_placedFrames[part];
    if (m_limbs[part]->GetFrame() != placed.frame)
        CopyPlacedPoints(part);
    return placed.points;
}

void Skeleton::CopyPlacedPoints(int part) {
    const Limb* limb = m_limbs[part];
    PlacedFrame& placed = m_placedFrames[part];
    placed.frame = static_cast<std::uint8_t>(limb->GetFrame());
    placed.points[0] = static_cast<std::uint8_t>(limb->X0());
    placed.points[1] = static_cast<std::uint8_t>(limb->Y0());
    placed.points[2] = static_cast<std::uint8_t>(limb->X1());
    placed.points[3] = static_cast<std::uint8_t>(limb->Y1());
}

void Skeleton::UpdatePositions() {
    if (!m_body)
        return;
    // Copies made before any table changed are made again.
    if (BodyPart::GetTablesGeneration() != m_tablesGeneration) {
        m_tablesGeneration = BodyPart::GetTablesGeneration();
        for (PlacedFrame& placed : m_placedFrames)
            placed.frame = 0xFF;
        m_bodyFrame = 0xFF;
        m_attachFrame = 0xFF;
    }
    bool jointsChanged = false;
    if (m_body->GetFrame() != m_bodyFrame) {
        m_bodyFrame = static_cast<std::uint8_t>(m_body->GetFrame());
        for (int joint = 0; joint < kChainCount; ++joint) {
            m_bodyJoints[joint][0] = static_cast<std::uint8_t>(m_body->JointX(joint));
            m_bodyJoints[joint][1] = static_cast<std::uint8_t>(m_body->JointY(joint));
        }
        jointsChanged = true;
    }
    // A limb's place is the body's plus a whole offset that the body's
    // joint and the frames of the chain up to it decide: a chain whose
    // frames and joint did not change keeps its offsets and reach. A walk
    // changes a frame or two a tick. Chain by chain, laid out whole by the
    // compiler.
    const auto measureChain = [&]<int chain>(std::integral_constant<int, chain>) {
        constexpr int first = kChainFirstPart[chain], count = kChainLength[chain];
        bool changed = jointsChanged;
        for (int i = 0; i < count; ++i) {
            if (m_limbs[first + i]->GetFrame() != m_placedFrames[first + i].frame) {
                CopyPlacedPoints(first + i);
                changed = true;
            }
        }
        if (!changed)
            return;
        int x = m_bodyJoints[chain][0], y = m_bodyJoints[chain][1];
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* points = m_placedFrames[first + i].points;
            const int x0 = points[0], y0 = points[1];
            m_partOffsets[first + i][0] = x - x0;
            m_partOffsets[first + i][1] = y - y0;
            x += points[2] - x0;
            y += points[3] - y0;
        }
        m_placedReaches[chain][0] = x - m_bodyJoints[chain][0];
        m_placedReaches[chain][1] = y - m_bodyJoints[chain][1];
    };
    [&]<int... chains>(std::integer_sequence<int, chains...>) {
        (measureChain(std::integral_constant<int, chains>{}), ...);
    }
    (std::make_integer_sequence<int, kChainCount>{});
    downFootPosition = Held(downFootPosition);
    const int d = downFoot == 0 ? kFirstLeg : kSecondLeg;
    // The planted foot hangs from the planted chain's joint by its reach.
    const float baseX = downFootPosition.x - static_cast<float>(m_placedReaches[d][0]);
    const float baseY = downFootPosition.y - static_cast<float>(m_placedReaches[d][1]);
    const int bodyX = RoundedCoordinate(baseX - static_cast<float>(m_bodyJoints[d][0]));
    const int bodyY = RoundedCoordinate(baseY - static_cast<float>(m_bodyJoints[d][1]));
    m_body->SetPosition(bodyX, bodyY);
    // The chains' parts: 0 and 2-13.
    const auto place = [&](int part) {
        m_limbs[part]->SetPosition(bodyX + m_partOffsets[part][0], bodyY + m_partOffsets[part][1]);
    };
    place(0);
    for (int part = 2; part < CreatureHead::kFirstAttachedPart; ++part)
        place(part);
    // The head is chain 0's only part (GetHead, without the call).
    CreatureHead* head = static_cast<CreatureHead*>(m_limbs[0]);
    if (m_attachedPlacedHere) {
        head->SetFacingFor(view);
        if (head->GetFrame() != m_attachFrame) {
            m_attachFrame = static_cast<std::uint8_t>(head->GetFrame());
            for (int k = 0; k < CreatureHead::kAttachedCount; ++k) {
                m_attachPoints[k][0] = static_cast<std::uint8_t>(head->AttachX(k));
                m_attachPoints[k][1] = static_cast<std::uint8_t>(head->AttachY(k));
            }
        }
        const int headX = head->GetX(), headY = head->GetY();
        for (int k = 0; k < CreatureHead::kAttachedCount; ++k) {
            const int part = CreatureHead::kFirstAttachedPart + k;
            if (!m_limbs[part])
                continue;
            const std::uint8_t* points = PlacedPoints(part);
            m_limbs[part]->SetPosition(headX + m_attachPoints[k][0] - points[0],
                                       headY + m_attachPoints[k][1] - points[1]);
        }
    } else {
        head->PositionAttachedParts(view);
    }
    PlaceExtremities(d, baseX, baseY);
}

void Skeleton::ShiftPositions() {
    downFootPosition = Held(downFootPosition);
    const int d = downFoot == 0 ? kFirstLeg : kSecondLeg;
    // The planted chain's reach at the frames it was placed at.
    const float baseX = downFootPosition.x - static_cast<float>(m_placedReaches[d][0]);
    const float baseY = downFootPosition.y - static_cast<float>(m_placedReaches[d][1]);
    const int dx = RoundedCoordinate(baseX - static_cast<float>(m_bodyJoints[d][0])) - m_body->GetX();
    const int dy = RoundedCoordinate(baseY - static_cast<float>(m_bodyJoints[d][1])) - m_body->GetY();
    // Every part stands at the body's place plus a whole offset that the
    // frames alone decide.
    if (dx != 0 || dy != 0) {
        m_body->SetPosition(m_body->GetX() + dx, m_body->GetY() + dy);
        for (Limb* limb : m_limbs)
            if (limb)
                limb->SetPosition(limb->GetX() + dx, limb->GetY() + dy);
    }
    PlaceExtremities(d, baseX, baseY);
}

void Skeleton::PlaceExtremities(int d, float baseX, float baseY) {
    extremities[d] = downFootPosition;
    // The other foot, the hands and the tail tip hang from their joints the
    // same way, measured from the planted foot's joint.
    for (int chain = kFirstLeg; chain < kChainCount; ++chain) {
        if (chain == d)
            continue;
        extremities[chain] = Vector2D(baseX - static_cast<float>(m_bodyJoints[d][0] - m_bodyJoints[chain][0]) +
                                          static_cast<float>(m_placedReaches[chain][0]),
                                      baseY - static_cast<float>(m_bodyJoints[d][1] - m_bodyJoints[chain][1]) +
                                          static_cast<float>(m_placedReaches[chain][1]));
    }
    upFootPosition = extremities[d == kFirstLeg ? kSecondLeg : kFirstLeg];
    const BodyPart* head = m_limbs[0];
    const float headLeft = static_cast<float>(head->GetX());
    const float headTop = static_cast<float>(head->GetY());
    const float headWidth = static_cast<float>(head->GetWidth());
    const float headHeight = static_cast<float>(head->GetHeight());
    extremities[kHeadPoint] = Vector2D(headLeft + 0.5f * headWidth, headTop + headHeight / kHeadPointDepth);
    float left = extremities[0].x, right = extremities[0].x, top = extremities[0].y, bottom = extremities[0].y;
    for (const Vector2D& point : extremities) {
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        top = std::min(top, point.y);
        bottom = std::max(bottom, point.y);
    }
    left = std::min(left, headLeft + headWidth / kHeadEdgeShare);
    right = std::max(right, headLeft + headWidth - headWidth / kHeadEdgeShare);
    boxLeft = left;
    boxRight = right;
    boxTop = top;
    boxBottom = bottom;
    position = Vector2D(left, top);
    width = right - left;
    height = bottom - top;
    NotePlaceChanged(*this);
}

void Skeleton::RecordPrevious() {
    m_previousUpFoot = upFootPosition;
    m_previousTop = boxTop;
}

void Skeleton::UpdateBody() {
    UpdatePositions();
    StepAlongFloor();
    DrawOrderPass();
}

void Skeleton::StepAlongFloor() {
    if (!running || !m_body || unplaced)
        return;
    Vector2D place;
    bool wallHit = false, footChange = false, falling = false;
    int side = 0;
    if (movementStatus == movementInVehicle) {
        // In a cabin the step lands on the cabin's floor or is held off its
        // sides; nothing falls.
        const FloatRect cabin = CarrierCabin();
        Map::StepBodyInCabin(downFootPosition, upFootPosition, boxLeft, boxRight, cabin.left, cabin.right, cabin.top,
                             cabin.bottom, place, wallHit, side, footChange);
    } else {
        Map* map = CurrentMap();
        if (!map)
            return;
        map->StepBodyAlongFloor(downFootPosition, m_previousUpFoot, upFootPosition, boxLeft, boxRight, m_previousTop,
                                boxTop, permeability, view == 2, place, upslope, downslope, wallHit, side, footChange,
                                falling, m_walkingRooms);
    }
    // The parts stand where they stood unless the step moved the planted
    // foot or planted the other one: most steps of a walk do neither. No
    // frame changed since the placing before the step, so either way they
    // all move by the same whole distance.
    const bool moved = footChange || std::memcmp(&place, &downFootPosition, sizeof place) != 0;
    if (footChange)
        downFoot = static_cast<std::uint8_t>(1 - downFoot);
    downFootPosition = place;
    if (moved)
        ShiftPositions();
    RecordPrevious();
    if (falling) {
        atRest = false;
        velocity = Vector2D();
    }
    if (wallHit) {
        lastWallHit = side;
        SKIVVar zero;
        zero.SetInteger(0);
        ExecuteScriptForEvent(eventBump, selfHandle, zero, zero);
    }
}

FloatRect Skeleton::CarrierCabin() const { return carrier.GetVehicle().GetAbsoluteCabin(); }

void Skeleton::PlantLowerFoot() {
    downFoot = 0;
    downFootPosition = Vector2D(0.0f, 0.0f);
    UpdatePositions();
    if (extremities[kSecondFoot].y > 0.0f) {
        downFoot = 1;
        downFootPosition = extremities[kSecondFoot];
    }
}

void Skeleton::MoveTo(float x, float y) {
    if (!m_body) {
        Agent::MoveTo(x, y);
        return;
    }
    upFootPosition = Vector2D(kUnset, kUnset);
    m_previousTop = kUnset;
    PlantLowerFoot();
    downFootPosition = Moved(downFootPosition, x - boxLeft, y - boxTop);
    UpdatePositions();
    RecordPrevious();
    atRest = false;
}

void Skeleton::MoveFootTo(float x, float y) {
    if (!m_body)
        return;
    upFootPosition = Vector2D(kUnset, kUnset);
    m_previousTop = kUnset;
    PlantLowerFoot();
    downFootPosition = Vector2D(x, y);
    UpdatePositions();
    RecordPrevious();
    atRest = false;
}

bool Skeleton::TestMoveFootTo(float x, float y, bool forced) {
    return TestMoveBy(x - downFootPosition.x, y - downFootPosition.y, forced);
}

void Skeleton::MoveBy(float dx, float dy) {
    if (!m_body) {
        Agent::MoveBy(dx, dy);
        return;
    }
    downFootPosition = Moved(downFootPosition, dx, dy);
    UpdatePositions();
    RecordPrevious();
    atRest = false;
}

bool Skeleton::TestMoveBy(float dx, float dy, bool forced) {
    if (!forced && !(attributes & attributeSufferCollisions))
        return true;
    if (movementStatus == movementFloating || movementStatus == movementCarried)
        return true;
    if (!m_body)
        return true;
    const Vector2D first = Moved(extremities[kFirstFoot], dx, dy), second = Moved(extremities[kSecondFoot], dx, dy);
    if (movementStatus == movementInVehicle) {
        const FloatRect cabin = CarrierCabin();
        return Map::TestBodyInCabin(first, second, boxTop + dy, cabin.left, cabin.right, cabin.top, cabin.bottom);
    }
    Map* map = CurrentMap();
    if (!map)
        return true;
    return map->TestBodyInRoomSystem(first, second, boxTop + dy, permeability);
}

bool Skeleton::TestMoveTo(float x, float y, bool forced) { return TestMoveBy(x - boxLeft, y - boxTop, forced); }

bool Skeleton::TestCurrentLocation(bool forced) { return TestMoveBy(0.0f, 0.0f, forced); }

bool Skeleton::IsValidInRoomSystem() {
    if (!(attributes & attributeSufferCollisions))
        return true;
    Map* map = CurrentMap();
    if (!map || !m_body)
        return true;
    return map->TestBodyInRoomSystem(extremities[kFirstFoot], extremities[kSecondFoot], boxTop, permeability);
}

float Skeleton::GetDistanceToObstacle(int direction) {
    if (!m_body)
        return kNoObstacle;
    bool hit = false, answered = false;
    float distance = kNoObstacle;
    if (movementStatus == movementAutonomous) {
        Map* map = CurrentMap();
        answered = map && map->GetBodyDistanceToObstacle(extremities[kFirstFoot], extremities[kSecondFoot], boxTop,
                                                         direction, range, permeability, hit, distance);
    } else if (movementStatus == movementInVehicle) {
        const FloatRect cabin = CarrierCabin();
        answered =
            Map::GetBodyDistanceToCabinWall(extremities[kFirstFoot], extremities[kSecondFoot], boxTop, direction, range,
                                            cabin.left, cabin.right, cabin.top, cabin.bottom, hit, distance);
    }
    return answered && hit ? distance : kNoObstacle;
}

bool Skeleton::MoveToSafePlace(const Vector2D& point) {
    Map* map = CurrentMap();
    if (!map || !m_body)
        return false;
    const float dx = point.x - downFootPosition.x, dy = point.y - downFootPosition.y;
    Vector2D found;
    if (!map->FindSafeBodyLocation(Moved(extremities[kFirstFoot], dx, dy), Moved(extremities[kSecondFoot], dx, dy),
                                   boxTop + dy, downFoot == 1, permeability, found))
        return false;
    downFootPosition = found;
    UpdatePositions();
    RecordPrevious();
    atRest = false;
    return true;
}

bool Skeleton::MoveToSafePlaceGivenCurrentLocation() {
    if (!m_body)
        return true;
    return MoveToSafePlace(downFootPosition);
}

void Skeleton::HandleMovementWhenAutonomous() {
    if (atRest || !m_body)
        return;
    Map* map = CurrentMap();
    if (!map)
        return;
    MoveBodyOneTick([&](const Vector2D& first, const Vector2D& second, Vector2D& place, bool& collided, int& wall,
                        bool& landed, int& foot, Vector2D& at) {
        map->MoveBody(first, second, boxTop, (attributes & attributeSufferPhysics) != 0,
                      (attributes & attributeSufferCollisions) ? permeability : 0, elasticityFactor, aeroFactor,
                      gravity, place, velocity, collided, wall, landed, foot, at);
    });
}

void Skeleton::HandleMovementWhenInVehicle() {
    if (atRest || !m_body || !carrier.IsVehicle())
        return;
    const FloatRect cabin = CarrierCabin();
    MoveBodyOneTick([&](const Vector2D& first, const Vector2D& second, Vector2D& place, bool& collided, int& wall,
                        bool& landed, int& foot, Vector2D& at) {
        Map::MoveBodyInCabin(first, second, boxTop, (attributes & attributeSufferPhysics) != 0, elasticityFactor,
                             aeroFactor, gravity, cabin.left, cabin.right, cabin.top, cabin.bottom, place, velocity,
                             collided, wall, landed, foot, at);
    });
}

template <class Step>
void Skeleton::MoveBodyOneTick(Step step) {
    Vector2D place = downFootPosition;
    bool collided = false, landed = false;
    int wall = 0, foot = 0;
    Vector2D at;
    step(extremities[kFirstFoot], extremities[kSecondFoot], place, collided, wall, landed, foot, at);
    // A landing gives the point where the landing foot touched the floor:
    // that foot is planted there, whichever foot was down before.
    downFootPosition = place;
    if (landed) {
        atRest = true;
        downFoot = static_cast<std::uint8_t>(foot == 0 ? 0 : 1);
    }
    UpdatePositions();
    RecordPrevious();
    if (collided) {
        lastWallHit = wall;
        SKIVVar p1, p2;
        p1.SetFloat(at.x);
        p2.SetFloat(at.y);
        ExecuteScriptForEvent(eventCollision, selfHandle, p1, p2);
    }
}

// --- Draw orders ----------------------------------------------------------------

void Skeleton::BuildDrawOrders() {
    for (int v = 0; v < kViewCount; ++v) {
        for (int h = 0; h < kViewCount; ++h) {
            auto& order = m_drawOrders[v][h];
            for (int p = 0; p < kPartCount; ++p)
                order[p] = static_cast<std::uint8_t>(p);
            auto key = [&](int p) { return p < 14 ? kViewKeys[v][p] : kFacingKeys[h][p - 14]; };
            std::stable_sort(order.begin(), order.end(),
                             [&](std::uint8_t a, std::uint8_t b) { return key(a) < key(b); });
        }
    }
    m_lastPass = DrawOrderPassRecord();
}

void Skeleton::DrawOrderPass() {
    if (!m_body)
        return;
    const int plane = m_body->GetPlane();
    // Nothing carried, the usual case, takes no count of a handle.
    AgentHandle held;
    if (!carried.IsNull())
        held = carried;
    Agent* heldAgent = held.IsValid() ? held.GetAgentPointer() : nullptr;
    const int facing = static_cast<const CreatureHead*>(m_limbs[0])->GetHeadFacing() & 3;
    // The pass would change nothing when the plane still holds the parts in
    // the order the last pass left, with the same settings: every pose step
    // of a walking creature comes here.
    if (!m_planeStamp || m_planeStampPlane != plane) {
        m_planeStamp = theSharedDrawList().GetPlaneStampSlot(plane);
        m_planeStampPlane = plane;
    }
    const DrawOrderPassRecord wanted{true, plane, view & 3, facing, m_cameraShy, 0};
    if (!heldAgent && m_lastPass.done && m_lastPass.plane == wanted.plane && m_lastPass.view == wanted.view &&
        m_lastPass.facing == wanted.facing && m_lastPass.shy == wanted.shy && m_lastPass.stamp == *m_planeStamp)
        return;
    for (std::uint8_t p : m_drawOrders[view & 3][facing]) {
        if (heldAgent && view == 2 && p == kSecondUpperArm)
            heldAgent->ChangePhysicalPlane(plane);
        BodyPart* part = GetPart(p);
        part->SetCameraShyness(m_cameraShy);
        part->SetPlane(plane);
        if (heldAgent && view != 2 && p == kSecondForearm)
            heldAgent->ChangePhysicalPlane(plane);
    }
    // A locked list took none of it: the next pass must be made in full.
    m_lastPass = DrawOrderPassRecord();
    if (!heldAgent && !theMainCamera().GetDrawList().IsLocked()) {
        m_lastPass = wanted;
        m_lastPass.stamp = *m_planeStamp;
    }
}
