#pragma once
// The display device behind the main window, in place of a video card's
// driver: the 16-bit modes it offers, the mode set in full screen, the
// window's rectangle and style kept as data (a framed window's rectangle is
// its client area plus the frame), and the presenter that puts a finished
// surface on the screen. Headless (SDL_VIDEODRIVER=dummy) everything works
// the same, unseen.
#include <cstdint>
#include <vector>

#include "platform/Surface.h"
#include "platform/WindowMessages.h"

namespace platform {

struct DisplayMode {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t bitsPerPixel = 0;
};

// A popup has no frame and covers the screen; a framed window has a caption,
// a system menu and a sizing border.
enum class WindowStyle { Popup, Framed };

// The frame around a framed window's client area.
inline constexpr int kWindowFrameLeft = 3;
inline constexpr int kWindowFrameRight = 3;
inline constexpr int kWindowFrameTop = 22;
inline constexpr int kWindowFrameBottom = 3;

class VideoDevice {
public:
    VideoDevice() = default;
    VideoDevice(const VideoDevice&) = delete;
    VideoDevice& operator=(const VideoDevice&) = delete;

    // The modes the device reports, each of 16 bits per pixel, in the order
    // reported: 640x480, 800x600, 1024x768.
    static std::vector<DisplayMode> EnumerateModes();
    // The display's pixel format: 1 = RGB 555, 2 = RGB 565.
    static int GetDisplayFormat();

    // Binds the device to a window; false when there is none.
    bool Open(HWND window);
    void Close();
    bool IsOpen() const { return m_window != nullptr; }

    // Full screen at a mode the device reports; false for any other.
    bool SetDisplayMode(int width, int height, int bitsPerPixel);
    // Back to the desktop's own mode (leaves full screen).
    void RestoreDisplayMode();
    bool IsModeSet() const { return m_modeSet; }
    int GetModeWidth() const { return m_modeWidth; }
    int GetModeHeight() const { return m_modeHeight; }

    void SetWindowStyle(WindowStyle style);
    WindowStyle GetWindowStyle() const { return m_style; }
    // Places the whole window (screen coordinates); a framed window's client
    // area is the rectangle less the frame.
    void SetWindowRect(const SurfaceRect& rect);
    SurfaceRect GetWindowRect() const;
    // The client area: (0, 0, width, height).
    SurfaceRect GetClientRect() const;
    void ClientToScreen(int& x, int& y) const;
    void ShowWindow();
    // The size of the screen the window is on.
    static void GetScreenSize(int& width, int& height);

    // Shows the surface in the window (one texture upload); false when it
    // could not be shown.
    bool Present(const Surface& surface);
    // Frames presented since the device was opened.
    std::uint64_t GetPresentCount() const { return m_presentCount; }
    // The last frame presented is still what the window shows: it was shown,
    // and the client area has kept the size it had then (a resized window
    // needs its frame presented again; an uncovered one repaints itself).
    bool IsLastFrameShown() const;

private:
    HWND m_window = nullptr;
    WindowStyle m_style = WindowStyle::Framed;
    SurfaceRect m_popupRect;
    bool m_modeSet = false;
    int m_modeWidth = 0;
    int m_modeHeight = 0;
    std::uint64_t m_presentCount = 0;
    bool m_lastFrameShown = false;
    int m_shownClientWidth = 0;
    int m_shownClientHeight = 0;
};

}  // namespace platform
