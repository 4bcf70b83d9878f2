#pragma once
// The program's own random numbers: one linear congruential generator,
// advanced in place by every draw (main thread only). RuntimeRandom.h holds
// the second generator, seeded at the same moment.
#include <cstdint>

// The generator's state.
std::uint32_t& theRandomSeed();

// Advances theRandomSeed by one step and answers the new state.
inline std::uint32_t RandomStep() {
    std::uint32_t& x = theRandomSeed();
    x = x * 1664525u + 1013904223u;
    return x;
}

// One draw of n values: (top 15 bits x n) >> 15, so 0 .. n - 1 for
// 1 <= n <= 65536 and 0 for n = 0. The product is taken in 64 bits, so wider
// ranges stay defined (they reach only 32768 of their values).
inline std::int64_t RandomDraw(std::int64_t n) {
    const std::int64_t t = static_cast<std::int64_t>(RandomStep() >> 17);
    return (t * n) >> 15;
}

// min .. max, both included.
inline int RandomInt(int min, int max) {
    const std::int64_t n = static_cast<std::int64_t>(max) - min + 1;
    return static_cast<int>(min + RandomDraw(n));
}

// 0, 2/65535, ... 65534/65535: never 1.0.
inline float RandomFloat() { return static_cast<float>(RandomDraw(65537)) * (1.0f / 65535.0f); }

// Seeds both generators from s (at start-up: seconds since 1970 plus the
// millisecond tick count, a 32-bit sum): the second with s + 1, this one with s.
void SeedRandomGenerators(std::uint32_t s);
