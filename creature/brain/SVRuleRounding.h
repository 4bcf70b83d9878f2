#pragma once
// Float to integer conversions of the rule interpreter that stay defined for
// any float: NaN gives 0, and values beyond the range an index or a line can
// use are held at a bound far outside it.
#include <cmath>

namespace svrule {

constexpr float kIntegerBound = 1.0e9f;

inline float Bounded(float v) {
    if (std::isnan(v))
        return 0.0f;
    return v < -kIntegerBound ? -kIntegerBound : (v > kIntegerBound ? kIntegerBound : v);
}

// Nearest integer, halves away from zero, as std::lround gives it, but
// without a library call, so that the interpreter can keep its registers in
// machine registers across the lines that round. Within the bound the
// truncation is exact and so is the fraction v - t.
inline long Round(float v) {
    const float b = Bounded(v);
    const long t = static_cast<long>(b);
    const float fraction = b - static_cast<float>(t);
    if (fraction >= 0.5f)
        return t + 1;
    if (fraction <= -0.5f)
        return t - 1;
    return t;
}

// Toward zero.
inline long Truncate(float v) { return static_cast<long>(Bounded(v)); }

// A state index 0-7 from a rounded value, negative values wrapping around.
inline int StateIndex(float v) { return static_cast<int>(((Round(v) % 8) + 8) % 8); }

}  // namespace svrule
