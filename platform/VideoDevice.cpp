/*
 * Stands between drawing code and the window: it keeps the mode and window style as its own state
 * and passes sizes, moves and finished surfaces on to the SystemWindow bound by Open. The window
 * is borrowed, not owned, so its handle is checked again with IsWindow before each use. In popup
 * style the rectangle is only stored and read back; in framed style it is turned into a client
 * size and position and worked out again from the live window.
 */
#include "platform/VideoDevice.h"

#include <SDL.h>

#include "platform/DisplayFormat.h"
#include "platform/Window.h"

namespace platform {

namespace {

constexpr std::uint16_t kBitsPerPixel = 16;
// A screen when the system cannot tell its size.
constexpr int kFallbackScreenWidth = 1024;
constexpr int kFallbackScreenHeight = 768;

}  // namespace

std::vector<DisplayMode> VideoDevice::EnumerateModes() {
    return {{640, 480, kBitsPerPixel}, {800, 600, kBitsPerPixel}, {1024, 768, kBitsPerPixel}};
}

int VideoDevice::GetDisplayFormat() { return GetDisplayPixelFormat(); }

bool VideoDevice::Open(HWND window) {
    if (!SystemWindow::IsWindow(window))
        return false;
    m_window = window;
    m_style = window->IsFullScreen() ? WindowStyle::Popup : WindowStyle::Framed;
    m_presentCount = 0;
    m_lastFrameShown = false;
    return true;
}

void VideoDevice::Close() {
    m_window = nullptr;
    m_modeSet = false;
    m_lastFrameShown = false;
}

bool VideoDevice::SetDisplayMode(int width, int height, int bitsPerPixel) {
    bool listed = false;
    for (const DisplayMode& mode : EnumerateModes())
        listed = listed || (mode.width == width && mode.height == height && mode.bitsPerPixel == bitsPerPixel);
    if (!listed)
        return false;
    // The mode is recorded even with no window bound, and the call still succeeds. An unlisted
    // mode, such as 800x600 at 32 bits, has already returned with nothing changed.
    m_modeSet = true;
    m_modeWidth = width;
    m_modeHeight = height;
    if (SystemWindow::IsWindow(m_window))
        m_window->SetFullScreen(true);
    return true;
}

void VideoDevice::RestoreDisplayMode() {
    m_modeSet = false;
    if (SystemWindow::IsWindow(m_window) && m_window->IsFullScreen())
        m_window->SetFullScreen(false);
}

void VideoDevice::SetWindowStyle(WindowStyle style) { m_style = style; }

void VideoDevice::SetWindowRect(const SurfaceRect& rect) {
    if (m_style == WindowStyle::Popup) {
        m_popupRect = rect;
        return;
    }
    if (!SystemWindow::IsWindow(m_window))
        return;
    // A rectangle from (0, 0) to (646, 505) gives a client area of 640x480, placed at (3, 22).
    const int width = rect.Width() - kWindowFrameLeft - kWindowFrameRight;
    const int height = rect.Height() - kWindowFrameTop - kWindowFrameBottom;
    // Full screen is left first, so that the size and position below apply to an ordinary window.
    if (m_window->IsFullScreen())
        m_window->SetFullScreen(false);
    if (width > 0 && height > 0)
        m_window->SetClientSize(width, height);
    m_window->MoveTo(rect.left + kWindowFrameLeft, rect.top + kWindowFrameTop);
}

SurfaceRect VideoDevice::GetWindowRect() const {
    if (m_style == WindowStyle::Popup)
        return m_popupRect;
    if (!SystemWindow::IsWindow(m_window))
        return {};
    int x = 0, y = 0, width = 0, height = 0;
    m_window->ClientToScreen(x, y);
    m_window->GetClientSize(width, height);
    // The reverse of SetWindowRect: x and y started at 0, so they now hold the client area's
    // corner on the screen.
    return {x - kWindowFrameLeft, y - kWindowFrameTop, x + width + kWindowFrameRight, y + height + kWindowFrameBottom};
}

SurfaceRect VideoDevice::GetClientRect() const {
    if (m_style == WindowStyle::Popup)
        return {0, 0, m_popupRect.Width(), m_popupRect.Height()};
    if (!SystemWindow::IsWindow(m_window))
        return {};
    int width = 0, height = 0;
    m_window->GetClientSize(width, height);
    return {0, 0, width, height};
}

void VideoDevice::ClientToScreen(int& x, int& y) const {
    if (m_style == WindowStyle::Popup) {
        x += m_popupRect.left;
        y += m_popupRect.top;
        return;
    }
    if (SystemWindow::IsWindow(m_window))
        m_window->ClientToScreen(x, y);
}

void VideoDevice::ShowWindow() {
    if (SystemWindow::IsWindow(m_window))
        m_window->Show();
}

void VideoDevice::GetScreenSize(int& width, int& height) {
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        width = mode.w;
        height = mode.h;
        return;
    }
    width = kFallbackScreenWidth;
    height = kFallbackScreenHeight;
}

bool VideoDevice::Present(const Surface& surface) {
    if (!SystemWindow::IsWindow(m_window))
        return false;
    ++m_presentCount;
    // The window takes its pitch in bytes, two for each 16-bit pixel.
    m_lastFrameShown = m_window->Present(surface.GetPixels(), surface.GetWidth(), surface.GetHeight(),
                                         surface.GetPitch() * 2, surface.GetFormat() != kDisplayFormat555);
    // The size is noted after a successful frame, and IsLastFrameShown compares it with the
    // current one to notice a resize.
    if (m_lastFrameShown)
        m_window->GetClientSize(m_shownClientWidth, m_shownClientHeight);
    return m_lastFrameShown;
}

bool VideoDevice::IsLastFrameShown() const {
    if (!m_lastFrameShown || !SystemWindow::IsWindow(m_window))
        return false;
    int width = 0, height = 0;
    m_window->GetClientSize(width, height);
    return width == m_shownClientWidth && height == m_shownClientHeight;
}

}  // namespace platform
