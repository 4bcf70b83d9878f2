/*
 * Opens the engine's main window, starts the services that depend on it and turns its messages
 * into input, ticks, requests and redraws. InitInstance prepares the registry, directories and
 * catalogue, then creates the window; WM_CREATE arrives during that call and runs
 * Window::DoStartUp, and WM_DESTROY later runs Window::DoShutDown. MainWindowProc does the shared
 * bookkeeping and passes messages to HandleMessage while processingEnabled is set, so that flag
 * must be true before InitInstance. The handlers share state through ShellFlags, where inTick
 * keeps redraws and the control-break box out of a running tick.
 */
#include "app/MainWindow.h"

#include <atomic>
#include <clocale>

#include "app/App.h"
#include "app/OmbrelianMain.h"
#include "app/RequestThread.h"
#include "app/SharedMemoryInterface.h"
#include "common/Catalogue.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/ErrorMessageHandler.h"
#include "common/FlightRecorder.h"
#include "common/OutOfMemory.h"
#include "common/Registry.h"
#include "common/Version.h"
#include "display/DisplayEngine.h"
#include "display/MainCamera.h"
#include "platform/IconFile.h"
#include "platform/MessageBox.h"
#include "platform/Surface.h"
#include "platform/Window.h"
#include "skiv/RequestManager.h"
#include "skiv/SKIVVar.h"
#include "world/World.h"

namespace {

// The side of the icon taken from the game's icon file, as the system's
// default icon size.
constexpr int kIconSize = 32;

// Set by WM_CREATE, so it can be used inside DoStartUp, before Create has returned. WM_DESTROY
// does not clear it, so test it with IsWindow before use.
std::atomic<HWND> g_mainWindow{nullptr};
StartMode g_startMode = StartMode::Engine;
// WM_MOVE and WM_SIZE only raise these flags, a move raising both; the next message that reaches
// MainWindowProc with processing enabled lowers them and tells the App.
bool g_windowMoved = false;
bool g_windowResized = false;

// The error dialog, owned by the main window: the display leaves full screen
// around it.
int ShowErrorDialog(const std::string& title, const std::string& text) {
    theMainCamera().PrepareForMessageBox();
    const int answer = ErrorMessageHandler::ShowStandardDialog(title, text);
    theMainCamera().EndMessageBox();
    return answer;
}

void ShowControlBreakBox() {
    ShellFlags& flags = theShellFlags();
    if (flags.inTick)
        return;
    // Messages may be dispatched while the box waits. With inTick raised, WM_USER + 2 does not
    // flip the screen, a second control break opens no second box and Alt+Shift+Enter is ignored.
    flags.inTick = true;
    theDisplayEngine().SuspendFullScreen();
    platform::MessageBoxRequest box;
    box.caption = "MainWindowProc";
    box.text = theCatalogue().Get("control_break", 0);
    box.icon = platform::MessageBoxIcon::Warning;
    box.buttons = {{platform::DialogAnswer::Ok, "OK", true, false},
                   {platform::DialogAnswer::Cancel, "Cancel", false, true}};
    if (ShowLoggedMessageBox(box) == platform::DialogAnswer::Ok)
        SignalQuit();
    theDisplayEngine().ResumeFullScreen();
    flags.inTick = false;
}

// The bands of the window right of and below the display surface become
// black; 0 when the surface covers the window and nothing was painted.
std::intptr_t PaintOutsideDisplay(HWND window) {
    const platform::Surface* surface = theDisplayEngine().GetPrimarySurface();
    const int surfaceWidth = surface ? surface->GetWidth() : 0;
    const int surfaceHeight = surface ? surface->GetHeight() : 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    window->GetWindowRect(left, top, right, bottom);
    const int windowWidth = right - left;
    const int windowHeight = bottom - top;
    if (surfaceWidth >= windowWidth && surfaceHeight >= windowHeight)
        return 0;
    // The right band stops at the surface's bottom edge and the lower band takes the corner. A
    // surface of 800 by 600 in a window of 1000 by 700 gives PaintBlack(800, 0, 1000, 600) and
    // PaintBlack(0, 600, 1000, 700). With no surface both sizes are 0, and the lower band covers
    // the whole window.
    if (surfaceWidth < windowWidth)
        window->PaintBlack(surfaceWidth, 0, windowWidth, surfaceHeight);
    if (surfaceHeight < windowHeight)
        window->PaintBlack(0, surfaceHeight, windowWidth, windowHeight);
    return 1;
}

// The icon of the file named after the game with ".ico", when there is one
// (a bare name: looked for in the working directory).
void SetGameIcon(HWND window) {
    if (auto icon = platform::ReadIconFile(theApp().GetGameName() + ".ico", kIconSize))
        window->SetIcon(icon->pixels.data(), icon->width, icon->height);
}

bool IsFullScreenToggleEnabled() {
    World* world = theApp().GetWorld();
    if (!world)
        return false;
    // Nothing but an Integer equal to 1 enables the toggle: 0, 2 or a variable of another type
    // disables it, as does having no world. The type is tested first, so GetInteger is called on
    // an integer variable alone.
    SKIVVar& toggle = world->GetGameVariable("engine_full_screen_toggle");
    return toggle.GetType() == SKIVVar::typeInteger && toggle.GetInteger() == 1;
}

std::intptr_t HandleMessage(HWND window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    ShellFlags& flags = theShellFlags();
    App& app = theApp();
    InputManager& input = app.GetInputManager();
    switch (message) {
    case WM_CREATE:
        g_mainWindow = window;
        SetGameIcon(window);
        // A failed start destroys the window from within its own creation; the WM_DESTROY this
        // brings runs DoShutDown on whatever had been started.
        if (!Window::DoStartUp(window))
            platform::SystemWindow::Destroy(window);
        return 0;
    case WM_DESTROY:
        theFlightRecorder().Log(FlightRecorder::SystemTrace, "Doshutdown...\n");
        Window::DoShutDown();
        theFlightRecorder().Log(FlightRecorder::SystemTrace, "PostQuitMessage...\n");
        platform::MainMessageQueue().PostQuit(1);
        return 0;
    case WM_MOVE: {
        const std::intptr_t result = platform::DefWindowProc(window, message, wParam, lParam);
        g_windowMoved = true;
        g_windowResized = true;
        return result;
    }
    case WM_SIZE: {
        const std::intptr_t result = platform::DefWindowProc(window, message, wParam, lParam);
        g_windowResized = true;
        return result;
    }
    case WM_KILLFOCUS: return platform::DefWindowProc(window, message, wParam, lParam);
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
        // Ending is up to the scripts: they see an Escape press.
        if (message == WM_QUERYENDSESSION)
            window->BringToForeground();
        platform::MainMessageQueue().Post(window, WM_KEYDOWN, VK_ESCAPE, 0);
        platform::MainMessageQueue().Post(window, WM_KEYUP, VK_ESCAPE, 0);
        return 0;
    case WM_ERASEBKGND: return PaintOutsideDisplay(window);
    case WM_SETCURSOR:
        if ((lParam & 0xFFFF) == HTCLIENT) {
            window->SetCursorVisible(false);
            return 1;
        }
        return platform::DefWindowProc(window, message, wParam, lParam);
    case WM_KEYDOWN:
        // The order matters: the break key comes first, and Pause and Space are taken only as
        // debug keys. Space steps one tick while the ticker is stopped; with it running, Space
        // goes to the input manager like other keys. A key taken here is not recorded there as
        // pressed.
        if (wParam == static_cast<std::uintptr_t>(VK_CANCEL)) {
            ShowControlBreakBox();
        } else if (wParam == static_cast<std::uintptr_t>(VK_PAUSE) && app.AreShiftedDebugKeysEnabled()) {
            SetCunningTickerThread(!IsTickerRunning());
        } else if (wParam == static_cast<std::uintptr_t>(VK_SPACE) && !IsTickerRunning() &&
                   app.AreShiftedDebugKeysEnabled()) {
            PostTickMessage();
        } else {
            input.AddKeyDown(static_cast<int>(wParam));
        }
        return 0;
    case WM_KEYUP: input.AddKeyUp(static_cast<int>(wParam)); return 0;
    case WM_CHAR: input.AddTranslatedChar(static_cast<int>(wParam)); return 0;
    case WM_SYSKEYUP:
        if (!flags.inTick && IsFullScreenToggleEnabled() && input.IsKeyDown(VK_SHIFT) &&
            wParam == static_cast<std::uintptr_t>(VK_RETURN))
            app.ToggleFullScreen();
        return 0;
    case WM_SYSCOMMAND: {
        // The system uses the low four bits of the command itself, so they are masked off before
        // comparing: 0xF142 becomes 0xF140, SC_SCREENSAVE. Returning 0 refuses the screen saver
        // and the monitor's power saving.
        const unsigned command = static_cast<unsigned>(wParam & 0xFFF0);
        if (command == SC_SCREENSAVE || command == SC_MONITORPOWER)
            return 0;
        return platform::DefWindowProc(window, message, wParam, lParam);
    }
    case WM_MOUSEMOVE: input.AddMouseMove(SignedLowWord(lParam), SignedHighWord(lParam)); return 0;
    // The last argument is one bit per button: 1 left, 2 right, 4 middle. Coordinates are signed
    // words, since a position left of or above the client area is negative: 0xFFFF means -1.
    case WM_LBUTTONDOWN: input.AddMouseDown(SignedLowWord(lParam), SignedHighWord(lParam), 1); return 0;
    case WM_LBUTTONUP: input.AddMouseUp(SignedLowWord(lParam), SignedHighWord(lParam), 1); return 0;
    case WM_RBUTTONDOWN: input.AddMouseDown(SignedLowWord(lParam), SignedHighWord(lParam), 2); return 0;
    case WM_RBUTTONUP: input.AddMouseUp(SignedLowWord(lParam), SignedHighWord(lParam), 2); return 0;
    case WM_MBUTTONDOWN: input.AddMouseDown(SignedLowWord(lParam), SignedHighWord(lParam), 4); return 0;
    case WM_MBUTTONUP: input.AddMouseUp(SignedLowWord(lParam), SignedHighWord(lParam), 4); return 0;
    case WM_MOUSEWHEEL:
        input.AddMouseWheel(SignedLowWord(lParam), SignedHighWord(lParam),
                            SignedHighWord(static_cast<std::intptr_t>(wParam)));
        return 0;
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
        if (flags.inTick)
            return 0;
        // Stays raised until the matching exit message, so redraws are skipped while the user is
        // in a menu or drags the window. If it was raised already, the message is dropped without
        // default handling.
        flags.inTick = true;
        return platform::DefWindowProc(window, message, wParam, lParam);
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE: flags.inTick = false; return platform::DefWindowProc(window, message, wParam, lParam);
    case WM_SIZING: return 0;
    case WM_USER:
        // Only a modal loop's dispatch brings a tick here: no tick runs.
        flags.tickPending = false;
        return 0;
    case WM_USER + 1:
        HandleRequestMessage(flags, [&app] { app.HandleIncomingRequest(theSharedMemoryInterface()); });
        return 0;
    case WM_USER + 2:
        flags.tickPending = false;
        if (!flags.inTick) {
            flags.inTick = true;
            DisplayEngine& display = theDisplayEngine();
            display.FlipScreen();
            // Shown as it is: no more redraws until something changes.
            if (display.IsFrameStillShown())
                flags.redrawWanted = false;
            flags.inTick = false;
        }
        return 0;
    case WM_APP_ORDERLY_QUIT:
        // The system asks the engine to stop: the error dialog's Quit.
        theFlightRecorder().Log(FlightRecorder::SystemTrace, "The system asked the engine to stop...\n");
        SignalQuit();
        return 0;
    default: return platform::DefWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace

HWND theMainWindow() { return g_mainWindow.load(); }

SharedMemoryInterface& theSharedMemoryInterface() {
    static SharedMemoryInterface interface;
    return interface;
}

RequestThread& theRequestThread() {
    static RequestThread thread;
    return thread;
}

std::string MakeWindowTitle() {
    App& app = theApp();
    std::string title = app.GetGameName() + " - " + theCatalogue().Get("system_title", systemTitleWindow) + " " +
                        GetEngineVersionString();
    if (app.IsAutoKill())
        title += std::string(" - ") + theCatalogue().Get("system_title", systemTitleAutokill);
    return title;
}

void UpdateWindowTitle() {
    HWND window = theMainWindow();
    if (platform::SystemWindow::IsWindow(window))
        window->SetTitle(MakeWindowTitle());
}

bool InitInstance(StartMode mode) {
    g_startMode = mode;
    App& app = theApp();
    Registry& registry = theRegistry();
    registry.SetGameName(app.GetGameName());
    registry.SetString("Software\\Quenlore Technology\\Ombrelian Engine\\", "Default Game", app.GetGameName(),
                       HKEY_CURRENT_USER);
    if (!app.GetDirectories())
        return false;
    std::string locale = "english";
    registry.GetString(registry.GetGameKeyPath(), "LanguageCLibrary", locale, HKEY_CURRENT_USER);
    // Only the time category changes, so the C library's decimal point stays as it was. A name it
    // does not know leaves the locale unchanged.
    std::setlocale(LC_TIME, locale.c_str());
    if (!app.InitLocalisation())
        return false;
    SetOutOfMemoryText(theCatalogue().Get("memory_out", 0));
    if (!platform::StartWindowSystem()) {
        ErrorMessageHandler::Show("window_error", windowErrorRegisterClass, "InitInstance");
        return false;
    }
    HWND window = platform::SystemWindow::Create(MakeWindowTitle(), 800, 600, MainWindowProc);
    if (!window) {
        // WM_CREATE came (it names the window) and the start-up failed: it
        // has shown the box that says why, and nothing more is shown.
        const bool startUpFailed = g_mainWindow.load() != nullptr;
        // The window it named is gone, so the pointer is cleared once it has told the two failures
        // apart: null means that WM_CREATE never came and no box has been shown yet.
        g_mainWindow = nullptr;
        if (!startUpFailed)
            ErrorMessageHandler::Show("window_error", windowErrorCreateWindow, "InitInstance");
        return false;
    }
    return true;
}

std::intptr_t MainWindowProc(HWND window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    ShellFlags& flags = theShellFlags();
    // Taken, whatever becomes of it: the paused ticker may post the next.
    // Any other message may change what the window should show.
    if (message == WM_USER + 2)
        flags.redrawPending = false;
    else
        WantRedraw(flags);
    // The bookkeeping above comes before this test, so redrawPending is lowered even when
    // processing is off.
    if (!flags.processingEnabled)
        return platform::DefWindowProc(window, message, wParam, lParam);
    try {
        App& app = theApp();
        if (app.TakeFullScreenToggleRequest())
            app.ToggleFullScreen();
        // Moves and resizes noted by earlier messages are reported before this one is handled.
        // Each flag is lowered before its call, so a message arriving inside that call, or an
        // exception out of it, does not repeat the report.
        if (g_windowMoved) {
            g_windowMoved = false;
            app.RequestWindowMovedTwice();
        }
        if (g_windowResized) {
            g_windowResized = false;
            app.SignalWindowResized();
        }
        return HandleMessage(window, message, wParam, lParam);
    } catch (const BasicException& e) {
        ErrorMessageHandler::ShowException(e, "MainWindowProc");
    } catch (...) {
        ErrorMessageHandler::ShowText("NLE0003: Unknown exception caught in message processing", "MainWindowProc");
    }
    // Reached only after an exception, which may have left a handler between raising and lowering
    // inTick. Left raised, it would go on blocking redraws, the control-break box and the full
    // screen toggle.
    flags.inTick = false;
    return 0;
}

bool Window::DoStartUp(HWND window) {
    ShellFlags& flags = theShellFlags();
    flags.terminate = false;
    flags.requestDeferred = false;
    theErrorMessageHandler().SetDialog(ShowErrorDialog);
    if (!theApp().Init(window))
        return false;
    // The in-process start ends here with the App set up; the shared memory, request thread and
    // ticker below belong to an engine in a process of its own.
    if (g_startMode == StartMode::InProcess)
        return true;

    const std::string gameName = theApp().GetGameName();
    // App::Init took the game's single-instance lock: what a killed engine
    // of the game left behind is cleared before the new objects are made.
    SharedMemoryInterface::RemoveLeftovers(gameName, theApp().GetSingleInstanceLock());
    if (!theSharedMemoryInterface().Create(gameName.c_str(), RequestManager::kEngineDataSize)) {
        ErrorMessageHandler::Show("window_error", windowErrorSharedMemory, "Window::DoStartUp");
        return false;
    }
    theSharedMemoryInterface().SetReplyInPlaceHandler([] { DropQueuedRequestWakes(theShellFlags()); });
    // Needs the shared memory made first, as the thread is given its request event; a request then
    // reaches HandleMessage as WM_USER + 1.
    if (!theRequestThread().Start(window, &theSharedMemoryInterface().GetRequestEvent(), WM_USER + 1)) {
        ErrorMessageHandler::Show("window_error", windowErrorListener, "Window::DoStartUp");
        return false;
    }
    flags.tickPending = false;
    flags.redrawPending = false;
    flags.inTick = false;
    return SetCunningTickerThread(true);
}

void Window::DoShutDown() {
    ShellFlags& flags = theShellFlags();
    // Comes first because the steps below may bring messages to MainWindowProc; from here on they
    // get the default handling and do not reach an App that is being taken down.
    flags.processingEnabled = false;
    // A ticker that never started is not started now only to be stopped.
    if (flags.tickerRunning && !SetCunningTickerThread(false))
        ErrorMessageHandler::Show("window_error", windowErrorPauseTicker, "Window::DoShutDown");
    flags.tickerRunning = false;
    WakeTicker(flags);
    // The thread stops before the shared memory closes, because it was given that memory's request
    // event, and the App goes last. This also runs after a failed or in-process start, where the
    // thread may never have been started.
    theRequestThread().Stop();
    theSharedMemoryInterface().Close();
    theApp().ShutDown();
}
