#pragma once
// The engine's one window over SDL: created hidden, shown by the display,
// windowed or full screen. Its procedure receives the messages that the main
// loop dispatches and those sent to it directly (WM_CREATE, WM_DESTROY).
// Headless (SDL_VIDEODRIVER=dummy) everything works the same, unseen.
#include <cstdint>
#include <string>

#include "platform/MessageQueue.h"
#include "platform/WindowMessages.h"

namespace platform {

using WindowProcedure = std::intptr_t (*)(HWND, unsigned, std::uintptr_t, std::intptr_t);

// Starts the window system (video and events) once; false when it cannot
// start. Later calls answer the first call's result, until it is stopped.
bool StartWindowSystem();

// Ends the window system once none of our windows is left, so that the next
// start begins anew with the driver and display the environment names then
// (one process may run engines for different displays, one after another).
// False, and nothing done, while a window lives.
bool StopWindowSystem();

// Called, when set, each time the window system may have loaded more of the
// system's libraries (display, input and graphics drivers): once it has
// started and after a window's renderer is made. It unloads them again when
// it stops. Tests under the leak checker keep them loaded from here, so that
// what those libraries hold stays theirs, while everything else made with a
// window is still checked. Null (the default) does nothing.
using LibrariesLoadedHook = void (*)();
void SetLibrariesLoadedHook(LibrariesLoadedHook hook);

// The main thread's sleep in the window system's own wait, which any thread
// ends by pushing an event of ours (the pump drops it). Needs the window
// system started.
EventWait WindowSystemEventWait();

class SystemWindow {
public:
    // Makes the hidden window with a client area of the given size, installs
    // the event pump on the main queue and sends WM_CREATE. Null when the
    // window cannot be made, when WM_CREATE answers -1 or when the procedure
    // destroyed the window during WM_CREATE.
    static HWND Create(const std::string& title, int clientWidth, int clientHeight, WindowProcedure procedure);
    // Sends WM_DESTROY and frees the window. Safe on null and while the
    // window is being created.
    static void Destroy(HWND window);
    // True while the window exists (not yet destroyed).
    static bool IsWindow(HWND window);

    std::intptr_t Send(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

    void SetTitle(const std::string& title);
    // The icon of the window (0xAARRGGBB pixels, top row first).
    void SetIcon(const std::uint32_t* pixels, int width, int height);
    std::string GetTitle() const;

    void Show();
    // Shown and not minimised.
    bool IsShown() const;
    // The system's window behind this one, for the platform's own use.
    void* SystemHandle() const;
    void SetFullScreen(bool fullScreen);
    bool IsFullScreen() const { return m_fullScreen; }
    void SetClientSize(int width, int height);
    void GetClientSize(int& width, int& height) const;
    // The whole window in screen coordinates.
    void GetWindowRect(int& left, int& top, int& right, int& bottom) const;
    void MoveTo(int left, int top);
    void ClientToScreen(int& x, int& y) const;
    void BringToForeground();
    bool IsForeground() const;
    bool HasMouseCapture() const;
    // Keeps the mouse with this window while a button is held, or lets it
    // go. The request is remembered also where the system cannot capture
    // (headless).
    void SetMouseCapture(bool on);
    bool IsMouseCaptureAsked() const { return m_mouseCaptureAsked; }
    // HTCLIENT for a client point inside the client area, else HTNOWHERE
    // (the window's frame belongs to the system, which keeps its cursor).
    unsigned HitTest(int x, int y) const;
    // Moves the system cursor to a client point.
    void WarpMouse(int x, int y);
    void SetCursorVisible(bool visible);

    // Shows a frame of 16-bit pixels (RGB 565, or RGB 555 when rgb565 is
    // false) at the top left of the client area; the rest is black.
    bool Present(const std::uint16_t* pixels, int width, int height, int pitchBytes, bool rgb565);
    // Paints a rectangle of the client area black at once (left, top
    // inclusive; right, bottom exclusive).
    void PaintBlack(int left, int top, int right, int bottom);
    // Shows the last frame presented again (false before the first).
    bool ShowKeptFrame();
    // Frames shown so far, new or kept.
    int GetFramesShown() const { return m_framesShown; }

private:
    SystemWindow() = default;
    ~SystemWindow();
    void PumpEvents();
    // The renderer that shows frames, made once; false when none can be.
    bool MakeRenderer();

    struct Impl;
    Impl* m_impl = nullptr;
    WindowProcedure m_procedure = nullptr;
    bool m_fullScreen = false;
    bool m_destroying = false;
    bool m_creating = false;
    bool m_destroyedWhileCreating = false;
    bool m_paintPosted = false;  // a WM_PAINT waits in the queue
    bool m_mouseCaptureAsked = false;
    int m_framesShown = 0;
};

// What the system does with a message the procedure leaves alone.
std::intptr_t DefWindowProc(HWND window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
// Hands a message to its window's procedure (or to the main window's when
// the message names none). Messages for a destroyed window are dropped.
std::intptr_t DispatchMessage(const MSG& message);
// The main window (the last one created and not yet destroyed), or null.
HWND GetMainWindow();

// Whether a key (virtual-key code; 1, 2 and 4 are the mouse buttons) is held
// now, as the system reports it.
bool IsSystemKeyDown(int virtualKey);

// The virtual-key code of an SDL key code with its modifiers (0 when there is
// none): for example Ctrl+Pause is VK_CANCEL, as Ctrl+Break.
int VirtualKeyFromSdlKey(int sdlKey, unsigned modifiers);

}  // namespace platform
