#pragma once
// Loci are floats that scripts may set to anything. Where a locus is taken
// as an integer the conversion must stay defined: truncation toward zero,
// clamped to the int range, NaN as 0.
#include <cmath>
#include <limits>

inline int SaturatingTruncate(float value) {
    if (std::isnan(value))
        return 0;
    // 2^31 is exact in float; every float below it truncates into range.
    constexpr float kLimit = 2147483648.0f;
    if (value >= kLimit)
        return std::numeric_limits<int>::max();
    if (value <= -kLimit)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}
