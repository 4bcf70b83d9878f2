// Text, graphs, the keyboard focus and the machine's camera through the
// current part.
#include "agents/CameraPart.h"
#include "agents/UIParts.h"
#include "agents/UITextParts.h"
#include "common/AppHost.h"
#include "display/RemoteCamera.h"
#include "skiv/handlers/CompoundHandlers.h"
#include "skiv/handlers/CompoundHandlersSupport.h"

using namespace agent_handlers;
using namespace compound_handlers;

namespace {

// The cast behind this rests on the partKindText bit alone, so a part that sets the bit must
// derive from UITextBase.
UITextBase& CurrentText(SKIVMachine& vm, CompoundAgent& agent) {
    return CurrentPartOfKind<UITextBase>(vm, agent, partKindText, runErrorNotText);
}

UIGraph& CurrentGraph(SKIVMachine& vm, CompoundAgent& agent) {
    return CurrentPartOfKind<UIGraph>(vm, agent, partKindGraph, runErrorNotGraph);
}
}  // namespace

void CompoundHandlers::Command_PTXT(SKIVMachine& vm) {
    std::string text;
    // The operand is fetched before TARG and PART are looked up, unlike in PAGE and FRMT, which
    // check TARG first.
    vm.FetchStringRV(text);
    CompoundAgent& agent = TargCompound(vm);
    CurrentText(vm, agent).SetText(text);
}

void CompoundHandlers::StringRV_PTXT(SKIVMachine& vm, std::string& result) {
    CompoundAgent& agent = TargCompound(vm);
    CompoundPart& part = CurrentPart(vm, agent);
    // A part of another kind gives an empty string here instead of runErrorNotText; a missing part
    // still raises its error in CurrentPart.
    result = (part.GetKind() & partKindText) ? static_cast<UITextBase&>(part).GetText() : std::string();
}

int CompoundHandlers::IntegerRV_NPGS(SKIVMachine& vm) {
    CompoundAgent& agent = TargCompound(vm);
    return CurrentText(vm, agent).GetPageCount();
}

int CompoundHandlers::IntegerRV_PAGE(SKIVMachine& vm) {
    CompoundAgent& agent = TargCompound(vm);
    return CurrentText(vm, agent).GetPage();
}

void CompoundHandlers::Command_PAGE(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    // TARG is checked before this fetch, the compound and part tests come after it, so an error in
    // the operand is raised ahead of one about the part.
    const int page = vm.FetchIntegerRV();
    CurrentText(vm, AsCompound(targ)).SetPage(page);
}

void CompoundHandlers::Command_FRMT(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    TextPartFormat format;
    // The operands run left, top, right, bottom: 8 4 10 6 2 1 0 gives margins of 8, 4, 10 and 6,
    // line spacing 2, character spacing 1 and justification 0.
    format.leftMargin = vm.FetchIntegerRV();
    format.topMargin = vm.FetchIntegerRV();
    format.rightMargin = vm.FetchIntegerRV();
    format.bottomMargin = vm.FetchIntegerRV();
    format.lineSpacing = vm.FetchIntegerRV();
    format.characterSpacing = vm.FetchIntegerRV();
    format.justification = vm.FetchIntegerRV();
    CurrentText(vm, AsCompound(targ)).SetFormat(format);
}

void CompoundHandlers::Command_GRPL(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const int red = vm.FetchIntegerRV();
    const int green = vm.FetchIntegerRV();
    const int blue = vm.FetchIntegerRV();
    const float minimum = vm.FetchFloatRV();
    const float maximum = vm.FetchFloatRV();
    CurrentGraph(vm, AsCompound(targ)).AddLine(red, green, blue, minimum, maximum);
}

void CompoundHandlers::Command_GRPV(SKIVMachine& vm) {
    Agent& targ = Targ(vm);
    const int line = vm.FetchIntegerRV();
    const float value = vm.FetchFloatRV();
    CurrentGraph(vm, AsCompound(targ)).AddValue(line, value);
}

void CompoundHandlers::Command_FCUS(SKIVMachine& vm) {
    InputManager& input = theAppHost().GetInputManager();
    // The slot is read directly because a null TARG is legal here: it takes the keyboard focus
    // away without looking at PART.
    AgentHandle& targ = vm.TargSlot();
    if (targ.IsInvalid()) {
        input.SetKeyboardFocus(nullptr, true);
        return;
    }
    CompoundAgent& agent = AsCompound(*targ.GetAgentPointer());
    // The bit asked for is partKindTextEntry, so a part with only partKindText is refused.
    input.SetKeyboardFocus(&CurrentPartOfKind<UIText>(vm, agent, partKindTextEntry, runErrorNotTextEntry), true);
}

void CompoundHandlers::Command_SCAM(SKIVMachine& vm) {
    AgentHandle chosen = vm.FetchAgentRV();
    // Both operands are fetched before either is judged, so the number is consumed even when the
    // agent turns out not to be compound.
    const int number = vm.FetchIntegerRV();
    if (!chosen.IsCompoundAgent()) {
        vm.ClearCamera();
        return;
    }
    CompoundAgent& agent = static_cast<CompoundAgent&>(*chosen.GetAgentPointer());
    if (!agent.ValidatePart(number))
        ThrowRunError(runErrorNoSuchPart, number);
    // Any other part means the main camera.
    if (agent.GetPart(number)->GetKind() & partKindCamera)
        vm.SetCamera(chosen, number);
    else
        vm.ClearCamera();
}
