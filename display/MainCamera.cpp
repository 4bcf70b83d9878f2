/*
 * Runs the game's main view. Create brings up the display engine, the background and the window;
 * after that Update runs each tick, moves the view by scroll, drag, keys or tracking, and renders.
 * The camera also keeps the remote cameras, both in a list of its own for the archive and in the
 * draw list, and the pointer to the one map image. ShutDown sets m_shutDown, after which Update,
 * Redraw and the window handlers return at once.
 */
#include "display/MainCamera.h"

#include <algorithm>

#include "common/CatalogueMessageNumbers.h"
#include "common/ClassRegistry.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"
#include "common/Registry.h"
#include "common/OmbrelianArchive.h"
#include "display/CameraMapLink.h"
#include "display/DisplayEngine.h"
#include "display/RemoteCamera.h"
#include "display/FastDrawingObject.h"
#include "display/SharedGallery.h"
#include "platform/MessageQueue.h"
#include "platform/VideoDevice.h"

namespace {

// A remote camera's view and area sides lie in 1 .. this.
constexpr int kLargestRemoteSide = 65535;
constexpr int kMapImagePlane = 9998;
// The window's placement when the settings give none that can be used.
const IntRect kDefaultPlacement(0, 0, 806, 625);

// The main camera is read in place; the factory's object serves only the
// class name.
PersistantObject* MakeMainCamera() { return new MainCamera; }
const int mainCameraRegistration = ClassRegistry::Register("MainCamera", MakeMainCamera);

bool IsUsableSide(int side) { return side > 0 && side <= kLargestRemoteSide; }

}  // namespace

MainCamera::MainCamera() = default;

MainCamera::~MainCamera() = default;

bool MainCamera::Create(int x, int y, bool fullScreen, HWND window, const std::string& background, int backgroundLeft,
                        int backgroundTop) {
    m_position = IntPoint(x, y);
    m_window = window;
    m_fullScreen = fullScreen;
    // A failed start does not stop Create, which goes on and still returns true; the failure is
    // shown to the user and a close message is posted for the window.
    StartDisplayEngine();
    theSharedGallery().PreloadBackgrounds();

    // A game without that background starts on a black view, silently, as
    // a background change that cannot load is silent.
    const FilePath backgroundFile(background + ".blk", BACKGROUNDS_DIR);
    // Unloaded whether or not a new background is found, so none from an earlier Create stays on.
    for (Background* each : m_backgrounds)
        each->Unload();
    if (!background.empty() && FileExists(backgroundFile.GetFullPath()))
        m_backgrounds[0]->Load(backgroundFile, backgroundLeft, backgroundTop, this);
    m_drawList.SetOwner(this);
    m_drawList.SetLocked(false);
    m_drawList.SetViewOrigin(m_position.x, m_position.y);
    m_requestedWidth = m_requestedHeight = -1;
    ComputeViewRects();
    m_backgrounds[0]->SetViewPosition(m_position);

    Registry& registry = theRegistry();
    const std::string key = registry.GetGameKeyPath();
    // The starting values are the default placement, 806 by 625 at the origin.
    std::uint32_t left = 0, top = 0, right = 806, bottom = 625;
    registry.GetDword(key, "WindowLeft", left, HKEY_CURRENT_USER);
    registry.GetDword(key, "WindowTop", top, HKEY_CURRENT_USER);
    registry.GetDword(key, "WindowRight", right, HKEY_CURRENT_USER);
    registry.GetDword(key, "WindowBottom", bottom, HKEY_CURRENT_USER);
    // The settings hold unsigned values; the cast brings back negative positions, so 4294967286
    // becomes -10.
    IntRect placement(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom));
    int screenWidth = 0, screenHeight = 0;
    platform::VideoDevice::GetScreenSize(screenWidth, screenHeight);
    // Refuses a rectangle without width or height, and one that begins below or to the right of
    // the screen. One that begins left of or above it is kept.
    if (placement.right <= placement.left || placement.bottom <= placement.top || placement.top > screenHeight ||
        placement.left > screenWidth)
        placement = kDefaultPlacement;
    // Must come before MoveWindow, which does nothing while m_shutDown is set.
    m_shutDown = false;
    MoveWindow(placement);
    return true;
}

void MainCamera::StartDisplayEngine() {
    if (theDisplayEngine().Start(m_window, m_fullScreen))
        return;
    ErrorMessageHandler::Show("display_engine", displayEngineDisplayFailed, "MainCamera::StartDisplayEngine");
    // Posted to the queue, so the window closes when the message is handled and not in the middle
    // of Create.
    platform::MainMessageQueue().Post(m_window, WM_CLOSE);
}

bool MainCamera::EnableRendering() {
    if (m_shutDown)
        return false;
    m_renderingDisabled = false;
    theDisplayEngine().SetRunning(true);
    Render(true, m_noFlip);
    return true;
}

bool MainCamera::DisableRendering() {
    // The result is false in either case, so it does not tell whether anything changed.
    if (!m_shutDown) {
        m_renderingDisabled = true;
        theDisplayEngine().SetRunning(false);
    }
    return false;
}

void MainCamera::Redraw() {
    if (m_shutDown)
        return;
    Render(true, m_noFlip);
}

void MainCamera::Update() {
    if (m_shutDown)
        return;
    // A tracked agent may have gone since the last tick; tracking is dropped before anything below
    // can follow it.
    if (!m_trackedAgent.IsValid())
        StopTracking();
    // While the smooth scroll runs, dragging, keys and tracking wait.
    if (!ScrollStep() && !DragScroll()) {
        theCameraMapLink().UpdatePointerPosition();
        if (!KeyScroll())
            UpdateTracking();
    }
    CheckTrackingAfterMove();
    // An unchanged view passes false here, where Redraw always passes true. The flag is cleared
    // only after the render has taken it.
    Render(m_viewChanged, m_noFlip);
    m_viewChanged = false;
    // Asked again, because the steps above may have ended the tracking.
    if (m_trackedAgent.IsValid())
        RecordTrackMetaRoom();
}

void MainCamera::ShutDown() {
    // Set first, so that a window or redraw call arriving during the rest finds the camera already
    // shut down.
    m_shutDown = true;
    m_drawList.Lock();
    // Only the pointer is dropped, since the object is held in the display engine's lists. It goes
    // before the engine shuts down, so ShowMapImage and HideMapImage cannot reach it afterwards.
    m_mapImage = nullptr;
    // The gallery cache is emptied after the camera; nothing may hold on.
    for (Background* each : m_backgrounds)
        each->Unload();
    theDisplayEngine().ShutDown();
}

bool MainCamera::RemoveDrawable(DrawableObject* drawable) { return Camera::RemoveDrawable(drawable); }

bool MainCamera::RemoveEntityImage(EntityImage* image, bool stopTracking) {
    return Camera::RemoveEntityImage(image, stopTracking);
}

bool MainCamera::AddDrawable(DrawableObject* drawable) { return Camera::AddDrawable(drawable); }

bool MainCamera::AddEntityImage(EntityImage* image) { return Camera::AddEntityImage(image); }

bool MainCamera::IsVisible(const IntRect& rect, int) const {
    // Rectangles that only touch count as visible: one whose right side is 100 is seen by a view
    // that starts at 100. The second argument is ignored.
    return rect.right >= m_viewArea.left && rect.left <= m_viewArea.right && rect.bottom >= m_viewArea.top &&
           rect.top <= m_viewArea.bottom;
}

void MainCamera::OnWindowResized() {
    if (m_shutDown)
        return;
    theDisplayEngine().OnWindowResized();
    Redraw();
}

void MainCamera::OnWindowMoved() {
    if (m_shutDown)
        return;
    theDisplayEngine().OnWindowMoved();
    Redraw();
}

void MainCamera::MoveWindow(const IntRect& rect) {
    if (m_shutDown)
        return;
    theDisplayEngine().MoveWindow(rect);
    Redraw();
}

bool MainCamera::ToggleFullScreen() {
    const bool result = theDisplayEngine().ToggleFullScreen();
    // Read back from the engine and not flipped here, so the flag stays right when the switch did
    // not happen.
    m_fullScreen = theDisplayEngine().IsFullScreen();
    Redraw();
    return result;
}

void MainCamera::PrepareForMessageBox() { theDisplayEngine().SuspendFullScreen(); }

void MainCamera::EndMessageBox() {
    theDisplayEngine().ResumeFullScreen();
    Redraw();
}

bool MainCamera::GetPixelFormat(int& format) { return theDisplayEngine().GetPixelFormat(format); }

void MainCamera::ChangeMetaRoomWithTransition(const std::string& background, const IntRect& area, int x, int y,
                                              int transition, bool centred, int, int) {
    LoadNewBackground(background, area, x, y, centred);
    ApplyTransition(transition);
}

RemoteCamera* MainCamera::CreateRemoteCamera(const IntRect& view, const IntRect& area, const std::string& background,
                                             int backgroundLeft, int backgroundTop, int plane) {
    const int width = view.right - view.left, height = view.bottom - view.top;
    // Each side of both rectangles must be 1 to 65535. A view with left and right both 100 has
    // width 0 and gives null, before anything is made or listed.
    if (!IsUsableSide(width) || !IsUsableSide(height) || !IsUsableSide(area.right - area.left) ||
        !IsUsableSide(area.bottom - area.top))
        return nullptr;
    auto* camera =
        new RemoteCamera(view.left, view.top, width, height, background, backgroundLeft, backgroundTop, plane, area);
    m_remoteCameras.push_back(camera);
    m_drawList.AddCamera(camera);
    return camera;
}

void MainCamera::RemoveRemoteCamera(RemoteCamera* camera) {
    // The camera is taken out of both lists but not deleted. The draw list is asked even when the
    // camera is not found here, since AddRemoteCamera puts one in the draw list alone.
    const auto found = std::find(m_remoteCameras.begin(), m_remoteCameras.end(), camera);
    if (found != m_remoteCameras.end())
        m_remoteCameras.erase(found);
    m_drawList.RemoveCamera(camera);
}

void MainCamera::UpdateRemoteCameraPlane(RemoteCamera* camera) {
    // Taken out and added again so that the draw list places the camera by its present plane; call
    // this after the plane has changed. The order in m_remoteCameras stays as it was.
    m_drawList.RemoveCamera(camera);
    m_drawList.AddCamera(camera);
}

void MainCamera::AddRemoteCamera(RemoteCamera* camera) { m_drawList.AddCamera(camera); }

bool MainCamera::Write(OmbrelianArchive& archive) const {
    if (!Camera::Write(archive))
        return false;
    archive.WriteInt32(static_cast<std::int32_t>(m_remoteCameras.size()));
    for (const RemoteCamera* camera : m_remoteCameras)
        archive.WriteObject(camera);
    return true;
}

bool MainCamera::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !Camera::Read(archive))
        return false;
    std::int32_t count = 0;
    archive.ReadInt32(count);
    // Refused before the list is cleared. By then the base camera has been read already, so a
    // false result can leave the camera partly changed.
    if (count < 0)
        return false;
    // Forgets the old pointers without deleting the cameras.
    m_remoteCameras.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        RemoteCamera* camera = nullptr;
        ReadObjectPointer(archive, camera);
        // Null entries are left out, so the list can end up shorter than the stored count.
        if (camera)
            m_remoteCameras.push_back(camera);
    }
    return true;
}

void MainCamera::CreateMapImage() {
    if (m_shutDown || m_mapImage)
        return;
    // Null when the engine is not running, has no factory or the factory failed. m_mapImage then
    // stays null, and a later call tries again.
    m_mapImage = theDisplayEngine().CreateMapImage(kMapImagePlane);
}

void MainCamera::ShowMapImage() {
    if (m_mapImage)
        m_mapImage->Show();
}

void MainCamera::HideMapImage() {
    if (m_mapImage)
        m_mapImage->Hide();
    // A full render, so that the place the image covered is painted without it.
    Redraw();
}

void MainCamera::ToggleMapImage() {
    // The flag flips even when there is no map image; showing and hiding then skip the null
    // pointer.
    m_mapImageShown = !m_mapImageShown;
    if (m_mapImageShown)
        ShowMapImage();
    else
        HideMapImage();
}
