// Float to int conversions for screen and image coordinates: rounding and
// truncation agree with the library's own within the limits, clamp beyond
// them, and treat NaN and infinities as the lower and upper limit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/FloatConversion.h"

namespace {

using float_conversion::kCoordinateLimit;

TEST(FloatConversion, RoundTakesHalvesAwayFromZeroAsLroundDoes) {
    const float values[] = {0.0f,        -0.0f,        0.5f,          -0.5f,        1.5f,       -1.5f,
                            2.5f,        -2.5f,        0.49999997f,   -0.49999997f, 1.4999999f, -1.4999999f,
                            1234.5f,     -1234.5f,     8388607.5f,    -8388607.5f,  8388609.0f, -8388609.0f,
                            16777217.0f, 536870848.0f, -536870848.0f, 3.75f,        -3.25f};
    for (float value : values)
        EXPECT_EQ(float_conversion::Round(value), static_cast<int>(std::lround(value))) << value;
}

TEST(FloatConversion, LimitsNaNAndInfinities) {
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        int rounded, truncated;
    };
    const Case cases[] = {
        {1e30f, kCoordinateLimit, kCoordinateLimit},
        {-1e30f, -kCoordinateLimit, -kCoordinateLimit},
        {infinity, kCoordinateLimit, kCoordinateLimit},
        {-infinity, -kCoordinateLimit, -kCoordinateLimit},
        {nan, -kCoordinateLimit, -kCoordinateLimit},
        {-7.5f, -8, -7},
        {7.5f, 8, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(float_conversion::Round(c.value), c.rounded) << c.value;
        EXPECT_EQ(float_conversion::Truncate(c.value), c.truncated) << c.value;
    }
    EXPECT_EQ(float_conversion::Round(150.6f, 100), 100);
    EXPECT_EQ(float_conversion::Round(-150.6f, 100), -100);
}

}  // namespace
