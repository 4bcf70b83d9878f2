// The port upkeep of the agent's update: input activity fades, connections
// that grew too long or left the metaroom break, and the rest are drawn.
#include <cstdint>

#include "agents/Agent.h"
#include "agents/CurrentMap.h"
#include "app/App.h"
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

const LineDistances& TheLineDistances() {
    static const LineDistances distances = [] {
        const float warn = theApp().GetPortLineWarnDistance();
        const float snap = theApp().GetPortLineSnapDistance();
        return LineDistances{warn * warn, snap * snap};
    }();
    return distances;
}

bool MetaRoomOf(Map& map, const Agent& agent, int& id) {
    return map.GetMetaRoomIDAt(Vector2D(agent.position.x + agent.width * 0.5f, agent.position.y + agent.height * 0.5f),
                               id, agent.metaRoomAnswer);
}

// The live agent a handle names, read in place: every connection is tested
// in every tick, and a counted copy would touch each owner twice more.
const Agent* LiveAgent(const AgentHandle& handle) {
    const Agent* agent = handle.GetAgentPointer();
    return agent && !agent->garbaged ? agent : nullptr;
}

bool InFloatingVehicle(const Agent& agent) {
    const Agent* carrier = LiveAgent(agent.carrier);
    return carrier && (carrier->typeWord & agentTypeVehicle) && carrier->movementStatus == movementFloating;
}

// The test of IsPortConnectionValid, handing out the ports' world positions
// it worked out (when both owners are live) for the line the upkeep draws.
bool ConnectionHolds(const InputPort& input, const OutputPort& output, bool& tooLong, Vector2D& from, Vector2D& to) {
    const LineDistances& distances = TheLineDistances();
    const Agent* inputOwner = LiveAgent(input.GetOwner());
    const Agent* outputOwner = LiveAgent(output.GetOwner());
    // A connected port's owner is live (a dying agent breaks its links
    // first); a port without one cannot stay connected all the same.
    if (!inputOwner || !outputOwner) {
        tooLong = false;
        return false;
    }
    from = output.GetWorldPosition();
    to = input.GetWorldPosition();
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
        if (tooLong)
            DrawLine(RoundFloatToInteger(from.x), RoundFloatToInteger(from.y), RoundFloatToInteger(to.x),
                     RoundFloatToInteger(to.y), half + kLineBaseColour, 0, 0, kLineStipple, kLineStipple,
                     lineStipplePhase);
        else
            DrawLine(RoundFloatToInteger(from.x), RoundFloatToInteger(from.y), RoundFloatToInteger(to.x),
                     RoundFloatToInteger(to.y), a + kLineRedBase, half + kLineBaseColour, half + kLineBaseColour,
                     kLineStipple, kLineStipple, lineStipplePhase);
        linesDrawn = true;
        lineStipplePhase = (lineStipplePhase - 1) & 7;
    }
    if (broke)
        ExecuteScriptForEvent(kConnectionBreakScript, selfHandle, theZeroSKIVVar, theZeroSKIVVar);
}
