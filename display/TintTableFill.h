#pragma once
// Filling a tint table: every 16-bit pixel's channels shifted, rotated and
// swapped by weights worked out from a tint manager's five settings.
#include <cstdint>

struct TintWeights {
    std::int32_t red = 0, green = 0, blue = 0;  // added to each 8-bit channel
    std::uint32_t rotation = 0, rotationRest = 127;
    std::uint32_t swap = 0, swapRest = 127;
    bool rotateBack = false;  // rotation setting below neutral
    bool is565 = true;        // else 555
};

// Fills entries 1 .. 65,535 (565) or 1 .. 32,767 (555), by the fastest way
// this processor has; entry 0 and, for 555, the entries above are left alone.
void FillTintTable(std::uint16_t* table, const TintWeights& weights);

// The ways of doing it: one entry at a time, or 8 entries at once with
// vector instructions. Both give the same table.
enum class TintFillMethod { kOneByOne, kVector8 };

bool CanFillTintTableWith(TintFillMethod method);
void FillTintTableWith(TintFillMethod method, std::uint16_t* table, const TintWeights& weights);
