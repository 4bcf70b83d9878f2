// The port upkeep of the agent's update: input activity fades, connections
// that grew too long or left the metaroom break, and the rest are drawn.
#include <bit>
#include <cstdint>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "agents/Agent.h"
#include "agents/EventScriptNumbers.h"
#include "agents/MessageNumbers.h"
#include "common/AppHost.h"
#include "display/EntityImage.h"
#include "display/MainCamera.h"
#include "world/World.h"

namespace {
constexpr int kLineStipple = 4;
constexpr int kLineBaseColour = 155;
constexpr int kLineRedBase = 55;

// The line distances are taken from the application once, at the first test
// of the run, and kept for the rest of it.
struct LineDistances {
    float warnSquared;
    float snapSquared;
};

[[gnu::always_inline]] inline const LineDistances& TheLineDistances() {
    static const LineDistances distances = [] {
        const float warn = theAppHost().GetPortLineWarnDistance();
        const float snap = theAppHost().GetPortLineSnapDistance();
        return LineDistances{warn * warn, snap * snap};
    }();
    return distances;
}

[[gnu::always_inline]] inline Vector2D PortCentreOf(const Agent& agent) {
    return Vector2D(agent.position.x + agent.width * 0.5f, agent.position.y + agent.height * 0.5f);
}

[[gnu::always_inline]] inline bool MetaRoomOf(Map& map, const Agent& agent, int& id) {
    return map.GetMetaRoomIDAt(PortCentreOf(agent), id, agent.metaRoomAnswer);
}

// Both owners' metaroom look-ups, in order, either answer kept or looked up
// again. Out of line: the upkeep's loop then makes no call while both
// answers hold, and keeps its values in registers.
[[gnu::noinline]] bool SameMetaRoomLookedUp(Map& map, const Agent& input, const Agent& output) {
    int inputRoom = -1, outputRoom = -1;
    return MetaRoomOf(map, input, inputRoom) && MetaRoomOf(map, output, outputRoom) && inputRoom == outputRoom;
}

// Whether both owners stand in one metaroom: read from the answers they
// keep while both hold (owners stand still), looked up otherwise.
[[gnu::always_inline]] inline bool SameMetaRoom(Map& map, const Agent& input, const Agent& output) {
    const PlaceAnswer& in = input.metaRoomAnswer;
    const PlaceAnswer& out = output.metaRoomAnswer;
    if (map.KeptAnswerHolds(in, PortCentreOf(input)) && map.KeptAnswerHolds(out, PortCentreOf(output)))
        return in.found && out.found && in.id == out.id;
    return SameMetaRoomLookedUp(map, input, output);
}

// The live agent a handle names, read in place: every connection is tested
// in every tick, and a counted copy would touch each owner twice more.
const Agent* LiveAgent(const AgentHandle& handle) {
    const Agent* agent = handle.GetAgentPointer();
    return agent && !agent->garbaged ? agent : nullptr;
}

// Where a port of a live owner stands, as Port::GetWorldPosition works it
// out, without the call: an owner that is no agent goes through it.
Vector2D PortPosition(const Port& port, const Agent& owner) {
    if (!(owner.typeWord & agentTypeAgent))
        return port.GetWorldPosition();
    const Vector2D& relative = port.GetRelativePosition();
    return Vector2D(owner.position.x + relative.x, owner.position.y + relative.y);
}

// A line end rounded as RoundFloatToInteger rounds (to nearest, halves to
// even, the most negative integer for NaN and beyond the range): the
// processor's conversion in the current mode gives just that, in one
// instruction, for the four ends of every line in every tick.
int RoundedEnd(float value) {
#if defined(__SSE__)
    return _mm_cvtss_si32(_mm_set_ss(value));
#else
    return RoundFloatToInteger(value);
#endif
}

bool InFloatingVehicle(const Agent& agent) {
    const Agent* carrier = LiveAgent(agent.carrier);
    return carrier && (carrier->typeWord & agentTypeVehicle) && carrier->movementStatus == movementFloating;
}

// The test of IsPortConnectionValid, handing out the ports' world positions
// it worked out (when both owners are live) for the line the upkeep draws.
// Written into the upkeep's loop, which runs it for every connection in
// every tick.
[[gnu::always_inline]] inline bool ConnectionHolds(const InputPort& input, const OutputPort& output, AppHost& app,
                                                   const LineDistances& distances, bool& tooLong, Vector2D& from,
                                                   Vector2D& to) {
    const Agent* inputOwner = LiveAgent(input.GetOwner());
    const Agent* outputOwner = LiveAgent(output.GetOwner());
    // A connected port's owner is live (a dying agent breaks its links
    // first); a port without one cannot stay connected all the same.
    if (!inputOwner || !outputOwner) {
        tooLong = false;
        return false;
    }
    from = PortPosition(output, *outputOwner);
    to = PortPosition(input, *inputOwner);
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float d2 = dx * dx + dy * dy;
    tooLong = d2 > distances.warnSquared;
    if (d2 > distances.snapSquared)
        return false;
    World* world = app.GetWorld();
    if (!world || !SameMetaRoom(world->GetMap(), *inputOwner, *outputOwner))
        return false;
    return !InFloatingVehicle(*inputOwner) && !InFloatingVehicle(*outputOwner);
}

[[gnu::always_inline]] inline std::uint64_t Bits(float x, float y) {
    return std::uint64_t{std::bit_cast<std::uint32_t>(x)} | std::uint64_t{std::bit_cast<std::uint32_t>(y)} << 32;
}

// The same bits as Bits(place.x, place.y), in one read.
[[gnu::always_inline]] inline std::uint64_t PlaceBits(const Vector2D& place) {
    static_assert(sizeof(Vector2D) == sizeof(std::uint64_t));
    return std::bit_cast<std::uint64_t>(place);
}

// Whether the input's kept test was worked out from just these owners'
// places and sizes in these rooms.
[[gnu::always_inline]] inline bool HeldTestStands(const InputPort::HeldTest& held, std::uint64_t rooms,
                                                  const Agent& input, const Agent& output) {
    return held.rooms == rooms && held.inputPlace == PlaceBits(input.position) &&
           held.outputPlace == PlaceBits(output.position) && held.inputSize == Bits(input.width, input.height) &&
           held.outputSize == Bits(output.width, output.height);
}

// ConnectionHolds for the upkeep, worked out afresh, with the line's ends
// rounded into the input's held.ends; the whole test kept when it holds.
// Out of line: most ticks answer from the kept test, and the upkeep's loop
// then needs fewer registers.
[[gnu::noinline]] bool TestAndKeep(InputPort& input, const OutputPort& output, AppHost& app, bool& tooLong) {
    InputPort::HeldTest& held = input.heldTest;
    held.rooms = 0;
    Vector2D from, to;
    if (!ConnectionHolds(input, output, app, TheLineDistances(), tooLong, from, to))
        return false;
    held.ends = LineEnds{RoundedEnd(from.x), RoundedEnd(from.y), RoundedEnd(to.x), RoundedEnd(to.y)};
    // Holding, both owners are live agents and a world stands. Only plain
    // agents' port places are their owners' places plus the ports' own.
    const Agent& inputOwner = *LiveAgent(input.GetOwner());
    const Agent& outputOwner = *LiveAgent(output.GetOwner());
    if ((inputOwner.typeWord & agentTypeAgent) && (outputOwner.typeWord & agentTypeAgent)) {
        held.inputPlace = PlaceBits(inputOwner.position);
        held.outputPlace = PlaceBits(outputOwner.position);
        held.inputSize = Bits(inputOwner.width, inputOwner.height);
        held.outputSize = Bits(outputOwner.width, outputOwner.height);
        held.tooLong = tooLong;
        held.rooms = app.GetWorld()->GetMap().GetRoomsStamp();
    }
    return true;
}

// ConnectionHolds for the upkeep, with the line's ends rounded (in the
// input's held.ends when it holds): answered from the input's kept test
// while it stands (owners and rooms unchanged), worked out and kept
// otherwise. Only whether either owner rides a floating vehicle is asked
// every time, being kept nowhere.
[[gnu::always_inline]] inline bool ConnectionHoldsKept(InputPort& input, const OutputPort& output, AppHost& app,
                                                       bool& tooLong) {
    InputPort::HeldTest& held = input.heldTest;
    const Agent* inputOwner = LiveAgent(input.GetOwner());
    const Agent* outputOwner = LiveAgent(output.GetOwner());
    World* world = app.GetWorld();
    if (inputOwner && outputOwner && (inputOwner->typeWord & agentTypeAgent) &&
        (outputOwner->typeWord & agentTypeAgent) && world &&
        HeldTestStands(held, world->GetMap().GetRoomsStamp(), *inputOwner, *outputOwner)) {
        tooLong = held.tooLong;
        return !InFloatingVehicle(*inputOwner) && !InFloatingVehicle(*outputOwner);
    }
    return TestAndKeep(input, output, app, tooLong);
}
}  // namespace

// Out of line: the upkeep's loop keeps fewer registers for a rare step.
[[gnu::noinline]] void Agent::BreakConnection(InputPort& input, const OutputPort& output) {
    const AgentHandle outputOwner = output.GetOwner();
    input.Disconnect();
    if (World* world = theAppHost().GetWorld())
        world->WriteMessage(selfHandle, outputOwner, messageConnectionBreak, theZeroSKIVVar, theZeroSKIVVar, 0);
}

bool Agent::IsPortConnectionValid(const InputPort& input, const OutputPort& output, bool& tooLong) {
    Vector2D from, to;
    return ConnectionHolds(input, output, theAppHost(), TheLineDistances(), tooLong, from, to);
}

void Agent::UpdatePorts() {
    const int count = ports.GetInputPortCount();
    if (count == 0)
        return;
    // Asked for once: each first use is a guarded look-up.
    AppHost& app = theAppHost();
    bool broke = false;
    for (int i = 0; i < count; ++i) {
        InputPort* input = ports.GetInputPort(static_cast<unsigned>(i));
        if (!input)
            continue;
        const int activity = input->GetActivity() > 0 ? input->GetActivity() - InputPort::kActivityDecay : 0;
        input->SetActivity(activity > 0 ? activity : 0);
        OutputPort* output = input->GetConnectedOutput();
        if (!output)
            continue;
        bool tooLong = false;
        if (!ConnectionHoldsKept(*input, *output, app, tooLong)) {
            BreakConnection(*input, *output);
            broke = true;
            continue;
        }
        // A simple agent's lines are its image's (its line steps are final):
        // a line that stays out of view is drawn again without a call, and
        // without its colours, which only a drawn line shows.
        const LineEnds& ends = input->heldTest.ends;
        const bool simple = typeWord & agentTypeSimple;
        bool redrawn = false;
        if (simple && image)
            redrawn = image->RedrawLineOutOfView(ends, app.GetPlaneForLines(), theMainCamera().ViewArea());
        if (!redrawn && (image || !simple)) {
            const int a = input->GetActivity();
            const int half = a / 2;
            const int red = tooLong ? half + kLineBaseColour : a + kLineRedBase;
            const int greenBlue = tooLong ? 0 : half + kLineBaseColour;
            if (simple)
                image->DrawLine(ends.x1, ends.y1, ends.x2, ends.y2, static_cast<std::uint8_t>(red),
                                static_cast<std::uint8_t>(greenBlue), static_cast<std::uint8_t>(greenBlue),
                                kLineStipple, kLineStipple, static_cast<unsigned>(lineStipplePhase));
            else
                DrawLine(ends.x1, ends.y1, ends.x2, ends.y2, red, greenBlue, greenBlue, kLineStipple, kLineStipple,
                         lineStipplePhase);
        }
        linesDrawn = true;
        lineStipplePhase = (lineStipplePhase - 1) & 7;
    }
    if (broke)
        ExecuteScriptForEvent(eventConnectionBreak, selfHandle, theZeroSKIVVar, theZeroSKIVVar);
}
