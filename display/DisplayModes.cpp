// Switching between full screen and a window, other full-screen modes, and
// following the window as it is moved and sized.
#include "common/AppHost.h"
#include "display/DisplayEngine.h"
#include "display/DisplayGeometry.h"

using namespace display;

// The current mode stays untouched when the size is not in m_displayModes or full screen is not in
// force.
bool DisplayEngine::ChangeDisplayMode(int width, int height, bool forceFullScreen) {
    bool listed = false;
    for (const platform::DisplayMode& mode : m_displayModes)
        listed = listed || (mode.width == width && mode.height == height);
    if (forceFullScreen)
        m_fullScreen = true;
    if (!m_fullScreen || !listed)
        return false;

    m_device.SetWindowStyle(platform::WindowStyle::Popup);
    // The popup is larger than the mode: 800 by 600 gives a window of 806 by 622.
    m_device.SetWindowRect({0, 0, width + kPopupExtraWidth, height + kPopupExtraHeight});
    m_device.ShowWindow();
    m_modeWidth = width;
    m_modeHeight = height;
    if (!m_device.SetDisplayMode(width, height, kBitsPerPixel))
        return false;
    m_displayRect = IntRect(0, 0, width, height);
    ReleaseSurfaces();
    // DrawFrame and FlipScreen return at once while this is false, so neither touches the surfaces
    // between their release and their making.
    m_running = false;
    const bool made = CreateFullScreenSurfaces();
    m_running = true;
    return made;
}

bool DisplayEngine::SwitchMode(bool toWindow) {
    m_running = false;
    ReleaseSurfaces();
    if (toWindow) {
        m_device.RestoreDisplayMode();
        m_device.SetWindowStyle(platform::WindowStyle::Framed);
        m_device.SetWindowRect(ToSurfaceRect(m_windowRect));
        m_device.ShowWindow();
        // The client area depends on the frame and the placement, so it is read after both are set
        // and before the surfaces are made.
        ReadClientRect();
        const bool made = CreateWindowedSurfaces();
        m_running = true;
        return made;
    }
    // ChangeDisplayMode refuses unless m_fullScreen is set, so the flag is turned over before the
    // call.
    m_fullScreen = !m_fullScreen;
    const bool changed = ChangeDisplayMode(kFullScreenWidth, kFullScreenHeight, false);
    if (changed)
        m_running = true;
    return changed;
}

bool DisplayEngine::ToggleFullScreen() {
    if (!m_running)
        return false;
    // Leaving a window keeps its placement for the way back.
    if (!m_fullScreen)
        RememberWindowRect();
    m_running = false;
    // The current state serves as the direction: full screen goes to the window, a window to full
    // screen.
    const bool switched = SwitchMode(m_fullScreen);
    m_running = true;
    if (!m_fullScreen) {
        int format = 0;
        // Full screen asks for 16 bits a pixel, but a window takes the display as it is. Any
        // format other than 555 or 565 is reported to the host.
        if (!GetPixelFormat(format))
            theAppHost().SignalDisplayError();
    }
    return switched;
}

void DisplayEngine::SuspendFullScreen() {
    if (!m_running || !m_fullScreen)
        return;
    // Marks the switch as a temporary one: ResumeFullScreen acts only when this is set, so a
    // window chosen through ToggleFullScreen stays a window.
    m_suspended = true;
    SwitchMode(true);
}

void DisplayEngine::ResumeFullScreen() {
    if (!m_running || !m_suspended)
        return;
    SwitchMode(false);
    m_suspended = false;
    m_device.ShowWindow();
}

void DisplayEngine::OnWindowResized() {
    if (m_fullScreen || !m_device.IsOpen())
        return;
    const platform::SurfaceRect client = m_device.GetClientRect();
    const platform::SurfaceRect window = m_device.GetWindowRect();
    // A window without any client area, such as a minimised one, keeps its present surfaces, as
    // none could be made at that size.
    if (client.Width() < 1 || client.Height() < 1 || window.Width() < 1 || window.Height() < 1)
        return;
    ReleaseSurfaces();
    ReadClientRect();
    m_windowRect = ToIntRect(window);
    CreateWindowedSurfaces();
    m_device.ShowWindow();
}

void DisplayEngine::MoveWindow(const IntRect& rect) {
    if (m_fullScreen || !m_device.IsOpen())
        return;
    m_windowRect = rect;
    m_device.SetWindowRect(ToSurfaceRect(rect));
    ReleaseSurfaces();
    ReadClientRect();
    CreateWindowedSurfaces();
    // Reads the placement back, so m_windowRect ends as the rectangle the window really got, which
    // may differ from the one asked for.
    OnWindowResized();
}

void DisplayEngine::OnWindowMoved() {
    if (m_fullScreen || !m_device.IsOpen())
        return;
    m_windowRect = ToIntRect(m_device.GetWindowRect());
    m_device.SetWindowRect(ToSurfaceRect(m_windowRect));
    OnWindowResized();
}
