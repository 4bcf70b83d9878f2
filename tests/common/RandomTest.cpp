/*
 * Checks two separate generators: one behind RandomInt and RandomFloat, whose state theRandomSeed
 * exposes, and the runtime one behind RuntimeRandom. Tests that expect exact values set the state
 * first, because it is shared and carries over from earlier draws.
 */
#include "common/Random.h"
#include "common/RuntimeRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

TEST(Random, StepAndDrawsFollowTheGenerator) {
    theRandomSeed() = 0;
    EXPECT_EQ(RandomInt(0, 9), 2);  // (1013904223 >> 17) * 10 >> 15 = 7735 * 10 >> 15
    EXPECT_EQ(theRandomSeed(), 1013904223u);

    // Each draw is one step, then (x >> 17) * n >> 15.
    for (std::uint32_t seed : {0u, 1u, 12345u, 0xFFFFFFFFu}) {
        for (int n : {1, 2, 10, 1000, 32768, 65536}) {
            theRandomSeed() = seed;
            // Unsigned arithmetic wraps modulo 2^32, which the generator's step relies on.
            const std::uint32_t next = seed * 1664525u + 1013904223u;
            // The largest possible product here, 32767 * 65536 = 2147418112, still fits a signed
            // 32-bit integer.
            const int expected = static_cast<int>((static_cast<std::int32_t>(next >> 17) * n) >> 15);
            EXPECT_EQ(RandomInt(100, 100 + n - 1), 100 + expected) << seed << " " << n;
            EXPECT_EQ(theRandomSeed(), next);
        }
    }
}

TEST(Random, SingleValueRangeStillAdvancesTheSeed) {
    theRandomSeed() = 77;
    // With one possible value the scaled draw is 0, yet the step is still taken, so later draws do
    // not depend on how wide this range was.
    EXPECT_EQ(RandomInt(5, 5), 5);
    EXPECT_EQ(theRandomSeed(), 77u * 1664525u + 1013904223u);
}

TEST(Random, WideRangesStayInsideTheirBounds) {
    theRandomSeed() = 3;
    for (int i = 0; i < 2000; ++i) {
        // The range holds 4000000001 values, more than 32 bits signed can count, and the full
        // range below holds 2^32.
        const int value = RandomInt(-2000000000, 2000000000);
        ASSERT_GE(value, -2000000000);
        ASSERT_LE(value, 2000000000);
        const int whole = RandomInt(INT32_MIN, INT32_MAX);
        (void)whole;  // defined, with no overflow (checked by the sanitizer build)
    }
}

TEST(Random, FloatNeverReachesOne) {
    // The largest value: t = 32767 gives 65534/65535.
    theRandomSeed() = 0;
    float largest = 0.0f;
    std::set<float> seen;
    // A draw has 32768 possible values, so 200000 draws are enough to meet the largest.
    for (int i = 0; i < 200000; ++i) {
        const float value = RandomFloat();
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
        largest = std::max(largest, value);
    }
    EXPECT_EQ(largest, 65534.0f * (1.0f / 65535.0f));
    theRandomSeed() = 0;
    // Here t is 7735, which gives 15470/65535, about 0.236.
    EXPECT_EQ(RandomFloat(), static_cast<float>(2 * (1013904223u >> 17)) * (1.0f / 65535.0f));
}

TEST(Random, SeedingSetsBothGeneratorsTheRuntimeOneWithSPlusOne) {
    SeedRandomGenerators(41);
    EXPECT_EQ(theRandomSeed(), 41u);
    // state 42 -> 42 * 214013 + 2531011 = 11519557; (>> 16) & 32767 = 175.
    EXPECT_EQ(RuntimeRandom(), 175);
    // The second draw continues from the whole state 11519557, not from the 175 that was returned.
    const std::uint32_t state = 11519557u * 214013u + 2531011u;
    EXPECT_EQ(RuntimeRandom(), static_cast<int>((state >> 16) & 32767u));

    // The sequence is our own and the same on every system.
    SeedRuntimeRandom(1);
    const int first[] = {41, 18467, 6334, 26500, 19169};
    for (int expected : first)
        EXPECT_EQ(RuntimeRandom(), expected);
}
