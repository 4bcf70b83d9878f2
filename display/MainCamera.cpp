#include "display/MainCamera.h"

#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"
#include "common/Registry.h"
#include "display/DisplayEngine.h"
#include "display/FastDrawingObject.h"
#include "display/SharedGallery.h"
#include "platform/MessageQueue.h"
#include "platform/VideoDevice.h"

namespace {

constexpr int kDisplayFailedMessage = 9;
constexpr int kMapImagePlane = 9998;
// The window's placement when the settings give none that can be used.
const IntRect kDefaultPlacement(0, 0, 806, 625);

}  // namespace

MainCamera::MainCamera() = default;

MainCamera::~MainCamera() = default;

MainCamera& theMainCamera() {
    static MainCamera camera;
    return camera;
}

bool MainCamera::Create(int x, int y, bool fullScreen, HWND window, const std::string& background, int backgroundLeft,
                        int backgroundTop) {
    m_position = IntPoint(x, y);
    m_window = window;
    m_fullScreen = fullScreen;
    StartDisplayEngine();
    theSharedGallery().PreloadBackgrounds();

    // A game without that background starts on a black view, silently, as
    // a background change that cannot load is silent.
    const FilePath backgroundFile(background + ".blk", BACKGROUNDS_DIR);
    m_background.Unload();
    if (!background.empty() && FileExists(backgroundFile.GetFullPath()))
        m_background.Load(backgroundFile, backgroundLeft, backgroundTop, this);
    m_drawList.SetOwner(this);
    m_drawList.SetLocked(false);
    m_drawList.SetViewOrigin(m_position.x, m_position.y);
    m_viewWidth = m_viewHeight = -1;
    FitViewToDisplay();
    m_background.SetViewPosition(m_position);

    Registry& registry = theRegistry();
    const std::string key = registry.GetGameKeyPath();
    std::uint32_t left = 0, top = 0, right = 806, bottom = 625;
    registry.GetDword(key, "WindowLeft", left, HKEY_CURRENT_USER);
    registry.GetDword(key, "WindowTop", top, HKEY_CURRENT_USER);
    registry.GetDword(key, "WindowRight", right, HKEY_CURRENT_USER);
    registry.GetDword(key, "WindowBottom", bottom, HKEY_CURRENT_USER);
    IntRect placement(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom));
    int screenWidth = 0, screenHeight = 0;
    platform::VideoDevice::GetScreenSize(screenWidth, screenHeight);
    if (placement.right <= placement.left || placement.bottom <= placement.top || placement.top > screenHeight ||
        placement.left > screenWidth)
        placement = kDefaultPlacement;
    m_shutDown = false;
    MoveWindow(placement);
    return true;
}

void MainCamera::StartDisplayEngine() {
    if (theDisplayEngine().Start(m_window, m_fullScreen)) return;
    ErrorMessageHandler::Show("display_engine", kDisplayFailedMessage, "MainCamera::StartDisplayEngine");
    platform::MainMessageQueue().Post(m_window, WM_CLOSE);
}

bool MainCamera::EnableRendering() {
    if (m_shutDown) return false;
    m_renderingDisabled = false;
    theDisplayEngine().SetRunning(true);
    Render(true, m_noFlip);
    return true;
}

bool MainCamera::DisableRendering() {
    if (!m_shutDown) {
        m_renderingDisabled = true;
        theDisplayEngine().SetRunning(false);
    }
    return false;
}

void MainCamera::Redraw() {
    if (m_shutDown) return;
    Render(true, m_noFlip);
}

void MainCamera::Update() {
    if (m_shutDown) return;
    Render(m_viewChanged, m_noFlip);
    m_viewChanged = false;
}

void MainCamera::ShutDown() {
    m_shutDown = true;
    m_drawList.Lock();
    m_mapImage = nullptr;
    // The gallery cache is emptied after the camera; nothing may hold on.
    m_background.Unload();
    theDisplayEngine().ShutDown();
}

bool MainCamera::RemoveDrawable(DrawableObject* drawable) { return Camera::RemoveDrawable(drawable); }

bool MainCamera::RemoveEntityImage(EntityImage* image, bool stopTracking) {
    return Camera::RemoveEntityImage(image, stopTracking);
}

bool MainCamera::AddDrawable(DrawableObject* drawable) { return Camera::AddDrawable(drawable); }

bool MainCamera::AddEntityImage(EntityImage* image) { return Camera::AddEntityImage(image); }

bool MainCamera::IsVisible(const IntRect& rect, int) const {
    return rect.right >= m_viewArea.left && rect.left <= m_viewArea.right && rect.bottom >= m_viewArea.top &&
           rect.top <= m_viewArea.bottom;
}

void MainCamera::OnWindowResized() {
    if (m_shutDown) return;
    theDisplayEngine().OnWindowResized();
    Redraw();
}

void MainCamera::OnWindowMoved() {
    if (m_shutDown) return;
    theDisplayEngine().OnWindowMoved();
    Redraw();
}

void MainCamera::MoveWindow(const IntRect& rect) {
    if (m_shutDown) return;
    theDisplayEngine().MoveWindow(rect);
    Redraw();
}

bool MainCamera::ToggleFullScreen() {
    const bool result = theDisplayEngine().ToggleFullScreen();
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

bool MainCamera::ChangeDisplayMode(int width, int height) {
    const bool changed = theDisplayEngine().ChangeDisplayMode(width, height, false);
    Render(true, false);
    return changed;
}

void MainCamera::ChangeMetaRoomWithTransition(const std::string& background, const IntRect& area, int x, int y,
                                              int transition, bool, int, int) {
    if (!background.empty()) m_background.LoadArea(FilePath(background + ".blk", BACKGROUNDS_DIR), area, this);
    MoveTo(x, y);
    Render(true, transition != 0 || m_noFlip);
    DisplayEngine& display = theDisplayEngine();
    if (transition == 1)
        display.FlipTransition();
    else if (transition == 2)
        display.BurstTransition();
    if (transition != 0 && !m_noFlip) display.FlipScreen();
}

void MainCamera::CreateMapImage() {
    if (m_shutDown || m_mapImage) return;
    m_mapImage = theDisplayEngine().CreateMapImage(kMapImagePlane);
}

void MainCamera::ShowMapImage() {
    if (m_mapImage) m_mapImage->Show();
}

void MainCamera::HideMapImage() {
    if (m_mapImage) m_mapImage->Hide();
    Redraw();
}

void MainCamera::ToggleMapImage() {
    m_mapImageShown = !m_mapImageShown;
    if (m_mapImageShown)
        ShowMapImage();
    else
        HideMapImage();
}
