/*
 * One state serves all draws, 1 until seeded: unseeded, the first draw is 2745024 >> 16 = 41.
 */
#include "common/RuntimeRandom.h"

namespace {

std::uint32_t& State() {
    static std::uint32_t state = 1;
    return state;
}

}  // namespace

int RuntimeRandom() {
    std::uint32_t& state = State();
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 32767u);
}

void SeedRuntimeRandom(std::uint32_t seed) { State() = seed; }
