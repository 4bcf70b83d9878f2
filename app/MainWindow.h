#pragma once
// The program's one window: InitInstance prepares the registry root, the
// directories, the locale and the catalogue and makes the window; its
// procedure runs the whole start-up on WM_CREATE and the whole shutdown on
// WM_DESTROY, and in between turns input into this tick's events.
#include <cstdint>
#include <string>

#include "platform/WindowMessages.h"

class SharedMemoryInterface;
class RequestThread;

// How the start-up goes: the engine's own, with the shared-memory request
// interface and the ticker, or inside a caller's process with neither, the
// caller serving requests and stepping ticks itself.
enum class StartMode { Engine, InProcess };

bool InitInstance(StartMode mode = StartMode::Engine);
std::intptr_t MainWindowProc(HWND window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

namespace Window {
bool DoStartUp(HWND window);
void DoShutDown();
}  // namespace Window

// The game name, " - ", the system title, " " and the engine version, and
// the soak-test note when agents with script errors are killed.
std::string MakeWindowTitle();
void UpdateWindowTitle();

// The main window (null until WM_CREATE; any thread may read it).
HWND theMainWindow();

// The engine's side of the request interface and its listener thread.
SharedMemoryInterface& theSharedMemoryInterface();
RequestThread& theRequestThread();
