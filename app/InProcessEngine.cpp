#include "app/InProcessEngine.h"

#include "app/App.h"
#include "app/MainWindow.h"
#include "app/OmbrelianMain.h"
#include "common/BasicException.h"
#include "common/ErrorMessageHandler.h"
#include "common/FlightRecorder.h"
#include "platform/MessageQueue.h"
#include "platform/Window.h"

namespace {

// Messages left by an engine that ran before in this process (its quit
// among them) must not reach this one.
void DropQueuedMessages() {
    platform::MSG message;
    while (platform::MainMessageQueue().Peek(message, 0, 0, true)) {
    }
}

}  // namespace

InProcessEngine::InProcessEngine(const std::string& game) {
    DropQueuedMessages();
    // As in a program of its own, the window system starts with this
    // engine's settings (driver, display), not those of whatever started it
    // before in this process.
    platform::StopWindowSystem();
    ShellFlags& flags = theShellFlags();
    flags.processingEnabled = true;
    flags.loopQuit = false;
    flags.terminate = false;
    flags.inTick = false;
    flags.tickPending = false;
    flags.requestDeferred = false;
    flags.redrawPending = false;
    flags.redrawWanted = true;
    // The caller is the ticker: the engine reads as paused, as the program
    // reads after "dbg: paws", and never starts a ticker thread of its own.
    flags.tickerRunning = true;
    flags.tickerPaused = true;
    theErrorMessageHandler().SetQuitHandler(SignalQuit);
    if (!theApp().ProcessCommandLine(game) || !InitInstance(StartMode::InProcess) ||
        !platform::SystemWindow::IsWindow(theMainWindow()))
        throw BasicException("the engine did not start in-process for the game \"" + game + "\"");
    m_runner = MakeRequestScriptRunner();
}

InProcessEngine::~InProcessEngine() {
    HWND window = theMainWindow();
    if (platform::SystemWindow::IsWindow(window))
        platform::SystemWindow::Destroy(window);
    // Ends with the engine: the display it used may go with it.
    platform::StopWindowSystem();
    DropQueuedMessages();
    ShellFlags& flags = theShellFlags();
    flags.processingEnabled = false;
    flags.tickerRunning = false;
    flags.tickerPaused = false;
    // Its log was opened in the game's folder, which the caller may remove.
    theFlightRecorder().Close();
}

int InProcessEngine::Serve(const std::string& request, std::string& reply) {
    int code = 1;
    reply.clear();
    HandleRequestMessage(theShellFlags(), [&] {
        try {
            code = RequestManager::Serve(request, reply, *m_runner);
        } catch (const BasicException& e) {
            reply.clear();
            code = 1;
            ErrorMessageHandler::ShowException(e, "RequestManager::HandleIncoming");
        }
    });
    return code;
}

void InProcessEngine::Tick() {
    PostTickMessage();
    RunMessagePass();
}
