// Tints, lines and pixel transparency on agents (TNTW, TINT, LINE, TRAN).
#include "display/TintManager.h"
#include "skiv/handlers/AgentHandlersSupport.h"
#include "skiv/handlers/CurrentWorld.h"
#include "skiv/handlers/DisplayHandlers.h"

using agent_handlers::Targ;
using handler_world::CurrentWorld;

void DisplayHandlers::Command_TNTW(SKIVMachine& vm) {
    const int index = vm.FetchIntegerRV();
    // Tables are addressed 0 to 255; any other index makes nothing.
    if (index < 0 || index >= static_cast<int>(World::kTintManagerLimit))
        ThrowRunError(runErrorOutOfRange);
    // The cast to unsigned is sound because the test above has already turned away negative
    // indexes.
    TintManager& tint = CurrentWorld().GetTintManager(static_cast<unsigned>(index));
    // The tint goes to the part held in the machine's PART register, as it does for TINT.
    Targ(vm).Tint(tint.GetTable(), vm.GetPart());
}

void DisplayHandlers::Command_TINT(SKIVMachine& vm) {
    const int red = vm.FetchIntegerRV();
    const int green = vm.FetchIntegerRV();
    const int blue = vm.FetchIntegerRV();
    const int rotation = vm.FetchIntegerRV();
    const int swap = vm.FetchIntegerRV();
    // A table made for this call alone, so the world's numbered tables used by TNTW stay as they
    // are.
    TintManager tint;
    // The masks wrap the operands into 0 to 255 without an error: 256 becomes 0 and -1 becomes
    // 255.
    tint.BuildTintTable(red & 0xFF, green & 0xFF, blue & 0xFF, rotation & 0xFF, swap & 0xFF);
    Targ(vm).Tint(tint.GetTable(), vm.GetPart());
}

void DisplayHandlers::Command_LINE(SKIVMachine& vm) {
    Agent& agent = Targ(vm);
    int values[9] = {};
    // All nine operands are read before the test below, so the script's next command is found even
    // when the line is not drawn.
    for (int& value : values)
        value = vm.FetchIntegerRV();
    const auto [x1, y1, x2, y2, red, green, blue, stippleOn, stippleOff] = values;
    // A line whose ends are the same point is the signal to remove the agent's lines.
    if (x1 == x2 && y1 == y2) {
        agent.ResetLines();
        return;
    }
    agent.DrawLine(x1, y1, x2, y2, red, green, blue, stippleOn, stippleOff, 0);
}

void DisplayHandlers::Command_TRAN(SKIVMachine& vm) {
    Agent& agent = Targ(vm);
    const int transparency = vm.FetchIntegerRV();
    // TRAN takes the part as an operand, unlike the tints, which use the PART register.
    const int part = vm.FetchIntegerRV();
    agent.SetTransparencyAwareness(transparency != 0, part);
}
