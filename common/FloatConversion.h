#pragma once
// Float to int conversions that are defined for every float, NaN and
// infinities included: values beyond the limit give the limit, NaN the
// lower one. Screen and image coordinates use them, so that an agent flung
// to infinity is drawn nowhere instead of overflowing pixel arithmetic.
#include <cmath>

namespace float_conversion {

// Far beyond any world or screen, yet room for sizes to be added to it.
constexpr int kCoordinateLimit = 1 << 29;

// An integer coordinate from a script, held within the limit: sums and
// differences of such coordinates and sizes stay in range.
inline int Clamp(int value) {
    return value < -kCoordinateLimit ? -kCoordinateLimit : value > kCoordinateLimit ? kCoordinateLimit : value;
}

// A position or velocity that motion computes, held within the limit (NaN
// at the lower one): a sum of two such values is still exact in an int.
inline float Clamp(float value) {
    constexpr float kLimit = static_cast<float>(kCoordinateLimit);
    if (!(value > -kLimit))
        return -kLimit;
    return value < kLimit ? value : kLimit;
}

inline int Truncate(float value, int limit = kCoordinateLimit) {
    if (!(value > static_cast<float>(-limit)))
        return -limit;
    if (!(value < static_cast<float>(limit)))
        return limit;
    return static_cast<int>(value);
}

// Rounded to nearest, halves away from zero. Within the limits the whole
// part and the fraction left over are both exact, so no library call is
// needed (images are placed with this in every move).
inline int Round(float value, int limit = kCoordinateLimit) {
    if (!(value > static_cast<float>(-limit)))
        return -limit;
    if (!(value < static_cast<float>(limit)))
        return limit;
    const int whole = static_cast<int>(value);
    const float fraction = value - static_cast<float>(whole);
    // Without branches: agents stand at any fraction of a pixel, so a branch
    // on it would be mispredicted half the time.
    return whole + static_cast<int>(fraction >= 0.5f) - static_cast<int>(fraction <= -0.5f);
}

}  // namespace float_conversion
