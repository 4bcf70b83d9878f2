/*
 * Keeps a list of passenger handles in step with the vehicle that carries them. Boarding starts
 * with messages to an agent and ends in StartCarrying, which links both sides, fits the passenger
 * into the cabin and runs the vehicle's script. Leaving goes through DropFromVehicle and the
 * passenger's own drop rules, and ends in StopCarrying, which undoes the link. In between, moves,
 * plane changes and camera shyness are passed on to the passengers. The list may hold handles of
 * dead agents, so each use of a passenger is preceded by a validity test.
 */
#include "agents/Vehicle.h"

#include "agents/AgentManager.h"
#include "agents/AttributeFlags.h"
#include "agents/EventScriptNumbers.h"
#include "agents/MessageNumbers.h"
#include "agents/VehiclePassengers.h"
#include "common/AppHost.h"
#include "common/ClassRegistry.h"
#include "common/FloatConversion.h"
#include "common/OmbrelianArchive.h"
#include "common/Random.h"
#include "display/MainCamera.h"
#include "world/World.h"

#include <algorithm>

namespace {
PersistantObject* MakeVehicle() { return new Vehicle; }
const int vehicleRegistration = ClassRegistry::Register("Vehicle", MakeVehicle);

constexpr int kVehicleTypeWord = agentTypeAgent | agentTypeCompound | agentTypeVehicle;
// More passengers than a world holds agents: a damaged file.
constexpr int32_t kMostPassengers = 1 << 20;

// A variable explicitly set to the integer 0, used as both parameters of the messages that
// PickUpPassenger sends.
SKIVVar IntegerZero() {
    SKIVVar zero;
    zero.SetInteger(0);
    return zero;
}

int RoundedInVehicle(float value) { return float_conversion::Round(value); }
}  // namespace

// The cabin fields keep their initial values from the class; Read fills them in for a loaded
// vehicle. The type word is set only when the base constructors reported no error.
Vehicle::Vehicle() {
    if (constructionError.empty())
        typeWord = kVehicleTypeWord;
}

Vehicle::Vehicle(int family, int genus, int species, int uniqueIdentifier, const FilePath& gallery, int imageCount,
                 int firstImage, int plane)
    : CompoundAgent(family, genus, species, uniqueIdentifier, gallery, imageCount, firstImage, plane) {
    if (!constructionError.empty())
        return;
    Guarded(
        [&] {
            // The cabin is relative to the vehicle's position, so 0, 0 to width, height covers the
            // whole vehicle until SetCabin narrows it. The size comes from the base constructor,
            // which is why a failed one returns before this.
            cabin.top = 0.0f;
            cabin.left = 0.0f;
            cabin.right = width;
            cabin.bottom = height;
            cabinPlane = 1;
            // Zero means no limit on passengers, and it also puts them all on one plane instead of
            // one plane each.
            cabinCapacity = 0;
            cabinRoom = -1;
            attributes = attributeGreedyCabin;
            clickAction = messageActivate1;
            carried = AgentHandle();
            typeWord = kVehicleTypeWord;
        },
        "NLE0011: Unknown exception caught in vehicle constructor");
}

Vehicle::~Vehicle() = default;

// Read takes the values back in exactly this order, so a change here needs the same change there.
bool Vehicle::Write(OmbrelianArchive& archive) const {
    if (!CompoundAgent::Write(archive))
        return false;
    archive.WriteFloatRect(cabin);
    archive.WriteInt32(static_cast<int32_t>(cabinPlane));
    archive.WriteInt32(static_cast<int32_t>(passengers.size()));
    for (const AgentHandle& passenger : passengers) {
        AgentHandle copy = passenger;
        WriteAgentHandle(archive, copy);
    }
    archive.WriteInt32(static_cast<int32_t>(cabinCapacity));
    archive.WriteInt32(static_cast<int32_t>(cabinRoom));
    return true;
}

bool Vehicle::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !CompoundAgent::Read(archive))
        return false;
    archive.ReadFloatRect(cabin);
    int32_t value = 0;
    archive.ReadInt32(value);
    cabinPlane = value;
    int32_t count = 0;
    archive.ReadInt32(count);
    // Checked before the list is touched, so a bad count neither loops nor clears the passengers.
    // The base part, cabin and cabin plane have already been overwritten by then, so the object is
    // only partly loaded when this returns false.
    if (count < 0 || count > kMostPassengers)
        return false;
    passengers.clear();
    // List order is kept because, with a capacity set, a passenger's index decides its plane.
    for (int32_t i = 0; i < count; ++i) {
        AgentHandle passenger;
        ReadAgentHandle(archive, passenger);
        passengers.push_back(std::move(passenger));
    }
    archive.ReadInt32(value);
    cabinCapacity = value;
    archive.ReadInt32(value);
    cabinRoom = value;
    return true;
}

// With the vehicle at x 100 and a cabin from 10 to 60, the result runs from 110 to 160. It is
// worked out afresh on each call, so it follows the vehicle.
FloatRect Vehicle::GetAbsoluteCabin() const {
    FloatRect absolute;
    absolute.left = position.x + cabin.left;
    absolute.right = position.x + cabin.right;
    absolute.top = position.y + cabin.top;
    absolute.bottom = position.y + cabin.bottom;
    return absolute;
}

// Part 0 is set to the plane it already has, just to go through ChangePartPlane, which puts the
// passengers on the new cabin plane.
void Vehicle::SetCabinPlane(int plane) {
    cabinPlane = plane;
    ChangePartPlane(GetPlane(0), 0);
}

// The vehicle's setting overrides the passengers' own while they ride; StopCarrying gives each one
// its own attribute back.
void Vehicle::SetCameraShyness(bool shy) {
    CompoundAgent::SetCameraShyness(shy);
    // Invalid passengers are skipped: a dead one has nothing left to hide.
    for (AgentHandle& passenger : passengers)
        if (passenger.IsValid())
            passenger.GetAgentPointer()->SetCameraShyness(shy);
}

// One passenger picked at random, or a null handle when the list is empty. The pick is not tested
// for validity, so a caller must do that.
AgentHandle Vehicle::GetCarried() {
    if (passengers.empty())
        return AgentHandle();
    return passengers[static_cast<size_t>(RandomInt(0, static_cast<int>(passengers.size()) - 1))];
}

// Passengers are let go before the base class kills the vehicle, because each drop calls back into
// its StopCarrying and runs its script. A vehicle already garbaged skips both steps.
void Vehicle::Kill() {
    if (garbaged)
        return Agent::Kill();
    BreakLinksToOtherAgents();
    CompoundAgent::Kill();
}

void Vehicle::BreakLinksToOtherAgents() {
    while (!passengers.empty()) {
        // The raw pointer: a copy of a dead passenger's handle reads as null.
        const Agent* front = passengers.front().GetAgentPointer();
        // A copy, because StopCarrying erases the list entry while the drop is still using the
        // handle it was given.
        AgentHandle first = passengers.front();
        if (first.IsValid())
            DropFromVehicle(*this, first);
        // A dead entry, or a drop that left the entry in place, goes here.
        if (!passengers.empty() && passengers.front().GetAgentPointer() == front)
            passengers.erase(passengers.begin());
    }
    CompoundAgent::BreakLinksToOtherAgents();
}

void Vehicle::MoveTo(float x, float y) {
    // Saved first, as the base call changes position. Going from 100, 50 to 110, 45 shifts the
    // passengers by 10, -5, so they keep their places in the cabin.
    const Vector2D before = position;
    CompoundAgent::MoveTo(x, y);
    if (x != before.x || y != before.y)
        MovePassengersBy(Vector2D(x - before.x, y - before.y));
}

void Vehicle::MovePassengersBy(const Vector2D& delta) {
    for (AgentHandle& passenger : passengers)
        if (passenger.IsValid())
            passenger.GetAgentPointer()->MoveBy(delta.x, delta.y);
}

// The base call comes first, since the passengers' plane is derived from the plane of part 0.
void Vehicle::ChangePhysicalPlane(int plane) {
    CompoundAgent::ChangePhysicalPlane(plane);
    PlacePassengerPlanes();
}

// Only part 0 matters to the passengers, because their plane is GetPlane(0) plus cabinPlane.
void Vehicle::ChangePartPlane(int plane, int part) {
    CompoundAgent::ChangePartPlane(plane, part);
    if (part == 0)
        PlacePassengerPlanes();
}

void Vehicle::PlacePassengerPlanes() {
    const int plane = GetPlaneForCarriedAgent();
    // With part 0 on plane 500, cabinPlane 1 and a capacity of 3, passengers get 501, 502 and 503;
    // with capacity 0 all get 501. A dead entry still uses up its index.
    for (size_t i = 0; i < passengers.size(); ++i) {
        AgentHandle& passenger = passengers[i];
        if (passenger.IsValid())
            passenger.GetAgentPointer()->ChangePhysicalPlane(plane + (cabinCapacity != 0 ? static_cast<int>(i) : 0));
    }
}

void Vehicle::Update() {
    CompoundAgent::Update();
    if (theMainCamera().IsMapImageShown())
        DrawCabinOutline();
}

void Vehicle::DrawCabinOutline() {
    // The corners are rounded once and shared, so the four sides meet.
    const FloatRect box = GetAbsoluteCabin();
    const int left = RoundedInVehicle(box.left);
    const int top = RoundedInVehicle(box.top);
    const int right = RoundedInVehicle(box.right);
    const int bottom = RoundedInVehicle(box.bottom);
    constexpr int kWhite = 255;
    DrawLine(left, top, right, top, kWhite, kWhite, kWhite, 0, 0, 0);
    DrawLine(left, bottom, right, bottom, kWhite, kWhite, kWhite, 0, 0, 0);
    DrawLine(left, top, left, bottom, kWhite, kWhite, kWhite, 0, 0, 0);
    DrawLine(right, top, right, bottom, kWhite, kWhite, kWhite, 0, 0, 0);
    linesDrawn = true;
}

bool Vehicle::CanStartCarrying(const AgentHandle& other) {
    // Counts every entry in the list, dead ones included; capacity 0 skips the test.
    if (cabinCapacity != 0 && passengers.size() >= static_cast<size_t>(cabinCapacity))
        return false;
    AgentHandle agent = other;
    if (!agent.IsValid())
        return false;
    const Agent& passenger = *agent.GetAgentPointer();
    // One unit is kept back on each axis and the comparison is strict: a cabin 100 wide takes a
    // passenger narrower than 99.
    return cabin.right - cabin.left - 1.0f > passenger.width && cabin.bottom - cabin.top - 1.0f > passenger.height;
}

// Tests neither capacity nor size; CanStartCarrying is where those are checked.
void Vehicle::StartCarrying(const AgentHandle& other) {
    AgentHandle agent = other;
    if (!agent.IsValid())
        return;
    Agent& passenger = *agent.GetAgentPointer();
    passenger.carrier = selfHandle;
    passengers.push_back(agent);
    // Through the setter, so a floating agent leaves the camera's list.
    passenger.SetMovementStatus(movementInVehicle);
    // The passenger starts still but awake: its cabin step returns at once while atRest is set, so
    // without this it might hang where it boarded.
    passenger.velocity = Vector2D(0.0f, 0.0f);
    passenger.atRest = false;

    const FloatRect box = GetAbsoluteCabin();
    const float x = passenger.position.x;
    const float y = passenger.position.y;
    const float w = passenger.width;
    const float h = passenger.height;
    // A passenger already inside the cabin, at least one unit from every side, stays where it is.
    if (!(x >= box.left + 1.0f && x + w <= box.right - 1.0f && y >= box.top + 1.0f && y + h <= box.bottom - 1.0f)) {
        const float cx = x + w / 2.0f;
        const float cy = y + h / 2.0f;
        // With its centre inside, it is pushed in only as far as needed. In a cabin from 100 to
        // 200, a passenger 20 wide at x 95 moves to 101, and one at 185 moves to 179.
        if (box.left < cx && cx < box.right && box.top < cy && cy < box.bottom) {
            const float newX =
                x < box.left + 1.0f ? box.left + 1.0f : (x + w > box.right - 1.0f ? box.right - 1.0f - w : x);
            const float newY =
                y < box.top + 1.0f ? box.top + 1.0f : (y + h > box.bottom - 1.0f ? box.bottom - 1.0f - h : y);
            passenger.MoveTo(newX, newY);
        } else {
            // Otherwise it is centred across the cabin and stands one unit above the floor: x 140
            // for the same passenger, and y 49 if it is 30 high and the floor is at 80.
            passenger.MoveTo(box.left + ((box.right - box.left) - w) / 2.0f, box.bottom - 1.0f - h);
        }
    }

    // The passenger is already in the list, so size - 1 is its index and the plane agrees with
    // PlacePassengerPlanes.
    const int plane = GetPlaneForCarriedAgent();
    if (plane != -1)
        passenger.ChangePhysicalPlane(cabinCapacity == 0 ? plane : plane + static_cast<int>(passengers.size()) - 1);
    passenger.SetCameraShyness((attributes & attributeCameraShy) != 0);
    // Last, so the script sees the passenger linked, placed and on its plane.
    ExecuteScriptForEvent(eventGotCarriedAgent, agent, SKIVVar(), SKIVVar());
}

void Vehicle::StopCarrying(const AgentHandle& other) {
    AgentHandle agent = other;
    auto found = std::find(passengers.begin(), passengers.end(), agent);
    // Only a passenger can leave; anything else leaves the list intact.
    if (found == passengers.end())
        return;
    // Erased before the validity test, so a dead passenger still leaves the list, though without a
    // script.
    passengers.erase(found);
    if (!agent.IsValid())
        return;
    Agent& passenger = *agent.GetAgentPointer();
    passenger.carrier = AgentHandle();
    // Through the setter, so a floating agent floats from where it got off.
    passenger.SetMovementStatus((passenger.attributes & attributeFloatable) ? movementFloating : movementAutonomous);
    passenger.ChangePhysicalPlane(passenger.GetNormalPlane(0));
    passenger.SetCameraShyness((passenger.attributes & attributeCameraShy) != 0);
    // A passenger that suffers collisions and is now autonomous keeps the vehicle's motion: 1, 0
    // leaving a vehicle at 5, -2 goes on at 6, -2. The others stop.
    if ((passenger.attributes & attributeSufferCollisions) && passenger.movementStatus == movementAutonomous)
        passenger.velocity = Vector2D(passenger.velocity.x + velocity.x, passenger.velocity.y + velocity.y);
    else
        passenger.velocity = Vector2D(0.0f, 0.0f);
    passenger.atRest = false;
    ExecuteScriptForEvent(eventLostCarriedAgent, agent, SKIVVar(), SKIVVar());
}

// Only asks agents to board: the list changes later, when they handle the messages.
void Vehicle::GrabPassengers(int family, int genus, int species, int rectToUse) {
    FloatRect area;
    if (rectToUse == 1) {
        area = GetAbsoluteCabin();
    } else {
        area.left = position.x;
        area.top = position.y;
        area.right = position.x + width;
        area.bottom = position.y + height;
    }
    std::vector<AgentHandle> touching;
    theAgentManager().FindAgentsTouching(
        touching,
        Classifier(static_cast<uint32_t>(family), static_cast<uint32_t>(genus), static_cast<uint32_t>(species), 0),
        area);
    // The vehicle can touch its own rectangle, so it is skipped, as are agents that already have a
    // carrier.
    for (AgentHandle& candidate : touching) {
        if (!candidate.IsValid() || candidate.GetAgentPointer() == this)
            continue;
        AgentHandle carrierOf = candidate.GetAgentPointer()->carrier;
        if (carrierOf.IsInvalid())
            PickUpPassenger(candidate);
    }
}

void Vehicle::PickUpPassenger(const AgentHandle& agent) {
    AgentHandle target = agent;
    if (!target.IsValid())
        return;
    World* world = theAppHost().GetWorld();
    if (!world)
        return;
    world->WriteMessage(selfHandle, target, messageStopHoldingHands, IntegerZero(), IntegerZero(), 0);
    world->WriteMessage(selfHandle, target, messagePickup, IntegerZero(), IntegerZero(), 0);
}

void Vehicle::DropPassengers(int family, int genus, int species) {
    const Classifier pattern(static_cast<uint32_t>(family), static_cast<uint32_t>(genus),
                             static_cast<uint32_t>(species), 0);
    size_t i = 0;
    while (i < passengers.size()) {
        AgentHandle passenger = passengers[i];
        if (passenger.IsValid() && passenger.GetAgentPointer()->classifier.Matches(pattern)) {
            // A removal slides the next passenger into slot i, so i stays put; if the drop left
            // the list as long as before, i must advance or the loop would never end.
            const size_t before = passengers.size();
            DropFromVehicle(*this, passenger);
            if (passengers.size() < before)
                continue;
        }
        ++i;
    }
}

void Vehicle::DropPassenger(const AgentHandle& agent) {
    // DropFromVehicle takes a handle it may change, hence the copy.
    AgentHandle target = agent;
    if (target.IsValid())
        DropFromVehicle(*this, target);
}
