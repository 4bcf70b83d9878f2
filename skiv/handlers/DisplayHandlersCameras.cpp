// Moving, tracking and zooming cameras, reading their view, the debug map,
// redrawing and the full-screen switch.
#include <cmath>

#include "common/AppHost.h"
#include "display/CameraMapLink.h"
#include "display/DisplayEngine.h"
#include "display/MainCamera.h"
#include "skiv/handlers/AgentHandlersSupport.h"
#include "skiv/handlers/ChosenCamera.h"
#include "skiv/handlers/DisplayHandlers.h"

using agent_handlers::Targ;

namespace {

// The machine's camera chosen with SCAM, else the main camera.
Camera& CurrentCamera(SKIVMachine& vm) {
    // Null means that no camera was chosen, and the functions that read a view then report on the
    // main camera.
    Camera* chosen = ChosenCamera(vm);
    return chosen ? *chosen : theMainCamera();
}

IntRect ViewOf(SKIVMachine& vm) {
    IntRect view;
    // The camera fills the local rectangle, and the result is returned by value, so nothing refers
    // to the local afterwards.
    return CurrentCamera(vm).GetViewArea(view);
}

void MoveOrCentre(Camera& camera, int x, int y, int pan, bool centred) {
    if (centred)
        camera.CentreOn(x, y, pan);
    else
        camera.MoveTo(x, y, pan);
}

}  // namespace

// Works in two branches. A remote camera is moved by itself and the world's current metaroom
// stays; otherwise the main camera is moved, with a change of metaroom if the point lies in
// another one.
void DisplayHandlers::MoveCamera(int x, int y, int pan, bool centred, Camera* camera) {
    CameraMapLink& map = theCameraMapLink();
    int id = -1;
    // Checked before anything moves, so a point outside all metarooms raises the error with the
    // cameras untouched.
    if (!map.GetMetaRoomIDAt(x, y, id))
        ThrowRunError(runErrorOutsideMap);
    // A camera that is given but not remote goes on to the main camera's branch, just like null.
    if (camera && camera->IsRemote()) {
        IntRect location;
        if (!map.GetMetaRoomLocation(id, location))
            ThrowRunError(runErrorOutsideMap);
        std::string background;
        map.GetCurrentBackground(id, background);
        // With no background there is nothing to show, so the camera stays where it is and no
        // error is raised.
        if (background.empty())
            return;
        // Right and bottom are reduced by one: a location from 0 to 1000 gives an area from 0 to
        // 999.
        const IntRect area(location.left, location.top, location.right - 1, location.bottom - 1);
        // A negative coordinate is replaced by the metaroom's stored camera location. This is done
        // before the move, so both kinds of move below use the new point.
        if ((x < 0 || y < 0) && !map.GetMetaRoomCameraLocation(id, x, y))
            ThrowRunError(runErrorOutsideMap);
        const IntPoint& topLeft = camera->GetTopLeft();
        int own = -1;
        // The camera's own metaroom is judged by its top-left corner. A corner in no metaroom
        // counts as being elsewhere, so the camera is then placed afresh.
        if (!map.GetMetaRoomIDAt(topLeft.x, topLeft.y, own) || own != id) {
            // Into the metaroom at once; the pan is not used.
            camera->ChangeMetaRoom(background, area, x, y, 0, centred);
            return;
        }
        MoveOrCentre(*camera, x, y, pan, centred);
        return;
    }
    // Within the current metaroom a plain move is enough, and the pan is used.
    if (map.GetCurrentMetaRoom() == id) {
        MoveOrCentre(theMainCamera(), x, y, pan, centred);
        return;
    }
    // The world changes metaroom and puts the main camera there, unpanned.
    if (!map.SetMetaRoom(id, 0, x, y, centred))
        ThrowRunError(runErrorOutsideMap);
}

void DisplayHandlers::Command_CMRA(SKIVMachine& vm) {
    const int x = vm.FetchIntegerRV();
    const int y = vm.FetchIntegerRV();
    const int pan = vm.FetchIntegerRV();
    // The false makes the point the top-left corner of the view; CMRP passes true to make it the
    // centre.
    MoveCamera(x, y, pan, false, ChosenCamera(vm));
}

void DisplayHandlers::Command_CMRP(SKIVMachine& vm) {
    const int x = vm.FetchIntegerRV();
    const int y = vm.FetchIntegerRV();
    const int pan = vm.FetchIntegerRV();
    MoveCamera(x, y, pan, true, ChosenCamera(vm));
}

void DisplayHandlers::Command_CMRT(SKIVMachine& vm) {
    Agent& agent = Targ(vm);
    const int pan = vm.FetchIntegerRV();
    // Dividing by 2.0f keeps the half that an integer division would drop, and lround rounds
    // halves away from zero: position 100 and width 51 give 125.5, so 126.
    const int x = static_cast<int>(std::lround(agent.position.x + agent.width / 2.0f));
    const int y = static_cast<int>(std::lround(agent.position.y + agent.height / 2.0f));
    MoveCamera(x, y, pan, true, ChosenCamera(vm));
}

void DisplayHandlers::Command_TRCK(SKIVMachine& vm) {
    AgentHandle agent = vm.FetchAgentRV();
    const int xPercent = vm.FetchIntegerRV();
    const int yPercent = vm.FetchIntegerRV();
    const int style = vm.FetchIntegerRV();
    const int transition = vm.FetchIntegerRV();
    // All five operands are fetched by now, so a call with an invalid agent still consumes its
    // percentages, style and transition.
    Camera& camera = CurrentCamera(vm);
    // An invalid agent is the way to stop tracking; the other operands are then ignored.
    if (agent.IsInvalid())
        camera.StopTracking();
    else
        camera.TrackAgent(agent, xPercent, yPercent, style, transition);
}

AgentHandle DisplayHandlers::AgentRV_TRCK(SKIVMachine& vm) {
    AgentHandle tracked;
    return CurrentCamera(vm).GetTrackedAgent(tracked);
}

void DisplayHandlers::Command_ZOOM(SKIVMachine& vm) {
    // The operands are read before the camera is looked up, so they are consumed even when there
    // is no camera to zoom.
    const int pixels = vm.FetchIntegerRV();
    const int x = vm.FetchIntegerRV();
    const int y = vm.FetchIntegerRV();
    // The main camera does not zoom.
    if (Camera* camera = ChosenCamera(vm))
        camera->Zoom(pixels, x, y);
}

int DisplayHandlers::IntegerRV_WNDL(SKIVMachine& vm) { return ViewOf(vm).left; }
int DisplayHandlers::IntegerRV_WNDT(SKIVMachine& vm) { return ViewOf(vm).top; }
int DisplayHandlers::IntegerRV_WNDR(SKIVMachine& vm) { return ViewOf(vm).right; }
int DisplayHandlers::IntegerRV_WNDB(SKIVMachine& vm) { return ViewOf(vm).bottom; }

int DisplayHandlers::IntegerRV_WNDW(SKIVMachine& vm) {
    // The view is read once, so both edges come from the same rectangle. Edges at 100 and 900 give
    // a width of 800.
    const IntRect view = ViewOf(vm);
    return view.right - view.left;
}

int DisplayHandlers::IntegerRV_WNDH(SKIVMachine& vm) {
    const IntRect view = ViewOf(vm);
    return view.bottom - view.top;
}

int DisplayHandlers::IntegerRV_CMRX(SKIVMachine& vm) {
    int x = 0, y = 0;
    // The camera yields both coordinates together; CMRX returns the first and CMRY the second.
    CurrentCamera(vm).GetViewCentre(x, y);
    return x;
}

int DisplayHandlers::IntegerRV_CMRY(SKIVMachine& vm) {
    int x = 0, y = 0;
    CurrentCamera(vm).GetViewCentre(x, y);
    return y;
}

void DisplayHandlers::Command_DMAP(SKIVMachine& vm) {
    // Zero hides the map image and any other value shows it, on the main camera whichever one the
    // script has chosen.
    if (vm.FetchIntegerRV() != 0)
        theMainCamera().ShowMapImage();
    else
        theMainCamera().HideMapImage();
}

void DisplayHandlers::Command_FRSH(SKIVMachine&) { theMainCamera().Refresh(); }

// This is a toggle, so a script that wants a certain mode must first read the WDOW function, which
// gives 1 for full screen.
void DisplayHandlers::Command_WDOW(SKIVMachine&) { theAppHost().RequestFullScreenToggle(); }

int DisplayHandlers::IntegerRV_WDOW(SKIVMachine&) { return theDisplayEngine().IsFullScreen() ? 1 : 0; }
