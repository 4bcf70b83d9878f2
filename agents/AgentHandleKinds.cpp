// The handle's checked accessors of the kinds of agent, which need those
// kinds whole.
#include "agents/Agent.h"
#include "agents/CompoundAgent.h"
#include "agents/PointerAgent.h"
#include "agents/Vehicle.h"
#include "creature/Creature.h"

// Two tests must pass, bit 0x04 and the dynamic_cast. They share typeText, so a wrong kind reads
// the same whichever test finds it.
PointerAgent& AgentHandle::GetPointerAgent() const {
    static const char* const typeText = "AHE0009: Attempt to access incorrect type (pointer agent expected)";
    HandledAgent& agent = CheckedAccess(0x04, "AHE0007: Attempt to access NULL handle",
                                        "AHE0008: Attempt to access garbaged handle", typeText);
    auto* pointer = dynamic_cast<PointerAgent*>(&agent);
    if (!pointer)
        throw AgentHandleException(typeText);
    return *pointer;
}

// The cast down from HandledAgent is unchecked and rests on bit 0x08 alone; a class that sets this
// bit must derive from CompoundAgent.
CompoundAgent& AgentHandle::GetCompoundAgent() const {
    return static_cast<CompoundAgent&>(
        CheckedAccess(0x08, "AHE0010: Attempt to access NULL handle", "AHE0011: Attempt to access garbaged handle",
                      "AHE0012: Attempt to access incorrect type (compound agent expected)"));
}

// Bit 0x10 is the only proof of the type here, too, so it must never be set on anything but a
// Vehicle.
Vehicle& AgentHandle::GetVehicle() const {
    return static_cast<Vehicle&>(CheckedAccess(0x10, "AHE0013: Attempt to access NULL handle",
                                               "AHE0014: Attempt to access garbaged handle",
                                               "AHE0015: Attempt to access incorrect type (vehicle expected)"));
}

Creature& AgentHandle::GetCreature() const {
    HandledAgent& agent =
        CheckedAccess(0x40, "AHE0019: Attempt to access NULL handle", "AHE0020: Attempt to access garbaged handle",
                      "AHE0021: Attempt to access incorrect type (creature expected)");
    // The class is checked as well as bit 0x40, so an agent that merely carries the bit ends in an
    // exception and not in a bad reference.
    Creature* creature = dynamic_cast<Creature*>(&agent);
    if (!creature)
        throw AgentHandleException("AHE0021: Attempt to access incorrect type (creature expected)");
    return *creature;
}
