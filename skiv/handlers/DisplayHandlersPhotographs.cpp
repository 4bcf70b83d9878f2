// Photographs: SNAP takes one through a temporary remote camera, SNAX
// finds one, LOFT lets a sprite file leave the world. File names from
// scripts must be plain names, so that nothing is read or written outside
// the Images directory.
#include <memory>

#include "common/AppHost.h"
#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "common/FloatConversion.h"
#include "common/FilePath.h"
#include "display/MainCamera.h"
#include "display/RemoteCamera.h"
#include "display/SharedDrawList.h"
#include "display/SharedGallery.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/DisplayHandlers.h"
#include "world/World.h"

namespace {

// Photographs are drawn above everything in the world.
constexpr int kSnapshotPlane = 10000;

FilePath ImageFile(const std::string& name, const char* extension) { return FilePath(name + extension, IMAGES_DIR); }

}  // namespace

void DisplayHandlers::Command_SNAP(SKIVMachine& vm) {
    std::string name;
    vm.FetchStringRV(name);
    // A centre beyond the coordinate limit sees what one at the limit sees:
    // nothing. Held there, the view's edges stay in range, negated or not.
    const int xCentre = float_conversion::Clamp(vm.FetchIntegerRV());
    const int yCentre = float_conversion::Clamp(vm.FetchIntegerRV());
    const int width = vm.FetchIntegerRV();
    const int height = vm.FetchIntegerRV();
    vm.FetchIntegerRV();  // the zoom factor has no effect
    CheckContentName(name);
    if (!IsPlainFileName(name))
        return;

    const int left = xCentre - width / 2, top = yCentre - height / 2;
    const IntRect view(left, top, left + width, top + height);
    MainCamera& main = theMainCamera();
    std::unique_ptr<RemoteCamera> camera;
    try {
        // Sizes of 0 or less or above 65,535 make no camera and no file.
        camera.reset(main.CreateRemoteCamera(view, view, "", 0, 0, kSnapshotPlane));
    } catch (const Camera::CameraException&) {
        return;
    }
    if (!camera)
        return;
    // Drawables made or moved since this tick's first frame still have the
    // bounds of that frame; the photograph shows them where they are now.
    theSharedDrawList().SetBoundsUpdated(false);
    camera->Refresh();
    // The path in the world's own copy of the Images directory, which is
    // made when missing; the file itself need not exist yet.
    std::string path;
    ImageFile(name, ".s16").FindInWorldDirectory(path, true);
    // Made again now that the file exists, so that it names the world's copy.
    if (!path.empty() && camera->SaveSnapshot(path))
        if (World* world = theAppHost().GetWorld())
            world->MarkFileForBasement(ImageFile(name, ".s16"));
    main.RemoveRemoteCamera(camera.get());
}

int DisplayHandlers::IntegerRV_SNAX(SKIVMachine& vm) {
    std::string name;
    vm.FetchStringRV(name);
    CheckContentName(name);
    if (!IsPlainFileName(name))
        return 0;
    return FileExists(ImageFile(name, ".c16").GetFullPath()) || FileExists(ImageFile(name, ".s16").GetFullPath()) ? 1
                                                                                                                  : 0;
}

int DisplayHandlers::IntegerRV_LOFT(SKIVMachine& vm) {
    std::string name;
    vm.FetchStringRV(name);
    CheckContentName(name);
    if (!IsPlainFileName(name))
        return 0;
    const FilePath file = ImageFile(name, ".s16");
    if (theSharedGallery().IsGalleryInUse(file))
        return 1;
    if (World* world = theAppHost().GetWorld())
        world->MarkFileForAttic(file);
    return 0;
}
