/*
 * Runs the program's windows on SDL while the rest of the code sees Win32-style messages.
 * PumpEvents drains SDL's events and posts them as messages to the main queue; DispatchMessage
 * hands a message to its window, whose procedure, or DefWindowProc when it has none, answers it.
 * Frames go the other way: Present uploads pixels into a texture that stays behind as the kept
 * frame, so a repaint needs no new pixels. A list of live windows decides which handles are valid,
 * and the window system stops only once that list is empty.
 */
#include "platform/Window.h"

#include <SDL.h>

#include "platform/MessageBox.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

enum class WindowSystemState { NotStarted, Started, Failed };
WindowSystemState g_windowSystem = WindowSystemState::NotStarted;
// The window that posted input is addressed to: the last one created, or after its destruction the
// newest one left.
HWND g_mainWindow = nullptr;
std::vector<HWND> g_liveWindows;
LibrariesLoadedHook g_librariesLoaded = nullptr;

void LibrariesLoaded() {
    if (g_librariesLoaded)
        g_librariesLoaded();
}

// Compares pointers without reading through them, so a handle whose window has already been
// deleted can still be asked about.
bool IsLive(HWND window) {
    for (HWND w : g_liveWindows)
        if (w == window)
            return true;
    return false;
}

}  // namespace

// The SDL objects behind one window. The texture holds the last uploaded frame, and the three
// fields after it describe that texture, so Present can tell whether the next frame fits it.
struct SystemWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    bool textureRgb565 = true;
};

// Starts SDL's video and events on the first call and repeats the remembered answer afterwards. A
// failure is remembered too: no new attempt is made until StopWindowSystem sets the state back to
// NotStarted. The hints are set before SDL starts, since the signal handlers are installed during
// its start.
bool StartWindowSystem() {
    if (g_windowSystem == WindowSystemState::NotStarted) {
        // The engine handles SIGINT and SIGTERM itself.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // A window under the mouse takes the first click as a click.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // A full-screen window stays up when another window takes the focus.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        g_windowSystem = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0 ? WindowSystemState::Started
                                                                                  : WindowSystemState::Failed;
        if (g_windowSystem == WindowSystemState::Started)
            LibrariesLoaded();
    }
    return g_windowSystem == WindowSystemState::Started;
}

void SetLibrariesLoadedHook(LibrariesLoadedHook hook) { g_librariesLoaded = hook; }

// Refuses while a window is alive, because its SDL window and renderer would lose the video system
// under them. A failed start has nothing to quit, but its state is reset all the same, which
// allows another try.
bool StopWindowSystem() {
    if (!g_liveWindows.empty())
        return false;
    // Video once started keeps its driver, its connection to the display and
    // its cursor state until it is quit.
    if (g_windowSystem == WindowSystemState::Started)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    g_windowSystem = WindowSystemState::NotStarted;
    return true;
}

namespace {

// The event type that only ends the main thread's wait.
Uint32 WakeEventType() {
    // Registered once, on the first call, since each registration uses up another event number.
    // SDL answers with -1 when no numbers are left, and the general user event then serves
    // instead.
    static const Uint32 type = [] {
        const Uint32 registered = SDL_RegisterEvents(1);
        return registered == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT) : registered;
    }();
    return type;
}

}  // namespace

// Gives the message queue two functions: one sleeps until SDL has an event or the time runs out,
// the other ends that sleep by pushing an event. The pushed event belongs to no window and matches
// no case in PumpEvents, so it is taken off the queue there without posting a message.
EventWait WindowSystemEventWait() {
    WakeEventType();  // registered here, before any other thread asks
    return EventWait{
        // A null event leaves what arrived in the system's queue for the pump.
        [](std::chrono::milliseconds timeout) { SDL_WaitEventTimeout(nullptr, static_cast<int>(timeout.count())); },
        [] {
            SDL_Event event{};
            event.type = WakeEventType();
            SDL_PushEvent(&event);
        }};
}

// Builds the window hidden, registers it, and then sends WM_CREATE. The order matters: by the time
// the procedure runs, the handle passes IsWindow, is the main window and has its renderer. Null
// comes back when SDL cannot make the window, when the procedure answers -1, or when it destroys
// the window while handling WM_CREATE.
HWND SystemWindow::Create(const std::string& title, int clientWidth, int clientHeight, WindowProcedure procedure) {
    if (!StartWindowSystem())
        return nullptr;
    SDL_Window* sdlWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                                             clientHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!sdlWindow)
        return nullptr;
    // Dragging an edge stops at 128 x 64.
    SDL_SetWindowMinimumSize(sdlWindow, 128, 64);
    auto* window = new SystemWindow();
    window->m_impl = new Impl();
    window->m_impl->window = sdlWindow;
    // Made now, not at the first frame: a renderer may have to make the
    // system's window again, and the windows and boxes it owns by then
    // would name one that is gone.
    window->MakeRenderer();
    window->m_procedure = procedure;
    g_liveWindows.push_back(window);
    g_mainWindow = window;
    // With no display the only events are those our own calls make on this
    // thread, and the pump meets them whenever the queue is looked at: the
    // main loop may sleep until a post. With one, it sleeps in the window
    // system's wait.
    auto pump = [] {
        // The main window is read at each pump rather than captured, as another window may have
        // taken that place since.
        if (g_mainWindow)
            g_mainWindow->PumpEvents();
    };
    if (IsHeadless())
        MainMessageQueue().SetEventPump(pump, false);
    else
        MainMessageQueue().SetEventPump(pump, WindowSystemEventWait());

    // While this flag is set, Destroy leaves the object allocated, because the Send below is still
    // running on it. Create then frees it once Send has returned.
    window->m_creating = true;
    const std::intptr_t created = window->Send(WM_CREATE);
    window->m_creating = false;
    if (window->m_destroyedWhileCreating) {
        delete window;
        return nullptr;
    }
    if (created == -1) {
        // m_creating is already false here, so Destroy frees the object itself after sending
        // WM_DESTROY.
        Destroy(window);
        return nullptr;
    }
    return window;
}

// Sends WM_DESTROY, takes the window out of the live list, picks a new main window and frees the
// object. Null, an unknown handle or a window already being destroyed is ignored, so a second call
// from inside the WM_DESTROY handler does nothing.
void SystemWindow::Destroy(HWND window) {
    if (!window || !IsLive(window) || window->m_destroying)
        return;
    // Set before the message goes out: from here on IsWindow answers false, although the object
    // and its SDL window still exist while the procedure handles WM_DESTROY.
    window->m_destroying = true;
    window->Send(WM_DESTROY);
    for (auto it = g_liveWindows.begin(); it != g_liveWindows.end(); ++it) {
        if (*it == window) {
            g_liveWindows.erase(it);
            break;
        }
    }
    // The newest remaining window takes over. With none left the event pump is removed, as it
    // would have no window to pump for.
    if (g_mainWindow == window) {
        g_mainWindow = g_liveWindows.empty() ? nullptr : g_liveWindows.back();
        if (!g_mainWindow)
            MainMessageQueue().SetEventPump(nullptr);
    }
    if (window->m_creating)
        window->m_destroyedWhileCreating = true;  // freed by Create
    else
        delete window;
}

bool SystemWindow::IsWindow(HWND window) { return window && IsLive(window) && !window->m_destroying; }

// Goes from the inside out: the texture belongs to the renderer, and the renderer draws into the
// window.
SystemWindow::~SystemWindow() {
    if (!m_impl)
        return;
    if (m_impl->texture)
        SDL_DestroyTexture(m_impl->texture);
    if (m_impl->renderer)
        SDL_DestroyRenderer(m_impl->renderer);
    if (m_impl->window)
        SDL_DestroyWindow(m_impl->window);
    delete m_impl;
}

// Calls the procedure directly and returns its answer, without passing through the message queue.
// The paint mark is cleared before the procedure runs, so an exposure that is pumped during the
// paint can post a further one.
std::intptr_t SystemWindow::Send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (message == WM_PAINT)
        m_paintPosted = false;
    if (!m_procedure)
        return DefWindowProc(this, message, wParam, lParam);
    return m_procedure(this, message, wParam, lParam);
}

void SystemWindow::SetTitle(const std::string& title) { SDL_SetWindowTitle(m_impl->window, title.c_str()); }

// The SDL surface borrows the caller's pixels, 4 bytes each with rows close together, and the cast
// is there because SDL's parameter is not const. SDL keeps its own copy of the icon, so the
// surface can be freed straight after.
void SystemWindow::SetIcon(const std::uint32_t* pixels, int width, int height) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon)
        return;
    SDL_SetWindowIcon(m_impl->window, icon);
    SDL_FreeSurface(icon);
}

std::string SystemWindow::GetTitle() const {
    const char* title = SDL_GetWindowTitle(m_impl->window);
    return title ? title : "";
}

void SystemWindow::Show() {
    SDL_ShowWindow(m_impl->window);
    SDL_RaiseWindow(m_impl->window);
}

// A minimized window counts as not shown, even though SDL still has it flagged as shown.
bool SystemWindow::IsShown() const {
    const Uint32 flags = SDL_GetWindowFlags(m_impl->window);
    return (flags & SDL_WINDOW_SHOWN) && !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

void* SystemWindow::SystemHandle() const { return m_impl->window; }

// Uses the desktop's own resolution instead of switching the monitor's mode, and lets the renderer
// do the scaling. Before the first frame there is no texture size to scale from; Present then sets
// the logical size when it makes the texture.
void SystemWindow::SetFullScreen(bool fullScreen) {
    m_fullScreen = fullScreen;
    SDL_SetWindowFullscreen(m_impl->window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (m_impl->renderer) {
        // Full screen shows the frame scaled to the screen; a window shows
        // it pixel for pixel.
        if (fullScreen && m_impl->textureWidth > 0)
            SDL_RenderSetLogicalSize(m_impl->renderer, m_impl->textureWidth, m_impl->textureHeight);
        else
            SDL_RenderSetLogicalSize(m_impl->renderer, 0, 0);
    }
}

void SystemWindow::SetClientSize(int width, int height) { SDL_SetWindowSize(m_impl->window, width, height); }

void SystemWindow::GetClientSize(int& width, int& height) const { SDL_GetWindowSize(m_impl->window, &width, &height); }

// Grows the client area by the borders the system reports, or by nothing when it cannot report
// them. A 640x480 client area at (100, 100) with a top border of 30 and the others of 1 gives (99,
// 70) to (741, 581).
void SystemWindow::GetWindowRect(int& left, int& top, int& right, int& bottom) const {
    int x = 0, y = 0, w = 0, h = 0;
    int borderTop = 0, borderLeft = 0, borderBottom = 0, borderRight = 0;
    SDL_GetWindowPosition(m_impl->window, &x, &y);
    SDL_GetWindowSize(m_impl->window, &w, &h);
    if (SDL_GetWindowBordersSize(m_impl->window, &borderTop, &borderLeft, &borderBottom, &borderRight) != 0)
        borderTop = borderLeft = borderBottom = borderRight = 0;
    left = x - borderLeft;
    top = y - borderTop;
    right = x + w + borderRight;
    bottom = y + h + borderBottom;
}

void SystemWindow::MoveTo(int left, int top) { SDL_SetWindowPosition(m_impl->window, left, top); }

// SDL's window position is the corner of the client area, without the borders, so adding it is the
// whole conversion.
void SystemWindow::ClientToScreen(int& x, int& y) const {
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(m_impl->window, &wx, &wy);
    x += wx;
    y += wy;
}

void SystemWindow::BringToForeground() { SDL_RaiseWindow(m_impl->window); }

bool SystemWindow::IsForeground() const { return SDL_GetKeyboardFocus() == m_impl->window; }

bool SystemWindow::HasMouseCapture() const {
    return (SDL_GetWindowFlags(m_impl->window) & SDL_WINDOW_MOUSE_CAPTURE) != 0;
}

// Keeps what was asked for apart from what the system granted: HasMouseCapture reads the window's
// real flag instead.
void SystemWindow::SetMouseCapture(bool on) {
    m_mouseCaptureAsked = on;
    // Unsupported by some video drivers; the drag works without it.
    SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

// Takes client coordinates. The right and bottom edges lie outside: in a window 640 wide, x = 639
// is a hit and x = 640 is not.
unsigned SystemWindow::HitTest(int x, int y) const {
    int width = 0, height = 0;
    SDL_GetWindowSize(m_impl->window, &width, &height);
    return x >= 0 && y >= 0 && x < width && y < height ? HTCLIENT : HTNOWHERE;
}

void SystemWindow::WarpMouse(int x, int y) { SDL_WarpMouseInWindow(m_impl->window, x, y); }

void SystemWindow::SetCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

// Uploads a 16-bit frame and shows it. A row needs at least two bytes per pixel, so a frame 640
// wide with a pitch below 1280 is refused before anything is touched. False also means that the
// renderer, the texture or the upload failed.
bool SystemWindow::Present(const std::uint16_t* pixels, int width, int height, int pitchBytes, bool rgb565) {
    if (!pixels || width <= 0 || height <= 0 || pitchBytes < width * 2)
        return false;
    Impl& impl = *m_impl;
    if (!MakeRenderer())
        return false;
    // The texture is reused from frame to frame and made again only when the size or the pixel
    // format differs. After a failed creation the pointer is null, so the next call comes in here
    // again whatever the stored size says.
    if (!impl.texture || impl.textureWidth != width || impl.textureHeight != height || impl.textureRgb565 != rgb565) {
        if (impl.texture)
            SDL_DestroyTexture(impl.texture);
        impl.texture = SDL_CreateTexture(impl.renderer, rgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555,
                                         SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!impl.texture)
            return false;
        impl.textureWidth = width;
        impl.textureHeight = height;
        impl.textureRgb565 = rgb565;
        // In full screen the scaling follows the frame's size, so it has to change together with
        // the texture.
        if (m_fullScreen)
            SDL_RenderSetLogicalSize(impl.renderer, width, height);
    }
    if (SDL_UpdateTexture(impl.texture, nullptr, pixels, pitchBytes) != 0)
        return false;
    ShowKeptFrame();
    return true;
}

void SystemWindow::PaintBlack(int left, int top, int right, int bottom) {
    Impl& impl = *m_impl;
    if (right <= left || bottom <= top)
        return;
    // A kept frame is shown again on black; before the first, only black.
    if (ShowKeptFrame())
        return;
    if (!MakeRenderer())
        return;
    // No frame exists yet, so the given band alone is filled, in opaque black.
    SDL_SetRenderDrawColor(impl.renderer, 0, 0, 0, 255);
    const SDL_Rect band{left, top, right - left, bottom - top};
    SDL_RenderFillRect(impl.renderer, &band);
    SDL_RenderPresent(impl.renderer);
}

// Makes the renderer once and returns at once when it exists. SDL's first fitting driver is tried,
// then the software one. If both fail the pointer stays null and the next caller tries again; the
// hook runs after each such attempt, successful or not.
bool SystemWindow::MakeRenderer() {
    Impl& impl = *m_impl;
    if (impl.renderer)
        return true;
    impl.renderer = SDL_CreateRenderer(impl.window, -1, 0);
    if (!impl.renderer)
        impl.renderer = SDL_CreateRenderer(impl.window, -1, SDL_RENDERER_SOFTWARE);
    LibrariesLoaded();
    return impl.renderer != nullptr;
}

// Draws the texture left by the last Present and returns false when there is none yet. Present,
// PaintBlack and the default handling of WM_PAINT share it, so m_framesShown counts repaints as
// well as new frames.
bool SystemWindow::ShowKeptFrame() {
    Impl& impl = *m_impl;
    if (!impl.renderer || !impl.texture)
        return false;
    SDL_SetRenderDrawColor(impl.renderer, 0, 0, 0, 255);
    // The whole target is cleared each time, as its contents are not kept after a present and the
    // frame may be smaller than the window.
    SDL_RenderClear(impl.renderer);
    // The frame is placed at the top left in its own size. In full screen the logical size set on
    // the renderer scales this same rectangle to the screen.
    SDL_Rect target{0, 0, impl.textureWidth, impl.textureHeight};
    SDL_RenderCopy(impl.renderer, impl.texture, nullptr, &target);
    SDL_RenderPresent(impl.renderer);
    ++m_framesShown;
    return true;
}

// Translates an SDL key code to a Windows virtual key, or 0 when there is no match. Letters,
// digits and F1 to F12 are consecutive runs on both sides, so the distance from the first one
// carries over: SDLK_c is 2 past SDLK_a and gives 'C', and SDLK_F5 gives VK_F1 + 4.
int VirtualKeyFromSdlKey(int sdlKey, unsigned modifiers) {
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return 'A' + (sdlKey - SDLK_a);
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
        return '0' + (sdlKey - SDLK_0);
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
        return VK_F1 + (sdlKey - SDLK_F1);
    switch (sdlKey) {
    // Ctrl with Pause is Break, which has a virtual key of its own. This is the one case that
    // looks at the modifiers.
    case SDLK_PAUSE: return (modifiers & KMOD_CTRL) ? VK_CANCEL : VK_PAUSE;
    case SDLK_CANCEL: return VK_CANCEL;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: return VK_RETURN;
    // The keypad's Enter gives the same virtual key as the main one, so the two cannot be told
    // apart afterwards.
    case SDLK_KP_ENTER: return VK_RETURN;
    // Left and right modifiers become one key here, as in Windows key messages. The separate sides
    // can still be asked for through IsSystemKeyDown.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_1: return VK_NUMPAD1;
    case SDLK_KP_2: return VK_NUMPAD2;
    case SDLK_KP_3: return VK_NUMPAD3;
    case SDLK_KP_4: return VK_NUMPAD4;
    case SDLK_KP_5: return VK_NUMPAD5;
    case SDLK_KP_6: return VK_NUMPAD6;
    case SDLK_KP_7: return VK_NUMPAD7;
    case SDLK_KP_8: return VK_NUMPAD8;
    case SDLK_KP_9: return VK_NUMPAD9;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
    }
}

namespace {

// The SDL scan codes behind a virtual key, for the key-state query.
std::vector<SDL_Scancode> ScancodesOf(int virtualKey) {
    // The one-sided modifiers have to be listed, because VirtualKeyFromSdlKey never returns them
    // and the search below would find nothing. VK_CANCEL is listed for a similar reason: the
    // search passes no modifiers, so the Pause key would come out as VK_PAUSE.
    switch (virtualKey) {
    case VK_SHIFT: return {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT};
    case VK_CONTROL: return {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL};
    case VK_MENU: return {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT};
    case VK_LSHIFT: return {SDL_SCANCODE_LSHIFT};
    case VK_RSHIFT: return {SDL_SCANCODE_RSHIFT};
    case VK_LCONTROL: return {SDL_SCANCODE_LCTRL};
    case VK_RCONTROL: return {SDL_SCANCODE_RCTRL};
    case VK_LMENU: return {SDL_SCANCODE_LALT};
    case VK_RMENU: return {SDL_SCANCODE_RALT};
    case VK_CANCEL: return {SDL_SCANCODE_PAUSE};
    default: break;
    }
    std::vector<SDL_Scancode> codes;
    // Searches backwards by sending each scan code through the current keyboard layout and the
    // forward translation. More than one can match: VK_RETURN finds both the main Enter and the
    // keypad's.
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
        if (key != SDLK_UNKNOWN && VirtualKeyFromSdlKey(key, 0) == virtualKey)
            codes.push_back(static_cast<SDL_Scancode>(scancode));
    }
    return codes;
}

// The final 1 is the repeat count that WM_CHAR carries in its lParam.
void PostChar(unsigned character) { MainMessageQueue().Post(g_mainWindow, WM_CHAR, character, 1); }

// The pointer's part of the window and the mouse message that moved it there,
// for the window to choose the cursor by.
void PostSetCursor(unsigned hitCode, unsigned mouseMessage) {
    MainMessageQueue().Post(g_mainWindow, WM_SETCURSOR, reinterpret_cast<std::uintptr_t>(g_mainWindow),
                            MakeLParam(static_cast<int>(hitCode), static_cast<int>(mouseMessage)));
}

// Decodes UTF-8 text input into characters 1-255 (others are dropped: the
// engine's texts are single-byte).
void PostText(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        unsigned code = 0;
        int extra = 0;
        // The lead byte tells how many bytes follow and gives the top bits. For C3 A9, C3 gives 3
        // with one byte to come, and A9 adds 0x29: 3 * 64 + 41 = 233, which is posted. E2 82 AC
        // comes to 8364 and is dropped.
        if (*p < 0x80) {
            code = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            code = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            code = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            code = *p & 0x07;
            extra = 3;
        } else {
            // A byte that cannot start a character is skipped alone, and decoding resumes at the
            // next one.
            ++p;
            continue;
        }
        ++p;
        bool valid = true;
        for (int i = 0; i < extra; ++i) {
            // p stays on the byte that does not fit, so it is read again as the start of the next
            // character. The closing zero does not fit either, which keeps a sequence cut short
            // from running past the end of the text.
            if ((*p & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (*p & 0x3F);
            ++p;
        }
        if (valid && code > 0 && code < 256)
            PostChar(code);
    }
}

// Gives 0 for buttons other than these three, and PumpEvents then posts nothing.
int ButtonMessage(Uint8 button, bool down) {
    switch (button) {
    case SDL_BUTTON_LEFT: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case SDL_BUTTON_RIGHT: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case SDL_BUTTON_MIDDLE: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return 0;
    }
}

// The window an event belongs to; 0 for none (the pushed events of tests).
Uint32 EventWindowId(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    case SDL_WINDOWEVENT: return event.window.windowID;
    default: return 0;
    }
}

}  // namespace

// Empties SDL's queue and posts the matching messages without calling the procedure, so the
// handlers run later, when the messages are dispatched. Messages are addressed to g_mainWindow,
// while the window filter and the hit tests use the window this was called on; the pump set in
// Create calls it on the main window, which makes them the same.
void SystemWindow::PumpEvents() {
    MessageQueue& queue = MainMessageQueue();
    const Uint32 ownId = SDL_GetWindowID(m_impl->window);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Another window's events (the progress window's) are not the game's.
        const Uint32 windowId = EventWindowId(event);
        // Id 0 passes, so events that name no window are still handled.
        if (windowId != 0 && windowId != ownId)
            continue;
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = event.type == SDL_KEYDOWN;
            const unsigned mods = event.key.keysym.mod;
            const int vk = VirtualKeyFromSdlKey(event.key.keysym.sym, mods);
            if (vk == 0)
                break;
            // Keys with Alt held (and Alt itself, and F10) are system keys.
            const bool system = (mods & KMOD_ALT) || vk == VK_MENU || vk == VK_F1 + 9;
            const unsigned message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
            // The lParam follows the Windows layout: a repeat count of 1 in the low bits, bit 30
            // for a key that was already down, and bit 31 for a release. A first press is thus 1,
            // a held key's repeat 0x40000001 and a release 0xC0000001.
            const std::intptr_t lParam =
                down ? (event.key.repeat ? 0x40000001 : 1) : static_cast<std::intptr_t>(0xC0000001u);
            queue.Post(g_mainWindow, message, static_cast<std::uintptr_t>(vk), lParam);
            // The characters that keys give without text input.
            if (down && !system && (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE))
                PostChar(static_cast<unsigned>(vk));
            break;
        }
        case SDL_TEXTINPUT: PostText(event.text.text); break;
        case SDL_MOUSEMOTION:
            // The window chooses the cursor before it sees the move.
            PostSetCursor(HitTest(event.motion.x, event.motion.y), WM_MOUSEMOVE);
            queue.Post(g_mainWindow, WM_MOUSEMOVE, 0, MakeLParam(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int message = ButtonMessage(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
            if (message)
                queue.Post(g_mainWindow, static_cast<unsigned>(message), 0, MakeLParam(event.button.x, event.button.y));
            break;
        }
        case SDL_MOUSEWHEEL: {
            // Windows counts 120 for each notch of the wheel. A flipped direction means that SDL
            // reports the values reversed, so the sign is turned back below.
            int delta = event.wheel.y * 120;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                delta = -delta;
            if (delta == 0)
                break;
            int x = 0, y = 0;
            // Wheel messages carry screen coordinates, unlike the moves and clicks above, which
            // are relative to the client area.
            SDL_GetGlobalMouseState(&x, &y);
            // The signed delta travels in the upper 16 bits. One notch back is -120, or
            // 0xFFFFFF88, which shifted becomes 0xFF880000; the reader gets -120 again by taking
            // the high word as a signed 16-bit value.
            const std::uintptr_t wParam = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(delta) << 16);
            queue.Post(g_mainWindow, WM_MOUSEWHEEL, wParam, MakeLParam(x, y));
            break;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_MOVED:
                queue.Post(g_mainWindow, WM_MOVE, 0, MakeLParam(event.window.data1, event.window.data2));
                break;
            // SDL reports this for resizes by the user and by the program alike, so a call to
            // SetClientSize that changes the size also leads to WM_SIZE.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                queue.Post(g_mainWindow, WM_SIZE, 0, MakeLParam(event.window.data1, event.window.data2));
                break;
            // The pointer may come in and then rest, so the cursor is chosen on entry without
            // waiting for a move.
            case SDL_WINDOWEVENT_ENTER: {
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                PostSetCursor(HitTest(x, y), WM_MOUSEMOVE);
                break;
            }
            case SDL_WINDOWEVENT_LEAVE: PostSetCursor(HTNOWHERE, WM_MOUSEMOVE); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: queue.Post(g_mainWindow, WM_KILLFOCUS, 0, 0); break;
            case SDL_WINDOWEVENT_CLOSE: queue.Post(g_mainWindow, WM_CLOSE, 0, 0); break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESTORED:
                // One repaint waits at a time, as the system keeps one.
                if (g_mainWindow && !g_mainWindow->m_paintPosted) {
                    // Send clears this when WM_PAINT is delivered; until then further exposures
                    // add nothing to the queue.
                    g_mainWindow->m_paintPosted = true;
                    // The background is erased before the paint.
                    queue.Post(g_mainWindow, WM_ERASEBKGND, 0, 0);
                    queue.Post(g_mainWindow, WM_PAINT, 0, 0);
                }
                break;
            default: break;
            }
            break;
        default: break;
        }
    }
}

// The answers for messages that a procedure does not handle itself. WM_CLOSE destroys the window,
// so a procedure that wants to keep it open must not pass that message on, and one that does must
// not use the window after the call.
std::intptr_t DefWindowProc(HWND window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    switch (message) {
    case WM_CLOSE: SystemWindow::Destroy(window); return 0;
    case WM_SETCURSOR:
        if (window)
            window->SetCursorVisible(true);
        return 1;
    // A nonzero answer agrees to the end of the session.
    case WM_QUERYENDSESSION: return 1;
    case WM_PAINT:
        // Uncovered or restored: the last frame shown is shown again, as
        // the engine presents nothing new while nothing changes.
        if (window)
            window->ShowKeptFrame();
        return 0;
    default: return 0;
    }
}

// A message without a window goes to the main one. The check comes at delivery because a window
// can be destroyed while messages for it still wait in the queue; those are dropped with 0.
std::intptr_t DispatchMessage(const MSG& message) {
    HWND window = message.hwnd ? message.hwnd : g_mainWindow;
    if (!SystemWindow::IsWindow(window))
        return 0;
    return window->Send(message.message, message.wParam, message.lParam);
}

HWND GetMainWindow() { return g_mainWindow; }

// Tells whether a key or mouse button is held, from the state SDL has gathered. That state moves
// on as events are pumped, so a loop that waits for a release has to keep pumping.
bool IsSystemKeyDown(int virtualKey) {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    if (virtualKey == VK_LBUTTON || virtualKey == VK_RBUTTON || virtualKey == VK_MBUTTON) {
        const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        const Uint32 mask = virtualKey == VK_LBUTTON   ? SDL_BUTTON(SDL_BUTTON_LEFT)
                            : virtualKey == VK_RBUTTON ? SDL_BUTTON(SDL_BUTTON_RIGHT)
                                                       : SDL_BUTTON(SDL_BUTTON_MIDDLE);
        return (buttons & mask) != 0;
    }
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // The range is checked before the key is used as an index into the two tables of 256 below.
    if (!state || virtualKey < 0 || virtualKey > 255)
        return false;
    // The scan codes of a key are looked up once.
    static std::vector<SDL_Scancode> codes[256];
    static bool known[256] = {};
    // A separate mark is needed because a key without scan codes has an empty list as its final
    // answer, and would otherwise be searched for on each call.
    if (!known[virtualKey]) {
        codes[virtualKey] = ScancodesOf(virtualKey);
        known[virtualKey] = true;
    }
    // One held scan code is enough, so either Shift key answers for VK_SHIFT.
    for (SDL_Scancode code : codes[virtualKey])
        if (code < count && state[code])
            return true;
    return false;
}

}  // namespace platform
