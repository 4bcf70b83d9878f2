#include "display/MainCamera.h"

#include "common/ErrorMessageHandler.h"
#include "common/Registry.h"
#include "display/DisplayEngine.h"
#include "platform/MessageQueue.h"

MainCamera::MainCamera() = default;

MainCamera::~MainCamera() = default;

MainCamera& theMainCamera() {
    static MainCamera camera;
    return camera;
}

bool MainCamera::Create(int, int, bool fullScreen, HWND window, const std::string& background, int, int) {
    m_window = window;
    m_fullScreen = fullScreen;
    m_background = background;
    StartDisplayEngine();

    Registry& registry = theRegistry();
    const std::string key = registry.GetGameKeyPath();
    std::uint32_t left = 0, top = 0, right = 806, bottom = 625;
    registry.GetDword(key, "WindowLeft", left, HKEY_CURRENT_USER);
    registry.GetDword(key, "WindowTop", top, HKEY_CURRENT_USER);
    registry.GetDword(key, "WindowRight", right, HKEY_CURRENT_USER);
    registry.GetDword(key, "WindowBottom", bottom, HKEY_CURRENT_USER);
    IntRect placement(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom));
    if (placement.right <= placement.left || placement.bottom <= placement.top || placement.left < 0 ||
        placement.top < 0 || placement.left > 8192 || placement.top > 8192)
        placement = IntRect(0, 0, 806, 625);
    m_shutDown = false;
    MoveWindow(placement);
    return true;
}

void MainCamera::StartDisplayEngine() {
    if (theDisplayEngine().Start(m_window, m_fullScreen)) return;
    ErrorMessageHandler::Show("display_engine", 9, "MainCamera::StartDisplayEngine");
    platform::MainMessageQueue().Post(m_window, WM_CLOSE);
}

bool MainCamera::EnableRendering() {
    if (m_shutDown) return false;
    m_renderingDisabled = false;
    theDisplayEngine().SetRunning(true);
    Render();
    return true;
}

bool MainCamera::DisableRendering() {
    if (!m_shutDown) {
        m_renderingDisabled = true;
        theDisplayEngine().SetRunning(false);
    }
    return false;
}

void MainCamera::Render() {
    if (m_shutDown || m_renderingDisabled) return;
    DisplayEngine& display = theDisplayEngine();
    display.ClearBuffers();
    if (!m_noFlip) display.FlipScreen();
}

void MainCamera::Update() {
    if (m_shutDown) return;
    Render();
}

void MainCamera::ShutDown() {
    m_shutDown = true;
    theDisplayEngine().ShutDown();
}

void MainCamera::OnWindowResized() {
    if (m_shutDown) return;
    theDisplayEngine().OnWindowResized();
    Render();
}

void MainCamera::OnWindowMoved() {
    if (m_shutDown) return;
    theDisplayEngine().OnWindowMoved();
    Render();
}

void MainCamera::MoveWindow(const IntRect& rect) {
    if (m_shutDown) return;
    theDisplayEngine().MoveWindow(rect);
    Render();
}

bool MainCamera::ToggleFullScreen() {
    const bool result = theDisplayEngine().ToggleFullScreen();
    m_fullScreen = theDisplayEngine().IsFullScreen();
    Render();
    return result;
}

void MainCamera::PrepareForMessageBox() { theDisplayEngine().SuspendFullScreen(); }

void MainCamera::EndMessageBox() {
    theDisplayEngine().ResumeFullScreen();
    Render();
}

bool MainCamera::GetPixelFormat(int& format) { return theDisplayEngine().GetPixelFormat(format); }

bool MainCamera::ChangeDisplayMode(int width, int height) {
    return theDisplayEngine().ChangeDisplayMode(width, height, false);
}

void MainCamera::ChangeMetaRoomWithTransition(const std::string& background, const IntRect&, int, int, int, bool, int,
                                              int) {
    m_background = background;
    Render();
}

void MainCamera::ToggleMapImage() {
    m_mapImageShown = !m_mapImageShown;
    if (m_mapImageShown)
        ShowMapImage();
    else
        HideMapImage();
}
