#pragma once
// The system's signals as messages to the main window: SIGINT is Ctrl+Break
// (a VK_CANCEL press and release), SIGTERM and SIGHUP ask for an orderly quit
// (WM_APP_ORDERLY_QUIT). Call first in main, before any other thread starts:
// the signals are blocked in every thread and taken by one listener thread.
namespace platform {

bool InstallSignalHandling();

}  // namespace platform
