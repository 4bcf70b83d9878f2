/*
 * Brings the renderer up and down and manages the surfaces it draws into. Start opens the device,
 * makes the surfaces for full screen or a window, clears them, checks the pixel format and loads
 * the engine's galleries; ShutDown undoes this and saves the window placement. In between, drawing
 * code brackets its work with LockBackBuffer and UnlockBackBuffer, which set and clear the pixel
 * pointer in the shared drawing target. m_displayRect ties the parts together: it sizes the
 * surfaces and is the clip of every lock, so it must be set before either.
 */
#include "display/DisplayEngine.h"

#include <cstdlib>

#include "common/Catalogue.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/ErrorMessageHandler.h"
#include "common/FlightRecorder.h"
#include "common/Registry.h"
#include "display/DisplayGeometry.h"
#include "display/FastDrawingObject.h"
#include "platform/MessageQueue.h"

using namespace display;

DisplayEngine::DisplayEngine() = default;

// The surfaces free themselves through their unique_ptr members. Saving the placement and
// releasing the galleries happen in ShutDown, not here.
DisplayEngine::~DisplayEngine() { DeleteAllFastDrawingObjects(); }

// The engine is built at the first call, and that one object is handed out until the program ends.
DisplayEngine& theDisplayEngine() {
    static DisplayEngine engine;
    return engine;
}

bool DisplayEngine::Start(HWND window, bool fullScreen) {
    m_fullScreen = fullScreen;
    m_window = window;
    m_suspended = false;
    if (!m_device.Open(window))
        return false;
    // Emptied first so that a second Start does not list the modes twice.
    m_displayModes.clear();
    for (const platform::DisplayMode& mode : platform::VideoDevice::EnumerateModes())
        if (mode.bitsPerPixel == kBitsPerPixel)
            m_displayModes.push_back(mode);

    bool made = false;
    if (fullScreen) {
        m_device.SetWindowStyle(platform::WindowStyle::Popup);
        m_device.SetWindowRect({0, 0, kFullScreenWidth + kPopupExtraWidth, kFullScreenHeight + kPopupExtraHeight});
        m_windowRect = ToIntRect(m_device.GetWindowRect());
        m_device.ShowWindow();
        if (m_device.SetDisplayMode(kFullScreenWidth, kFullScreenHeight, kBitsPerPixel)) {
            m_modeWidth = kFullScreenWidth;
            m_modeHeight = kFullScreenHeight;
            // Must come before the surfaces are made, since their width and height are taken from
            // right and bottom.
            m_displayRect = IntRect(0, 0, kFullScreenWidth, kFullScreenHeight);
            made = CreateFullScreenSurfaces();
        }
    } else {
        m_device.SetWindowStyle(platform::WindowStyle::Framed);
        m_device.ShowWindow();
        ReadClientRect();
        m_windowRect = ToIntRect(m_device.GetWindowRect());
        made = CreateWindowedSurfaces();
    }
    // Also reached when the display mode was refused, as made is then still false. m_started and
    // m_running are not set yet, so a later ShutDown would not release these surfaces by itself.
    if (!made) {
        ReleaseSurfaces();
        m_device.Close();
        return false;
    }
    ClearBuffers();

    if (!CheckPixelFormat()) {
        // No sprite could be shown right; there is nothing to go on with.
        platform::MessageBoxRequest box;
        box.caption = "Ombrelian 3";
        box.text = theCatalogue().Get("display_engine", displayEngineUnusableFormat);
        box.icon = platform::MessageBoxIcon::Error;
        box.buttons = {{platform::DialogAnswer::Ok, "OK", true, true}};
        ShowLoggedMessageBox(box);
        // Ends the process at once, without destructors or exit handlers, so ShutDown does not run
        // and no placement is saved.
        std::_Exit(-1);
    }
    LoadEngineGalleries();
    m_started = true;
    m_running = true;
    return true;
}

void DisplayEngine::ShutDown() {
    // An engine that never started has no placement of its own to keep (and
    // must not overwrite that of another engine of the same game).
    if (m_started) {
        Registry& registry = theRegistry();
        const std::string key = registry.GetGameKeyPath();
        // A window being destroyed has no rectangle left: the one last
        // remembered stands.
        const platform::SurfaceRect now = m_device.GetWindowRect();
        if (!m_fullScreen && m_device.IsOpen() && now.Width() > 0 && now.Height() > 0)
            m_windowRect = ToIntRect(now);
        // Coordinates can be negative, and the cast keeps their bits: a left edge of -8 is stored
        // as 4294967288, which reads back as -8 once cast to int.
        registry.SetDword(key, "WindowLeft", static_cast<std::uint32_t>(m_windowRect.left), HKEY_CURRENT_USER);
        registry.SetDword(key, "WindowRight", static_cast<std::uint32_t>(m_windowRect.right), HKEY_CURRENT_USER);
        registry.SetDword(key, "WindowTop", static_cast<std::uint32_t>(m_windowRect.top), HKEY_CURRENT_USER);
        registry.SetDword(key, "WindowBottom", static_cast<std::uint32_t>(m_windowRect.bottom), HKEY_CURRENT_USER);
        registry.SetBool(key, "FullScreen", m_fullScreen, HKEY_CURRENT_USER);
    }
    DeleteAllFastDrawingObjects();
    ReleaseEngineGalleries();
    EndProgressBar();
    m_progressSurface.reset();
    // SetRunning can clear m_running while the device is still open; m_started then still brings
    // the release about.
    if (m_running || m_started) {
        ReleaseSurfaces();
        m_device.RestoreDisplayMode();
        m_device.Close();
        m_running = false;
    }
    m_started = false;
    m_window = nullptr;
}

// On failure the surfaces already made stay in their members, and Start releases them.
// m_fullScreen is set only once all three exist.
bool DisplayEngine::CreateFullScreenSurfaces() {
    const int format = platform::VideoDevice::GetDisplayFormat();
    m_primary = platform::Surface::Create(m_displayRect.right, m_displayRect.bottom, format);
    if (!m_primary)
        return false;
    m_back = platform::Surface::Create(m_displayRect.right, m_displayRect.bottom, format);
    if (!m_back)
        return false;
    m_drawBuffer = CreateSurface(m_displayRect.right, m_displayRect.bottom, true);
    if (!m_drawBuffer)
        return false;
    m_fullScreen = true;
    return true;
}

// Makes no m_back, so code shared by both modes has to allow for it being null.
bool DisplayEngine::CreateWindowedSurfaces() {
    ReadClientRect();
    const int format = platform::VideoDevice::GetDisplayFormat();
    m_primary = platform::Surface::Create(m_displayRect.right, m_displayRect.bottom, format);
    if (!m_primary)
        return false;
    m_drawBuffer = CreateSurface(m_displayRect.right, m_displayRect.bottom, false);
    if (!m_drawBuffer)
        return false;
    m_fullScreen = false;
    return true;
}

void DisplayEngine::ReleaseSurfaces() {
    // The target points into the draw buffer's memory, so it is cleared before that memory goes.
    m_target.pixels = nullptr;
    m_drawBuffer.reset();
    m_back.reset();
    m_primary.reset();
}

void DisplayEngine::RestoreAllSurfaces() {
    if (m_primary)
        m_primary->Restore();
    if (m_drawBuffer)
        m_drawBuffer->Restore();
    if (m_back)
        m_back->Restore();
}

std::unique_ptr<platform::Surface> DisplayEngine::CreateSurface(int width, int height, bool tryVideoMemory) {
    const int format = platform::VideoDevice::GetDisplayFormat();
    // The first try stands for video memory, the second for system memory.
    std::unique_ptr<platform::Surface> surface;
    if (tryVideoMemory)
        surface = platform::Surface::Create(width, height, format);
    if (!surface)
        surface = platform::Surface::Create(width, height, format);
    return surface;
}

void DisplayEngine::ClearBuffers() {
    try {
        for (platform::Surface* surface : {m_primary.get(), m_drawBuffer.get()})
            if (surface)
                surface->Fill(0, {0, 0, surface->GetWidth(), surface->GetHeight()});
    } catch (const std::exception&) {
        ErrorMessageHandler::Show("display_engine", displayEngineClearFailed, "DisplayEngine::ClearBuffers");
        theFlightRecorder().Log(FlightRecorder::SystemTrace, "Posting WM_DESTROY from DisplayEngine?\n");
        // The message is only queued: this function returns normally and its caller carries on
        // until the queue is read.
        platform::MainMessageQueue().Post(m_window, WM_DESTROY);
    }
}

// A successful lock must be paired with UnlockBackBuffer. After null there is nothing to unlock,
// and the caller has to skip its drawing and may try again later.
std::uint16_t* DisplayEngine::LockBackBuffer() {
    if (!m_drawBuffer)
        return nullptr;
    std::uint16_t* pixels = m_drawBuffer->Lock();
    if (!pixels) {
        // The buffer may have been lost: let it go and bring it back.
        m_drawBuffer->Unlock();
        m_target.pixels = nullptr;
        m_drawBuffer->Restore();
        return nullptr;
    }
    m_target.pixels = pixels;
    m_target.pitch = m_drawBuffer->GetPitch();
    // Added to a position just past a tile row of kTileRowBytes, this gives the row's start plus
    // two pitches, that is the same column two lines further down.
    m_target.tileRowStep = m_drawBuffer->GetPitch() * 2 - kTileRowBytes;
    m_target.clip = m_displayRect;
    return pixels;
}

void DisplayEngine::UnlockBackBuffer() {
    if (m_drawBuffer)
        m_drawBuffer->Unlock();
    // Cleared even without a draw buffer, so that a pixel pointer never outlasts its lock.
    m_target.pixels = nullptr;
}

// A failed blit is not tried again after the restore: false tells the caller that this copy is
// missing from the screen.
bool DisplayEngine::BlitToScreen(const IntRect& dest, const platform::Surface& source, const IntRect& sourceRect,
                                 bool colourKeyed) {
    if (!m_primary)
        return false;
    if (m_primary->Blit(ToSurfaceRect(dest), source, ToSurfaceRect(sourceRect), colourKeyed))
        return true;
    m_primary->Restore();
    return false;
}

bool DisplayEngine::BlitToBackBuffer(const IntRect& dest, const platform::Surface& source, const IntRect& sourceRect,
                                     bool colourKeyed) {
    if (!m_drawBuffer)
        return false;
    if (m_drawBuffer->Blit(ToSurfaceRect(dest), source, ToSurfaceRect(sourceRect), colourKeyed))
        return true;
    m_drawBuffer->Restore();
    return false;
}

// Only the size is kept. With the origin at 0, 0, right and bottom double as width and height, as
// the surface creation expects: an 800 by 600 client area gives (0, 0, 800, 600).
void DisplayEngine::ReadClientRect() {
    const platform::SurfaceRect client = m_device.GetClientRect();
    m_displayRect = IntRect(0, 0, client.Width(), client.Height());
}

void DisplayEngine::RememberWindowRect() { m_windowRect = ToIntRect(m_device.GetWindowRect()); }

// Converts the point in place, overwriting the caller's x and y.
void DisplayEngine::ClientToScreen(int& x, int& y) { m_device.ClientToScreen(x, y); }
