// The rooms' cellular-automaton values from scripts: values, rates, agents'
// emission and categories, running the automaton ahead, and the room
// look-ups by point, agent, direction and value.
#include <array>
#include <sstream>
#include <vector>

#include "agents/AgentManager.h"
#include "skiv/handlers/AgentHandlersSupport.h"
#include "skiv/handlers/MapHandlers.h"
#include "skiv/handlers/MapHandlersSupport.h"

using namespace map_handlers;

namespace {
// DOCA runs the automaton this many whole cycles at most in one
// instruction: far more than any map needs to settle, and few enough that
// the engine is not held for long. More is run error 21.
constexpr int kMostCACycles = 10000;
}  // namespace

void MapHandlers::Command_PROP(SKIVMachine& vm) {
    const int room = vm.FetchIntegerRV();
    const int channel = vm.FetchIntegerRV();
    const float value = vm.FetchFloatRV();
    Check(CurrentMap().SetRoomProperty(room, channel, value), runErrorSetProperty);
}

float MapHandlers::FloatRV_PROP(SKIVMachine& vm) {
    const int room = vm.FetchIntegerRV();
    const int channel = vm.FetchIntegerRV();
    if (room < 0)
        return 0.0f;
    float value = 0.0f;
    Check(CurrentMap().GetRoomProperty(room, channel, value), runErrorGetProperty);
    return value;
}

void MapHandlers::Command_ALTR(SKIVMachine& vm) {
    int room = vm.FetchIntegerRV();
    const int channel = vm.FetchIntegerRV();
    const float delta = vm.FetchFloatRV();
    if (room == -1) {
        Check(agent_handlers::Targ(vm).GetRoomID(room), runErrorNoRoom);
    }
    Check(!Map::IsNavigableCA(channel), runErrorAlterProperty);
    Check(CurrentMap().AlterRoomProperty(room, channel, delta), runErrorAlterProperty);
}

void MapHandlers::Command_RATE(SKIVMachine& vm) {
    const int roomType = vm.FetchIntegerRV();
    const int channel = vm.FetchIntegerRV();
    const float gain = vm.FetchFloatRV();
    const float loss = vm.FetchFloatRV();
    const float diffusion = vm.FetchFloatRV();
    Check(CurrentMap().SetCARates(roomType, channel, CARates(gain, loss, diffusion)), runErrorRates);
}

void MapHandlers::StringRV_RATE(SKIVMachine& vm, std::string& result) {
    const int roomType = vm.FetchIntegerRV();
    const int channel = vm.FetchIntegerRV();
    CARates rates;
    Check(CurrentMap().GetCARates(roomType, channel, rates), runErrorGetRates);
    std::ostringstream text;
    text << ' ' << rates.gain << ' ' << rates.loss << ' ' << rates.diffusion;
    result = text.str();
}

void MapHandlers::Command_EMIT(SKIVMachine& vm) {
    Agent& targ = agent_handlers::Targ(vm);
    const int channel = vm.FetchIntegerRV();
    const float amount = vm.FetchFloatRV();
    Check(targ.SetEmission(channel, amount), runErrorEmission);
}

void MapHandlers::Command_CACL(SKIVMachine& vm) {
    const int family = vm.FetchIntegerRV();
    const int genus = vm.FetchIntegerRV();
    const int species = vm.FetchIntegerRV();
    const int channel = vm.FetchIntegerRV();
    Check(theAgentManager().SetCategoryForCA(channel,
                                             Classifier(static_cast<uint32_t>(family), static_cast<uint32_t>(genus),
                                                        static_cast<uint32_t>(species), 0)),
          runErrorCategory);
}

void MapHandlers::Command_DOCA(SKIVMachine& vm) {
    const int times = vm.FetchIntegerRV();
    if (times > kMostCACycles)
        ThrowRunError(runErrorOutOfRange);
    Map& map = CurrentMap();
    // The emitting agents are sorted by channel once, so that each step walks
    // only the agents of the channel it processes.
    std::array<std::vector<AgentHandle>, Map::kChannelCount> emitters;
    std::vector<AgentHandle> agents;
    theAgentManager().FindAgentsByClassifier(agents, Classifier(0, 0, 0, 0));
    for (AgentHandle& agent : agents) {
        if (!agent.IsValid())
            continue;
        const Agent& emitter = *agent.GetAgentPointer();
        if (emitter.emissionAmount > 0.0f && emitter.emissionIndex >= 0 && emitter.emissionIndex < Map::kChannelCount)
            emitters[static_cast<size_t>(emitter.emissionIndex)].push_back(agent);
    }
    for (int cycle = 0; cycle < times; ++cycle)
        for (int step = 0; step < Map::kChannelCount; ++step) {
            for (AgentHandle& agent : emitters[static_cast<size_t>(map.GetCurrentCAIndex())])
                if (agent.IsValid())
                    agent.GetAgentPointer()->UpdateCAEmission();
            map.UpdateCA();
        }
}

namespace {
// HIRP and LORP: -1 for a negative room, else the room or neighbour with the
// highest (lowest) value.
int ExtremeRoom(SKIVMachine& vm, bool highest) {
    const int room = vm.FetchIntegerRV();
    const int channel = vm.FetchIntegerRV();
    const int directions = vm.FetchIntegerRV();
    if (room < 0)
        return -1;
    int best = -1;
    Map& map = CurrentMap();
    Check(highest ? map.GetRoomWithHighestCA(room, channel, directions != 0, best)
                  : map.GetRoomWithLowestCA(room, channel, directions != 0, best),
          highest ? runErrorHighest : runErrorLowest);
    return best;
}
}  // namespace

int MapHandlers::IntegerRV_HIRP(SKIVMachine& vm) { return ExtremeRoom(vm, true); }

int MapHandlers::IntegerRV_LORP(SKIVMachine& vm) { return ExtremeRoom(vm, false); }

namespace {
// The room's centre less TARG's position on one axis; 0 for a negative
// room, and for a room that does not exist.
float TowardsRoom(SKIVMachine& vm, bool xAxis) {
    Agent& targ = agent_handlers::Targ(vm);
    const int room = vm.FetchIntegerRV();
    Vector2D centre;
    if (room < 0 || !CurrentMap().GetRoomCentre(room, centre))
        return 0.0f;
    return xAxis ? centre.x - targ.position.x : centre.y - targ.position.y;
}
}  // namespace

float MapHandlers::FloatRV_TORX(SKIVMachine& vm) { return TowardsRoom(vm, true); }

float MapHandlers::FloatRV_TORY(SKIVMachine& vm) { return TowardsRoom(vm, false); }

int MapHandlers::IntegerRV_GRAP(SKIVMachine& vm) {
    const float x = vm.FetchFloatRV();
    const float y = vm.FetchFloatRV();
    int room = -1;
    return CurrentMap().GetRoomIDAt(Vector2D(x, y), room) ? room : -1;
}

int MapHandlers::IntegerRV_GMAP(SKIVMachine& vm) {
    const float x = vm.FetchFloatRV();
    const float y = vm.FetchFloatRV();
    int metaRoom = -1;
    return CurrentMap().GetMetaRoomIDAt(Vector2D(x, y), metaRoom) ? metaRoom : -1;
}

int MapHandlers::IntegerRV_ROOM(SKIVMachine& vm) {
    AgentHandle agent = vm.FetchAgentRV();
    int room = -1;
    return agent_handlers::Operand(agent).GetRoomID(room) ? room : -1;
}

int MapHandlers::IntegerRV_GRID(SKIVMachine& vm) {
    AgentHandle handle = vm.FetchAgentRV();
    const int direction = vm.FetchIntegerRV();
    Agent& agent = agent_handlers::Operand(handle);
    // (An agent in a vehicle whose cabin names a room answers -1 once
    // vehicles exist.)
    const Vector2D centre(agent.position.x + agent.width * 0.5f, agent.position.y + agent.height * 0.5f);
    int room = -1;
    return CurrentMap().GetRoomInDirection(centre, direction, room) ? room : -1;
}
