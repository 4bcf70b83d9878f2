#pragma once
// What operator new does when memory runs out: log it, leave full screen and
// end the process with the out-of-memory text. Installed first thing with
// std::set_new_handler(OutOfMemoryHandler).
#include <string>

[[noreturn]] void OutOfMemoryHandler();

// The text the process ends with: "Out of memory launching Ombrelian 3"
// until the catalogue's "memory_out" replaces it. Kept in a fixed buffer, so
// the handler itself needs no memory (longer texts are cut).
void SetOutOfMemoryText(const std::string& text);
const char* GetOutOfMemoryText();

// How the handler leaves full screen (the display installs it).
void SetOutOfMemoryFullScreenExit(void (*leaveFullScreen)());
