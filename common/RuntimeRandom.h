#pragma once
// The second random source (random choice among agents, sound and music): a
// fixed generator of our own, so its sequence is the same on every system.
#include <cstdint>

// Advances the state to state x 214013 + 2531011 and answers bits 16-30 of it
// (0 .. 32767).
int RuntimeRandom();

void SeedRuntimeRandom(std::uint32_t seed);
