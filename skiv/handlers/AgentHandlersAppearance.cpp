// What an agent shows: base image, pose, animation, frame rate, sprite
// file, plane, visibility and mirroring. The agent's own operations act on
// its image, or on the part PART names.
#include <vector>

#include "common/CatalogueMessageNumbers.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"
#include "skiv/ScriptLexer.h"
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/AgentHandlersSupport.h"

using namespace agent_handlers;

namespace {

// Poses and frame rates are narrowed to uint8_t below, so 255 is the highest value that survives
// the cast; 256 would turn into 0.
constexpr int kHighestPoseByte = 255;
constexpr int kHighestFrameRate = 255;

// For handlers whose agent call gives back no success flag to test. BASE, POSE and the animation
// commands rely on the setter's own result instead.
void CheckPart(Agent& agent, int part) {
    if (!agent.ValidatePart(part))
        ThrowRunError(runErrorNoSuchPart, part);
}

}  // namespace

void AgentHandlers::Command_BASE(SKIVMachine& vm) {
    Agent& agent = Targ(vm);
    const int index = vm.FetchIntegerRV();
    if (!agent.SetBaseImage(index, vm.GetPart()))
        ThrowRunError(runErrorBase, index, vm.GetPart());
}

int AgentHandlers::IntegerRV_BASE(SKIVMachine& vm) { return Targ(vm).GetBaseImage(vm.GetPart()); }

void AgentHandlers::Command_POSE(SKIVMachine& vm) {
    Agent& agent = Targ(vm);
    const int pose = vm.FetchIntegerRV();
    const int part = vm.GetPart();
    if (!agent.SetPose(pose, part))
        ThrowRunError(runErrorPose, pose, part, agent.GetBaseImage(part));
}

int AgentHandlers::IntegerRV_POSE(SKIVMachine& vm) { return Targ(vm).GetPose(vm.GetPart()); }

void AgentHandlers::Command_ANIM(SKIVMachine& vm) {
    Agent& agent = Targ(vm);
    // The count must be read before the bytes, since it tells FetchRawData how many to take.
    const int count = vm.ReadInteger();
    const unsigned char* poses = vm.FetchRawData(count, 1);
    const int part = vm.GetPart();
    if (!agent.SetAnimation(poses, count, part))
        ThrowRunError(runErrorAnimation, part, agent.GetBaseImage(part));
}

void AgentHandlers::Command_ANMS(SKIVMachine& vm) {
    Agent& agent = Targ(vm);
    std::string text;
    vm.FetchStringRV(text);
    ScriptLexer lexer;
    lexer.SetSource(text.c_str());
    std::vector<uint8_t> poses;
    // The first token is tested outside the loop, so text that does not start with an integer is
    // refused and poses is never empty when it reaches SetAnimation. "3 4 255" gives three bytes
    // and a count of 3.
    int token = lexer.NextToken();
    if (token != ScriptLexer::tokenInteger)
        ThrowRunError(runErrorAnimationToken);
    while (true) {
        const int value = lexer.GetIntegerValue();
        // The test must come before the cast, which would quietly turn 256 into pose 0.
        if (value < 0 || value > kHighestPoseByte)
            ThrowRunError(runErrorAnimationValue);
        poses.push_back(static_cast<uint8_t>(value));
        token = lexer.NextToken();
        if (token == ScriptLexer::tokenEnd)
            break;
        if (token != ScriptLexer::tokenInteger)
            ThrowRunError(runErrorAnimationToken);
    }
    const int part = vm.GetPart();
    // The buffer belongs to this call and is gone once the handler returns.
    if (!agent.SetAnimation(poses.data(), static_cast<int>(poses.size()), part))
        ThrowRunError(runErrorAnimationString, text, part, agent.GetBaseImage(part));
}

void AgentHandlers::Command_FRAT(SKIVMachine& vm) {
    Agent& agent = Targ(vm);
    const int rate = vm.FetchIntegerRV();
    if (rate <= 0 || rate > kHighestFrameRate)
        ThrowRunError(runErrorFrameRate, rate);
    // Both the rate and the part are checked before the agent changes.
    CheckPart(agent, vm.GetPart());
    agent.SetFrameRate(static_cast<uint8_t>(rate), vm.GetPart());
}

void AgentHandlers::Command_OVER(SKIVMachine& vm) {
    Agent& agent = Targ(vm);
    CheckPart(agent, vm.GetPart());
    // Each run tests once. Unblock is needed on the finished path because an earlier run may have
    // left the machine blocked.
    if (agent.IsAnimationOver(vm.GetPart()))
        vm.Unblock();
    else
        vm.Block();
}

void AgentHandlers::Command_GALL(SKIVMachine& vm) {
    Agent& agent = Targ(vm);
    std::string sprite;
    vm.FetchStringRV(sprite);
    // Both operands are fetched before any check, so the early return below does not leave one
    // unread in the script.
    const int firstImage = vm.FetchIntegerRV();
    // The name comes from the script, so it is checked before it becomes part of a path.
    CheckContentName(sprite);
    const FilePath compressed(sprite + ".c16", IMAGES_DIR);
    const FilePath plain(sprite + ".s16", IMAGES_DIR);
    // Either form of the file is enough: "cat" passes with only cat.c16 present. The message
    // appears when both are missing and names the .s16 path.
    if (!FileExists(compressed.GetFullPath()) && !FileExists(plain.GetFullPath())) {
        ErrorMessageHandler::Show("display_engine", displayEngineSpriteFileNotLoaded, "AgentHandlers::Command_GALL",
                                  plain.GetFullPath());
        return;
    }
    agent.ChangeGallery(plain, firstImage, vm.GetPart());
}

void AgentHandlers::Command_PLNE(SKIVMachine& vm) {
    Agent& agent = Targ(vm);
    const int plane = vm.FetchIntegerRV();
    agent.SetPlane(plane, vm.GetPart());
}

int AgentHandlers::IntegerRV_PLNE(SKIVMachine& vm) { return Targ(vm).GetPlane(vm.GetPart()); }

void AgentHandlers::Command_SHOW(SKIVMachine& vm) {
    Agent& agent = Targ(vm);
    // Any value but zero shows the agent, negative ones included.
    if (vm.FetchIntegerRV() != 0)
        agent.Show();
    else
        agent.Hide();
}

int AgentHandlers::IntegerRV_VISI(SKIVMachine& vm) {
    Agent& agent = Targ(vm);
    return agent.IsVisible(vm.FetchIntegerRV()) ? 1 : 0;
}

void AgentHandlers::Command_MIRA(SKIVMachine& vm) {
    // The operand is fetched before the target is looked up, the reverse of the other commands
    // here.
    const int on = vm.FetchIntegerRV();
    Targ(vm).SetMirrored(on != 0);
}

// Reads the flag for the whole agent, so the current part plays no role.
int AgentHandlers::IntegerRV_MIRA(SKIVMachine& vm) { return Targ(vm).mirrored ? 1 : 0; }
