// The port upkeep of the agent's update: input activity fades, connections
// that grew too long or left the metaroom break, and the rest are drawn.
#include <cstdint>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "agents/Agent.h"
#include "agents/CurrentMap.h"
#include "app/App.h"
#include "display/EntityImage.h"
#include "display/MainCamera.h"
#include "world/World.h"

namespace {
constexpr int kConnectionBreakScript = 118;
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
        const float warn = theApp().GetPortLineWarnDistance();
        const float snap = theApp().GetPortLineSnapDistance();
        return LineDistances{warn * warn, snap * snap};
    }();
    return distances;
}

[[gnu::always_inline]] inline bool MetaRoomOf(Map& map, const Agent& agent, int& id) {
    return map.GetMetaRoomIDAt(Vector2D(agent.position.x + agent.width * 0.5f, agent.position.y + agent.height * 0.5f),
                               id, agent.metaRoomAnswer);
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
[[gnu::always_inline]] inline bool ConnectionHolds(const InputPort& input, const OutputPort& output, bool& tooLong, Vector2D& from, Vector2D& to) {
    const LineDistances& distances = TheLineDistances();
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
    Map* map = CurrentMap();
    int inputRoom = -1, outputRoom = -1;
    if (!map || !MetaRoomOf(*map, *inputOwner, inputRoom) || !MetaRoomOf(*map, *outputOwner, outputRoom) ||
        inputRoom != outputRoom)
        return false;
    return !InFloatingVehicle(*inputOwner) && !InFloatingVehicle(*outputOwner);
}
}  // namespace

bool Agent::IsPortConnectionValid(const InputPort& input, const OutputPort& output, bool& tooLong) {
    Vector2D from, to;
    return ConnectionHolds(input, output, tooLong, from, to);
}

void Agent::UpdatePorts() {
    const int count = ports.GetInputPortCount();
    if (count == 0)
        return;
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
        Vector2D from, to;
        if (!ConnectionHolds(*input, *output, tooLong, from, to)) {
            const AgentHandle outputOwner = output->GetOwner();
            input->Disconnect();
            if (World* world = theApp().GetWorld())
                world->WriteMessage(selfHandle, outputOwner, kConnectionBreakScript, theZeroSKIVVar, theZeroSKIVVar, 0);
            broke = true;
            continue;
        }
        const int a = input->GetActivity();
        const int half = a / 2;
        const int red = tooLong ? half + kLineBaseColour : a + kLineRedBase;
        const int greenBlue = tooLong ? 0 : half + kLineBaseColour;
        const int x1 = RoundedEnd(from.x), y1 = RoundedEnd(from.y), x2 = RoundedEnd(to.x), y2 = RoundedEnd(to.y);
        // A simple agent's lines are its image's (its line steps are final):
        // a line that stays out of view is drawn again without a call.
        if (typeWord & agentTypeSimple) {
            if (image) {
                IntRect view;
                theMainCamera().GetViewArea(view);
                image->DrawLineInPlace(x1, y1, x2, y2, static_cast<std::uint8_t>(red),
                                       static_cast<std::uint8_t>(greenBlue), static_cast<std::uint8_t>(greenBlue),
                                       kLineStipple, kLineStipple, static_cast<unsigned>(lineStipplePhase),
                                       theApp().GetPlaneForLines(), view);
            }
        } else
            DrawLine(x1, y1, x2, y2, red, greenBlue, greenBlue, kLineStipple, kLineStipple, lineStipplePhase);
        linesDrawn = true;
        lineStipplePhase = (lineStipplePhase - 1) & 7;
    }
    if (broke)
        ExecuteScriptForEvent(kConnectionBreakScript, selfHandle, theZeroSKIVVar, theZeroSKIVVar);
}
