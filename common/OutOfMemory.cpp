#include "common/OutOfMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/FlightRecorder.h"
#include "platform/MessageBox.h"

namespace {

char g_text[1024] = "Out of memory launching Ombrelian 3";
void (*g_leaveFullScreen)() = nullptr;
// Set while this thread runs the handler: an allocation that fails inside it
// calls the handler again, which must not start over.
thread_local bool t_handling = false;

}  // namespace

void SetOutOfMemoryText(const std::string& text) {
    const size_t length = text.size() < sizeof g_text - 1 ? text.size() : sizeof g_text - 1;
    std::memcpy(g_text, text.data(), length);
    g_text[length] = '\0';
}

const char* GetOutOfMemoryText() { return g_text; }

void SetOutOfMemoryFullScreenExit(void (*leaveFullScreen)()) { g_leaveFullScreen = leaveFullScreen; }

void OutOfMemoryHandler() {
    // Called again from inside the logging or the full-screen exit: fail that
    // allocation, which sends the first call straight on to the end.
    if (t_handling)
        throw std::bad_alloc();
    t_handling = true;
    // A failure in either step goes straight on to the end.
    try {
        theFlightRecorder().Log(FlightRecorder::Errors, "Memory allocation failed\n");
        if (g_leaveFullScreen)
            g_leaveFullScreen();
    } catch (...) {
    }
    try {
        platform::MessageBoxRequest box;
        box.caption = "Ombrelian Engine";
        box.text = g_text;
        box.buttons = {{platform::DialogAnswer::Ok, "OK", true, true}};
        box.icon = platform::MessageBoxIcon::Error;
        platform::ShowMessageBox(box);
    } catch (...) {
        std::fputs(g_text, stderr);
        std::fputs("\n", stderr);
    }
    // The log is a stdio file: flush it, as nothing else runs after this.
    std::fflush(nullptr);
    std::_Exit(1);
}
