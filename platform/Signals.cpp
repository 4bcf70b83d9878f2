/*
 * Blocks three signals in the calling thread, whose mask later threads inherit, and starts a
 * detached thread that turns them into posts on the main message queue.
 */
#include "platform/Signals.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

#include "platform/MessageQueue.h"

namespace platform {

bool InstallSignalHandling() {
    static bool installed = false;
    if (installed)
        return true;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    // This must come before the listener starts: sigwait needs its signals blocked in the waiting
    // thread too, which inherits this mask.
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return false;
    std::thread([set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0)
                continue;
            MessageQueue& queue = MainMessageQueue();
            if (signal == SIGINT) {
                queue.Post(nullptr, WM_KEYDOWN, VK_CANCEL, 1);
                queue.Post(nullptr, WM_KEYUP, VK_CANCEL, static_cast<std::intptr_t>(0xC0000001u));
            } else {
                queue.Post(nullptr, WM_APP_ORDERLY_QUIT, 0, 0);
            }
        }
    }).detach();
    installed = true;
    return true;
}

void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace platform
