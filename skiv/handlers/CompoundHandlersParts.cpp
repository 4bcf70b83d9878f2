// Parts made and destroyed: PAT: and its second words.
#include <memory>
#include <vector>

#include "agents/CompoundAgent.h"
#include "agents/CompoundPart.h"
#include "agents/CameraPart.h"
#include "agents/UIParts.h"
#include "agents/UITextParts.h"
#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "skiv/handlers/AgentHandlersSupport.h"
#include "skiv/handlers/CompoundHandlers.h"
#include "skiv/handlers/CompoundHandlersSupport.h"

using namespace agent_handlers;
using namespace compound_handlers;

namespace {

// Part numbers index a vector: beyond this a script asks for absurd sizes.
constexpr int kHighestPartNumber = 65535;

// The operands every PAT: row but KILL begins with.
struct PartPlacement {
    int number = 0;
    FilePath gallery;
    int firstImage = 0;
    Vector2D relative;
    int relativePlane = 0;
};

FilePath ImagesFile(const std::string& name) {
    CheckContentName(name);
    return FilePath(name + ".s16", IMAGES_DIR, true);
}

int FetchPartNumber(SKIVMachine& vm) {
    const int number = vm.FetchIntegerRV();
    if (number < 0 || number > kHighestPartNumber)
        ThrowRunError(runErrorOutOfRange);
    return number;
}

// The part number, sprite file, first image, relative position and plane,
// in the order every PAT: row but KILL fetches them.
PartPlacement FetchPlacement(SKIVMachine& vm) {
    PartPlacement placement;
    placement.number = FetchPartNumber(vm);
    std::string sprite;
    vm.FetchStringRV(sprite);
    placement.gallery = ImagesFile(sprite);
    placement.firstImage = vm.FetchIntegerRV();
    placement.relative.x = vm.FetchFloatRV();
    placement.relative.y = vm.FetchFloatRV();
    placement.relativePlane = vm.FetchIntegerRV();
    return placement;
}

// Hands the part to the agent; a taken number destroys it again.
void Attach(CompoundAgent& agent, int number, std::unique_ptr<CompoundPart> part) {
    if (!agent.AddPart(number, part.get()))
        ThrowRunError(runErrorPartNumberTaken);
    part.release();
}

}  // namespace

void CompoundHandlers::Command_DULL(SKIVMachine& vm) {
    CompoundAgent& agent = TargCompound(vm);
    const PartPlacement at = FetchPlacement(vm);
    Attach(agent, at.number,
           std::make_unique<CompoundPart>(at.gallery, at.firstImage, at.relative, at.relativePlane, 0));
}

void CompoundHandlers::Command_KILL(SKIVMachine& vm) {
    CompoundAgent& agent = TargCompound(vm);
    agent.DestroyPart(vm.FetchIntegerRV());
}

void CompoundHandlers::Command_BUTT(SKIVMachine& vm) {
    CompoundAgent& agent = TargCompound(vm);
    // The image count comes between the first image and the position.
    const int number = FetchPartNumber(vm);
    std::string sprite;
    vm.FetchStringRV(sprite);
    const int firstImage = vm.FetchIntegerRV();
    const int imageCount = vm.FetchIntegerRV();
    const float x = vm.FetchFloatRV();
    const float y = vm.FetchFloatRV();
    const int plane = vm.FetchIntegerRV();
    const int frameCount = vm.ReadInteger();
    const unsigned char* frames = vm.FetchRawData(frameCount, 1);
    const std::vector<uint8_t> hover(frames, frames + frameCount);
    const int messageId = vm.FetchIntegerRV();
    const int option = vm.FetchIntegerRV();
    Attach(agent, number,
           std::make_unique<UIButton>(ImagesFile(sprite), firstImage, imageCount, Vector2D(x, y), plane, hover,
                                      messageId, option));
}

void CompoundHandlers::Command_TEXT(SKIVMachine& vm) {
    CompoundAgent& agent = TargCompound(vm);
    const PartPlacement at = FetchPlacement(vm);
    const int messageId = vm.FetchIntegerRV();
    std::string font;
    vm.FetchStringRV(font);
    CheckContentName(font);
    Attach(agent, at.number,
           std::make_unique<UIText>(at.gallery, at.firstImage, 0, at.relative, at.relativePlane, messageId, font));
}

void CompoundHandlers::Command_FIXD(SKIVMachine& vm) {
    CompoundAgent& agent = TargCompound(vm);
    const PartPlacement at = FetchPlacement(vm);
    std::string font;
    vm.FetchStringRV(font);
    CheckContentName(font);
    Attach(agent, at.number,
           std::make_unique<UIFixedText>(at.gallery, at.firstImage, 0, at.relative, at.relativePlane, font));
}

void CompoundHandlers::Command_CMRA(SKIVMachine& vm) {
    CompoundAgent& agent = TargCompound(vm);
    const PartPlacement at = FetchPlacement(vm);
    const int viewWidth = vm.FetchIntegerRV();
    const int viewHeight = vm.FetchIntegerRV();
    const int cameraWidth = vm.FetchIntegerRV();
    const int cameraHeight = vm.FetchIntegerRV();
    Attach(agent, at.number,
           std::make_unique<CameraPart>(at.gallery, at.firstImage, 0, at.relative, at.relativePlane, viewWidth,
                                        viewHeight, cameraWidth, cameraHeight));
    // The main camera's draw list measures every drawable on each frame, so
    // the new camera image is measured on the next one.
}

void CompoundHandlers::Command_GRPH(SKIVMachine& vm) {
    CompoundAgent& agent = TargCompound(vm);
    const PartPlacement at = FetchPlacement(vm);
    const int valuesPerLine = vm.FetchIntegerRV();
    Attach(agent, at.number,
           std::make_unique<UIGraph>(at.gallery, at.firstImage, 0, at.relative, at.relativePlane, valuesPerLine));
}
