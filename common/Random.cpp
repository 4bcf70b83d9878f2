/*
 * Sets both generators from one number, so s fixes both sequences.
 */
#include "common/Random.h"

#include "common/RuntimeRandom.h"

std::uint32_t& theRandomSeed() {
    static std::uint32_t seed = 0;
    return seed;
}

void SeedRandomGenerators(std::uint32_t s) {
    SeedRuntimeRandom(s + 1u);
    theRandomSeed() = s;
}
