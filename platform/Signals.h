#pragma once
// The system's signals as messages to the main window: SIGINT is Ctrl+Break
// (a VK_CANCEL press and release), SIGTERM and SIGHUP ask for an orderly quit
// (WM_APP_ORDERLY_QUIT). Call first in main, before any other thread starts:
// the signals are blocked in every thread and taken by one listener thread.
namespace platform {

bool InstallSignalHandling();

// A write to a pipe whose reader has gone fails (with EPIPE) as any other
// failed write does, instead of ending the process, so that the writer can
// report it and clean up after itself.
void IgnoreBrokenPipes();

}  // namespace platform
