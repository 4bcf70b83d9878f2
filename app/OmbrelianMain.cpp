#include "app/OmbrelianMain.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "app/App.h"
#include "app/MainWindow.h"
#include "common/CStyleException.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/DataDirectory.h"
#include "common/ErrorMessageHandler.h"
#include "common/FlightRecorder.h"
#include "common/OutOfMemory.h"
#include "display/DisplayEngine.h"
#include "platform/Signals.h"
#include "platform/Window.h"

namespace {

// The ticker thread runs while this is set; the program waits for it at its
// very end, so that nothing it touches is destroyed under it.
std::atomic<bool> g_tickerAlive{false};
std::thread g_ticker;
// The longest a paused ticker with nothing to redraw waits before it looks
// again.
constexpr std::chrono::milliseconds kLongestStandingWait{1000};
// The exit status of an engine that could not start because the game's
// catalogue cannot be read: every start ends so until the file is mended,
// and a caller must tell it from an engine that ran and ended (1).
constexpr int kCatalogueUnreadableStatus = 2;

AgentHandle& DebugTrackedAgent() {
    static AgentHandle agent;
    return agent;
}

void TickerThreadMain() {
    InstallStructuredExceptionTranslator();
    ShellFlags& flags = theShellFlags();
    while (flags.tickerRunning) {
        std::this_thread::sleep_for(std::chrono::milliseconds(theApp().IsFastestTicks() ? 1 : 50));
        if (flags.tickerPaused) {
            HWND window = theMainWindow();
            if (window && TakePausedRedraw(flags)) {
                platform::MainMessageQueue().Post(window, WM_USER + 2);
            } else {
                // The window shows the last frame: sleep until something may
                // change it, the ticker is resumed or stopped. Looking once a
                // second covers a wake that never comes.
                std::unique_lock<std::mutex> lock(flags.tickerLock);
                flags.tickerWake.wait_for(lock, kLongestStandingWait, [&flags] {
                    return !flags.tickerRunning || !flags.tickerPaused || flags.redrawWanted;
                });
            }
        } else {
            PostTickMessage();
        }
    }
    flags.tickerPaused = false;
    flags.tickerRunning = false;
    g_tickerAlive = false;
}

MessagePump::Hooks MainLoopHooks() {
    MessagePump::Hooks hooks;
    hooks.dispatch = [](const platform::MSG& message) { platform::DispatchMessage(message); };
    hooks.tick = [] {
        WantRedraw(theShellFlags());
        theApp().UpdateApp();
        theApp().GetInputManager().FlushEventBuffer();
    };
    hooks.terminate = [] { platform::SystemWindow::Destroy(theMainWindow()); };
    hooks.repostRequest = [] { platform::MainMessageQueue().Post(theMainWindow(), WM_USER + 1); };
    return hooks;
}

}  // namespace

ShellFlags& theShellFlags() {
    // Never destroyed: the ticker may read it while the program ends.
    static ShellFlags* flags = new ShellFlags();
    return *flags;
}

MessagePump::MessagePump(platform::MessageQueue& queue, ShellFlags& flags, Hooks hooks)
    : m_queue(queue), m_flags(flags), m_hooks(std::move(hooks)) {}

void MessagePump::PumpMessages(unsigned first, unsigned last, bool justOne) {
    // Messages posted while the step runs wait for the next pass, so that a
    // message posted as fast as it is handled cannot hold the later steps
    // (the requests among them) back. Looking first brings in the system's
    // events.
    platform::MSG message;
    if (!m_queue.Peek(message, first, last, false))
        return;
    std::size_t left = justOne ? 1 : m_queue.Count(first, last);
    while (!m_flags.loopQuit && left-- > 0) {
        if (!m_queue.Peek(message, first, last, true))
            return;
        if (message.message == WM_QUIT) {
            m_flags.loopQuit = true;
        } else if (message.message != WM_USER) {
            if (m_hooks.dispatch)
                m_hooks.dispatch(message);
        } else if (m_flags.processingEnabled) {
            // A tick taken while processing is disabled is dropped and
            // leaves tick pending set.
            m_flags.tickPending = false;
            if (!m_flags.inTick) {
                m_flags.inTick = true;
                if (m_hooks.tick)
                    m_hooks.tick();
                m_flags.inTick = false;
            }
        }
    }
}

void MessagePump::RunPass() {
    if (m_flags.requestDeferred) {
        if (m_hooks.repostRequest)
            m_hooks.repostRequest();
        m_flags.requestDeferred = false;
    }
    PumpMessages(0x0000, 0x03FF, false);
    PumpMessages(0x0400, 0x0400, true);
    PumpMessages(0x0402, 0x0402, false);
    PumpMessages(0x0401, 0x0401, false);
    PumpMessages(0x0403, 0x7FFF, false);
    PumpMessages(0x8000, 0xFFFFFFFFu, false);
    if (m_flags.terminate) {
        theFlightRecorder().Log(FlightRecorder::SystemTrace, "OurTerminate is happening...\n");
        if (m_hooks.terminate)
            m_hooks.terminate();
    }
}

void MessagePump::Run() {
    while (!m_flags.loopQuit) {
        m_queue.Wait();
        for (;;) {
            if (m_flags.loopQuit)
                return;
            platform::MSG message;
            if (!m_queue.Peek(message, 0, 0, false))
                break;
            RunPass();
        }
    }
}

void HandleRequestMessage(ShellFlags& flags, const std::function<void()>& handle) {
    if (flags.inTick) {
        flags.requestDeferred = true;
        return;
    }
    flags.inTick = true;
    handle();
    flags.inTick = false;
}

void DropQueuedRequestWakes(ShellFlags& flags) {
    platform::MainMessageQueue().RemoveIf([](const platform::MSG& message) { return message.message == WM_USER + 1; });
    flags.requestDeferred = false;
}

bool TakePausedRedraw(ShellFlags& flags) {
    // One redraw waits at a time: redraws slower than the ticker (a loaded
    // machine, the fastest-ticks mode) must not pile up.
    return flags.redrawWanted && !flags.redrawPending.exchange(true);
}

void WantRedraw(ShellFlags& flags) {
    if (!flags.redrawWanted.exchange(true))
        WakeTicker(flags);
}

void WakeTicker(ShellFlags& flags) {
    // Taken after the flag changed: a ticker about to wait either sees the
    // change or is waiting already when the wake comes.
    { std::lock_guard<std::mutex> lock(flags.tickerLock); }
    flags.tickerWake.notify_all();
}

void PumpMessages(unsigned first, unsigned last, bool justOne) {
    MessagePump(platform::MainMessageQueue(), theShellFlags(), MainLoopHooks()).PumpMessages(first, last, justOne);
}

void RunMessagePass() { MessagePump(platform::MainMessageQueue(), theShellFlags(), MainLoopHooks()).RunPass(); }

bool PostTickMessage() {
    HWND window = theMainWindow();
    if (!window)
        return false;
    if (theShellFlags().tickPending.exchange(true))
        return false;
    platform::MainMessageQueue().Post(window, WM_USER);
    return true;
}

namespace {

// The ticker ends after its current sleep once its running flag is cleared;
// this waits for it, so that it never outlives the objects it reads.
void EndTickerThread() {
    ShellFlags& flags = theShellFlags();
    flags.tickerRunning = false;
    WakeTicker(flags);
    if (g_ticker.joinable())
        g_ticker.join();
}

}  // namespace

bool SetCunningTickerThread(bool run) {
    ShellFlags& flags = theShellFlags();
    if (!flags.tickerRunning) {
        // A program that hosts the engine without its main (a tool, a test)
        // and leaves while a script's ticker runs ends the ticker first.
        // Registered after the application was made, so it runs before the
        // application is destroyed.
        static const bool endedAtExit = (std::atexit(EndTickerThread), true);
        (void)endedAtExit;
        // A ticker started here runs. Its state is set before the thread
        // can start, so that a thread that starts late never undoes a pause
        // asked for just after start-up.
        if (g_ticker.joinable())
            g_ticker.join();
        flags.tickerPaused = false;
        flags.tickerRunning = true;
        try {
            g_tickerAlive = true;
            g_ticker = std::thread(TickerThreadMain);
        } catch (const std::system_error&) {
            flags.tickerRunning = false;
            g_tickerAlive = false;
            ErrorMessageHandler::Show("window_error", windowErrorTickerThread, "SetCunningTickerThread");
            return false;
        }
        return true;
    }
    flags.tickerPaused = !run;
    WakeTicker(flags);
    return true;
}

bool IsTickerRunning() {
    const ShellFlags& flags = theShellFlags();
    return flags.tickerRunning && !flags.tickerPaused;
}

void SignalQuit() {
    theFlightRecorder().Log(FlightRecorder::SystemTrace, "Quit has been signalled...\n");
    theShellFlags().terminate = true;
}

void SetDebugTrackedAgent(const AgentHandle& agent) {
    DebugTrackedAgent() = agent;
    theShellFlags().waitingForStep = false;
}

const AgentHandle& GetDebugTrackedAgent() { return DebugTrackedAgent(); }

void WaitForDebugStep() {
    ShellFlags& flags = theShellFlags();
    platform::MessageQueue& queue = platform::MainMessageQueue();
    flags.waitingForStep = true;
    do {
        // Nothing else is handled meanwhile: no painting, ticks or input.
        queue.WaitFor(std::chrono::milliseconds(1));
        platform::MSG message;
        if (queue.Peek(message, WM_USER + 1, WM_USER + 1, true)) {
            theApp().HandleIncomingRequest(theSharedMemoryInterface());
        } else if (queue.Peek(message, WM_KEYDOWN, WM_KEYDOWN, true)) {
            if (message.wParam == static_cast<std::uintptr_t>(VK_PAUSE))
                SetDebugTrackedAgent(AgentHandle());
        }
    } while (flags.waitingForStep);
}

int OmbrelianMain(int argc, char** argv) {
    std::set_new_handler(OutOfMemoryHandler);
    SetOutOfMemoryFullScreenExit([] { theDisplayEngine().SuspendFullScreen(); });
    // Before any other thread starts: the signals are taken by one thread.
    platform::InstallSignalHandling();
    ShellFlags& flags = theShellFlags();
    flags.processingEnabled = true;
    InstallStructuredExceptionTranslator();
    theErrorMessageHandler().SetQuitHandler(SignalQuit);

    try {
        std::string commandLine;
        for (int i = 1; i < argc; ++i) {
            if (i > 1)
                commandLine += ' ';
            commandLine += argv[i];
        }
        if (!theApp().ProcessCommandLine(commandLine)) {
            // Tells a new user where the bundled demo game was looked for.
            std::fputs(DataDirectory().Describe().c_str(), stderr);
            return 0;
        }
        if (!InitInstance())
            return theApp().IsCatalogueUnreadable() ? kCatalogueUnreadableStatus : 0;
        flags.loopQuit = false;
        MessagePump(platform::MainMessageQueue(), flags, MainLoopHooks()).Run();
    } catch (const BasicException& e) {
        ErrorMessageHandler::ShowException(e, "WinMain");
    } catch (...) {
        ErrorMessageHandler::ShowText("NLE0004: Unknown exception caught in initialisation or main loop", "WinMain");
    }
    theFlightRecorder().Log(FlightRecorder::SystemTrace, "Message Loop has terminated.");

    EndTickerThread();
    return 1;
}
