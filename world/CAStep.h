#pragma once
// The arithmetic of one cellular-automaton step, shared by the map and by
// anything that needs the same numbers over its own data.
#include "world/CARates.h"

// A room's own gain or loss towards the level its input asks for: ownChange
// receives the result and value is cleared for the exchange to rebuild.
inline void RoomCAStep(const CARates& rates, float input, float& value, float& ownChange) {
    if (input < 0.0f)
        input = 0.0f;
    const float target = 1.0f - 1.0f / (input + 1.0f);
    const float rate = target >= value ? rates.gain : rates.loss;
    ownChange = (1.0f - rate) * value + rate * target;
    value = 0.0f;
}

// The exchange through one door or link between rooms A and B.
// rootA and rootB are the two rooms' diffusion roots.
inline void DiffuseCAByRoots(float ownA, float rootA, float transferA, float ownB, float rootB, float transferB,
                             float& valueA, float& valueB) {
    const float k = rootA * rootB;
    const float mean = (ownA + ownB) / 2.0f;
    valueA += transferA * (k * mean + (1.0f - k) * ownA);
    valueB += transferB * (k * mean + (1.0f - k) * ownB);
}

inline void DiffuseCABetweenRooms(float ownA, const CARates& ratesA, float transferA, float ownB, const CARates& ratesB,
                                  float transferB, float& valueA, float& valueB) {
    DiffuseCAByRoots(ownA, ratesA.diffusionRoot, transferA, ownB, ratesB.diffusionRoot, transferB, valueA, valueB);
}
