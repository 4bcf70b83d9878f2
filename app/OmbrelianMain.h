#pragma once
// The program's spine in time: the entry point, the prioritised message loop
// that turns the ticker's messages into ticks, the ticker thread, the quit
// signal and the single-step wait of the script debugger.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "agentvalues/AgentHandle.h"
#include "platform/MessageQueue.h"

// The flags the main thread, the ticker and the window procedure share.
struct ShellFlags {
    std::atomic<bool> processingEnabled{false};
    std::atomic<bool> loopQuit{false};
    std::atomic<bool> terminate{false};
    std::atomic<bool> inTick{false};
    std::atomic<bool> tickPending{false};
    std::atomic<bool> redrawPending{false};  // a paused ticker's WM_USER+2 waits in the queue
    // What the window shows may be behind: set by every message the window
    // takes but the redraw and by every tick, cleared by a redraw that found
    // the window showing the last frame. A paused ticker asks for redraws
    // only while it is set, so that a standing engine sleeps.
    std::atomic<bool> redrawWanted{true};
    // A paused ticker with nothing to redraw waits here instead of waking
    // every 50 ms; see WakeTicker.
    std::mutex tickerLock;
    std::condition_variable tickerWake;
    std::atomic<bool> requestDeferred{false};
    std::atomic<bool> tickerRunning{false};
    std::atomic<bool> tickerPaused{false};
    std::atomic<bool> waitingForStep{false};
};

ShellFlags& theShellFlags();

// The message loop over a queue: the pump priorities, one tick per pass,
// deferred requests re-posted, and the window destroyed once terminate is
// set. The program's loop runs over the main queue with the main window;
// tests give their own queue, dispatcher and tick.
class MessagePump {
public:
    struct Hooks {
        std::function<void(const platform::MSG&)> dispatch;  // hands a message to its window
        std::function<void()> tick;                          // one tick and its end
        std::function<void()> terminate;                     // destroys the main window
        std::function<void()> repostRequest;                 // posts WM_USER+1 to the main window
    };

    MessagePump(platform::MessageQueue& queue, ShellFlags& flags, Hooks hooks);

    // Takes and handles the messages in [first, last] that are queued when
    // it begins; with justOne it stops after the first.
    void PumpMessages(unsigned first, unsigned last, bool justOne);
    // Steps 3 to 5 of a loop pass: the deferred request, the six pumps and
    // the terminate check.
    void RunPass();
    // Runs until WM_QUIT has been taken.
    void Run();

private:
    platform::MessageQueue& m_queue;
    ShellFlags& m_flags;
    Hooks m_hooks;
};

// WM_USER+1 as the window procedure handles it: inside a tick the request is
// deferred to the next loop pass; otherwise it is handled at once.
void HandleRequestMessage(ShellFlags& flags, const std::function<void()>& handle);
// Drops the wakes of the request event still waiting (queued WM_USER+1
// messages and a request deferred by a tick): called as a reply takes its
// place in the block, which has replaced every text they were given for.
void DropQueuedRequestWakes(ShellFlags& flags);

// The paused ticker's pass: true when it should post a redraw (WM_USER+2),
// which then waits in the queue until the window takes it.
bool TakePausedRedraw(ShellFlags& flags);
// Marks the window as maybe behind, waking a waiting paused ticker.
void WantRedraw(ShellFlags& flags);
// Wakes a waiting paused ticker after its running or paused flag changed.
void WakeTicker(ShellFlags& flags);

// The entry point: the command line is the words after the program's name
// joined by single blanks.
int OmbrelianMain(int argc, char** argv);

void PumpMessages(unsigned first, unsigned last, bool justOne);
// One pass of the program's message loop over the main queue.
void RunMessagePass();
bool PostTickMessage();
bool SetCunningTickerThread(bool run);
bool IsTickerRunning();
void SignalQuit();
void SetDebugTrackedAgent(const AgentHandle& agent);
const AgentHandle& GetDebugTrackedAgent();
void WaitForDebugStep();
