#pragma once
// A compound agent with a cabin: a rectangle, fixed relative to the
// vehicle, in which it carries any number of passengers. Passengers ride
// in movement status 3, move with the vehicle and are drawn just in front
// of it.
#include <vector>

#include "agents/CompoundAgent.h"
#include "common/FloatRect.h"

class Vehicle : public CompoundAgent {
public:
    Vehicle();
    Vehicle(int family, int genus, int species, int uniqueIdentifier, const FilePath& gallery, int imageCount,
            int firstImage, int plane);
    ~Vehicle() override;

    const char* GetClassName() const override { return "Vehicle"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    void SetCameraShyness(bool shy) override;
    AgentHandle GetCarried() override;
    void Kill() override;
    void BreakLinksToOtherAgents() override;
    void MoveTo(float x, float y) override;
    int GetPlaneForCarriedAgent() override { return GetPassengerPlane(); }
    void ChangePhysicalPlane(int plane) override;
    void Update() override;
    bool CanStartCarrying(const AgentHandle& other) override;
    void StartCarrying(const AgentHandle& other) override;
    void StopCarrying(const AgentHandle& other) override;
    void ChangePartPlane(int plane, int part) override;

    int GetPassengerPlane() { return GetPlane(0) + cabinPlane; }
    // GPAS: rectToUse 1 searches the cabin, anything else the bounding box.
    void GrabPassengers(int family, int genus, int species, int rectToUse);
    // SPAS: messages 14 and 4 to the agent; it boards when it handles them.
    void PickUpPassenger(const AgentHandle& agent);
    // DPAS: every matching passenger leaves (0 matches anything).
    void DropPassengers(int family, int genus, int species);
    // RPAS: a forced drop.
    void DropPassenger(const AgentHandle& agent);
    void MovePassengersBy(const Vector2D& delta);

    // Relative to the vehicle's position.
    const FloatRect& GetCabin() const { return cabin; }
    FloatRect GetAbsoluteCabin() const;
    void SetCabin(const FloatRect& rect) { cabin = rect; }
    int GetCabinPlane() const { return cabinPlane; }
    void SetCabinPlane(int plane);
    int GetCabinCapacity() const { return cabinCapacity; }
    void SetCabinCapacity(int capacity) { cabinCapacity = capacity; }
    int GetCabinRoom() const { return cabinRoom; }
    void SetCabinRoom(int room) { cabinRoom = room; }
    const std::vector<AgentHandle>& GetPassengers() const { return passengers; }

private:
    // Every valid passenger onto the passenger plane (plus its place in the
    // list when the capacity is set).
    void PlacePassengerPlanes();
    // The outline of the cabin while the debug map is shown.
    void DrawCabinOutline();

    FloatRect cabin;
    int cabinPlane = 1;
    int cabinCapacity = 0;
    int cabinRoom = -1;
    std::vector<AgentHandle> passengers;
};
