#pragma once
// Values that a rule's arithmetic must carry exactly as the interpreter
// does: ordinary ones, signed zeros, values beyond the clamp, infinities,
// NaN and denormals; and a float's bits with every NaN taken as one (when
// two NaNs meet in a sum or a product, which one the result carries is the
// compiler's choice, and it may choose differently in two copies of a step).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace rule_values {

inline const float kNaN = std::numeric_limits<float>::quiet_NaN();
inline const float kInfinity = std::numeric_limits<float>::infinity();
inline const float kValues[] = {0.25f,     -0.5f,  0.0f,       -0.0f,  1.0f,    -1.0f, 0.75f,  3.5f,  -7.0f,  kNaN,
                                kInfinity, 0.125f, -kInfinity, 1e-40f, 0.5f,    2.5f,  -2.5f,  1e30f, -1e30f, 0.1f,
                                -0.75f,    4.5f,   -0.3f,      6.0f,   -1e-40f, 1.5f,  0.625f, 11.0f, -4.5f};
inline constexpr int kValueCount = static_cast<int>(sizeof kValues / sizeof kValues[0]);

inline float Value(int i) { return kValues[i % kValueCount]; }

inline std::uint32_t Bits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, std::isnan(value) ? &kNaN : &value, sizeof bits);
    return bits;
}

}  // namespace rule_values
