/*
 * Chooses the pixel format by exact string match: unset, empty or "0555" gives 565.
 */
#include "platform/DisplayFormat.h"

#include <cstdlib>
#include <cstring>

namespace platform {

int GetDisplayPixelFormat() {
    const char* format = std::getenv("OMB_DISPLAY_FORMAT");
    return format && std::strcmp(format, "555") == 0 ? kDisplayFormat555 : kDisplayFormat565;
}

}  // namespace platform
