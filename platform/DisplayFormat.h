#pragma once
// The pixel format of the display: RGB 565, or RGB 555 when the environment
// variable OMB_DISPLAY_FORMAT is "555" (read at each call).
namespace platform {

inline constexpr int kDisplayFormat555 = 1;
inline constexpr int kDisplayFormat565 = 2;

int GetDisplayPixelFormat();

}  // namespace platform
